// Inputs tried as a hostile user would, through the real binaries under a
// 6 GB address-space limit: each ends with exit status 1 and one line on the
// error stream, or a complete run; never an abort, never killed, never a
// model file or temporary file left by a refused run, never a file written
// that the run did not create. Those refused outright are refused before any
// large allocation or write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

#include "core/util.h"
#include "import/mesh_test_util.h"
#include "import/picture_writers_test.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using qntest::TempDir;

struct Limited {
  int status = -1;
  bool signalled = false;
  double seconds = 0;     // wall clock
  double cpuSeconds = 0;  // processor time of the program (user and system)
  double peakMB = 0;
  std::string out, err;
};

constexpr rlim_t kAddressLimit = rlim_t{6} << 30;

// A process forked from this large test process starts with its resident
// pages on record, so the peak is measured by a small go-between: this test
// binary started afresh with QN_PEAK_FILE set runs the program named by its
// arguments as its own child, writes that child's peak to the file and ends
// as the child ended, before any test runs.
[[maybe_unused]] const bool kGoBetween = [] {
  const char* peakFile = std::getenv("QN_PEAK_FILE");
  if (!peakFile) return false;
  std::string cmdline = qntest::readFile("/proc/self/cmdline");
  std::vector<char*> argv;
  for (size_t at = 0; at < cmdline.size(); at = cmdline.find('\0', at) + 1) argv.push_back(&cmdline[at]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A run that waits for ever (on a pipe, say) is ended by the clock.
    if (const char* wall = std::getenv("QN_WALL_SECONDS")) alarm(static_cast<unsigned>(std::atoi(wall)));
    execv(argv[1], argv.data() + 1);
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  const std::string peak = std::to_string(use.ru_maxrss);
  const int fd = open(peakFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0 && write(fd, peak.data(), peak.size()) < 0) _exit(126);
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}();

// Runs the program with at most `memory` bytes of memory (6 GB unless
// given), 60 s of processor time and `wallSeconds` of wall time; its streams
// and peak go to files in `io`. Safe to call from several threads at once:
// the child only sets limits, redirects and executes.
Limited runLimited(const std::string& program, const std::vector<std::string>& args, const std::string& io,
                   int wallSeconds = 300, rlim_t memory = kAddressLimit) {
  const std::string outPath = io + "out", errPath = io + "err", peakPath = io + "peak";
  std::vector<std::string> all = {"go-between", program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"QN_PEAK_FILE=" + peakPath, "QN_WALL_SECONDS=" + std::to_string(wallSeconds)};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QN_PEAK_FILE=", 13) != 0 && std::strncmp(*e, "QN_WALL_SECONDS=", 16) != 0)
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The resident-size limit is not enforced by the system, but the program
    // takes it, like the address-space limit, for the memory it may use.
    const rlimit rss{memory, memory};
    setrlimit(RLIMIT_RSS, &rss);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for itself.
    const rlimit as{memory, memory};
    setrlimit(RLIMIT_AS, &as);
#endif
    const rlimit cpu{60, 60};
    setrlimit(RLIMIT_CPU, &cpu);
    const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    execve("/proc/self/exe", argv.data(), envp.data());
    _exit(127);
  }
  Limited r;
  int status = 0;
  // The go-between's usage includes the program it waited for.
  rusage use{};
  wait4(pid, &status, 0, &use);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signalled = WIFSIGNALED(status);
  r.peakMB = std::atof(qntest::readFile(peakPath).c_str()) / 1024;
  r.out = qntest::readFile(outPath);
  r.err = qntest::readFile(errPath);
  return r;
}

// ---- hostile files ----

std::string chunk(const std::string& type, const std::string& data) {
  std::string c;
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int k = 3; k >= 0; --k) c += static_cast<char>((n >> (8 * k)) & 0xff);
  const std::string body = type + data;
  c += body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  for (int k = 3; k >= 0; --k) c += static_cast<char>((crc >> (8 * k)) & 0xff);
  return c;
}

