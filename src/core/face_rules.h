// The face rules both programs read models by, so that the generator and the
// estimator refuse the same OBJ faces and STL facets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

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
