// Small helpers shared by every stage and the estimator: the "%v" number
// form, rounding, quarter turns and distances, the run's one pseudo-random
// engine, clocks and time texts, the path separator, splitting lines and
// reading number fields, settings texts on one line, the machine's memory.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// ---- "%v" formatting --------------------------------------------------------

// A floating-point number in the shortest decimal form that reads back as the
// same value: no decimal point when whole, exponent form (at least two exponent
// digits) from a million upward and below 0.0001, negative zero as "-0".
std::string fmtV(double v);
std::string fmtV(int64_t v);
inline std::string fmtV(int v) { return fmtV(static_cast<int64_t>(v)); }
inline std::string fmtV(long long v) { return fmtV(static_cast<int64_t>(v)); }
inline std::string fmtV(unsigned long v) { return fmtV(static_cast<int64_t>(v)); }
inline std::string fmtV(unsigned int v) { return fmtV(static_cast<int64_t>(v)); }
inline std::string fmtV(bool v) { return v ? "true" : "false"; }
inline std::string fmtV(const std::string& v) { return v; }
inline std::string fmtV(std::string_view v) { return std::string(v); }
inline std::string fmtV(const char* v) { return v; }

// Fills each "%v" of fmt with the next argument in its natural form; "%%"
// gives a percent sign. Missing arguments leave "%v" unfilled.
std::string vfmtList(std::string_view fmt, const std::vector<std::string>& args);
template <class... A>
std::string vf(std::string_view fmt, const A&... args) {
  return vfmtList(fmt, std::vector<std::string>{fmtV(args)...});
}

// Fixed notation with the given number of decimals, independent of the locale
// ("%f" with decimals = 6).
std::string fmtFixed(double v, int decimals);
// A count held in a double, rounded to a whole number and printed in plain
// digits at any size ("268435456", never "2.68435456e+08"); a value that is
// not finite prints as fmtV prints it.
std::string fmtWhole(double v);

// ---- numbers ----------------------------------------------------------------

// Half up for values of 0 or more, toward zero for negative values: the
// program's own rounding for grid positions and LDraw coordinates.
int64_t intRound(double x);

// Nearest integer, halves away from zero.
int64_t roundHalfAway(double x);

// P(n): the plates in n studs.
int64_t platesOf(int64_t studs);

// The pre-scale both programs size a mesh by, from its extents along the
// three axes: a model whose thinnest extent is 2 to 200 units is enlarged
// until that extent measures 200; a thinner one 30 times, or, where 30 times
// would leave its largest extent below 200 units, until that extent measures
// 200; a thicker one keeps its size.
double preScaleFactor(const std::array<double, 3>& extents);

// The tilt every mesh gets outside landscape mode, in radians.
inline constexpr double kTheta = 1e-7;
// Turns a point by the tilt about X, then Y, then Z, each turn from the
// coordinates before it. It keeps the faces of an axis-aligned model off the
// grid planes, and both programs measure a mesh after it.
void tiltPoint(double& x, double& y, double& z);

using Cell = std::vector<int64_t>;
using PointF = std::vector<double>;

std::vector<Cell> rotate90(const std::vector<Cell>& cells);
std::vector<PointF> rotate90f(const std::vector<PointF>& pts);
double distBetween(const std::vector<double>& a, const std::vector<double>& b);

// ---- pseudo-random engine ----------------------------------------------------

// The run's one engine: std::mt19937_64 (its output sequence is fixed by the
// standard), with our own mapping to ranges so that every standard library
// gives the same draws. Unseeded runs start from seed 1.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1) : eng_(seed) {}
  void seed(uint64_t s) { eng_.seed(s); }
  // Uniform integer in [0, n) for n >= 1, by rejection of the biased tail.
  uint64_t below(uint64_t n);
  // Uniform double in [0, 1): the top 53 bits of one draw.
  double unit();

 private:
  std::mt19937_64 eng_;
};

int64_t randBetween(Rng& rng, int64_t min, int64_t max);

// ---- time -------------------------------------------------------------------

using Clock = std::chrono::system_clock;

