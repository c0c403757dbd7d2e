// Fixtures of the voxel analysis tests: closed meshes built by hand, a run
// context with captured console, coarse voxels drawn as text layers.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "core/model.h"

namespace vox {

using qn::Face;
using qn::Vertex;

struct TestRun {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
};
inline std::unique_ptr<TestRun> makeRun() { return std::make_unique<TestRun>(); }

// Allocates the grids of a model x, y, z studs large: all six with SNOT (and
// upside-down), only the upright one without.
inline void allocateAll(qn::RunContext& ctx, int64_t x, int64_t y, int64_t z, bool snot = true) {
  ctx.settings.doSNOT = snot;
  ctx.settings.doUpsideDown = snot;
  ctx.domx = x;
  ctx.domy = y;
  ctx.domz = z;
  qn::allocateGrids(ctx);
}

// A small turn about all three axes, so that no face is exactly aligned with
// an axis (the importer gives every model such a tilt).
inline Vertex tilt(Vertex p, double t = 1e-7) {
  const double c = std::cos(t), s = std::sin(t);
  Vertex q{p.x, c * p.y - s * p.z, s * p.y + c * p.z};
  q = {c * q.x + s * q.z, q.y, -s * q.x + c * q.z};
  return {c * q.x - s * q.y, s * q.x + c * q.y, q.z};
}

// The inverse of tilt.
inline Vertex untilt(Vertex p, double t = 1e-7) {
  const double c = std::cos(t), s = std::sin(t);
  Vertex q{c * p.x + s * p.y, -s * p.x + c * p.y, p.z};
  q = {c * q.x - s * q.z, q.y, s * q.x + c * q.z};
  return {q.x, c * q.y + s * q.z, -s * q.y + c * q.z};
}

// m: an index into the run's material names (0, the empty name, by default).
inline Face tri(Vertex a, Vertex b, Vertex c, uint32_t m = 0) {
  return qn::faceC(a, b, c, {}, {}, {}, m);
}

// Turns every vertex by `tilt` with angle t (0: as built).
inline std::vector<Face> tilted(std::vector<Face> faces, double t = 1e-7) {
  for (Face& f : faces) f = qn::faceC(tilt(f.a, t), tilt(f.b, t), tilt(f.c, t), f.ta, f.tb, f.tc, f.m);
  return faces;
}

inline void quad(std::vector<Face>& out, Vertex a, Vertex b, Vertex c, Vertex d, uint32_t m = 0) {
  out.push_back(tri(a, b, c, m));
  out.push_back(tri(a, c, d, m));
}

// An axis-aligned box, two triangles per side; side materials in the order
// -x, +x, -y, +y, -z, +z.
inline std::vector<Face> box(Vertex lo, Vertex hi, const std::vector<uint32_t>& sides = {}) {
  auto m = [&](size_t i) { return i < sides.size() ? sides[i] : 0u; };
  const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  std::vector<Face> f;
  quad(f, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, m(0));
  quad(f, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, m(1));
  quad(f, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, m(2));
  quad(f, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, m(3));
  quad(f, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, m(4));
  quad(f, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, m(5));
  return f;
}

// A latitude-longitude sphere.
inline std::vector<Face> sphere(Vertex c, double r, int lat = 24, int lon = 36) {
  auto at = [&](int i, int j) {
    const double th = std::numbers::pi * i / lat, ph = 2 * std::numbers::pi * j / lon;
    return Vertex{c.x + r * std::sin(th) * std::cos(ph), c.y + r * std::cos(th), c.z + r * std::sin(th) * std::sin(ph)};
  };
  std::vector<Face> f;
  for (int i = 0; i < lat; ++i)
    for (int j = 0; j < lon; ++j) {
      const Vertex a = at(i, j), b = at(i + 1, j), cc = at(i + 1, j + 1), d = at(i, j + 1);
      if (i > 0) f.push_back(tri(a, b, d));
      if (i < lat - 1) f.push_back(tri(b, cc, d));
    }
  return f;
}

// A torus around the vertical axis through c: ring radius R, tube radius r.
inline std::vector<Face> torus(Vertex c, double R, double r, int nu = 40, int nv = 20) {
  auto at = [&](int i, int j) {
    const double u = 2 * std::numbers::pi * i / nu, v = 2 * std::numbers::pi * j / nv;
    const double rr = R + r * std::cos(v);
    return Vertex{c.x + rr * std::cos(u), c.y + r * std::sin(v), c.z + rr * std::sin(u)};
  };
  std::vector<Face> f;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) quad(f, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  return f;
}

// ---- coarse voxels as text -------------------------------------------------------
// A drawing is a list of layers from y = 1 upward (layer k is voxel index
// y = 2k + 1); each layer is a list of rows z = 1, 3, 5, ...; each character
// of a row is one voxel x = 1, 3, 5, ...

// Sizes pointv for a drawing of nx x ny x nz voxels (domx = 2 nx + 1 ...).
inline void sizeVoxels(qn::RunContext& ctx, int64_t nx, int64_t ny, int64_t nz) {
  ctx.domx = 2 * nx + 1;
  ctx.domy = 2 * ny + 1;
  ctx.domz = 2 * nz + 1;
  ctx.pointv.allocate(ctx.domx + qn::kTo, qn::platesOf(ctx.domy) + qn::kTo, ctx.domz + qn::kTo);
  ctx.pointvL.allocate(ctx.domx + qn::kTo + 4, qn::platesOf(ctx.domy) + qn::kTo + 4, ctx.domz + qn::kTo + 4, 0);
}

// Voxel states: '.' empty, 'e' solid surface, 'f' solid full, 'b' solid
// surface and full, 's' solid only; '1'..'6' solid with that direction.
inline void drawVoxels(qn::RunContext& ctx, const std::vector<std::vector<std::string>>& layers) {
  sizeVoxels(ctx, static_cast<int64_t>(layers[0][0].size()), static_cast<int64_t>(layers.size()),
             static_cast<int64_t>(layers[0].size()));
  for (size_t k = 0; k < layers.size(); ++k)
    for (size_t r = 0; r < layers[k].size(); ++r)
      for (size_t c = 0; c < layers[k][r].size(); ++c) {
        qn::PointvT& v = ctx.pointv.at(static_cast<int64_t>(2 * c + 1), static_cast<int64_t>(2 * k + 1),
                                       static_cast<int64_t>(2 * r + 1));
        const char ch = layers[k][r][c];
        if (ch == '.') continue;
        v.s = 1;
        if (ch == 'e' || ch == 'b') v.edge = 1;
        if (ch == 'f' || ch == 'b') v.full = true;
        if (ch >= '1' && ch <= '6') v.orient = static_cast<uint8_t>(ch - '0');
      }
}

// The directions of the drawn range, drawn the same way ('0' none; marks
// 11..16 as 'a'..'f').
inline std::vector<std::vector<std::string>> directions(const qn::RunContext& ctx) {
  std::vector<std::vector<std::string>> out;
  for (int64_t y = 1; y < ctx.domy; y += 2) {
    std::vector<std::string> layer;
    for (int64_t z = 1; z < ctx.domz; z += 2) {
      std::string row;
      for (int64_t x = 1; x < ctx.domx; x += 2) {
        const int o = ctx.pointv.at(x, y, z).orient;
        row += o >= 11 ? static_cast<char>('a' + o - 11) : static_cast<char>('0' + o);
      }
      layer.push_back(row);
    }
    out.push_back(layer);
  }
  return out;
}

}  // namespace vox
