// OBJ face lines and vertex numbers that both programs refuse, with the
// fault they name, and number forms and line layouts both must read: the
// generator's reader and the estimator's are held to the one table.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util.h"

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
    // After a face that fails whatever follows, later faces still mark the
    // vertices they use.
    c.push_back({"used after a face that fails whatever follows",
                 cubeWith(kCubeVertices) + "v 0 x 0\nf 1 2 0\nf 1 2 9\n", "line 15: " + y + "number"});
    // Two bad lines that faces use: the first in file order is named.
    {
      CubeVertices v = kCubeVertices;
      v[1] = "10,0 0 0";
      v[6] = "10 10 1e";
      c.push_back({"two bad lines", cubeWith(v), "line 2: " + x + "number"});
    }
    // Every corner of a face line whose fields are apart by a tab or a run
    // of blanks counts, the first one too.
    c.push_back({"named first on a face line with a tab", cubeWith(kCubeVertices) + "v 1,5 0 0\nf 9\t1 2\n",
                 "line 15: " + x + "number"});
    c.push_back({"named first on a face line with a run of blanks",
                 cubeWith(kCubeVertices) + "v 1,5 0 0\nf   9    1 2\n", "line 15: " + x + "number"});
    c.push_back({"named first on a face line with a tab after the keyword",
                 cubeWith(kCubeVertices) + "v 1,5 0 0\nf\t9 1 2\n", "line 15: " + x + "number"});
    // A literal backslash-n after the last corner is dropped, as the face
    // itself reads it, so the corner still names its vertex.
    c.push_back({"named last with a literal backslash-n after it",
                 cubeWith(kCubeVertices) + "v 1,5 0 0\nf 1 2 9\\n\n", "line 15: " + x + "number"});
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

// ---- line layouts --------------------------------------------------------------------

// A cube with texture coordinates and two materials, written with single
// blanks: a picture on four faces and a Kd colour on two. Its first line is
// a vertex line, so that a byte-order mark in front of it would hide one.
inline const char* const kTexturedCube =
    "v 0 0 0\n"
    "v 10 0 0\n"
    "v 10 10 0\n"
    "v 0 10 0\n"
    "v 0 0 10\n"
    "v 10 0 10\n"
    "v 10 10 10\n"
    "v 0 10 10\n"
    "vt 0 0\n"
    "vt 1 0\n"
    "vt 1 1\n"
    "vt 0 1\n"
    "usemtl crate\n"
    "f 1/1 4/2 3/3 2/4\n"
    "f 5/1 6/2 7/3 8/4\n"
    "f 1/1 2/2 6/3 5/4\n"
    "f 2/1 3/2 7/3 6/4\n"
    "usemtl paint\n"
    "f 3/1 4/2 8/3 7/4\n"
    "f 4/1 1/2 5/3 8/4\n";
// Its materials: the first line starts the first material.
inline const char* const kTexturedCubeMtl =
    "newmtl crate\n"
    "map_Kd crate.png\n"
    "newmtl paint\n"
    "Kd 0.8 0.1 0.1\n";

// One way of writing the fields of a line: the text that goes between the
// keyword and the first field, and between two fields (`gap(i)` before
// field i, from 1), how a field is written, and what goes before the
// keyword and after the last field.
struct Spacing {
  std::function<std::string(size_t)> gap;
  std::function<std::string(const std::string&)> field = [](const std::string& f) { return f; };
  std::string lead = "", trail = "";
};

// How a layout writes each kind of line; a kind without one stays as it is.
struct Layout {
  std::string what;
  std::function<const Spacing*(std::string_view keyword)> spacing;
  bool byteOrderMark = false;
};

// `text` (single blanks) written in `layout`: every line whose keyword the
// layout spaces is split at its blanks and written again.
inline std::string relayout(const std::string& text, const Layout& layout) {
  std::string out = layout.byteOrderMark ? "\xEF\xBB\xBF" : "";
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    const std::string line = text.substr(at, nl - at);
    at = nl + 1;
    std::vector<std::string> f;
    for (std::string_view p : qn::splitAt(line, " ")) f.emplace_back(p);
    const Spacing* s = layout.spacing ? layout.spacing(f[0]) : nullptr;
    if (!s) {
      out += line + "\n";
      continue;
    }
    out += s->lead + f[0];
    for (size_t i = 1; i < f.size(); ++i) out += s->gap(i) + s->field(f[i]);
    out += s->trail + "\n";
  }
  return out;
}

