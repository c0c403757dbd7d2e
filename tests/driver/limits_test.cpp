// The run's limits, in process with small ones: the grids against the
// machine's memory, QNVS extents, the picture budget, the subdivision's
// pieces; and the files the run creates in the asset folder, which it never
// writes through a symbolic link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <sstream>

#include "driver/driver.h"
#include "import/import.h"
#include "import/mesh_test_util.h"
#include "import/picture_writers_test.h"
#include "support.h"

namespace qn {
namespace {

constexpr double kLimit = 64.0 * 1024 * 1024;  // "0.1 GB"

struct InProcess {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  qntest::TempDir dir;
  int status = -1;
  InProcess() { ctx.memoryLimit = kLimit; }
  int run(const nlohmann::json& s) { return status = runQN(ctx, {s.dump()}); }
  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  std::string modelFile() const { return qntest::findFile(dir.path(), "QuarnelWorking"); }
};

nlohmann::json cubeSettings(InProcess& r, double base) {
  r.dir.write("cube.obj", meshtest::cubeObj(10));
  nlohmann::json s = qntest::baseSettings(r.dir.path());
  s["filepath"] = r.dir.file("cube.obj");
  s["base_size"] = base;
  return s;
}

// Refused right after sizing: no memory line, no grid, no model file.
TEST(RunLimits, GridsThatDoNotFitAreRefusedBeforeTheMemoryLine) {
  struct Case {
    double base;
    bool snot, upsideDown;
    std::string gigabytes;
  };
  const Case cases[] = {
      // 603 studs a side: six grids of 620 x 1525 x 620 cells of 20 bytes, the
      // voxels and their landscape materials.
      {600, true, true, "about 76 GB"},
      // Plain digits up to the phrase, never an exponent.
      {1e6, false, false, "about 75003798062 GB"},
      {2.2e7, false, false, "about 798602056033711 GB"},
      {1e12, false, false, "more than 10^15 GB"},
      {1e300, false, false, "more than 10^15 GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    InProcess r;
    nlohmann::json s = cubeSettings(r, c.base);
    s["snot"] = c.snot;
    s["upside_down"] = c.upsideDown;
    EXPECT_EQ(r.run(s), 1);
    EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## The model needs " + c.gigabytes +
                                                    " for its grids, more than the 0.1 GB of this machine: "
                                                    "lower \"base_size\"\n"))
        << r.err.str();
    EXPECT_EQ(r.out.str().find("RAM recommended"), std::string::npos);
    EXPECT_TRUE(r.ctx.grid(5).empty());
    EXPECT_EQ(r.modelFile(), "");
  }
  // With "obj_scale" on, "base_size" plays no part: the line names the key
  // that sizes the model.
  InProcess r;
  nlohmann::json s = cubeSettings(r, 24);
  s["obj_scale"] = true;
  s["obj_scale_factor"] = 1e300;
  EXPECT_EQ(r.run(s), 1);
  EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## The model needs more than 10^15 GB for its grids, "
                                              "more than the 0.1 GB of this machine: lower \"obj_scale_factor\"\n"))
      << r.err.str();
  EXPECT_EQ(r.modelFile(), "");
}

// Settings for a QNVS file of `header` whose next line is no record: the
// header alone decides.
nlohmann::json qnvsHeaderSettings(InProcess& r, const std::string& header) {
  r.dir.write("m.qnvs", header + "not a record\n");
  nlohmann::json s = qntest::baseSettings(r.dir.path());
  s["format"] = "qnvs";
  s["filepath"] = r.dir.file("m.qnvs");
  return s;
}

TEST(RunLimits, QnvsExtentsAreCheckedBeforeAnyRecord) {
  InProcess r;
  nlohmann::json s = qnvsHeaderSettings(r, "x 1000\ny 400\nz 1000\n");
  EXPECT_EQ(r.run(s), 1);
  // 1017 x 1017 x 1017 cells of 28 bytes and the landscape materials.
  EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## QNVS file " + r.dir.file("m.qnvs") +
                                                  ", line 3: the extents 1000 x 400 x 1000 make grids of about 32 "
                                                  "GB, more than the 0.1 GB of this machine\n"))
      << r.err.str();
  EXPECT_EQ(r.modelFile(), "");
}

// The line a check ends the run with, or "" when it lets the run go on.
std::string refusalOf(const std::function<void()>& check) {
  try {
    check();
  } catch (const RunAbort& a) {
    return a.line;
  }
  return "";
}

