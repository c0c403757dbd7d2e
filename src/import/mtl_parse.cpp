// The MTL reader: diffuse colour ("Kd ") and diffuse picture ("map_Kd ") of
// every material block.
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/core.h"
#include "import/import.h"

namespace qn {

namespace {

double parseColorValue(std::string_view field) {
  // An optional plus sign, then a decimal number that fills the field; 0 for
  // anything else, a number beyond the range too. "inf", "infinity" and "nan"
  // (any case) read as what they name; a Kd holding one is nearest to no
  // colour and samples as code 0.
  if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
  if (field.empty()) return 0;
  double v = 0;
  auto r = std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return 0;
  return v;
}

std::string materialName(std::string_view line) {
  const std::string_view name = line.size() > 7 ? line.substr(7) : std::string_view();
  return replaceAll(trimBlanksAndTabs(name), "\\n", "");
}

// Exporters that align their statements write a tab where others write a
// blank, so a key counts when a blank or a tab follows it.
bool keyAt(std::string_view line, size_t at, std::string_view key) {
  const size_t end = at + key.size();
  return line.compare(at, key.size(), key) == 0 && end < line.size() && (line[end] == ' ' || line[end] == '\t');
}

bool holdsKey(std::string_view line, std::string_view key) {
  for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1))
    if (keyAt(line, at, key)) return true;
  return false;
}

// The line without every "map_Kd" and the blank or tab after it, left to
// right: a second blank or tab stays part of the reference.
std::string withoutMapKeys(std::string_view line) {
  static constexpr std::string_view kKey = "map_Kd";
  std::string out;
  size_t from = 0;
  for (size_t at = line.find(kKey); at != std::string_view::npos; at = line.find(kKey, at)) {
    if (!keyAt(line, at, kKey)) {
      ++at;
      continue;
    }
    out.append(line, from, at - from);
    from = at = at + kKey.size() + 1;
  }
  out.append(line, from, std::string_view::npos);
  return out;
}

std::string pictureKey(const std::string& reference) {
  std::string p = replaceAll(reference, "//", "/");
  p = replaceAll(p, "\\", "/");
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

MtlParseResult mtlParse(RunContext& ctx, const std::string& mtlFilePath) {
  MtlParseResult result;
  // Anything but a regular file counts as none: a device would never end.
  InputFile in(mtlFilePath);
  say(ctx, oneLine(mtlFilePath));
  if (!in.is_open()) {
    result.status = "No MTL file found";
    return result;
  }
  std::set<std::string> references;
  bool inBlock = false;
  std::string name;
  MtlMaterial material;
  auto endBlock = [&]() {
    if (inBlock) ctx.mtlIndex[name] = material;
  };
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Some editors write a byte-order mark in front of the first "newmtl".
    if (first && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (line.compare(0, 6, "newmtl") == 0) {
      endBlock();
      inBlock = true;
      name = materialName(line);
      material = MtlMaterial{};
      material.img = "121unspecified";
      continue;
    }
    if (!inBlock) continue;
    const bool hasMap = holdsKey(line, "map_Kd");
    if (!hasMap && holdsKey(line, "Kd")) {
      // Any run of blanks and tabs separates two numbers, as in the OBJ file.
      const std::vector<std::string_view> fields = splitAtBlankRuns(line);
      if (fields.size() < 3) continue;
      const size_t n = fields.size();
      material.r = parseColorValue(fields[n - 3]);
      material.g = parseColorValue(fields[n - 2]);
      material.b = parseColorValue(replaceAll(fields[n - 1], "\\n", ""));
      material.kd = true;
    } else if (hasMap) {
      const std::string reference = withoutMapKeys(trimBlanksAndTabs(line));
      if (references.insert(reference).second) ++result.count;
      auto mapped = ctx.settings.imageMap.find(reference);
      material.img = mapped != ctx.settings.imageMap.end() ? mapped->second : pictureKey(reference);
      material.tex = true;
    }
  }
  endBlock();
  if (in.bad()) warn(ctx, "Could not read all of " + oneLine(mtlFilePath) + ": read error");
  result.status = "None";
  return result;
}

}  // namespace qn