std::string be32(uint32_t v) {
  std::string s;
  for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xff);
  return s;
}

// A PNG header claiming w x h pixels, then a few bytes of picture data.
std::string forgedPng(uint32_t w, uint32_t h, int depth, int colour, bool interlaced) {
  std::string ihdr = be32(w) + be32(h);
  ihdr += static_cast<char>(depth);
  ihdr += static_cast<char>(colour);
  ihdr += std::string(2, '\0');
  ihdr += static_cast<char>(interlaced ? 1 : 0);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", std::string("\x78\x9c\x62\x60", 4)) +
         chunk("IEND", "");
}

std::string fileBytes(const std::string& path) { return qntest::readFile(path); }

// A small real picture whose size fields are rewritten to 16384 x 16384 and
// whose data is cut short.
std::string forgedJpeg(const TempDir& d) {
  pictest::writeJpeg(d.file("real.jpg"), 8, 8, 3, std::vector<uint8_t>(192, 90));
  std::string b = fileBytes(d.file("real.jpg"));
  const size_t sof = b.find("\xff\xc0");
  b[sof + 5] = b[sof + 7] = 0x40;
  b[sof + 6] = b[sof + 8] = 0;
  const size_t sos = b.find("\xff\xda");
  return b.substr(0, sos + 40);
}

std::string forgedGif(const TempDir& d) {
  pictest::GifSpec s;
  s.width = 2;
  s.height = 2;
  s.palette = {{0, 0, 0}, {255, 255, 255}};
  s.indices = {0, 1, 1, 0};
  pictest::writeGif(d.file("real.gif"), s);
  std::string b = fileBytes(d.file("real.gif"));
  // Screen size at 6, image size at 5 past the image separator after the
  // two-entry colour table.
  const size_t image = 13 + 6;
  for (size_t at : {size_t{6}, size_t{8}, image + 5, image + 7}) {
    b[at] = 0;
    b[at + 1] = 0x40;
  }
  return b.substr(0, image + 14);
}

// ---- the table ----

struct Launch {
  std::string program;  // QN_BIN_QN or QN_BIN_QNE
  std::vector<std::string> args;
  std::set<std::string> planted;  // names the case put in the asset folder for the run to meet
};

struct Case {
  std::string name;
  std::function<Launch(const TempDir&)> make;
  bool refuse;              // refused before any large allocation
  std::string lineHolds;    // the error line (refusal) or a console line (complete run)
  int status = 1;
  double maxPeakMB = 500;   // for those refused outright
  double maxSeconds = 60;  // of processor time
  // What the case checks beyond the rest (files left, lines written).
  std::function<void(const TempDir&, const Limited&)> check = nullptr;
};

std::string settings(const TempDir& d, const std::function<void(nlohmann::json&)>& edit) {
  nlohmann::json s = qntest::baseSettings(d.path());
  s["base_size"] = 8;
  edit(s);
  return s.dump();
}

Launch qn(const TempDir& d, const std::function<void(nlohmann::json&)>& edit) {
  return {QN_BIN_QN, {settings(d, edit)}, {}};
}

Launch cube(const TempDir& d, const std::function<void(nlohmann::json&)>& edit) {
  d.write("cube.obj", meshtest::cubeObj(10));
  return qn(d, [&](nlohmann::json& s) {
    s["filepath"] = d.file("cube.obj");
    edit(s);
  });
}

Launch qneRun(const std::string& format, const std::string& path, double scale = 1, bool objScale = false) {
  nlohmann::json s = {{"color", false}, {"SNOT", false},       {"format", format},
                      {"active", 50},   {"dim", 24},           {"path", path},
                      {"obj_scale", objScale}, {"obj_scale_factor", scale}};
  return {QN_BIN_QNE, {s.dump()}, {}};
}

