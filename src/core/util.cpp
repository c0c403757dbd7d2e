/*
 * Turns numbers and times into text, rounds and sizes values, turns points, draws pseudo-random
 * numbers, and splits and reads text fields. The fmtV overloads give each argument its text,
 * vfmtList slots those texts into "%v" markers, and fmtFixed and fmtWhole fall back to fmtV for
 * values they cannot lay out. Every time text reads the local calendar through localTm and pads
 * its fields with twoDigits. The trimming and splitting helpers return views into their input, so
 * that input must outlive the result; oSplit first cleans a line into a scratch string through
 * oSplitText and then cuts it with forEachBlankRunField.
 */
#include "core/util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace qn {

// The longest int64_t text is 20 characters, so the 32-byte buffer always fits and the result
// needs no error check.
std::string fmtV(int64_t v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string fmtV(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  // Shortest round-trip digits in scientific form, then laid out by the
  // exponent rule ourselves.
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as v, for example
  // 1234.5 as "1.2345e+03".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  int exp = std::stoi(s.substr(e + 1));
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  std::string out = neg ? "-" : "";
  // Exponent form from a million up and below 0.0001: 1e6 gives digits "1" and exp 6, so "1e+06";
  // 0.00001234 gives "1.234e-05".
  if (exp < -4 || exp >= 6) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exp < 0 ? "e-" : "e+";
    int a = exp < 0 ? -exp : exp;
    if (a < 10) out += '0';
    out += std::to_string(a);
    return out;
  }
  if (exp >= 0) {
    size_t intLen = static_cast<size_t>(exp) + 1;
    // Whole values are padded with zeros: 1200 has digits "12" and exp 3, so intLen is 4 and the
    // text is "1200".
    if (digits.size() <= intLen) {
      out += digits + std::string(intLen - digits.size(), '0');
    } else {
      // 12.5 has digits "125" and exp 1, so the point goes after two digits: "12.5".
      out += digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  } else {
    // 0.0012 has digits "12" and exp -3, so two zeros follow the point: "0.0012". Negative zero
    // comes out as "-0" through the branch above.
    out += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  }
  return out;
}

std::string vfmtList(std::string_view fmt, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    // A '%' at the very end, or one before any other character, is copied as it stands, and extra
    // arguments are ignored.
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      if (fmt[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (fmt[i + 1] == 'v' && next < args.size()) {
        out += args[next++];
        ++i;
        continue;
      }
    }
    out += fmt[i];
  }
  return out;
}

std::string fmtFixed(double v, int decimals) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // When the fixed text would not fit in 512 characters, the shortest form is returned instead.
  if (r.ec != std::errc()) return fmtV(v);
  return std::string(buf, r.ptr);
}

std::string fmtWhole(double v) {
  if (!std::isfinite(v)) return fmtV(v);
  // Rounding first means 2.5 prints as "3" and not by the banker's rule of the fixed formatter.
  return fmtFixed(std::round(v), 0);
}

int64_t intRound(double x) {
  // x - trunc(x) is fmod(x, 1) exactly (the difference is representable),
  // without the division loop. The result is built from trunc(x), which is
  // exact, and never from x + 1 - m: that sum can round to just below the
  // integer above x (1.8 + 1 - 0.8 gives 1.9999999999999998), and truncating
  // it would land one short.
  const double t = std::trunc(x);
  const double m = x - t;
  // For negative x, m is 0 or below, so the result is always trunc(x): -1.7 gives -1. For 2.5, m
  // is 0.5, so the result is 3.
  return static_cast<int64_t>(t) + (m < 0.5 ? 0 : 1);
}

int64_t roundHalfAway(double x) { return static_cast<int64_t>(std::round(x)); }

// 2.5 plates per stud, halves rounded away from zero: 3 studs are 7.5, which gives 8 plates.
int64_t platesOf(int64_t studs) { return roundHalfAway(2.5 * static_cast<double>(studs)); }

