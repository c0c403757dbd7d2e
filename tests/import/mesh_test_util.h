// Helpers for the mesh reader tests: a run context with captured streams,
// the line of an aborted run, STL files written both ways.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "core/model.h"

namespace meshtest {

struct Ctx {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
  Ctx() { ctx.settings.fileFormat = "obj"; }
  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    std::string cur;
    for (char c : out.str()) {
      if (c == '\n') {
        r.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return r;
  }
};

// The error line of a run that `f` stops, or "<no abort>".
template <class F>
std::string abortLine(F f) {
  try {
    f();
  } catch (const qn::RunAbort& a) {
    return a.line;
  }
  return "<no abort>";
}

struct Tri {
  float v[9];
};

inline void putU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A binary STL with the given header start (padded to 80 bytes) and a
// triangle count that may differ from the records written.
inline std::string binaryStl(const std::vector<Tri>& tris, const std::string& header = "binary",
                             int64_t count = -1) {
  std::string s = header;
  s.resize(80, ' ');
  putU32(s, static_cast<uint32_t>(count < 0 ? static_cast<int64_t>(tris.size()) : count));
  for (const Tri& t : tris) {
    for (int i = 0; i < 3; ++i) putU32(s, 0);  // normal
    for (float f : t.v) {
      uint32_t u;
      std::memcpy(&u, &f, 4);
      putU32(s, u);
    }
    s += std::string(2, '\0');
  }
  return s;
}

// Floats printed with enough digits to read back exactly.
inline std::string asciiStl(const std::vector<Tri>& tris, const std::string& indent = "      ",
                            const std::string& eol = "\n") {
  std::ostringstream o;
  o.precision(9);
  o << "solid test" << eol;
  for (const Tri& t : tris) {
    o << "  facet normal 0 0 0" << eol << "    outer loop" << eol;
    for (int k = 0; k < 3; ++k) o << indent << "vertex " << t.v[3 * k] << ' ' << t.v[3 * k + 1] << ' ' << t.v[3 * k + 2] << eol;
    o << "    endloop" << eol << "  endfacet" << eol;
  }
  o << "endsolid test" << eol;
  return o.str();
}

// The twelve triangles of an axis-aligned cube from 0 to `e`.
inline std::vector<Tri> cubeTris(float e) {
  const float c[8][3] = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  std::vector<Tri> out;
  for (const auto& f : q) {
    const int tri[2][3] = {{f[0], f[1], f[2]}, {f[2], f[3], f[0]}};
    for (const auto& t : tri) {
      Tri x{};
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) x.v[3 * k + a] = c[t[k]][a];
      out.push_back(x);
    }
  }
  return out;
}

// The same cube as an OBJ text of quads.
inline std::string cubeObj(int e) {
  std::ostringstream o;
  o << "# cube\n";
  const int c[8][3] = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
  for (const auto& v : c) o << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
  o << "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 5 8 4\n";
  return o.str();
}

}  // namespace meshtest
