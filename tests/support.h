// Shared test helpers: a complete settings object to start from, running the
// real binaries, temporary folders.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qntest {

// A complete settings object: every key the generator reads, with plain
// values (no SNOT, no hollowing, no colour, the given asset folder).
nlohmann::json baseSettings(const std::string& assetDir);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> lines() const;  // stdout split at line breaks
};

// Runs a program with the given arguments (no shell involved) in `cwd`.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd = "");

// A fresh empty folder under the system's temporary folder, removed when the
// object goes away. path() ends with a separator.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path() const { return dir_.string() + "/"; }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path dir_;
};

std::string readFile(const std::string& path);
// The lines of a text, without their line breaks; a last line without one
// counts too.
std::vector<std::string> splitLines(const std::string& text);
// The lines of a file.
std::vector<std::string> fileLines(const std::string& path);
// Whether text follows a layout: '#' stands for one digit, '?' for any one
// character, '*' for any run of characters; everything else stands for itself.
bool likeLayout(const std::string& text, const std::string& layout);
// The single file in `dir` whose name starts with `prefix`, or "".
std::string findFile(const std::string& dir, const std::string& prefix);

}  // namespace qntest