// The two figures of a refusal line, as printed: "<need> GB" after `before`
// and "<free> GB" after "more than the ".
std::pair<std::string, std::string> refusalFigures(const std::string& line, const std::string& before) {
  const size_t a = line.find(before);
  const size_t b = line.find("more than the ");
  if (a == std::string::npos || b == std::string::npos) return {};
  const size_t na = a + before.size(), nb = b + 14;
  return {line.substr(na, line.find(" GB", na) - na), line.substr(nb, line.find(" GB", nb) - nb)};
}

// At the bound, where the whole gigabytes meet, both figures take the
// decimals that show the need larger than what is free.
TEST(RunLimits, RefusalsAtTheBoundReadInOrder) {
  // What is free, between the need and the bottom of the whole gigabyte the
  // need rounds to: both would print that whole number.
  auto freeBelow = [](double need, double f) {
    const double bottom = (std::round(need / 1e9) - 0.5) * 1e9;
    return need - f * (need - bottom);
  };
  // The grids of a model.
  for (double f : {0.9, 0.1, 0.01}) {
    SCOPED_TRACE(f);
    std::ostringstream out, err;
    RunContext ctx(out, err);
    const double need = gridNeed(ctx.settings, 500, 300, 500).bytes;
    ctx.memoryLimit = freeBelow(need, f) / 4 * 5;
    const std::string line = refusalOf([&] { refuseOversizedGrids(ctx, 500, 300, 500); });
    const auto [n, m] = refusalFigures(line, "needs about ");
    ASSERT_FALSE(n.empty()) << line;
    ASSERT_NE(n.find('.'), std::string::npos) << line;
    EXPECT_EQ(n.size() - n.find('.'), m.size() - m.find('.')) << line;
    EXPECT_GT(std::stod(n), std::stod(m)) << line;
    EXPECT_EQ(n + " GB", gigabytes(need, static_cast<int>(n.size() - n.find('.') - 1))) << line;
  }
  // A QNVS file's grids, known from its header.
  const double need = gridNeed(Settings{}, 1000, 400, 1000).bytes;
  for (double f : {0.9, 0.1, 0.01}) {
    SCOPED_TRACE(f);
    InProcess r;
    nlohmann::json s = qnvsHeaderSettings(r, "x 1000\ny 400\nz 1000\n");
    r.ctx.memoryLimit = freeBelow(need, f) / 4 * 5;
    EXPECT_EQ(r.run(s), 1);
    const auto [n, m] = refusalFigures(r.err.str(), "grids of about ");
    ASSERT_FALSE(n.empty()) << r.err.str();
    ASSERT_NE(n.find('.'), std::string::npos) << r.err.str();
    EXPECT_GT(std::stod(n), std::stod(m)) << r.err.str();
  }
}

// The largest memory limit a check still refuses, found by halving: the run
// needs more than what that limit leaves free.
double tightestRefusedLimit(RunContext& ctx, const std::function<void()>& check) {
  double lo = 0, hi = 1e16;
  ctx.memoryLimit = hi;
  EXPECT_EQ(refusalOf(check), "") << "refused with all the memory there is";
  for (int k = 0; k < 200; ++k) {
    const double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) break;
    ctx.memoryLimit = mid;
    (refusalOf(check).empty() ? hi : lo) = mid;
  }
  return lo;
}

// A figure as printed ("12.345") in units of its last decimal, with `decimals`
// digits after the point; -1 when it has other decimals.
int64_t printedUnits(const std::string& figure, size_t decimals) {
  const size_t point = figure.find('.');
  const size_t has = point == std::string::npos ? 0 : figure.size() - point - 1;
  if (has != decimals) return -1;
  std::string digits = figure;
  if (point != std::string::npos) digits.erase(point, 1);
  return std::stoll(digits);
}

// The text between `before` and the next `after` in `line`.
std::string between(const std::string& line, const std::string& before, const std::string& after) {
  const size_t a = line.find(before);
  if (a == std::string::npos) return "";
  const size_t b = line.find(after, a + before.size());
  return b == std::string::npos ? "" : line.substr(a + before.size(), b - a - before.size());
}

