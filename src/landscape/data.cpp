// The landscape data loader: the material table and the object files of the
// landscape data folder.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "landscape/landscape.h"
#include "voxel/analysis.h"

namespace qn {

namespace {

const std::vector<int64_t> kLsBP = {3005, 3004, 3622, 3010, 3009, 3003, 2357, 3002, 3001, 3023,
                                    3623, 3710, 3666, 3022, 2420, 3021, 3020, 11212, 2639};
const std::vector<int64_t> kLsWP = {26601, 24299, 24307, 43722, 43723, 41769, 41770, 2450, 47397, 47398};
const std::vector<int64_t> kLseWP = {26601, 24299, 24307, 43722, 43723, 41769, 41770, 2450,
                                     30503, 60474, 30565, 47397, 47398, 11213, 6106,  30504};
const std::vector<int64_t> kLsSS = {54200, 85984, 3040, 92946, 4286, 60477, 3045, 3298, 60481, 4460};
const std::vector<int64_t> kLsWS = {13548, 43710, 43711, 6565, 6564};
const std::vector<int64_t> kLsIS = {2449, 3665};
const std::vector<int64_t> kLsCS = {11477, 29120, 29119, 50950, 61678};
const std::vector<int64_t> kLsT = {3069, 63864, 2431, 6636, 3068, 14719, 26603, 87079};
const std::vector<int64_t> kLsSN = {87087, 26604, 99206, 11211, 30414, 22885, 32952, 67329};

constexpr size_t kTableColumns = 14;
const char* const kTableFailure = "Failed to load landscape data";
const char* const kObjectFailure = "Failed to landscape data";

void append(std::vector<int64_t>& to, const std::vector<int64_t>& set) { to.insert(to.end(), set.begin(), set.end()); }

// One line at a time, of any length; a CR before the LF is not part of it.
bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The material table and the object files share one number form, and every
// failure stops the run from the file that caused it.
struct Source {
  RunContext& ctx;
  std::string path;
  const char* failure;
  [[noreturn]] void fail() const {
    say(ctx, oneLine(path));
    fatal(ctx, failure);
  }
  // A real number of an object file: one that is not finite ("nan", "inf",
  // or beyond the range) would make a singular matrix or an object nowhere.
  double finiteReal(std::string_view s) const {
    const double v = lsReal(s);
    const std::optional<double> spelled = decimalField(s);
    if (!std::isfinite(v) || (spelled && !std::isfinite(*spelled))) fail();
    return v;
  }
};

}  // namespace

int64_t lsInteger(std::string_view s) {
  std::string_view digits = s;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  if (!allDigits(digits)) return 0;
  int64_t v = 0;
  // Parse the magnitude negative, which holds the smallest value too.
  for (char c : digits) {
    const int64_t d = c - '0';
    if (v < (std::numeric_limits<int64_t>::min() + d) / 10)
      return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    v = v * 10 - d;
  }
  if (negative) return v;
  return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v;
}

double lsReal(std::string_view s) {
  // Sign, digits with an optional fraction, an optional exponent: nothing
  // else ("inf", "nan", hexadecimal) is a number here.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t whole = 0, frac = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++whole;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++frac;
  }
  if (whole + frac == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return 0;
  }
  if (i != s.size()) return 0;
  return decimalField(s).value_or(0);
}

std::vector<int64_t> lsIntegerList(std::string_view column) {
  std::vector<int64_t> out;
  for (std::string_view e : splitAt(column, ";")) out.push_back(lsInteger(e));
  return out;
}