std::string mosaicPicture(const TempDir& d, const std::string& name) {
  if (name == "tall.png") {
    pictest::PngSpec s;
    s.width = 1;
    s.height = 100000;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.data.assign(100000, 0);
    pictest::writePng(d.file(name), s);
  } else if (name == "tall.gif") {
    pictest::GifSpec s;
    s.width = 1;
    s.height = 60000;
    s.palette = {{0, 0, 0}, {255, 255, 255}};
    s.indices.assign(60000, 1);
    pictest::writeGif(d.file(name), s);
  } else {
    pictest::writeRgbPng(d.file(name), 2, 2, std::vector<uint8_t>(12, 200));
  }
  return d.file(name);
}

Launch mosaic(const TempDir& d, const std::string& picture, double base) {
  const std::string p = mosaicPicture(d, picture);
  return qn(d, [&](nlohmann::json& s) {
    s["mosaic"] = true;
    s["image"] = p;
    s["base_size"] = base;
  });
}

// A copy of the landscape sample in `d`, and its settings pointed at it.
nlohmann::json landscapeSample(const TempDir& d) {
  const std::string sample = std::string(QN_ASSET_DIR) + "landscape/";
  fs::copy(sample + "QNL", d.file("QNL"), fs::copy_options::recursive);
  for (const char* f : {"qncvd.qec", "terrain.obj", "terrain.mtl"}) fs::copy_file(sample + f, d.file(f));
  nlohmann::json j = nlohmann::json::parse(qntest::readFile(sample + "landscape.json"));
  j["ap"] = d.path();
  j["filepath"] = d.file("terrain.obj");
  return j;
}

// The first two fields of a run's result line: the model file and the
// element count.
std::pair<std::string, int64_t> resultOf(const std::string& out) {
  std::string last = out.substr(0, out.size() - 1);
  last = last.substr(last.rfind('\n') + 1);
  const size_t a = last.find(" - "), b = last.find(" - ", a + 3);
  if (a == std::string::npos || b == std::string::npos) return {"", -1};
  return {last.substr(0, a), std::stoll(last.substr(a + 3, b - a - 3))};
}

// The part lines of a model file.
int64_t partLines(const std::string& model) {
  std::istringstream in(model);
  int64_t n = 0;
  for (std::string l; std::getline(in, l);) n += l.rfind("1 ", 0) == 0;
  return n;
}

// A file that the run must leave as it is: "keep me", a hard link of it under
// each of `names` in the asset folder.
Launch withLinks(const TempDir& d, Launch l, const std::vector<std::string>& names) {
  d.write("victim.txt", "keep me");
  for (const std::string& n : names) {
    EXPECT_EQ(link(d.file("victim.txt").c_str(), d.file(n).c_str()), 0) << n;
    l.planted.insert(n);
  }
  return l;
}

// The model a complete run names is its own, new file, and the linked file
// is untouched.
void ownModelBesideTheVictim(const TempDir& d, const Limited& r, const std::string& suffix) {
  EXPECT_EQ(qntest::readFile(d.file("victim.txt")), "keep me");
  const auto [model, elements] = resultOf(r.out);
  EXPECT_TRUE(model.ends_with(suffix)) << model;
  const std::string text = qntest::readFile(model);
  EXPECT_EQ(text.rfind("0 // Model generated by Quarnel", 0), 0u) << model;
  EXPECT_EQ(partLines(text), elements);
}

