/*
 * Runs the whole generator on QNVS text written to a temporary file and checks what the reader
 * accepts and refuses. Refusals are matched on the error stream as the file, the line number and a
 * reason, with exit status 1, no FINISHED line and no model file left behind. Accepted files are
 * checked through the record count kept in the run context and printed just before the
 * "Instantiated datasets" line, through the extents, and through the order of the five fields of
 * each record.
 */
#include <gtest/gtest.h>


#include "qnvs_fixture.h"

namespace qn {
namespace {

using qnvstest::runQnvs;

const char* const kHeader = "x 4\ny 2\nz 4\n";

// Files the reader refuses: one line on the error stream with the date and
// time, the file and the line number; exit 1 and no model file.
TEST(QnvsReader, RefusedFilesNameTheFileAndLine) {
  struct Case {
    std::string text;
    int line;
    std::string why;
  };
  const std::string H = kHeader;
  // A doubled space gives an empty field, reported as "", and a missing header line is reported at
  // the line where it should have been. The memory case builds its message from gridNeed and
  // memoryForModel, so it follows this machine.
  const Case cases[] = {
      {"", 1, "the header needs three lines, the x, y and z extents"},
      {"x 4\ny 2\n", 3, "the header needs three lines, the x, y and z extents"},
      {"x\ny 2\nz 4\n", 1, "the x extent line needs a label and the extent"},
      {"x 4\ny four\nz 4\n", 2, "the y extent \"four\" is not a whole number"},
      {"x 4\ny 2\nz 4.5\n", 3, "the z extent \"4.5\" is not a whole number"},
      {"x  4\ny 2\nz 4\n", 1, "the x extent \"\" is not a whole number"},
      {"x 4\ny 0\nz 4\n", 2, "the y extent 0 is below 1"},
      {"x 4\ny 2\nz -3\n", 3, "the z extent -3 is below 1"},
      {"x 1000001\ny 2\nz 4\n", 1, "the x extent 1000001 is above 1000000"},
      {"x 100000\ny 100000\nz 4\n", 3,
       "the extents 100000 x 100000 x 4 make grids of about " +
           gigabytes(gridNeed(Settings{}, 100000, 100000, 4).bytes) + ", more than the " +
           gigabytes(memoryForModel(physicalMemoryBytes())) + " of this machine"},
      {H + "p 1 15 1\n", 4, "a record needs five fields: type, x, colour, z and y"},
      {H + "p 1 15 1 0\n\nend\n", 5, "a record needs five fields: type, x, colour, z and y"},
      {H + "p 1 red 1 0\n", 4, "the colour \"red\" is not a whole number"},
      {H + "p 1 15 1 0.5\n", 4, "the y \"0.5\" is not a whole number"},
      {H + "p 1 15 1 0\np 99999999999999999999 1 1 0\n", 5, "the x \"99999999999999999999\" is not a whole number"},
      {H + "p 1 15  0\n", 4, "the z \"\" is not a whole number"},
      {H + "p 1 70000 1 0\n", 4, "the colour 70000 is outside the colour codes this program can hold (-32768 to 32767)"},
      {H + "p 4 15 1 0\n", 4, "the cell (4, 0, 1) lies outside the model: x must be 0 to 3, y 0 to 4 and z 0 to 3"},
      {H + "p 1 15 -1 0\n", 4, "the cell (1, 0, -1) lies outside the model: x must be 0 to 3, y 0 to 4 and z 0 to 3"},
      {H + "t 1 15 1 1\nt 1 15 1 5\n", 5,
       "the cell (1, 5, 1) lies outside the model: x must be 0 to 3, y 0 to 4 and z 0 to 3"},
  };
  for (const Case& c : cases) {
    auto r = runQnvs(c.text);
    EXPECT_EQ(r->status, 1) << c.text;
    // The expected line, formatted with the path the fixture wrote.
    const std::string want = vf("QNVS file %v, line %v: %v\n", r->path(), c.line, c.why);
    // # stands for a digit and * for the rest of the line: a date and time prefix.
    EXPECT_TRUE(qntest::likeLayout(r->err.str(), "####/##/## ##:##:## *\n")) << r->err.str();
    EXPECT_NE(r->err.str().find(want), std::string::npos) << "got: " << r->err.str() << "want: " << want;
    EXPECT_EQ(r->modelFile(), "") << c.text;
    EXPECT_EQ(r->out.str().find("FINISHED"), std::string::npos);
  }
}

TEST(QnvsReader, MissingFileIsFatal) {
  qntest::TempDir dir;
  // Built without runQnvs, which would write the file that this test needs to be absent.
  nlohmann::json s = qntest::baseSettings(dir.path());
  s["format"] = "qnvs";
  s["filepath"] = dir.file("none.qnvs");
  std::ostringstream out, err;
  EXPECT_EQ(runQN({s.dump()}, out, err), 1);
  // The message ends with the system's text for the failed open.
  EXPECT_NE(err.str().find("Could not open the QNVS file " + dir.file("none.qnvs") + ": No such file or directory"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(qntest::findFile(dir.path(), "QuarnelWorking"), "");
}

TEST(QnvsReader, RecordsEndAtTheMarkerOrTheFileEnd) {
  struct Case {
    std::string text;
    size_t records;
  };
  const std::string H = kHeader;
  const Case cases[] = {
      {H + "end\np 1 15 1 0\n", 0},
      {H + "p 1 15 1 0\ne\np 2 15 1 0\n", 1},
      {H + "p 1 15 1 0\neast of here anything\n", 1},
      {H + "p 1 15 1 0\np 2 15 1 0", 2},                           // no marker, no final line break
      {"x 4\r\ny 2\r\nz 4\r\np 1 15 1 0\r\np 2 15 1 0\r\nend\r\n", 2},  // CR LF line ends
      {"width 4 ignored\nheight 2 x\ndepth 4 y z\np 1 15 1 0 extra fields\n", 1},
      {H + "p 1 15 1 0 " + std::string(100000, 'x') + "\n", 1},  // a line of any length
      {H, 0},
  };
  for (const Case& c : cases) {
    auto r = runQnvs(c.text);
    ASSERT_EQ(r->status, 0) << c.text.substr(0, 80) << r->err.str();
    EXPECT_EQ(r->ctx.pointsQNVS.size(), c.records) << c.text.substr(0, 80);
    // The count is printed right after the start-up report, on a line of its own.
    const auto lines = r->lines();
    // The count is the line just before this one; the ASSERT makes sure the line was found first.
    const auto at = std::find(lines.begin(), lines.end(), "Instantiated datasets");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), std::to_string(c.records));
    EXPECT_EQ(r->ctx.domx, 4);
    EXPECT_EQ(r->ctx.domy, 2);
    EXPECT_EQ(r->ctx.domz, 4);
  }
}

TEST(QnvsReader, FieldsAreReadAsTypeXColourZY) {
  // Fields are read as type, x, colour, z and y: "plate 3 -12 5 11" gives x 3, colour -12, z 5 and
  // y 11. A leading + is accepted, and -0 reads as 0.
  auto r = runQnvs("x 9\ny 7\nz 8\nplate 3 -12 5 11\n+p +1 0 -0 2\n");
  ASSERT_EQ(r->status, 0) << r->err.str();
  ASSERT_EQ(r->ctx.pointsQNVS.size(), 2u);
  const auto& a = r->ctx.pointsQNVS[0];
  EXPECT_EQ(a.t, "plate");
  EXPECT_EQ(a.mx, 3);
  EXPECT_EQ(a.c, -12);
  EXPECT_EQ(a.mz, 5);
  EXPECT_EQ(a.my, 11);
  EXPECT_EQ(a.line, 4);
  const auto& b = r->ctx.pointsQNVS[1];
  // The type is kept as written, + sign included.
  EXPECT_EQ(b.t, "+p");
  EXPECT_EQ(b.mx, 1);
  EXPECT_EQ(b.mz, 0);
  EXPECT_EQ(b.my, 2);
}

}  // namespace
}  // namespace qn
