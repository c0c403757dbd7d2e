// What a run may show and hold: settings texts on one line, the machine's
// memory, the bytes the grids of a model would take and whether they fit,
// and a size in gigabytes for the messages.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/core.h"

namespace qn {

std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return out;
}

double physicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  double bytes = std::numeric_limits<double>::infinity();
  if (pages > 0 && pageSize > 0) bytes = static_cast<double>(pages) * static_cast<double>(pageSize);
  // A process started with less memory than the machine has (an address
  // space or resident size limit) is refused by what it may use.
  for (int resource : {RLIMIT_AS, RLIMIT_RSS}) {
    struct rlimit lim {};
    if (::getrlimit(resource, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
      bytes = std::min(bytes, static_cast<double>(lim.rlim_cur));
  }
  return bytes;
}

namespace {

// platesOf in floating point, for extents that may not fit an integer.
double platesOfF(double studs) { return std::round(2.5 * studs); }

}  // namespace

GridNeed gridNeed(const Settings& s, double X, double Y, double Z) {
  const double T = static_cast<double>(kTo);
  const double voxels = (X + T) * (platesOfF(Y) + T) * (Z + T);
  GridNeed need;
  need.largestGridCells = voxels;
  need.bytes = voxels * static_cast<double>(sizeof(PointvT)) +
               (X + T + 4) * (platesOfF(Y) + T + 4) * (Z + T + 4) * static_cast<double>(sizeof(uint16_t));
  // The orientation grids in use, by the axes each runs along (as allocated).
  const double cells[6] = {(X + T) * (platesOfF(Z) + T) * (Y + T), (Z + T) * (platesOfF(X) + T) * (Y + T),
                           (X + T) * (platesOfF(Z) + T) * (Y + T), (Z + T) * (platesOfF(X) + T) * (Y + T),
                           voxels, voxels};
  for (int g = 1; g <= 6; ++g) {
    const bool inUse = g == 5 || (g == 6 ? s.doSNOT && s.doUpsideDown : s.doSNOT);
    if (!inUse) continue;
    const double c = cells[g - 1];
    need.bytes += c * static_cast<double>(sizeof(PointT));
    if (s.landscape) need.bytes += c;  // stud flags
    need.largestGridCells = std::max(need.largestGridCells, c);
  }
  return need;
}

bool gridsFit(const GridNeed& need, double limit) {
  // A cell links its voxel by a 32-bit index; every grid is held to that
  // bound.
  constexpr double kLargestGrid = static_cast<double>(std::numeric_limits<int32_t>::max());
  return need.bytes <= limit && need.largestGridCells <= kLargestGrid;
}

double memoryForModel(double limit) {
  // The rest is left to the run's other tables, the program and the system:
  // a model that would fill the machine is refused with a message, not
  // killed by the system half way through the run.
  return limit / 5 * 4;
}

namespace {

// Below 10^15 every whole number of gigabytes is held exactly and its plain
// digits are the true ones; from there on a phrase stands for the number.
bool printableGigabytes(double bytes) { return bytes / 1e9 < 1e15; }

}  // namespace

std::string gigabytes(double bytes) {
  if (!printableGigabytes(bytes)) return "more than 10^15 GB";
  const double gb = bytes / 1e9;
  if (gb < 1) return fmtFixed(gb, 1) + " GB";
  return fmtWhole(gb) + " GB";
}

std::string aboutGigabytes(double bytes) {
  return printableGigabytes(bytes) ? "about " + gigabytes(bytes) : gigabytes(bytes);
}

const char* sizingKey(const Settings& s) { return s.objScale ? "obj_scale_factor" : "base_size"; }

}  // namespace qn