std::string repeatLines(const std::string& line, int n) {
  std::string out;
  out.reserve(line.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  for (const char* base : {"1000", "1e6", "1e12", "1e300"})
    c.push_back({std::string("base_size ") + base,
                 [base](const TempDir& d) { return cube(d, [&](nlohmann::json& s) { s["base_size"] = std::stod(base); }); },
                 true, "for its grids, more than the", 1, 200});
  c.push_back({"mosaic of a 1 x 100000 PNG", [](const TempDir& d) { return mosaic(d, "tall.png", 8); }, true,
               "The mosaic needs about"});
  c.push_back({"mosaic of a 1 x 60000 GIF", [](const TempDir& d) { return mosaic(d, "tall.gif", 8); }, true,
               "The mosaic needs about"});
  c.push_back({"mosaic at base_size 1e6", [](const TempDir& d) { return mosaic(d, "small.png", 1e6); }, true,
               "The mosaic needs about"});
  for (const char* header : {"x 1000\ny 300\nz 1000\n", "x 1000000\ny 1\nz 1\n", "x 1000\ny 400\nz 1000\n"}) {
    c.push_back({std::string("QNVS header ") + qn::oneLine(header),
                 [header](const TempDir& d) {
                   d.write("m.qnvs", header);
                   return qn(d, [&](nlohmann::json& s) {
                     s["format"] = "qnvs";
                     s["filepath"] = d.file("m.qnvs");
                   });
                 },
                 false, ""});
  }
  c.push_back({"OBJ of 30000 groups of one triangle",
               [](const TempDir& d) {
                 std::string o = "v 0 0 0\nv 10 0 0\nv 0 10 10\n";
                 o += repeatLines("g g\nf 1 2 3\n", 30000);
                 d.write("groups.obj", o);
                 // Small, so that the hundred thousand objects' inside tests stay quick.
                 return qn(d, [&](nlohmann::json& s) {
                   s["filepath"] = d.file("groups.obj");
                   s["base_size"] = 2;
                 });
               },
               false, "", 0});
  c.push_back({"OBJ of 2000 copies of one face",
               [](const TempDir& d) {
                 d.write("copies.obj", "v 0 0 0\nv 10 0 0\nv 0 10 10\n" + repeatLines("f 1 2 3\n", 2000));
                 return qn(d, [&](nlohmann::json& s) { s["filepath"] = d.file("copies.obj"); });
               },
               false, "", 0});
  // Faces listed twice are sought before the model's coordinates are
  // checked: alike faces with a corner that is no number, and a long polygon
  // written again from another corner, cost no more than the reading. (The
  // OBJ reader refuses a vertex that is no number as it reads it.)
  c.push_back({"STL of 40000 copies of a facet with a NaN corner",
               [](const TempDir& d) {
                 d.write("nan.stl", "solid x\n" +
                                        repeatLines("facet normal 0 0 0\nouter loop\nvertex nan 0 0\nvertex 10 0 0\n"
                                                    "vertex 0 10 10\nendloop\nendfacet\n",
                                                    40000) +
                                        "endsolid x\n");
                 return qn(d, [&](nlohmann::json& s) {
                   s["filepath"] = d.file("nan.stl");
                   s["format"] = "stl";
                 });
               },
               true, "a coordinate is not a finite number", 1, 500, 10});
  c.push_back({"OBJ of 40000 faces on a vertex with a decimal comma",
               [](const TempDir& d) {
                 d.write("comma.obj", "v 0 0 0\nv 10 0 0\nv 0 10 1,5\n" + repeatLines("f 1 2 3\n", 40000));
                 return qn(d, [&](nlohmann::json& s) { s["filepath"] = d.file("comma.obj"); });
               },
               true, "comma.obj: line 3: the z coordinate of a vertex line is not a number", 1, 500, 10});
  c.push_back({"OBJ polygon of 100000 corners written twice",
               [](const TempDir& d) {
                 const int n = 100000;
                 std::string o, f = "f", g = "f";
                 for (int i = 0; i < n; ++i) {
                   const double a = 2 * std::numbers::pi * i / n;
                   o += "v " + qn::fmtV(10 * std::cos(a)) + " " + qn::fmtV(10 * std::sin(a)) + " 0\n";
                   f += " " + qn::fmtV(int64_t{i + 1});
                   g += " " + qn::fmtV(int64_t{(n + 7 - i) % n + 1});  // reversed, from another corner
                 }
                 d.write("polygon.obj", o + f + "\n" + g + "\n");
                 return qn(d, [&](nlohmann::json& s) {
                   s["filepath"] = d.file("polygon.obj");
                   s["base_size"] = 24;
                 });
               },
               true, "pieces", 1, 500, 10});
  c.push_back({"needle box",
               [](const TempDir& d) {
                 d.write("needle.obj", "v 0 0 0\nv 0.001 0 0\nv 0.001 0 0.001\nv 0 0 0.001\n"
                                       "v 0 1 0\nv 0.001 1 0\nv 0.001 1 0.001\nv 0 1 0.001\n"
                                       "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 5 8 4\n");
                 return qn(d, [&](nlohmann::json& s) {
                   s["filepath"] = d.file("needle.obj");
                   s["base_size"] = 20;
                 });
               },
               true, "pieces"});
  c.push_back({"OBJ of 100000 empty o lines",
               [](const TempDir& d) {
                 d.write("objects.obj", meshtest::cubeObj(10) + repeatLines("o \n", 100000));
                 return qn(d, [&](nlohmann::json& s) { s["filepath"] = d.file("objects.obj"); });
               },
               false, "FINISHED", 0});
  for (const char* format : {"obj", "stl", "qnvs"})
    c.push_back({std::string("/dev/zero as ") + format,
                 [format](const TempDir& d) {
                   return qn(d, [&](nlohmann::json& s) {
                     s["format"] = format;
                     s["filepath"] = "/dev/zero";
                   });
                 },
                 true, "not a regular file"});
  c.push_back({"qne on /dev/zero", [](const TempDir&) { return qneRun("obj", "/dev/zero"); }, true,
               "not a regular file"});
  c.push_back({"forged pictures of 16384 x 16384",
               [](const TempDir& d) {
                 pictest::writeBytes(d.file("f8.png"), forgedPng(16384, 16384, 8, 2, false));
                 pictest::writeBytes(d.file("f16i.png"), forgedPng(16384, 16384, 16, 6, true));
                 pictest::writeBytes(d.file("f.jpg"), forgedJpeg(d));
                 pictest::writeBytes(d.file("f.gif"), forgedGif(d));
                 d.write("cube.mtl", "newmtl a\nmap_Kd f8.png\nnewmtl b\nmap_Kd f16i.png\n"
                                     "newmtl c\nmap_Kd f.jpg\nnewmtl d\nmap_Kd f.gif\n");
                 d.write("cube.obj", "mtllib cube.mtl\nusemtl a\n" + meshtest::cubeObj(10));
                 return qn(d, [&](nlohmann::json& s) {
                   s["filepath"] = d.file("cube.obj");
                   s["material"] = true;
                   s["color"] = true;
                   s["image_map"] = {{"f8.png", d.file("f8.png")},
                                     {"f16i.png", d.file("f16i.png")},
                                     {"f.jpg", d.file("f.jpg")},
                                     {"f.gif", d.file("f.gif")}};
                 });
               },
               true, "Failed to open", 0});
  c.push_back({"mosaic of a forged PNG",
               [](const TempDir& d) {
                 pictest::writeBytes(d.file("f.png"), forgedPng(16384, 16384, 16, 6, true));
                 return qn(d, [&](nlohmann::json& s) {
                   s["mosaic"] = true;
                   s["image"] = d.file("f.png");
                 });
               },
               true, "Could not read texture picture"});
  const std::string shortStl = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n"
                               "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 1\nendloop\n"
                               "endfacet\nendsolid s\n";
  c.push_back({"ASCII STL with a vertex line missing",
               [shortStl](const TempDir& d) {
                 d.write("short.stl", shortStl);
                 return qn(d, [&](nlohmann::json& s) {
                   s["format"] = "stl";
                   s["filepath"] = d.file("short.stl");
                 });
               },
               true, "short.stl: line 6: a facet ends after 2 vertex lines, not three"});
  c.push_back({"qne on an ASCII STL with a vertex line missing",
               [shortStl](const TempDir& d) {
                 d.write("short.stl", shortStl);
                 return qneRun("stl", d.file("short.stl"));
               },
               true, "short.stl, line 6: a facet ends after 2 vertex lines, not three"});
  c.push_back({"filepath with a NUL",
               [](const TempDir& d) {
                 d.write("m.obj", meshtest::cubeObj(10));
                 return qn(d, [&](nlohmann::json& s) { s["filepath"] = d.file("m.obj") + std::string(1, '\0') + "x"; });
               },
               true, "key \"filepath\" must not hold a NUL character"});
  c.push_back({"qne on a coordinate of 1e300",
               [](const TempDir& d) {
                 d.write("far.obj", "v 0 0 0\nv 1e300 0 0\nv 0 1 1\nf 1 2 3\n");
                 return qneRun("obj", d.file("far.obj"));
               },
               true, "coordinates too large"});
  c.push_back({"qne on a model with no face",
               [](const TempDir& d) {
                 d.write("nofaces.obj", "v 0 0 0\nv 1 0 0\nv 0 1 1\n");
                 return qneRun("obj", d.file("nofaces.obj"));
               },
               true, "holds no face"});
  c.push_back({"qne with obj_scale_factor 0",
               [](const TempDir& d) {
                 d.write("m.obj", meshtest::cubeObj(10));
                 return qneRun("obj", d.file("m.obj"), 0, true);
               },
               true, "\"obj_scale_factor\" must be greater than 0"});
  c.push_back({"hard link as the temporary OBJ",
               [](const TempDir& d) { return withLinks(d, mosaic(d, "small.png", 8), {"QuarnelTempObj.obj"}); },
               false, "FINISHED", 0, 500, 60, [](const TempDir& d, const Limited& r) {
                 ownModelBesideTheVictim(d, r, ".ldr");
                 EXPECT_EQ(qntest::readFile(d.file("QuarnelTempObj.obj")), "keep me");
                 EXPECT_NE(r.out.find("3D model: " + d.file("QuarnelTempObj-2.obj") + "\n"), std::string::npos);
               }});
  c.push_back({"hard links as the working model",
               [](const TempDir& d) {
                 // Named by the time of day: every name of the next ten
                 // minutes, however long the run waits for its turn.
                 std::vector<std::string> names;
                 const auto now = qn::Clock::now();
                 for (int k = 0; k < 600; ++k)
                   names.push_back("QuarnelWorking" + qn::timeOfDayDots(now + std::chrono::seconds(k)) + ".ldr");
                 return withLinks(d, cube(d, [](nlohmann::json&) {}), names);
               },
               false, "FINISHED", 0, 500, 60,
               [](const TempDir& d, const Limited& r) { ownModelBesideTheVictim(d, r, "-2.ldr"); }});
  // A pipe in place of a data file would have the open wait for a writer.
  struct Fifo {
    const char* name;
    const char* file;
    const char* line;
  };
  for (const Fifo& f : {Fifo{"FIFO as the landscape table", "QNL/QNL Landscape Data.csv", "Failed to load landscape data"},
                        Fifo{"FIFO as an object file", "QNL/bench.qnl", "Failed to landscape data"}})
    c.push_back({f.name,
                 [f](const TempDir& d) {
                   const nlohmann::json s = landscapeSample(d);
                   fs::remove(d.file(f.file));
                   EXPECT_EQ(mkfifo(d.file(f.file).c_str(), 0644), 0);
                   return Launch{QN_BIN_QN, {s.dump()}, {}};
                 },
                 true, f.line, 1, 500, 10, [f](const TempDir&, const Limited& r) {
                   EXPECT_NE(r.out.find(std::string(f.file) + "\n"), std::string::npos);
                 }});
  c.push_back({"object file with a matrix entry nan",
               [](const TempDir& d) {
                 const nlohmann::json s = landscapeSample(d);
                 const std::string bench = qntest::readFile(d.file("QNL/bench.qnl"));
                 const std::string line = "1 70 40 -24 -20 1 0 0 0 1 0 0 0 1 3005.dat";
                 const size_t at = bench.find(line);
                 EXPECT_NE(at, std::string::npos);
                 d.write("QNL/bench.qnl", bench.substr(0, at) + "1 70 40 -24 -20 1 0 0 0 nan 0 0 0 1 3005.dat" +
                                              bench.substr(at + line.size()));
                 return Launch{QN_BIN_QN, {s.dump()}, {}};
               },
               true, "Failed to landscape data", 1, 500, 60,
               [](const TempDir&, const Limited& r) { EXPECT_NE(r.out.find("QNL/bench.qnl\n"), std::string::npos); }});
  for (const char* face : {"f 1 2 99", "f 0 1 2"})
    c.push_back({std::string("qne with ") + face,
                 [face](const TempDir& d) {
                   d.write("m.obj", meshtest::cubeObj(10) + face + "\n");
                   return qneRun("obj", d.file("m.obj"));
                 },
                 true, std::string("face corner \"") + (face[2] == '0' ? "0" : "99") + "\" names no vertex"});
  c.push_back({"vid with ESC and NUL",
               [](const TempDir& d) {
                 return cube(d, [](nlohmann::json& s) { s["vid"] = std::string("1.0\x1b[2J\0x", 9); });
               },
               false, "", 0, 500, 60, [](const TempDir&, const Limited& r) {
                 EXPECT_EQ(r.out.rfind("Quarnel 1.0 [2J x\n", 0), 0u) << r.out.substr(0, 40);
                 const std::string model = qntest::readFile(resultOf(r.out).first);
                 EXPECT_EQ(model.rfind("0 // Model generated by Quarnel 1.0 [2J x on ", 0), 0u);
                 EXPECT_TRUE(std::none_of(model.begin(), model.end(), [](char ch) {
                   return ch != '\n' && (static_cast<unsigned char>(ch) < 32 || ch == 127);
                 }));
               }});
  c.push_back({"wall and floor of 5e18",
               [](const TempDir& d) {
                 return cube(d, [&](nlohmann::json& s) {
                   s["hollow"] = true;
                   s["wall"] = 5e18;
                   s["floor"] = 5e18;
                 });
               },
               false, "FINISHED", 0});
  return c;
}

TEST(HostileInput, EndsCleanly) {
  struct Job {
    Case c;
    std::unique_ptr<TempDir> dir, io;
    Launch launch;
    Limited r;
  };
  std::vector<Job> jobs;
  for (Case& c : cases()) {
    Job j{c, std::make_unique<TempDir>(), std::make_unique<TempDir>(), {}, {}};
    j.launch = c.make(*j.dir);
    jobs.push_back(std::move(j));
  }
  // Side by side: most cases are quick, and time matters in the test run.
  // A hang is judged by the processor time a case takes, which a busy
  // machine does not stretch; the wall clock, at ten times that bound, only
  // ends a run that waits without computing (on a FIFO, say).
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++)
        jobs[i].r = runLimited(jobs[i].launch.program, jobs[i].launch.args, jobs[i].io->path(),
                               static_cast<int>(10 * jobs[i].c.maxSeconds));
    });
  for (std::thread& t : workers) t.join();

  for (const Job& j : jobs) {
    const Case& c = j.c;
    const Limited& r = j.r;
    const TempDir& d = *j.dir;
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_LT(r.cpuSeconds, c.maxSeconds) << r.seconds << " s on the wall clock";
    EXPECT_EQ(r.status, c.status) << r.err << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    if (c.status == 1) {
      // Settings are refused in their own form, the rest through the fatal logger.
      EXPECT_TRUE(qntest::likeLayout(r.err, "####/##/## ##:##:## *\n") ||
                  qntest::likeLayout(r.err, "Invalid generation preferences: *\n"))
          << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.out.find("FINISHED"), std::string::npos);
      if (!c.lineHolds.empty()) {
        EXPECT_NE(r.err.find(c.lineHolds), std::string::npos) << r.err;
      }
    } else if (!c.lineHolds.empty()) {
      EXPECT_NE(r.out.find("\n" + c.lineHolds), std::string::npos);
    }
    if (c.refuse) {
      EXPECT_LT(r.peakMB, c.maxPeakMB);
    }
    // Left behind: only what the case planted, and a complete run's model.
    for (const fs::directory_entry& e : fs::directory_iterator(d.path())) {
      const std::string name = e.path().filename().string();
      if (j.launch.planted.count(name)) continue;
      EXPECT_NE(name.rfind("QuarnelTempObj", 0), 0u) << name;
      if (r.status != 0) {
        EXPECT_NE(name.rfind("QuarnelWorking", 0), 0u) << name;
      }
    }
    if (c.check) c.check(d, r);
  }
}