// Just below what the mosaic or the subdivision needs, the figures of their
// lines take the decimals that show the need, added up, larger than what is
// free; all of them alike.
TEST(RunLimits, MosaicAndSubdivisionRefusalsAtTheBoundReadInOrder) {
  struct Check {
    const char* what;
    std::function<void(RunContext&)> setUp;
    std::function<void(RunContext&)> check;
    // The figures of the need, then the free memory.
    std::function<std::vector<std::string>(const std::string&)> figures;
  };
  const std::vector<Check> checks = {
      {"mosaic",
       [](RunContext& ctx) {
         ctx.settings.desiredMaxDimension = 2000;
         ctx.mAspectRatio = 0.75;
       },
       [](RunContext& ctx) { refuseOversizedMosaic(ctx, 8000); },
       [](const std::string& line) {
         return std::vector<std::string>{between(line, "needs about ", " GB for its model"),
                                         between(line, "more than the ", " GB of this machine")};
       }},
      {"subdivision",
       [](RunContext& ctx) {
         ctx.settings.filePath = "m.obj";
         ctx.faces = {{Face{{0, 0, 0}, {4000, 0, 0}, {0, 4000, 0}, {}, {}, {}, 0}}};
         ctx.univScale = 1;
         ctx.domx = ctx.domz = 300;
         ctx.domy = 200;
       },
       [](RunContext& ctx) { refuseOversizedSubdivision(ctx); },
       [](const std::string& line) {
         return std::vector<std::string>{between(line, " pieces (", " GB) beside "),
                                         between(line, " beside ", " GB of grids"),
                                         between(line, "more than the ", " GB of this machine")};
       }},
  };
  for (const Check& c : checks) {
    std::ostringstream out, err;
    RunContext ctx(out, err);
    c.setUp(ctx);
    const double tightest = tightestRefusedLimit(ctx, [&] { c.check(ctx); });
    ASSERT_GT(tightest, 2e9) << c.what << ": the need is under whole gigabytes";
    // What is free lies a byte or two, a millionth, a thousandth below the
    // need: a byte is the finest step the figures show.
    for (double limit : {tightest - 2, tightest * (1 - 1e-6), tightest * (1 - 1e-3)}) {
      SCOPED_TRACE(std::string(c.what) + " at a limit of " + fmtV(limit));
      ctx.memoryLimit = limit;
      const std::string line = refusalOf([&] { c.check(ctx); });
      const std::vector<std::string> f = c.figures(line);
      ASSERT_FALSE(f.back().empty()) << line;
      const size_t point = f.front().find('.');
      ASSERT_NE(point, std::string::npos) << line;
      const size_t decimals = f.front().size() - point - 1;
      int64_t need = 0;
      for (size_t k = 0; k + 1 < f.size(); ++k) {
        const int64_t u = printedUnits(f[k], decimals);
        ASSERT_GE(u, 0) << line;
        need += u;
      }
      const int64_t free = printedUnits(f.back(), decimals);
      ASSERT_GE(free, 0) << line;
      EXPECT_GT(need, free) << line;
    }
  }
}

// Where the memory would hold them, grids past the cells a link can address
// (2^31 - 1) are refused by their cells: a line about the machine's memory
// would read a need below what is free.
TEST(RunLimits, AGridPastItsCellsIsRefusedByItsCells) {
  constexpr double kHuge = 1e15;
  {
    std::ostringstream out, err;
    RunContext ctx(out, err);
    ctx.memoryLimit = kHuge;
    const std::string line = refusalOf([&] { refuseOversizedGrids(ctx, 1000, 1000, 1000); });
    // 1017 x 2517 x 1017 cells.
    EXPECT_TRUE(qntest::likeLayout(line, "####/##/## ##:##:## The model needs a grid of 2603305413 cells, more than "
                                         "the 2147483647 one grid can hold: lower \"base_size\""))
        << line;
  }
  {
    InProcess r;
    r.ctx.memoryLimit = kHuge;
    nlohmann::json s = qnvsHeaderSettings(r, "x 1000\ny 1000\nz 1000\n");
    EXPECT_EQ(r.run(s), 1);
    EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## QNVS file " + r.dir.file("m.qnvs") +
                                                    ", line 3: the extents 1000 x 1000 x 1000 make a grid of "
                                                    "2603305413 cells, more than the 2147483647 one grid can hold\n"))
        << r.err.str();
  }
  {
    InProcess r;
    r.ctx.memoryLimit = kHuge;
    pictest::writeRgbPng(r.dir.file("p.png"), 2, 2, std::vector<uint8_t>(12, 50));
    nlohmann::json s = qntest::baseSettings(r.dir.path());
    s["mosaic"] = true;
    s["image"] = r.dir.file("p.png");
    s["base_size"] = 7000;
    EXPECT_EQ(r.run(s), 1);
    EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## The mosaic needs a grid of * cells, more than the "
                                                    "2147483647 one grid can hold: lower \"base_size\"\n"))
        << r.err.str();
    EXPECT_EQ(qntest::findFile(r.dir.path(), "Quarnel"), "");
  }
}

