// Inputs tried as a hostile user would, through the real binaries under a
// 6 GB address-space limit: each ends with exit status 1 and one line on the
// error stream, or a complete run; never an abort, never killed, never a
// model file or temporary file left by a refused run. Those refused outright
// are refused before any large allocation or write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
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
  double seconds = 0;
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

// Runs the program with at most 6 GB of memory and 60 s of processor time;
// its streams and peak go to files in `io`. Safe to call from several
// threads at once: the child only sets limits, redirects and executes.
Limited runLimited(const std::string& program, const std::vector<std::string>& args, const std::string& io) {
  const std::string outPath = io + "out", errPath = io + "err", peakPath = io + "peak";
  std::vector<std::string> all = {"go-between", program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"QN_PEAK_FILE=" + peakPath};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QN_PEAK_FILE=", 13) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The resident-size limit is not enforced by the system, but the program
    // takes it, like the address-space limit, for the memory it may use.
    const rlimit rss{kAddressLimit, kAddressLimit};
    setrlimit(RLIMIT_RSS, &rss);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for itself.
    const rlimit as{kAddressLimit, kAddressLimit};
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
  waitpid(pid, &status, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
};

struct Case {
  std::string name;
  std::function<Launch(const TempDir&)> make;
  bool refuse;              // refused before any large allocation
  std::string lineHolds;    // the error line (refusal) or a console line (complete run)
  int status = 1;
  double maxPeakMB = 500;   // for those refused outright
};

std::string settings(const TempDir& d, const std::function<void(nlohmann::json&)>& edit) {
  nlohmann::json s = qntest::baseSettings(d.path());
  s["base_size"] = 8;
  edit(s);
  return s.dump();
}

Launch qn(const TempDir& d, const std::function<void(nlohmann::json&)>& edit) {
  return {QN_BIN_QN, {settings(d, edit)}};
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
  return {QN_BIN_QNE, {s.dump()}};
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
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++)
        jobs[i].r = runLimited(jobs[i].launch.program, jobs[i].launch.args, jobs[i].io->path());
    });
  for (std::thread& t : workers) t.join();

  for (const Job& j : jobs) {
    const Case& c = j.c;
    const Limited& r = j.r;
    const TempDir& d = *j.dir;
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_LT(r.seconds, 60);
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
    EXPECT_EQ(qntest::findFile(d.path(), "QuarnelTempObj"), "");
    if (r.status != 0) {
      EXPECT_EQ(qntest::findFile(d.path(), "QuarnelWorking"), "");
    }
  }
}

}  // namespace