// "45s", "2m5s", "1h0m7s": the duration rounded to whole seconds (halves up).
std::string elapsedText(double seconds);
// RFC 1123 layout of a local time: "Mon, 14 Dec 2026 14:05:09 UTC".
std::string rfc1123Local(Clock::time_point t);
// "14.05.09": the local time of day with dots.
std::string timeOfDayDots(Clock::time_point t);
// "2026/12/14 14:05:09": the fatal logger's prefix.
std::string logPrefix(Clock::time_point t);
// The local calendar time of t.
std::tm localTm(Clock::time_point t);
// "07": a day, hour, minute or second in two digits.
std::string twoDigits(int v);
// English day ("Sun" first) and month ("Jan" first) abbreviations.
extern const char* const kDayNames[7];
extern const char* const kMonthNames[12];

// ---- paths ---

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// ---- text -------------------------------------------------------------------
// The OBJ and STL readers of both programs split and read their lines
// through these, so both programs see the same model. Other readers use some
// of them within field rules of their own: the MTL reader splitAtBlankRuns,
// trimBlanksAndTabs and replaceAll; the landscape readers splitAt,
// replaceAll and decimalField; the availability reader splitAt and
// trimBlanksAndTabs; the QNVS reader none of them.

// s with every non-overlapping `from`, left to right, replaced by `to`.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// s without the blanks (not tabs) at its ends.
std::string_view trimBlanks(std::string_view s);
// s without the blanks and tabs at its ends.
std::string_view trimBlanksAndTabs(std::string_view s);
// The fields between the separators: two separators in a row make an empty
// field, and a text without one is one field.
std::vector<std::string_view> splitAt(std::string_view s, std::string_view sep);
// The fields between runs of blanks and tabs: no field is empty, and blanks
// or tabs at the ends make none.
std::vector<std::string_view> splitAtBlankRuns(std::string_view s);
// Calls fn(field) for each field of splitAtBlankRuns(s), in order, without
// making the list. A plain loop: find_first_of over a set of characters
// tests them one call at a time, which large OBJ files feel.
template <class F>
void forEachBlankRunField(std::string_view s, F&& fn) {
  const size_t n = s.size();
  for (size_t i = 0;;) {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == n) return;
    const size_t from = i;
    while (i < n && s[i] != ' ' && s[i] != '\t') ++i;
    fn(s.substr(from, i - from));
  }
}
// A decimal number filling the whole field, with an optional sign; no value
// for anything else. Too large reads as infinity, too small as 0. "inf",
// "infinity" and "nan" (any case) read as what they name: the readers refuse
// non-finite vertices later, with their own message.
std::optional<double> decimalField(std::string_view field);
// decimalField, with 0 for a field that is no number.
inline double parseDecimal(std::string_view field) { return decimalField(field).value_or(0); }
// The fields of an OBJ line: literal backslash-n pairs vanish, then every
// run of blanks and tabs separates two fields (as exporters that pad their
// numbers to columns write them); blanks and tabs at the ends make no field,
// so no field is empty. Both readers cut lines at line feeds, so a line
// never holds one.
std::vector<std::string> oSplit(std::string_view line);
// The text oSplit splits: `line` without its literal backslash-n pairs,
// copied into `scratch` only when it holds one.
std::string_view oSplitText(std::string_view line, std::string& scratch);
// The UTF-8 byte-order mark that some editors write at the start of a text
// file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A decimal integer filling the whole field, with an optional sign; false
// for anything else, also beyond the 64-bit range.
bool integerField(std::string_view field, int64_t& value);

// The text with every control character (below 32, and 127) written as a
// blank: a settings text on the console or in the model header must neither
// start a line of its own nor carry escapes or NULs to the reader.
std::string oneLine(std::string_view text);

// ---- the machine ------------------------------------------------------------

// The machine's physical memory in bytes as the operating system reports
// it, or the process's address-space or resident-size limit where that is
// lower; infinity when nothing says.
double physicalMemoryBytes();

// "s" unless n is 1.
inline const char* plural(int64_t n) { return n == 1 ? "" : "s"; }

}  // namespace qn
