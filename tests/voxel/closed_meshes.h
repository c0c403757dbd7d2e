// Closed meshes for the end-to-end runs, and their writers: OBJ, binary STL
// and text STL.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace qn::readback {

using Vec = std::array<double, 3>;

// Vertices and triangles as zero-based vertex indices. quad splits a, b, c, d along the diagonal
// a-c, keeping the given winding in both halves.
struct Mesh {
  std::vector<Vec> v;
  std::vector<std::array<int, 3>> f;
  void quad(int a, int b, int c, int d) {
    f.push_back({a, b, c});
    f.push_back({a, c, d});
  }
};

inline Mesh cube(double side) {
  Mesh m;
  // Bit 0 of i gives x, bit 1 gives y and bit 2 gives z; for example, i = 6 is (0, side, side).
  for (int i = 0; i < 8; ++i) m.v.push_back({(i & 1) * side, ((i >> 1) & 1) * side, ((i >> 2) & 1) * side});
  // One quad per face, two triangles each, so the cube has twelve triangles.
  m.quad(0, 2, 6, 4);
  m.quad(1, 5, 7, 3);
  m.quad(0, 4, 5, 1);
  m.quad(2, 3, 7, 6);
  m.quad(0, 1, 3, 2);
  m.quad(4, 6, 7, 5);
  return m;
}

// The north pole is at index 0, followed by lat - 1 rings of lon vertices and the south pole last.
// The defaults give 2 + 31 × 64 = 1986 vertices.
inline Mesh sphere(double r, int lat = 32, int lon = 64) {
  Mesh m;
  m.v.push_back({0, r, 0});
  for (int i = 1; i < lat; ++i)
    for (int j = 0; j < lon; ++j) {
      const double th = std::numbers::pi * i / lat, ph = 2 * std::numbers::pi * j / lon;
      m.v.push_back({r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph)});
    }
  m.v.push_back({0, -r, 0});
  const int south = static_cast<int>(m.v.size()) - 1;
  // j % lon wraps, so the last face of a ring joins its first vertex.
  auto ring = [&](int i, int j) { return 1 + (i - 1) * lon + (j % lon); };
  // Triangle fans close each pole against the nearest ring.
  for (int j = 0; j < lon; ++j) {
    m.f.push_back({0, ring(1, j + 1), ring(1, j)});
    m.f.push_back({south, ring(lat - 1, j), ring(lat - 1, j + 1)});
  }
  // Quads between neighbouring rings fill the bands between the pole fans.
  for (int i = 1; i < lat - 1; ++i)
    for (int j = 0; j < lon; ++j) m.quad(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j));
  return m;
}

// nu × nv vertices with u around the y axis and w around the tube; there are 2 × nu × nv
// triangles.
inline Mesh torus(double R, double r, int nu = 64, int nv = 32) {
  Mesh m;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = 2 * std::numbers::pi * i / nu, w = 2 * std::numbers::pi * j / nv;
      m.v.push_back({(R + r * std::cos(w)) * std::cos(u), r * std::sin(w), (R + r * std::cos(w)) * std::sin(u)});
    }
  // Both indices wrap, so the surface closes without duplicated seam vertices.
  auto at = [&](int i, int j) { return (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) m.quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  return m;
}

inline void writeObj(const std::string& path, const Mesh& m) {
  std::ofstream out(path, std::ios::binary);
  // Seventeen significant digits let each double be read back exactly.
  out.precision(17);
  for (const Vec& p : m.v) out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  // OBJ face indices are one-based.
  for (const auto& t : m.f) out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
}

inline void writeStl(const std::string& path, const Mesh& m) {
  std::ofstream out(path, std::ios::binary);
  // Binary STL layout: an 80-byte header, filled here with spaces, then the triangle count as 4
  // bytes in host byte order.
  out << std::string(80, ' ');
  const uint32_t n = static_cast<uint32_t>(m.f.size());
  out.write(reinterpret_cast<const char*>(&n), 4);
  // Each triangle takes 50 bytes: a zero normal, three float vertices narrowed from double, and a
  // 2-byte attribute count.
  for (const auto& t : m.f) {
    const float zero[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(zero), 12);
    for (int k : t) {
      const float p[3] = {static_cast<float>(m.v[static_cast<size_t>(k)][0]),
                          static_cast<float>(m.v[static_cast<size_t>(k)][1]),
                          static_cast<float>(m.v[static_cast<size_t>(k)][2])};
      out.write(reinterpret_cast<const char*>(p), 12);
    }
    // Two zero bytes for the attribute count.
    out.write("\0\0", 2);
  }
}


// A text STL of the same triangles, each with its unit normal.
inline void writeStlText(const std::string& path, const Mesh& m) {
  std::ofstream out(path, std::ios::binary);
  out.precision(17);
  out << "solid mesh\n";
  for (const auto& t : m.f) {
    const Vec& a = m.v[static_cast<size_t>(t[0])];
    const Vec& b = m.v[static_cast<size_t>(t[1])];
    const Vec& c = m.v[static_cast<size_t>(t[2])];
    const Vec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges from a, following the face's winding.
    Vec n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double len = std::hypot(n[0], n[1], n[2]);
    // A degenerate triangle gets a zero normal instead of a division by zero.
    for (double& x : n) x = len > 0 ? x / len : 0;
    out << "  facet normal " << n[0] << ' ' << n[1] << ' ' << n[2] << "\n    outer loop\n";
    for (const Vec* p : {&a, &b, &c}) out << "      vertex " << (*p)[0] << ' ' << (*p)[1] << ' ' << (*p)[2] << '\n';
    out << "    endloop\n  endfacet\n";
  }
  out << "endsolid mesh\n";
}

}  // namespace qn::readback
