// Part availability and price data: which colours a part may be used in, and
// each part's cheapest colour.
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue/catalogue.h"
#include "core/core.h"

namespace qn {

const std::vector<int64_t> cValC = {15, 19, 14, 25, 4,   2,   1,   7,   8,   0,   47,  40,  33,  43, 36,
                                    46, 34, 27, 10, 3,   73,  5,   378, 320, 272, 484, 28,  26,  288, 72,
                                    71, 70, 85, 57, 226, 29,  191, 84,  323, 321, 322, 30,  353};

namespace {

const char* const kDataFileName = "qncvd.qec";

// The placeholders get a colour of their own as their cheapest.
const int64_t kPlaceholderParts[] = {3024, 3070};
const PartPrice kPlaceholderPrice{36, 0.01};

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of plain digits (surrounding blanks allowed).
bool readWhole(std::string_view field, int64_t& out) {
  std::string_view s = trimBlanksAndTabs(field);
  if (!allDigits(s)) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A plain decimal number: digits with an optional fraction ("12", "0.5",
// "3.", ".25"); no sign, no exponent.
bool readReal(std::string_view field, double& out) {
  std::string_view s = trimBlanksAndTabs(field);
  size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  bool ok = (whole.empty() || allDigits(whole)) && (frac.empty() || allDigits(frac)) && !(whole.empty() && frac.empty());
  if (!ok) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Cells of a part for the price-per-cell limit: the size of a brick or plate,
// the occupied cells of any other part.
double cellVolume(const Part& rec) {
  if (rec.t == "brick" || rec.t == "plate") return rec.x * rec.y * rec.z;
  return rec.pa.empty() ? 0.0 : static_cast<double>(rec.pa.front().size());
}

bool isValid(const Settings& s, const PriceData& d, double volume) {
  if (d.tq <= 125 || d.uq <= 40) return false;
  if (s.limitPricePerVolume && volume > static_cast<double>(s.ignorePPVThreshold)) {
    const double perCell = volume > 0 ? d.avg / volume : std::numeric_limits<double>::infinity();
    if (!(s.pricePerVolume > perCell)) return false;
  }
  return d.avg <= s.priceCap && d.avg > 0;
}

// One line of the data file into the table; false when the line is skipped.
bool readRecord(RunContext& ctx, std::string line) {
  std::erase_if(line, [](char c) { return c == '[' || c == ']'; });
  std::vector<std::string_view> fields = splitAt(line, "-");
  if (fields.size() < 3) return false;
  int64_t part = 0, color = 0;
  if (!readWhole(fields[0], part) || !readWhole(fields[1], color)) return false;
  if (!ctx.settings.landscape && std::find(cValC.begin(), cValC.end(), color) == cValC.end())
    return false;
  std::vector<std::string_view> stats = splitAt(fields[2], ", ");
  if (stats.size() < 6) return false;
  PriceData d;
  if (!readReal(stats[0], d.min) || !readReal(stats[1], d.max) || !readReal(stats[2], d.avg) ||
      !readReal(stats[3], d.qavg) || !readWhole(stats[4], d.uq) || !readWhole(stats[5], d.tq))
    return false;
  if (!(d.max > 0 && d.uq > 0)) return false;
  auto rec = ctx.cat.md.find(part);
  if (rec == ctx.cat.md.end()) return false;
  d.valid = isValid(ctx.settings, d, cellVolume(rec->second));
  ctx.cat.cValData.insert_or_assign(std::make_pair(part, color), d);
  return true;
}

bool validRecord(const Catalogue& cat, int64_t part, int64_t color) {
  auto it = cat.cValData.find({part, color});
  return it != cat.cValData.end() && it->second.valid;
}

}  // namespace

void colorValidateLoad(RunContext& ctx) {
  say(ctx, "Accessing data");
  const std::string path = ctx.settings.assetPath + kDataFileName;
  ctx.cat.cValData.clear();
  // Only a regular file: a device named in its place would never end.
  InputFile in(path);
  std::string line;
  if (in) {
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      readRecord(ctx, std::move(line));
    }
  }
  if (in.is_open() && !in.bad()) return;
  // Nothing half read stays behind.
  ctx.cat.cValData.clear();
  // Landscape palettes cannot be chosen without the data.
  if (ctx.settings.landscape) fatal(ctx, "Could not read part availability data " + path);
  warn(ctx, "Could not read part availability data " + oneLine(path) + "; colours are not validated");
  ctx.settings.validateColors = false;
}

void calculateCheapestColors(RunContext& ctx) {
  Catalogue& cat = ctx.cat;
  cat.cheapest.clear();
  for (const auto& [key, d] : cat.cValData) {
    if (!d.valid) continue;
    const auto [part, color] = key;
    auto it = cat.cheapest.find(part);
    // Equal prices go to the lowest colour code, so the choice never depends
    // on the order of the records.
    if (it == cat.cheapest.end())
      cat.cheapest.emplace(part, PartPrice{color, d.avg});
    else if (it->second.price > d.avg || (it->second.price == d.avg && color < it->second.color))
      it->second = PartPrice{color, d.avg};
  }
  cat.excludedParts.clear();
  for (const auto& [fileName, entry] : cat.pdp)
    if (int64_t part = partNumber(fileName); !cat.cheapest.contains(part)) cat.excludedParts.insert(part);
  for (int64_t p : kPlaceholderParts) cat.cheapest.insert_or_assign(p, kPlaceholderPrice);
}

bool colorValidate(const RunContext& ctx, int64_t part, int64_t color) {
  const Settings& s = ctx.settings;
  if (color >= 0) return validRecord(ctx.cat, part, color);
  if (!s.doColor && !s.doMTL && !s.useCheapest) return validRecord(ctx.cat, part, s.neutralColor);
  return !ctx.cat.excludedParts.contains(part);
}

PartPrice cheapestColor(const Catalogue& cat, int64_t part) {
  auto it = cat.cheapest.find(part);
  return it == cat.cheapest.end() ? PartPrice{} : it->second;
}

}  // namespace qn
