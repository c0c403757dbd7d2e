// The face rules both programs read models by, so that the generator and the
// estimator refuse the same OBJ faces and STL facets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// Whether an OBJ line is a `keyword` ("v", "vt", "f") line: the keyword at
// the line's very start, followed by a blank or a tab. An indented keyword
// does not count.
inline bool objKeyword(std::string_view line, std::string_view keyword) {
  return line.size() > keyword.size() && line.starts_with(keyword) &&
         (line[keyword.size()] == ' ' || line[keyword.size()] == '\t');
}

// The vertex numbers of the corners of an OBJ face line, so that both
// programs refuse the same faces: `fields` are the line's oSplit fields
// ("f" first), `before` the vertex lines before it (a negative number counts
// back from there) and `total` those of the whole file. Returns the fault
// ("a face needs three corners", "face corner "9" names no vertex"), empty
// when every corner names a vertex; `vertices` gets the numbers from 1.
std::string objFaceVertices(const std::vector<std::string>& fields, int64_t before, int64_t total,
                            std::vector<int64_t>& vertices);

// The vertex number, from 1, that one corner field ("7", "-2/5/1") of an OBJ
// face line names, with `before` vertex lines ahead of the line; 0 when its
// number is no number, 0, or counts back past the first vertex.
int64_t objCornerVertex(std::string_view corner, int64_t before);

// Marks the vertices that the corners of an OBJ face line name, so that both
// programs judge the same vertices used: `named` holds one entry per vertex
// line before the face line; a number beyond those goes to `ahead`, for
// markObjCornersAhead once the file's vertex lines are counted. Every corner
// that names a vertex counts, also on a face line at fault.
void markObjCorners(std::string_view line, std::vector<bool>& named, std::vector<int64_t>& ahead);
void markObjCornersAhead(const std::vector<int64_t>& ahead, std::vector<bool>& named);

// The first number field of an OBJ "v" or "vt" line that is no finite
// decimal number: `field` 1 for x (or u), 2 for y (or v), 3 for z; 0 when
// every field read. `infinite` tells a number too large or "nan" from a
// field that is not a number at all.
struct ObjNumberFault {
  uint8_t field = 0;
  bool infinite = false;
  explicit operator bool() const { return field != 0; }
};

// Reads fields 1 to `count` of a line's oSplit fields (the keyword first)
// into `values`, 0 for a field that is not a number; a missing field reads
// 0 and is no fault. Fields after `count` are not read, so "v x y z w" and
// "v x y z r g b" keep x, y and z.
ObjNumberFault readObjNumbers(const std::vector<std::string>& fields, size_t count, double* values);

// "the y coordinate of a vertex line is not a number", "the u coordinate of
// a texture coordinate line is not a finite number".
std::string objNumberFaultText(ObjNumberFault fault, bool vertexLine);

// A "v" or "vt" line whose numbers are at fault, kept until the readers know
// whether a face uses it.
struct ObjNumberLine {
  size_t entry;  // the vertex or texture coordinate, from 0
  int64_t line;
  ObjNumberFault fault;
};

// The first of `faults` (in file order) whose entry `used` marks, or null.
const ObjNumberLine* firstUsed(const std::vector<ObjNumberLine>& faults, const std::vector<bool>& used);

// The text of an STL file when it is ASCII: past a UTF-8 byte-order mark,
// beginning "solid " (lower case, one blank). Nothing for a binary file:
// one of exactly 84 + 50 x its triangle count bytes is binary whatever it
// begins with, as many exporters begin binary headers with "solid " too.
std::optional<std::string_view> stlAsciiText(std::string_view data);
// Why a file that is too short for a binary STL file was read as one.
inline constexpr std::string_view kStlReadAsBinary = "it was read as binary because it does not begin with \"solid \"";

// The facets of an ASCII STL file, so that both programs refuse a facet with
// a vertex line missing or added (every later triangle would shift). A facet
// runs from its "facet" line to its "endloop" or "endfacet"; vertex lines
// outside any facet are not counted.
class StlFacets {
 public:
  // A vertex line.
  void vertex() {
    if (open_) ++count_;
  }
  // Any other line: the vertices of the facet it closes when they are not
  // three, else -1.
  int64_t other(std::string_view line);
  // The end of the file: as other(), for a facet left open with vertices.
  int64_t end() const { return open_ && count_ != 0 && count_ != 3 ? count_ : -1; }

 private:
  bool open_ = false;
  int64_t count_ = 0;
};

}  // namespace qn
