// Bringing a vertex list into the model frame: axis exchange, user turns,
// pre-scale, shift to the origin, tilt, maxima. QNE repeats the shift and the
// maxima for its check of coordinates too large (generatorMaxima in
// estimator/readers.cpp): a change to these steps belongs there too.
#include <algorithm>
#include <cmath>
#include <limits>

#include "import/import.h"

namespace qn {

namespace {

constexpr double kStartMin = 1e12;
constexpr double kStartMax = -1e12;

// An axis's smallest coordinate, taken from the vertices themselves so that a
// model keeps its shape however far from the origin it lies; a list with no
// comparable coordinate (empty, or only NaN) keeps the start value.
double smallest(const std::vector<Vertex>& vs, double Vertex::*axis) {
  double m = std::numeric_limits<double>::infinity();
  for (const Vertex& v : vs)
    if (v.*axis < m) m = v.*axis;
  return m == std::numeric_limits<double>::infinity() ? kStartMin : m;
}

// Each turn computes both new values from the coordinates before it.
void turnX(std::vector<Vertex>& vs, double a) {
  const double c = std::cos(a), s = std::sin(a);
  for (Vertex& v : vs) {
    const double y = v.y, z = v.z;
    v.y = y * c - z * s;
    v.z = y * s + z * c;
  }
}

void turnY(std::vector<Vertex>& vs, double a) {
  const double c = std::cos(a), s = std::sin(a);
  for (Vertex& v : vs) {
    const double x = v.x, z = v.z;
    v.x = x * c + z * s;
    v.z = -x * s + z * c;
  }
}

void turnZ(std::vector<Vertex>& vs, double a) {
  const double c = std::cos(a), s = std::sin(a);
  for (Vertex& v : vs) {
    const double x = v.x, y = v.y;
    v.x = x * c - y * s;
    v.y = x * s + y * c;
  }
}

// The tilt keeps faces of an axis-aligned model off the exact grid planes.
void tilt(std::vector<Vertex>& vs, bool landscape) {
  if (landscape) return;
  for (Vertex& v : vs) tiltPoint(v.x, v.y, v.z);
}

std::array<double, 3> maxima(const std::vector<Vertex>& vs) {
  std::array<double, 3> m{kStartMax, kStartMax, kStartMax};
  for (const Vertex& v : vs) {
    if (v.x > m[0]) m[0] = v.x;
    if (v.y > m[1]) m[1] = v.y;
    if (v.z > m[2]) m[2] = v.z;
  }
  return m;
}

}  // namespace

void rotateProcess(std::vector<Vertex>& vertices, double rx, double ry, double rz) {
  for (Vertex& v : vertices) std::swap(v.x, v.z);
  if (rx != 0) turnX(vertices, rx);
  if (ry != 0) turnY(vertices, ry);
  if (rz != 0) turnZ(vertices, rz);
}

std::array<double, 3> vertexMakePositive(std::vector<Vertex>& vertices) {
  std::array<double, 3> mins{};
  double Vertex::*axes[3] = {&Vertex::x, &Vertex::y, &Vertex::z};
  for (size_t a = 0; a < 3; ++a) {
    mins[a] = smallest(vertices, axes[a]);
    for (Vertex& v : vertices) v.*axes[a] -= mins[a];
  }
  return mins;
}

void vertexTransformS(std::vector<Vertex>& vertices, bool landscape) {
  vertexMakePositive(vertices);
  tilt(vertices, landscape);
}

VertexFrame vertexTransform(std::vector<Vertex>& vertices, bool landscape) {
  VertexFrame f;
  f.minima = vertexMakePositive(vertices);
  tilt(vertices, landscape);
  f.maxima = maxima(vertices);
  return f;
}

double getScaleFactor(std::vector<Vertex>& vertices, bool landscape) {
  vertexTransformS(vertices, landscape);
  const std::array<double, 3> hi = maxima(vertices);
  const std::array<double, 3> span{hi[0] - smallest(vertices, &Vertex::x), hi[1] - smallest(vertices, &Vertex::y),
                                   hi[2] - smallest(vertices, &Vertex::z)};
  return preScaleFactor(span);
}

void scale(std::vector<Vertex>& vertices, double scaleFactor) {
  for (Vertex& v : vertices) {
    v.x *= scaleFactor;
    v.y *= scaleFactor;
    v.z *= scaleFactor;
  }
}

}  // namespace qn