// Grids that would take nearly all the memory a run may use are refused
// at once, with the memory line: the rest of the run and the system need
// room too, and a run that fills the machine is killed without a word. A
// QNVS column of 1 x y x 1 cells, two of them filled, under 2 GiB (2.1 GB):
// at y 80000 its grids need about 2.0 GB, more than the four fifths (1.7 GB)
// a model may take, at y 60000 about 1.5 GB.
TEST(HostileInput, GridsLeaveRoomForTheRestOfTheRun) {
  constexpr rlim_t kTwoGiB = rlim_t{2} << 30;
  for (int64_t y : {80000, 60000}) {
    SCOPED_TRACE(y);
    TempDir d, io;
    d.write("column.qnvs", "x 1\ny " + std::to_string(y) + "\nz 1\np 0 15 0 0\np 0 15 0 " + std::to_string(y - 1) +
                               "\n");
    const Launch l = qn(d, [&](nlohmann::json& s) {
      s["format"] = "qnvs";
      s["filepath"] = d.file("column.qnvs");
    });
    const Limited r = runLimited(l.program, l.args, io.path(), 600, kTwoGiB);
    EXPECT_FALSE(r.signalled);
    if (y == 80000) {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(qntest::likeLayout(r.err, "####/##/## ##:##:## QNVS file " + d.file("column.qnvs") +
                                                ", line 3: the extents 1 x 80000 x 1 make grids of about 2.0 GB, "
                                                "more than the 1.7 GB of this machine\n"))
          << r.err;
      // Refused from the header, before any grid is allocated: the peak shows
      // it; the processor time is bounded only against a hang.
      EXPECT_LT(r.cpuSeconds, 10) << r.seconds << " s on the wall clock";
      EXPECT_LT(r.peakMB, 200);
      EXPECT_EQ(qntest::findFile(d.path(), "QuarnelWorking"), "");
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(resultOf(r.out).second, 2) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    }
  }
}

