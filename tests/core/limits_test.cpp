// Input files that are safe to open, ASCII STL facets, settings texts on one
// line, and the bytes of a model's grids.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>

#include "core/core.h"
#include "support.h"

namespace qn {
namespace {

// What opening a path both ways gave.
struct Opened {
  std::string fileWhy, streamWhy;
  bool fileOpen = false, streamOpen = false;
};

Opened openBothWays(const std::string& path) {
  Opened o;
  InputFile in(path);
  o.fileWhy = in.reason();
  o.fileOpen = in.is_open();
  std::FILE* fp = openInputStream(path, o.streamWhy);
  o.streamOpen = fp != nullptr;
  if (fp) std::fclose(fp);
  return o;
}

TEST(InputFiles, OnlyRegularFilesWithoutNulAreOpened) {
  qntest::TempDir d;
  d.write("m.obj", "v 0 0 0\n");
  ASSERT_EQ(mkfifo(d.file("pipe").c_str(), 0644), 0);
  struct Case {
    std::string path, why;
  };
  // A pipe without a writer: opening it as a file would wait for ever.
  const Case cases[] = {
      {d.file("m.obj"), ""},
      {d.file("missing.obj"), std::strerror(ENOENT)},
      {d.path(), std::strerror(EISDIR)},
      {"/dev/zero", "not a regular file"},
      {d.file("pipe"), "not a regular file"},
      {d.file("m.obj") + std::string(1, '\0') + "x", "the path holds a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The opens run on a thread of their own. An open that waits takes no
    // processor time, so the wall clock judges it, with a bound no busy
    // machine reaches; a waiting open is then failed and freed by a writer
    // (for anything but a pipe the writer's open does nothing).
    std::future<Opened> done = std::async(std::launch::async, openBothWays, c.path);
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits";
      while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
    }
    const Opened o = done.get();
    EXPECT_EQ(o.fileWhy, c.why);
    EXPECT_EQ(o.fileOpen, c.why.empty());
    EXPECT_EQ(o.streamWhy, c.why);
    EXPECT_EQ(o.streamOpen, c.why.empty());
  }
  InputFile in(d.file("m.obj"));
  std::string line, rest;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "v 0 0 0");
  EXPECT_TRUE(in.readAll(rest));
  EXPECT_EQ(rest, "");
}

// Lines fed one by one: 'v' a vertex line, anything else as it stands. The
// vertex count of the facet found faulty, or -1 through the end.
int64_t facetFault(const std::vector<std::string>& lines) {
  StlFacets f;
  for (const std::string& l : lines) {
    if (l == "v") {
      f.vertex();
      continue;
    }
    if (const int64_t n = f.other(l); n >= 0) return n;
  }
  return f.end();
}

TEST(StlFacetCount, AFacetNeedsExactlyThreeVertices) {
  const std::string F = "facet normal 0 0 1", L = "outer loop", E = "endloop", EF = "endfacet";
  struct Case {
    std::vector<std::string> lines;
    int64_t fault;
  };
  const Case cases[] = {
      {{F, L, "v", "v", "v", E, EF, F, L, "v", "v", "v", E, EF}, -1},
      {{F, L, "v", "v", E, EF}, 2},                  // a vertex line missing
      {{F, L, "v", "v", "v", "v", E, EF}, 4},        // one too many
      {{F, EF}, 0},                                  // none at all
      {{"  \tfacet normal 1 0 0", "v", "v", "v", " endfacet"}, -1},  // indented, no loop lines
      {{F, "v", "v", F, "v", "v", "v", EF}, 2},      // the next facet begins early
      {{F, L, "v", "v"}, 2},                         // the file ends inside a facet
      {{F, L}, -1},                                  // ... before any vertex
      {{"v", "v", "v", "v", "v", "v"}, -1},          // vertex lines outside any facet
      {{"facets", "v", "v", "endloops"}, -1},        // words that only begin like keywords
  };
  for (const Case& c : cases) EXPECT_EQ(facetFault(c.lines), c.fault) << testing::PrintToString(c.lines);
}

TEST(OneLine, ControlCharactersBecomeBlanks) {
  EXPECT_EQ(oneLine("1.0\nFINISHED"), "1.0 FINISHED");
  EXPECT_EQ(oneLine("a\r\nb\n"), "a  b ");
  EXPECT_EQ(oneLine("plain"), "plain");
  EXPECT_EQ(oneLine(std::string("\x1b[31m\0\t\x7f\x01\x1f ", 11)), " [31m      ");
  // Bytes above 127 are letters of other scripts, not controls.
  EXPECT_EQ(oneLine("Gr\xc3\xbcn"), "Gr\xc3\xbcn");
}

TEST(GridNeed, GigabytesForTheRefusalLine) {
  EXPECT_EQ(gigabytes(76.2e9), "76 GB");
  EXPECT_EQ(gigabytes(64.0 * 1024 * 1024), "0.1 GB");
  // Whole gigabytes in plain digits up to the phrase, never an exponent.
  EXPECT_EQ(gigabytes(1764781.2e9), "1764781 GB");
  EXPECT_EQ(gigabytes(999999999999999e9), "999999999999999 GB");
  EXPECT_EQ(gigabytes(1e24), "more than 10^15 GB");
  EXPECT_EQ(gigabytes(1e300), "more than 10^15 GB");
  EXPECT_EQ(gigabytes(std::numeric_limits<double>::infinity()), "more than 10^15 GB");
  // An estimate beyond the printable range is one phrase, not "about more than".
  EXPECT_EQ(aboutGigabytes(76.2e9), "about 76 GB");
  EXPECT_EQ(aboutGigabytes(1e300), "more than 10^15 GB");
  EXPECT_EQ(gigabytes(2.04e9, 2), "2.04 GB");
  EXPECT_EQ(aboutGigabytes(2.04e9, 1), "about 2.0 GB");
  EXPECT_EQ(aboutGigabytes(1e300, 2), "more than 10^15 GB");
}

// A refusal's figures: what the model needs (one figure, or the sum of the
// pieces and the grids) must read larger than what is free; decimals come in
// only where the plain figures would read equal or in the wrong order.
TEST(GridNeed, RefusalFiguresReadInOrder) {
  struct Case {
    const char* what;
    std::initializer_list<double> need;
    double free;
    int decimals;
  };
  const Case cases[] = {
      {"whole numbers apart", {3.2e9}, 2.4e9, -1},
      {"tenths apart", {0.5e9}, 0.3e9, -1},
      {"whole numbers meet", {2.4e9}, 2.3e9, 1},
      {"tenths meet", {2.04e9}, 2.01e9, 2},
      {"a tenth meets a whole number", {1.3e9}, 0.96e9, 1},
      // 0.5 + 1 read less than 2.
      {"a sum in the wrong order", {0.54e9, 1.49e9}, 2.02e9, 2},
      {"a sum apart", {0.5e9, 3e9}, 2e9, -1},
      {"one byte apart", {2e9 + 1}, 2e9, 9},
      {"past the printable range", {1e30}, 2e9, -1},
      // Refused for the cells a link can address, not the bytes.
      {"the need below what is free", {2.4e9}, 2.6e9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int d = refusalDecimals(c.need, c.free);
    EXPECT_EQ(d, c.decimals);
    if (d < 0) continue;
    // The figures as printed: the need larger, and not with one decimal fewer.
    for (int shown : {d, d - 1}) {
      double need = 0;
      for (double part : c.need) need += std::stod(gigabytes(part, shown == 0 ? -1 : shown));
      const double free = std::stod(gigabytes(c.free, shown == 0 ? -1 : shown));
      const double step = std::pow(10.0, -std::max(shown, 1));  // the finest decimal shown
      if (shown == d)
        EXPECT_GT(need, free + step / 2);
      else
        EXPECT_LT(need, free + step / 2);
    }
  }
}

}  // namespace
}  // namespace qn