// A whole number as printf's "%20.6f" writes it.
inline std::string column20(const std::string& whole) {
  const std::string t = whole + ".000000";
  return std::string(t.size() < 20 ? 20 - t.size() : 0, ' ') + t;
}

// Layouts that OBJ and MTL writers use: each must read as the file written
// with single blanks.
inline const std::vector<Layout>& layouts() {
  static const std::vector<Layout> rows = [] {
    // printf("v %20.6f %20.6f %20.6f"): 13 blanks before 0.000000.
    static const Spacing columns{[](size_t) { return std::string(" "); }, column20};
    static const Spacing runs{[](size_t i) { return std::string(i % 2 ? 11 : 13, ' '); }};
    static const Spacing tabs{[](size_t i) {
      const char* const gaps[] = {"\t", " \t", "\t\t ", "\t"};
      return std::string(gaps[(i - 1) % 4]);
    }};
    // printf("f%14d%14d%14d"), corners with their texture numbers.
    static const Spacing wideCorners{[](size_t) { return std::string(); },
                                     [](const std::string& f) { return std::string(14 - f.size(), ' ') + f; }};
    static const Spacing kdRuns{[](size_t i) {
      const char* const gaps[] = {"  ", "\t \t", "           "};
      return std::string(gaps[(i - 1) % 3]);
    }};
    // MTL statements indented by a tab, a tab after the key, and names and
    // the picture followed by blanks and tabs that a blank-only trim keeps.
    auto asWritten = [](const std::string& f) { return f; };
    static const Spacing indented{[](size_t) { return std::string(" "); }, asWritten, "\t"};
    static const Spacing tabAfterKey{[](size_t i) { return std::string(i == 1 ? "\t" : " "); }};
    static const Spacing trailing{[](size_t) { return std::string(" "); }, asWritten, "", " \t "};
    // Face corners counting back from the last of the cube's 8 vertex and 4
    // texture coordinate lines, with those lines written "v<TAB>" and
    // "vt<TAB>": the counts must take the tab forms.
    auto counted = [](const std::string& corner, bool vertex) {
      const size_t slash = corner.find('/');
      const int v = std::stoi(corner.substr(0, slash)), t = std::stoi(corner.substr(slash + 1));
      return vertex ? std::to_string(v - 9) + "/" + std::to_string(t) : std::to_string(v) + "/" + std::to_string(t - 5);
    };
    static const Spacing relativeVertices{[](size_t) { return std::string(" "); },
                                          [counted](const std::string& f) { return counted(f, true); }};
    static const Spacing relativeTextures{[](size_t) { return std::string(" "); },
                                          [counted](const std::string& f) { return counted(f, false); }};
    auto only = [](std::string key, const Spacing* s) {
      return [key, s](std::string_view k) { return k == key ? s : nullptr; };
    };
    auto among = [](std::vector<std::string> keys, const Spacing* s) {
      return [keys, s](std::string_view k) { return std::find(keys.begin(), keys.end(), k) != keys.end() ? s : nullptr; };
    };
    auto countedAfter = [](std::string key, const Spacing* faces) {
      return [key, faces](std::string_view k) { return k == key ? &tabAfterKey : k == "f" ? faces : nullptr; };
    };
    auto objLines = [](const Spacing* s) {
      return [s](std::string_view k) { return k == "v" || k == "vt" || k == "f" ? s : nullptr; };
    };
    return std::vector<Layout>{
        {"vertex numbers in columns of %20.6f", only("v", &columns)},
        {"runs of 11 and 13 blanks", objLines(&runs)},
        {"tabs mixed with blanks, a tab after the keyword", objLines(&tabs)},
        {"face corners in columns of %14d", only("f", &wideCorners)},
        {"texture coordinates in columns of %20.6f", only("vt", &columns)},
        {"Kd numbers apart by runs of blanks and tabs", only("Kd", &kdRuns)},
        {"a byte-order mark before the first line", nullptr, true},
        {"MTL statements indented by a tab", among({"Kd", "map_Kd"}, &indented)},
        {"a tab after the MTL keys and after usemtl", among({"newmtl", "Kd", "map_Kd", "usemtl"}, &tabAfterKey)},
        {"blanks and tabs after material names and the picture", among({"newmtl", "map_Kd", "usemtl"}, &trailing)},
        {"vertex numbers counted back over v<TAB> lines", countedAfter("v", &relativeVertices)},
        {"texture numbers counted back over vt<TAB> lines", countedAfter("vt", &relativeTextures)},
    };
  }();
  return rows;
}

}  // namespace objfaces
