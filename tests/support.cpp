/*
 * Helpers for the end-to-end tests. baseSettings gives a full settings object for tests to
 * override, and runProgram forks, runs a binary with its stdout and stderr captured in a TempDir,
 * and collects the exit status. splitLines and fileLines turn the captured text into lines.
 * likeLayout compares a line against a wildcard layout, and findFile picks an output file by
 * prefix.
 */
#include "support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace qntest {

// Every key is present, so a test only needs to override the few keys it varies.
nlohmann::json baseSettings(const std::string& assetDir) {
  return nlohmann::json{
      {"mosaic", false}, {"qnl", false}, {"grid", 8}, {"support", false}, {"snot", false}, {"hollow", false},
      {"wall", 3}, {"floor", 3}, {"upside_down", false}, {"xrot", 0}, {"yrot", 0}, {"zrot", 0},
      {"ap", assetDir}, {"format", "obj"}, {"image", ""}, {"base_size", 24}, {"filepath", ""},
      {"mosaic_obj_path", ""}, {"material", false}, {"color", false}, {"brick", false}, {"shell", false},
      {"colors", nlohmann::json::array()}, {"parts", nlohmann::json::array()}, {"vid", "1.0.15"},
      {"tile", false}, {"connectivity", false}, {"c_iterations", 2}, {"c_chunks", 1}, {"c_void", false},
      {"c_v_passes", 2}, {"height", false}, {"instructions", false}, {"i_parts", 50}, {"neutral", 1},
      {"presmooth", false}, {"presmooth_radius", 5}, {"validate", false}, {"v_pricecap", 0.525},
      {"cheapest", true}, {"v_limit", true}, {"v_pvcap", 0.05}, {"v_ppv_threshold", 7},
      {"obj_scale", false}, {"obj_scale_factor", 1.0}, {"image_map", nlohmann::json::object()}};
}

// For example, "a\n\nb" gives {"a", "", "b"}, "a\n" gives {"a"}, and an empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A trailing line without a break is kept, but an empty tail is not.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::string> fileLines(const std::string& path) { return splitLines(readFile(path)); }

std::vector<std::string> RunResult::lines() const { return splitLines(out); }

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  // The scratch folder outlives the child process and is removed only after both files have been
  // read.
  TempDir io;
  const std::string outPath = io.file("out"), errPath = io.file("err");
  RunResult r;
  pid_t pid = fork();
  if (pid == 0) {
    // A failed chdir exits with 127, the same code as a failed exec, so callers cannot tell the
    // two apart.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The files replace the child's stdout and stderr before the exec.
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does no PATH search, so program must be a path to the binary.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal yields -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

TempDir::TempDir() {
  // The generator is seeded once for the whole process. The loop retries until create_directory
  // makes a new folder, since it returns false when the name already exists.
  static std::mt19937_64 gen{std::random_device{}()};
  for (;;) {
    dir_ = std::filesystem::temp_directory_path() / ("qn-test-" + std::to_string(gen()));
    if (std::filesystem::create_directory(dir_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(dir_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream f(file(name), std::ios::binary);
  f << content;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// For example, "x12" against "*#": x fails '#', so the star absorbs x; then 1 matches '#' but text
// remains, so the star absorbs "x1" and 2 matches. Any text ending in a digit matches, and '#'
// never matches a literal '#'.
bool likeLayout(const std::string& text, const std::string& layout) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  size_t t = 0, l = 0, starL = std::string::npos, starT = 0;
  while (t < text.size()) {
    if (l < layout.size() && layout[l] == '*') {
      starL = l++;
      starT = t;
    } else if (l < layout.size() && (layout[l] == '?' || (layout[l] == '#' && text[t] >= '0' && text[t] <= '9') ||
                                     (layout[l] != '#' && layout[l] == text[t]))) {
      ++t;
      ++l;
    } else if (starL != std::string::npos) {
      // Backtracks so the last star swallows one more character of text.
      l = starL + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (l < layout.size() && layout[l] == '*') ++l;
  return l == layout.size();
}

std::string findFile(const std::string& dir, const std::string& prefix) {
  std::string found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // If several names match, the last one in the directory's unspecified iteration order wins; if
    // none match, the result is "".
    if (name.rfind(prefix, 0) == 0) found = e.path().string();
  }
  return found;
}

}  // namespace qntest