namespace {

std::vector<std::string> textList(std::string_view column) {
  std::vector<std::string> out;
  for (std::string_view e : splitAt(column, ";")) out.emplace_back(e);
  return out;
}

// A palette or skin colour ends up in a cell's 16-bit colour.
void checkColours(const Source& src, const std::vector<int64_t>& colours) {
  for (int64_t c : colours)
    if (c < std::numeric_limits<int16_t>::min() || c > std::numeric_limits<int16_t>::max()) src.fail();
}

std::vector<int64_t> partsOf(std::string_view column) {
  std::vector<int64_t> parts;
  for (std::string_view k : splitAt(column, "+")) {
    if (k == "lsBP")
      append(parts, kLsBP);
    else if (k == "lsWP")
      append(parts, kLsWP);
    else if (k == "lseWP")
      append(parts, kLseWP);
    else if (k == "lsSS")
      append(parts, kLsSS);
    else if (k == "lsWS")
      append(parts, kLsWS);
    else if (k == "lsIS")
      append(parts, kLsIS);
  }
  append(parts, kLsT);
  append(parts, kLsSN);
  return parts;
}

void registerDefault(RunContext& ctx) {
  const std::string d = "0";
  ctx.landscapeMaterialColorDict[d] = {};
  ctx.landscapeSnotDict[d] = 5;
  std::vector<int64_t> parts;
  for (const std::vector<int64_t>* set : {&kLsSS, &kLsSN, &kLsWS, &kLsWP, &kLsWP, &kLsIS, &kLsBP, &kLsCS})
    append(parts, *set);
  ctx.landscapePartDict[d] = parts;
  ctx.skinProbabilityDict[d] = 0;
  ctx.skinPartDict[d] = {};
  ctx.skinColorDict[d] = {};
  ctx.vegetationPartDict[d] = {};
  ctx.vegetationProbabilityDict[d] = 0;
  ctx.vcArr[d] = {};
  ctx.pLsTileArr[d] = 0;
  ctx.featherMinorityDict[d] = 0;
  ctx.pDisruptDict[d] = 0;
  ctx.lsObjectMatDict[d] = {};
  ctx.lsmi[ctx.lsmic] = d;
  ctx.lsmic += 1;
  ctx.lsPatchDict[d] = {};
}

}  // namespace

void lsMaterialLoad(RunContext& ctx) {
  const Source src{ctx, ctx.settings.lsDirectory + kPathSeparator + "QNL Landscape Data.csv", kTableFailure};
  // Only a regular file is data: a folder would read as empty, and a device
  // or a pipe never end.
  InputFile in(src.path);
  if (!in.is_open()) src.fail();
  std::string line;
  readLine(in, line);  // the header, whatever it holds
  std::set<std::string> seen;
  while (readLine(in, line) && !line.empty()) {
    const std::vector<std::string_view> col = splitAt(line, ",");
    if (col.size() < kTableColumns) src.fail();
    const std::string name(col[0]);
    std::vector<int64_t> palette = lsIntegerList(col[1]);
    std::vector<int64_t> skin = lsIntegerList(col[5]);
    checkColours(src, palette);
    checkColours(src, skin);
    if (!seen.insert(name).second)
      warn(ctx, vf("%v: material \"%v\" is given again; its later row is used", src.path, name));
    ctx.lsMaterials.push_back(name);
    ctx.landscapeMaterialColorDict[name] = std::move(palette);
    ctx.landscapeSnotDict[name] = lsInteger(col[2]);
    ctx.landscapePartDict[name] = partsOf(col[3]);
    ctx.skinProbabilityDict[name] = lsReal(col[4]);
    ctx.skinPartDict[name] = {3024};
    ctx.skinColorDict[name] = std::move(skin);
    ctx.vegetationPartDict[name] = lsIntegerList(col[6]);
    ctx.vegetationProbabilityDict[name] = lsReal(col[7]);
    ctx.vcArr[name] = lsIntegerList(col[8]);
    ctx.pLsTileArr[name] = lsReal(col[9]);
    ctx.featherMinorityDict[name] = lsInteger(col[10]);
    ctx.pDisruptDict[name] = lsReal(col[11]);
    ctx.lsObjectMatDict[name] = textList(col[12]);
    ctx.lsmi[ctx.lsmic] = name;
    ctx.lsmic += 1;
    ctx.lsPatchDict[name] = textList(col[13]);
    // Cells hold materials by index: the table's names, patch names
    // included, take theirs now, so an excess is laid to this file.
    lsMaterialIndex(ctx, name, src.path);
    const std::vector<std::string>& patches = ctx.lsPatchDict[name];
    if (!patches.empty() && !patches.front().empty())  // the lists the set-up keeps
      for (const std::string& p : patches) lsMaterialIndex(ctx, p, src.path);
  }
}

