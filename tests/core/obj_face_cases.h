// OBJ face lines and vertex numbers that both programs refuse, with the
// fault they name, and number forms both must read: the generator's reader
// and the estimator's are held to the one table.
#pragma once

#include <array>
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

// The 10-unit cube with the text of its eight vertex lines after "v " given,
// and its faces after them (lines 9 to 14).
using CubeVertices = std::array<std::string, 8>;
inline const CubeVertices kCubeVertices = {"0 0 0",   "10 0 0",   "10 10 0",  "0 10 0",
                                           "0 0 10",  "10 0 10",  "10 10 10", "0 10 10"};
inline const char* const kCubeFaces = "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 5 8 4\n";

inline std::string vertexLines(const CubeVertices& v) {
  std::string o;
  for (const std::string& line : v) o += "v " + line + "\n";
  return o;
}

inline std::string cubeWith(const CubeVertices& v) { return vertexLines(v) + kCubeFaces; }

// The cube with vertex n (from 1) written as `text`.
inline std::string cubeWithVertex(int n, const std::string& text) {
  CubeVertices v = kCubeVertices;
  v[static_cast<size_t>(n - 1)] = text;
  return cubeWith(v);
}

struct BadNumbers {
  std::string what, file, fault;  // the fault as named after the file
};

// Files whose faces use a vertex with a coordinate that is no finite decimal
// number: refused, naming the first such vertex line.
inline const std::vector<BadNumbers>& badNumbers() {
  static const std::vector<BadNumbers> cases = [] {
    const std::string x = "the x coordinate of a vertex line is not a ", y = "the y coordinate of a vertex line is not a ",
                      z = "the z coordinate of a vertex line is not a ";
    std::vector<BadNumbers> c = {
        {"decimal comma", cubeWithVertex(1, "1,5 0 0"), "line 1: " + x + "number"},
        {"a word", cubeWithVertex(1, "abc 0 0"), "line 1: " + x + "number"},
        {"exponent without digits", cubeWithVertex(2, "10 1e 0"), "line 2: " + y + "number"},
        {"a sign alone", cubeWithVertex(3, "10 - 0"), "line 3: " + y + "number"},
        {"hexadecimal", cubeWithVertex(4, "0 10 0x0"), "line 4: " + z + "number"},
        {"two points", cubeWithVertex(6, "10 0 10.0.0"), "line 6: " + z + "number"},
        {"a trailing semicolon", cubeWithVertex(8, "0 10 10;"), "line 8: " + z + "number"},
        {"the first bad field of several", cubeWithVertex(5, "0 a b"), "line 5: " + y + "number"},
        {"nan", cubeWithVertex(1, "nan 0 0"), "line 1: " + x + "finite number"},
        {"beyond the double range", cubeWithVertex(5, "0 0 1e400"), "line 5: " + z + "finite number"},
        {"minus infinity", cubeWithVertex(6, "10 -inf 10"), "line 6: " + y + "finite number"},
    };
    // A vertex no face uses plays no part, however it is written: the
    // first bad line that a face uses is named (vertex 9 is unused, 10 used).
    c.push_back({"an unused bad vertex first",
                 cubeWith(kCubeVertices) + "v 1,5 0 0\nv 5 5 abc\nf 1 2 10\n", "line 16: " + z + "number"});
    c.push_back({"named by a face above it", kCubeFaces + vertexLines({"0 0 0", "10 0 0", "10 10 0", "0 10 0", "0 0 10",
                                                                     "10 0 1O", "10 10 10", "0 10 10"}),
                 "line 12: " + z + "number"});
    // A face that names no vertex and a bad one: the coordinate is named.
    c.push_back({"named by a face at fault", cubeWith(kCubeVertices) + "v 0 x 0\nf 1 9 99\n",
                 "line 15: " + y + "number"});
    return c;
  }();
  return cases;
}

// Number forms an exporter may write: each row is the cube's eight vertex
// lines, and each must give the plain cube's model.
inline const std::vector<std::pair<std::string, CubeVertices>>& goodNumberForms() {
  static const std::vector<std::pair<std::string, CubeVertices>> rows = {
      {"trailing points", {"0. 0. 0.", "10. 0. 0.", "10. 10. 0.", "0. 10. 0.", "0. 0. 10.", "10. 0. 10.",
                           "10. 10. 10.", "0. 10. 10."}},
      {"leading points", {".0 .0 .0", ".1e2 .0 .0", ".1e2 .1e2 .0", ".0 .1e2 .0", ".0 .0 .1e2", ".1e2 .0 .1e2",
                          ".1e2 .1e2 .1e2", ".0 .1e2 .1e2"}},
      {"signs", {"-0 +0 -0", "+10 -0 +0", "+10 +10 -0", "-0 +10 +0", "+0 -0 +10", "+10 +0 +10", "+10 +10 +10",
                 "-0 +10 +10"}},
      {"exponents", {"0E0 0e5 0E-3", "1E1 0 0", "1e1 1000e-2 0", "0 0.01E3 0", "0 0 1e+1", "10000E-3 0 1E1",
                     "1e1 1e1 1e1", "0 1E1 1e1"}},
      {"a weight and vertex colours after the coordinates",
       {"0 0 0 1", "10 0 0 0.5 0.5 0.5", "10 10 0 1.0", "0 10 0 0 0 0", "0 0 10 abc", "10 0 10 1,5", "10 10 10",
        "0 10 10 1 1 1 1"}},
      {"tabs and runs of blanks", {"0\t0  0", "10   0\t\t0", " 10 10 0", "0 10 0  ", "0\t 0 \t10", "10 0 10",
                                   "10  10   10", "0 10 10"}},
  };
  return rows;
}

}  // namespace objfaces
