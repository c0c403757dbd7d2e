// Bringing a vertex list into the model frame: axis exchange, user turns,
// pre-scale, shift to the origin, tilt, maxima.
#include <algorithm>
#include <cmath>

#include "import/import.h"

namespace qn {

namespace {

constexpr double kStartMin = 1e12;
constexpr double kStartMax = -1e12;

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
  turnX(vs, kTheta);
  turnY(vs, kTheta);
  turnZ(vs, kTheta);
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
  std::array<double, 3> mins{kStartMin, kStartMin, kStartMin};
  double Vertex::*axes[3] = {&Vertex::x, &Vertex::y, &Vertex::z};
  for (size_t a = 0; a < 3; ++a) {
    double& m = mins[a];
    for (const Vertex& v : vertices)
      if (v.*axes[a] < m) m = v.*axes[a];
    for (Vertex& v : vertices) v.*axes[a] -= m;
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
  std::array<double, 3> hi = maxima(vertices);
  std::array<double, 3> lo{kStartMin, kStartMin, kStartMin};
  for (const Vertex& v : vertices) {
    if (v.x < lo[0]) lo[0] = v.x;
    if (v.y < lo[1]) lo[1] = v.y;
    if (v.z < lo[2]) lo[2] = v.z;
  }
  const double e = std::min(std::min(hi[0] - lo[0], hi[1] - lo[1]), hi[2] - lo[2]);
  double factor;
  if (e > 200)
    factor = 1;
  else if (e == 0)
    factor = 30;
  else
    factor = 200 / e;
  if (factor > 100) factor = 30;
  return factor;
}

void scale(std::vector<Vertex>& vertices, double scaleFactor) {
  for (Vertex& v : vertices) {
    v.x *= scaleFactor;
    v.y *= scaleFactor;
    v.z *= scaleFactor;
  }
}

}  // namespace qn
