// OBJ face lines that both programs refuse, with the fault they name: the
// generator's reader and the estimator's are held to the one table.
#pragma once

#include <string>
#include <vector>

namespace objfaces {

// Six vertex lines; each face below is read as line 7 after them.
inline const char* const kSixVertices =
    "v 0 0 0\n"
    "v 100 0 0\n"
    "v 100 100 0\n"
    "v 0 100 0\n"
    "v 0 0 100\n"
    "v 100 100 100\n";

struct BadFace {
  std::string line, fault;
};

inline const std::vector<BadFace>& badFaces() {
  static const std::vector<BadFace> cases = {
      {"f 0 1 2", "face corner \"0\" names no vertex"},
      {"f 1 2 7", "face corner \"7\" names no vertex"},
      {"f 1 2 99", "face corner \"99\" names no vertex"},
      {"f 1 2 -7", "face corner \"-7\" names no vertex"},
      {"f 1 2 x", "face corner \"x\" names no vertex"},
      {"f 1/1/1 2/2/2 9/1/1", "face corner \"9\" names no vertex"},
      {"f 1 2", "a face needs three corners"},
  };
  return cases;
}

}  // namespace objfaces