// Faces that span the model split into many pieces; counted before any is
// made, they must fit beside the grids.
TEST(RunLimits, SubdivisionPiecesAreCountedAgainstTheLimit) {
  InProcess r;
  // Eighty faces a hair apart: none is a copy of another, so all count.
  std::string obj = "v 0 10 10\nv 10 10 0\n";
  for (int i = 0; i < 40; ++i) {
    const std::string dx = fmtV(i * 1e-6);
    obj += "v " + dx + " 0 0\nv " + fmtV(10 + i * 1e-6) + " 0 0\n";
    obj += "f -2 -1 1\nf -1 2 1\n";
  }
  r.dir.write("span.obj", obj);
  nlohmann::json s = qntest::baseSettings(r.dir.path());
  s["filepath"] = r.dir.file("span.obj");
  EXPECT_EQ(r.run(s), 1);
  EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## " + r.dir.file("span.obj") +
                                                  ": its faces split into about * pieces (* GB) beside * GB of "
                                                  "grids, more than the 0.1 GB of this machine: lower \"base_size\"\n"))
      << r.err.str();
  EXPECT_EQ(r.modelFile(), "");
  // Half the faces fit.
  InProcess fits;
  fits.ctx.memoryLimit = kLimit * 4;
  s["filepath"] = fits.dir.file("span.obj");
  fits.dir.write("span.obj", obj);
  s["ap"] = fits.dir.path();
  EXPECT_EQ(fits.run(s), 0) << fits.err.str();
  // A needle 1000 times longer than thick, sized by its footprint: the count
  // of its pieces in plain digits.
  InProcess needle;
  needle.ctx.memoryLimit = 2.5e9;
  needle.dir.write("needle.obj", "v 0 0 0\nv 0.001 0 0\nv 0.001 0 0.001\nv 0 0 0.001\nv 0 1 0\nv 0.001 1 0\n"
                                 "v 0.001 1 0.001\nv 0 1 0.001\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\n"
                                 "f 2 3 7 6\nf 1 5 8 4\n");
  s = qntest::baseSettings(needle.dir.path());
  s["filepath"] = needle.dir.file("needle.obj");
  s["base_size"] = 20;
  EXPECT_EQ(needle.run(s), 1);
  EXPECT_TRUE(qntest::likeLayout(needle.err.str(), "####/##/## ##:##:## " + needle.dir.file("needle.obj") +
                                                       ": its faces split into about 34359754752 pieces (4398 GB) "
                                                       "beside 0.6 GB of grids, more than the 2 GB of this machine: "
                                                       "lower \"base_size\"\n"))
      << needle.err.str();
}

