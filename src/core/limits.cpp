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

GridRefusal gridRefusal(const GridNeed& need, double bytes, double limit) {
  if (!(bytes <= limit)) return GridRefusal::Memory;
  return need.largestGridCells > kMostGridCells ? GridRefusal::Cells : GridRefusal::None;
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

std::string gigabytes(double bytes, int decimals) {
  if (!printableGigabytes(bytes)) return "more than 10^15 GB";
  const double gb = bytes / 1e9;
  if (decimals >= 0) return fmtFixed(gb, decimals) + " GB";
  if (gb < 1) return fmtFixed(gb, 1) + " GB";
  return fmtWhole(gb) + " GB";
}

std::string aboutGigabytes(double bytes, int decimals) {
  return printableGigabytes(bytes) ? "about " + gigabytes(bytes, decimals) : gigabytes(bytes, decimals);
}

namespace {

constexpr int kMostRefusalDecimals = 9;  // single bytes

// A figure as gigabytes() prints it, in units of 10^-shown GB; false when it
// is a phrase or too large to count in 64 bits.
bool printedUnits(double bytes, int decimals, int shown, int64_t& units) {
  if (!printableGigabytes(bytes)) return false;
  const std::string text = gigabytes(bytes, decimals);
  const std::string number = text.substr(0, text.find(' '));
  const size_t point = number.find('.');
  const std::string whole = number.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
  fraction.resize(static_cast<size_t>(shown), '0');
  if (whole.size() + fraction.size() > 18) return false;
  units = 0;
  for (char c : whole + fraction) units = units * 10 + (c - '0');
  return true;
}

// Whether the figures, printed with `decimals`, show the need (their sum)
// larger than what is free.
bool readsLarger(std::initializer_list<double> need, double free, int decimals) {
  const int shown = decimals < 0 ? 1 : decimals;  // the plain form shows one decimal at most
  int64_t sum = 0, units = 0;
  for (double part : need) {
    if (!printedUnits(part, decimals, shown, units)) return false;
    sum += units;
  }
  return printedUnits(free, decimals, shown, units) && sum > units;
}

}  // namespace

int refusalDecimals(std::initializer_list<double> need, double free) {
  double total = 0;
  for (double part : need) total += part;
  // Phrases, or a need that is no number or not larger: no decimals make the
  // figures read otherwise.
  if (!(total > free) || !printableGigabytes(total) || !printableGigabytes(free)) return -1;
  if (readsLarger(need, free, -1)) return -1;
  for (int d = 1; d < kMostRefusalDecimals; ++d)
    if (readsLarger(need, free, d)) return d;
  return kMostRefusalDecimals;
}

const char* sizingKey(const Settings& s) { return s.objScale ? "obj_scale_factor" : "base_size"; }

}  // namespace qn