double preScaleFactor(const std::array<double, 3>& extents) {
  const double thinnest = std::min(std::min(extents[0], extents[1]), extents[2]);
  const double largest = std::max(std::max(extents[0], extents[1]), extents[2]);
  // Worked cases: thinnest 10 gives 20; thinnest 2 gives exactly 100, still returned; thinnest 1
  // gives 200, too large, so the checks below decide.
  if (thinnest > 200) return 1;
  if (thinnest != 0) {
    const double factor = 200 / thinnest;
    if (!(factor > 100)) return factor;
  }
  // A figure a few centimetres tall drawn in metres: 30 times would leave the
  // sizing only a unit or two to round, and the rounding would decide its
  // size.
  if (largest > 0 && largest * 30 < 200) return 200 / largest;
  return 30;
}

void tiltPoint(double& x, double& y, double& z) {
  // The static locals are computed once, on the first call.
  static const double c = std::cos(kTheta), s = std::sin(kTheta);
  const double y1 = y * c - z * s, z1 = y * s + z * c;
  const double x2 = x * c + z1 * s, z2 = -x * s + z1 * c;
  x = x2 * c - y1 * s;
  y = x2 * s + y1 * c;
  z = z2;
}

// A quarter turn about Y, (x, y, z) to (-z, y, x): (1, 2, 3) becomes (-3, 2, 1). A fourth element
// is carried along, and a cell of any other length becomes empty.
std::vector<Cell> rotate90(const std::vector<Cell>& cells) {
  std::vector<Cell> out;
  out.reserve(cells.size());
  for (const Cell& c : cells) {
    if (c.size() == 3)
      out.push_back({-c[2], c[1], c[0]});
    else if (c.size() == 4)
      out.push_back({-c[2], c[1], c[0], c[3]});
    else
      out.push_back({});
  }
  return out;
}

std::vector<PointF> rotate90f(const std::vector<PointF>& pts) {
  std::vector<PointF> out;
  out.reserve(pts.size());
  for (const PointF& c : pts) {
    if (c.size() == 3)
      out.push_back({-c[2], c[1], c[0]});
    else if (c.size() == 4)
      out.push_back({-c[2], c[1], c[0], c[3]});
    else
      out.push_back({});
  }
  return out;
}

double distBetween(const std::vector<double>& a, const std::vector<double>& b) {
  // Reads only the first three elements of each vector, so both must hold at least three.
  return std::sqrt(std::pow(b[0] - a[0], 2) + std::pow(b[1] - a[1], 2) + std::pow(b[2] - a[2], 2));
}

uint64_t Rng::below(uint64_t n) {
  // n of 0 also lands here and returns 0.
  if (n <= 1) {
    eng_();  // a draw is a draw, even from a range of one
    return 0;
  }
  // [0, limit) holds an equal number of values of every residue mod n; for n = 3, max % 3 is 0, so
  // only the single value max is redrawn.
  const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % n;
  uint64_t x;
  do {
    x = eng_();
  } while (x >= limit);
  return x % n;
}

// 53 bits scaled by 2^-53 give at most (2^53 - 1) / 2^53, never 1.
double Rng::unit() { return static_cast<double>(eng_() >> 11) * 0x1.0p-53; }

int64_t randBetween(Rng& rng, int64_t min, int64_t max) {
  // min == max still takes one draw and returns min.
  return min + static_cast<int64_t>(rng.below(static_cast<uint64_t>(max - min) + 1));
}

std::string elapsedText(double seconds) {
  // floor(x + 0.5) rounds halves up: 59.5 s becomes 60 and prints "1m0s"; 3725 s prints "1h2m5s".
  // Negative durations print "0s".
  int64_t total = static_cast<int64_t>(std::floor(seconds + 0.5));
  if (total < 0) total = 0;
  int64_t h = total / 3600, m = (total / 60) % 60, s = total % 60;
  if (h > 0) return vf("%vh%vm%vs", h, m, s);
  if (m > 0) return vf("%vm%vs", m, s);
  return vf("%vs", s);
}