void lsObjectLoad(RunContext& ctx, const std::string& name) {
  const Source src{ctx, ctx.settings.lsDirectory + kPathSeparator + name + ".qnl", kObjectFailure};
  InputFile in(src.path);
  if (!in.is_open()) src.fail();
  LsObjectDataT o;
  std::vector<std::array<double, 3>> positions;
  bool haveOrigin = false;
  std::array<double, 3> origin{};
  auto finite = [&](double v) {
    if (!std::isfinite(v)) src.fail();
    return v;
  };
  auto real = [&](std::string_view field) { return src.finiteReal(field); };
  std::string line;
  bool header = true;
  int section = 1;  // the section being read; 8 once sections 1 to 7 are over
  while (readLine(in, line)) {
    if (header && !line.empty() && line[0] == '0') continue;
    header = false;
    const int kind = line.size() >= 2 && line[1] == ' ' && line[0] >= '1' && line[0] <= '8' ? line[0] - '0' : 0;
    if (section <= 7) {
      if (kind >= section && kind <= 7)
        section = kind;
      else
        section = 8;
    }
    if (section == 8) {
      if (kind == 8) o.rr = lsInteger(splitAt(line, " ")[1]);
      continue;
    }
    const std::vector<std::string_view> f = splitAt(line, " ");
    switch (kind) {
      case 1:
        if (line.find("origin") != std::string::npos) {
          if (f.size() < 5) src.fail();
          origin = {real(f[2]), real(f[3]), real(f[4])};
          o.orig.assign(origin.begin(), origin.end());
          haveOrigin = true;
        } else {
          if (f.size() < 15) src.fail();
          o.c.push_back(lsInteger(f[1]));
          positions.push_back({real(f[2]), real(f[3]), real(f[4])});
          std::array<double, 9> m{};
          for (size_t k = 0; k < 9; ++k) m[k] = real(f[5 + k]);
          o.r[0].push_back(m);
          o.id.push_back(replaceAll(f[14], ".dat", ""));
        }
        break;
      case 2:
      case 5: {
        if (f.size() < 4) src.fail();
        (kind == 2 ? o.col : o.gnd)[0].push_back({lsInteger(f[1]), lsInteger(f[2]), lsInteger(f[3])});
        break;
      }
      case 3: {
        std::vector<int64_t> colours;
        for (size_t k = 2; k < f.size(); ++k) colours.push_back(lsInteger(f[k]));
        o.sc[std::string(f[1])] = colours;
        break;
      }
      case 4:
        if (f.size() < 3) src.fail();
        o.sp[std::string(f[1])] = real(f[2]);
        break;
      case 6:
        o.p = real(f[1]);
        break;
      default:  // 7
        o.alt.assign(f.begin() + 1, f.end());
        break;
    }
  }
  if (!o.c.empty() && !haveOrigin) src.fail();
  for (const auto& p : positions)
    o.l[0].push_back({finite(p[0] - origin[0]), finite(p[1] - origin[1]), finite(p[2] - origin[2])});
  lsCompleteTurns(o);
  ctx.lsObjectDataDict[name] = std::move(o);
}

namespace {

// Negation that turns the smallest 64-bit value into the largest.
int64_t negated(int64_t v) { return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v; }

}  // namespace

void lsCompleteTurns(LsObjectDataT& o) {
  const bool locked = o.rr != 0;
  for (size_t k = 1; k < 4; ++k) {
    o.r[k].clear();
    o.l[k].clear();
    o.col[k].clear();
    o.gnd[k].clear();
    for (const auto& m : o.r[k - 1])
      o.r[k].push_back(locked ? m : std::array<double, 9>{m[6], m[7], m[8], m[3], m[4], m[5], -m[0], -m[1], -m[2]});
    for (const auto& p : o.l[k - 1])
      o.l[k].push_back(locked ? p : std::array<double, 3>{p[2], p[1], -p[0]});
    for (auto* offsets : {&o.col, &o.gnd})
      for (const auto& d : (*offsets)[k - 1])
        (*offsets)[k].push_back(locked ? d : std::array<int64_t, 3>{d[2], d[1], negated(d[0])});
  }
}

void lsSetup(RunContext& ctx) {
  registerDefault(ctx);
  lsMaterialLoad(ctx);
  // Objects in a fixed order (rows, then each list), so the file reported
  // when several are missing does not depend on how the tables are kept.
  for (const auto& [index, material] : ctx.lsmi) {
    auto it = ctx.lsObjectMatDict.find(material);
    if (it == ctx.lsObjectMatDict.end()) continue;
    for (const std::string& o : it->second)
      if (!o.empty() && std::find(ctx.lsObjectArr.begin(), ctx.lsObjectArr.end(), o) == ctx.lsObjectArr.end())
        ctx.lsObjectArr.push_back(o);
  }
  for (auto& [material, patches] : ctx.lsPatchDict)
    if (patches.empty() || patches.front().empty()) patches.clear();
  for (const std::string& o : ctx.lsObjectArr) lsObjectLoad(ctx, o);
  // One level of alternates: those that the loaded objects name.
  std::vector<std::string> alternates;
  for (const std::string& o : ctx.lsObjectArr)
    for (const std::string& a : ctx.lsObjectDataDict[o].alt)
      if (!a.empty() && std::find(alternates.begin(), alternates.end(), a) == alternates.end()) alternates.push_back(a);
  for (const std::string& a : alternates)
    if (std::find(ctx.lsObjectArr.begin(), ctx.lsObjectArr.end(), a) == ctx.lsObjectArr.end()) lsObjectLoad(ctx, a);
}

}  // namespace qn