// Runs started together into one asset folder each write their own model
// and their own temporary OBJ, and the result line names the model written.
TEST(HostileInput, RunsSideBySideKeepTheirOwnFiles) {
  TempDir d;
  std::vector<Launch> launches;
  for (int base = 16; base <= 36; base += 4)
    launches.push_back(cube(d, [base](nlohmann::json& s) { s["base_size"] = base; }));
  for (int base = 8; base <= 14; base += 2) launches.push_back(mosaic(d, "small.png", base));
  std::vector<std::unique_ptr<TempDir>> io;
  std::vector<Limited> results(launches.size());
  std::vector<std::thread> runs;
  for (size_t i = 0; i < launches.size(); ++i) {
    io.push_back(std::make_unique<TempDir>());
    runs.emplace_back([&, i] { results[i] = runLimited(launches[i].program, launches[i].args, io[i]->path()); });
  }
  for (std::thread& t : runs) t.join();
  std::set<std::string> models;
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    const Limited& r = results[i];
    ASSERT_EQ(r.status, 0) << r.err;
    const auto [model, elements] = resultOf(r.out);
    EXPECT_GT(elements, 0);
    EXPECT_EQ(partLines(qntest::readFile(model)), elements) << model;
    models.insert(model);
  }
  EXPECT_EQ(models.size(), launches.size());
  for (const fs::directory_entry& e : fs::directory_iterator(d.path()))
    EXPECT_NE(e.path().filename().string().rfind("QuarnelTempObj", 0), 0u) << e.path();
}

}  // namespace