std::tm localTm(Clock::time_point t) {
  std::time_t tt = Clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

std::string twoDigits(int v) {
  // Built by appending: GCC 12's -Wrestrict misreads "0" + std::string in
  // optimised builds.
  std::string s(v < 10 ? 1 : 0, '0');
  s += std::to_string(v);
  return s;
}

// Indexed by tm_wday, where 0 is Sunday, and by tm_mon, where 0 is January.
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string rfc1123Local(Clock::time_point t) {
  std::tm tm = localTm(t);
  // tm_zone can be null, and "UTC" stands in its place then.
  std::string zone = tm.tm_zone ? tm.tm_zone : "UTC";
  return std::string(kDayNames[tm.tm_wday]) + ", " + twoDigits(tm.tm_mday) + " " + kMonthNames[tm.tm_mon] + " " +
         std::to_string(tm.tm_year + 1900) + " " + twoDigits(tm.tm_hour) + ":" + twoDigits(tm.tm_min) + ":" +
         twoDigits(tm.tm_sec) + " " + zone;
}

std::string timeOfDayDots(Clock::time_point t) {
  std::tm tm = localTm(t);
  return twoDigits(tm.tm_hour) + "." + twoDigits(tm.tm_min) + "." + twoDigits(tm.tm_sec);
}

std::string logPrefix(Clock::time_point t) {
  std::tm tm = localTm(t);
  // tm_mon counts from 0, so it needs the + 1 that tm_wday lookups do not.
  return std::to_string(tm.tm_year + 1900) + "/" + twoDigits(tm.tm_mon + 1) + "/" + twoDigits(tm.tm_mday) + " " +
         twoDigits(tm.tm_hour) + ":" + twoDigits(tm.tm_min) + ":" + twoDigits(tm.tm_sec);
}

// ---- text -------------------------------------------------------------------

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position and the loop below would never advance, so the
  // input is returned unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  // The search resumes after each match, so matches never overlap and inserted text is never
  // searched: "aaa" with "aa" to "b" gives "ba".
  for (size_t hit = s.find(from); hit != std::string_view::npos; hit = s.find(from, pos)) {
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s, pos, std::string_view::npos);
  return out;
}

std::string_view trimBlanks(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  // An empty or all-blank input gives an empty view.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string_view trimBlanksAndTabs(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string_view> splitAt(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  size_t from = 0;
  // "a,,b" split at "," gives "a", "", "b"; an empty input gives one empty field.
  for (size_t at = s.find(sep); at != std::string_view::npos; at = s.find(sep, from)) {
    out.push_back(s.substr(from, at - from));
    from = at + sep.size();
  }
  out.push_back(s.substr(from));
  return out;
}

std::vector<std::string_view> splitAtBlankRuns(std::string_view s) {
  std::vector<std::string_view> out;
  forEachBlankRunField(s, [&](std::string_view f) { out.push_back(f); });
  return out;
}

std::optional<double> decimalField(std::string_view field) {
  std::string_view t = field;
  // A leading plus sign is a sign like any other.
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    // from_chars takes no plus sign, so one is stripped here, and "+", "+-1" and "++1" are
    // refused.
    if (t.empty() || t[0] == '-' || t[0] == '+') return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  double v = 0;
  const char* end = t.data() + t.size();
  const auto r = std::from_chars(t.data(), end, v);
  // Trailing text is refused: "1.5x" gives no value.
  if (r.ptr != end) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity (the readers then refuse the model), too
    // small 0; strtod tells which.
    const std::string copy(t);
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    return std::strtod(copy.c_str(), nullptr);
  }
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

std::string_view oSplitText(std::string_view line, std::string& scratch) {
  // Most lines hold none: they are read as they are.
  if (line.find('\\') == std::string_view::npos) return line;
  // The view returned points into scratch and stays valid only while scratch is unchanged.
  scratch = replaceAll(line, "\\n", "");
  return scratch;
}

std::vector<std::string> oSplit(std::string_view line) {
  std::vector<std::string> out;
  std::string scratch;
  // scratch lives until the return, and each field is copied into its own string before that.
  forEachBlankRunField(oSplitText(line, scratch), [&](std::string_view f) { out.emplace_back(f); });
  return out;
}

bool integerField(std::string_view field, int64_t& value) {
  std::string_view t = field;
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (t.empty() || t[0] == '-') return false;
  }
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  const auto r = std::from_chars(t.data(), end, value);
  // Out-of-range text fails through ec; with a prefix such as "12x", value may already hold 12
  // even though false is returned.
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace qn