// One budget of decoded pixels for all pictures of a run: a picture past it
// is one that does not open, with the reason on the error stream.
TEST(RunLimits, PicturesShareOneBudget) {
  InProcess r;
  r.ctx.pictureBudget = 1000;  // two pictures of 20 x 20, not three
  nlohmann::json map = nlohmann::json::object();
  std::string mtl;
  for (const char* name : {"a", "b", "c", "d"}) {
    const std::string file = std::string(name) + ".png";
    pictest::writeRgbPng(r.dir.file(file), 20, 20, std::vector<uint8_t>(1200, 100));
    map[file] = r.dir.file(file);
    mtl += std::string("newmtl ") + name + "\nmap_Kd " + file + "\n";
  }
  r.dir.write("cube.mtl", mtl);
  r.dir.write("cube.obj", "mtllib cube.mtl\nusemtl a\n" + meshtest::cubeObj(10));
  nlohmann::json s = qntest::baseSettings(r.dir.path());
  s["filepath"] = r.dir.file("cube.obj");
  s["material"] = true;
  s["color"] = true;
  s["image_map"] = map;
  EXPECT_EQ(r.run(s), 0) << r.err.str();
  const std::vector<std::string> lines = r.lines();
  for (const char* name : {"c", "d"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed to open " + r.dir.file(std::string(name) + ".png")),
              lines.end())
        << name;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Located 2 images"), lines.end());
  const std::string reason =
      ": the picture's 20 x 20 pixels are more than the 200 decoded pixels left to this run\n";
  EXPECT_EQ(r.err.str(), r.dir.file("c.png") + reason + r.dir.file("d.png") + reason);
}

// A symbolic link planted under the name of a file the run creates is not
// written through: the run stops naming it and the file it points to stays.
TEST(RunLimits, NoWriteThroughAPlantedLink) {
  struct Case {
    std::string name;
    bool mosaic;
  };
  for (const Case& c : {Case{"temporary mosaic model", true}, Case{"working model", false}}) {
    SCOPED_TRACE(c.name);
    InProcess r;
    r.ctx.memoryLimit = physicalMemoryBytes();
    qntest::TempDir elsewhere;
    elsewhere.write("victim", "keep me");
    nlohmann::json s = cubeSettings(r, 8);
    std::vector<std::string> links;
    auto plant = [&](const std::string& l) {
      if (std::find(links.begin(), links.end(), l) != links.end()) return;
      ASSERT_EQ(symlink(elsewhere.file("victim").c_str(), l.c_str()), 0) << l;
      links.push_back(l);
    };
    auto around = [&] {
      const auto now = Clock::now();
      for (int k = -1; k <= 2; ++k)
        plant(r.dir.file("QuarnelWorking" + timeOfDayDots(now + std::chrono::seconds(k)) + ".ldr"));
    };
    std::atomic<bool> ran{false};
    std::thread planter;
    if (c.mosaic) {
      pictest::writeRgbPng(r.dir.file("p.png"), 2, 2, std::vector<uint8_t>(12, 50));
      s["mosaic"] = true;
      s["image"] = r.dir.file("p.png");
      plant(r.dir.file("QuarnelTempObj.obj"));
    } else {
      // The working model is named by the time of day at which the run
      // reads its settings, whenever that is on a busy machine: the names
      // of the seconds around now, kept planted until the run has ended.
      around();
      planter = std::thread([&] {
        while (!ran) {
          around();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
    }
    EXPECT_EQ(r.run(s), 1);
    ran = true;
    if (planter.joinable()) planter.join();
    EXPECT_TRUE(qntest::likeLayout(r.err.str(), "####/##/## ##:##:## Could not * it is a symbolic link\n"))
        << r.err.str();
    EXPECT_EQ(qntest::readFile(elsewhere.file("victim")), "keep me");
    for (const std::string& l : links) EXPECT_TRUE(std::filesystem::is_symlink(l)) << l;
  }
}

// A line break in a settings text prints as a blank: the console keeps one
// line per line, and the front end sees "FINISHED" once, at the end.
TEST(RunLimits, SettingsTextsPrintOnOneLine) {
  InProcess r;
  r.ctx.memoryLimit = physicalMemoryBytes();
  nlohmann::json s = cubeSettings(r, 8);
  s["vid"] = "1.0\nFINISHED";
  EXPECT_EQ(r.run(s), 0) << r.err.str();
  const std::vector<std::string> lines = r.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Quarnel 1.0 FINISHED");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "FINISHED"), 1);
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
}

// The bytes every grid of a run takes, against allocateGrids.
TEST(GridNeed, CountsEveryGridTheRunAllocates) {
  for (bool snot : {false, true})
    for (bool upsideDown : {false, true})
      for (bool landscape : {false, true}) {
        std::ostringstream out, err;
        RunContext ctx(out, err);
        ctx.settings.doSNOT = snot;
        ctx.settings.doUpsideDown = upsideDown;
        ctx.settings.landscape = landscape;
        ctx.domx = 7;
        ctx.domy = 5;
        ctx.domz = 4;
        GridNeed need = gridNeed(ctx.settings, 7, 5, 4);
        // Measured on the grids as allocated.
        double bytes = 0, largest = 0;
        allocateGrids(ctx);
        auto add = [&](const auto& g) {
          bytes += static_cast<double>(g.data.size() * sizeof(g.data[0]));
          largest = std::max(largest, static_cast<double>(g.data.size()));
        };
        add(ctx.pointv);
        bytes += static_cast<double>(ctx.pointvL.data.size() * sizeof(ctx.pointvL.data[0]));
        for (int g = 1; g <= 6; ++g) add(ctx.grid(g));
        for (const auto& f : ctx.pointLSD) bytes += static_cast<double>(f.data.size());
        EXPECT_EQ(need.bytes, bytes) << snot << upsideDown << landscape;
        EXPECT_EQ(need.largestGridCells, largest);
        EXPECT_EQ(gridRefusal(need, need.bytes, bytes), GridRefusal::None);
        EXPECT_EQ(gridRefusal(need, need.bytes, bytes - 1), GridRefusal::Memory);
      }
}

}  // namespace
}  // namespace qn
