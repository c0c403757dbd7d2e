#include <cmath>
#include <nlohmann/json.hpp>

#include "estimator/estimator.h"

namespace qne {

namespace {

using nlohmann::json;

const json& requireKey(const json& prefs, const char* key) {
  auto it = prefs.find(key);
  if (it == prefs.end()) throw EstimateError(std::string("missing setting \"") + key + "\"");
  return *it;
}

bool readBool(const json& prefs, const char* key) {
  const json& v = requireKey(prefs, key);
  if (!v.is_boolean()) throw EstimateError(std::string("setting \"") + key + "\" is not a boolean");
  return v.get<bool>();
}

std::string readText(const json& prefs, const char* key) {
  const json& v = requireKey(prefs, key);
  if (!v.is_string()) throw EstimateError(std::string("setting \"") + key + "\" is not a text");
  return v.get<std::string>();
}

double readNumber(const json& prefs, const char* key) {
  const json& v = requireKey(prefs, key);
  if (!v.is_number()) throw EstimateError(std::string("setting \"") + key + "\" is not a number");
  return v.get<double>();
}

// Whole-number settings arrive as doubles and are truncated toward zero; a
// value beyond the 64-bit range has no integer and is refused rather than
// converted with undefined result.
int64_t readTruncated(const json& prefs, const char* key) {
  const double t = std::trunc(readNumber(prefs, key));
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
    throw EstimateError(std::string("setting \"") + key + "\" is out of range");
  return static_cast<int64_t>(t);
}

}  // namespace

Settings parseSettings(const std::string& text) {
  const json prefs = json::parse(text, nullptr, false);
  if (!prefs.is_object()) throw EstimateError("the settings text is not a JSON object");
  Settings s;
  s.doColor = readBool(prefs, "color");
  s.doSNOT = readBool(prefs, "SNOT");
  s.fileFormat = readText(prefs, "format");
  s.pdp = readTruncated(prefs, "active");
  // The generator refuses a "base_size" of 1 or less, so there is no run to
  // estimate.
  if (!(readNumber(prefs, "dim") > 1)) throw EstimateError("setting \"dim\" must be greater than 1");
  s.desiredMaxDimension = readTruncated(prefs, "dim");
  s.filePath = readText(prefs, "path");
  s.objScale = readBool(prefs, "obj_scale");
  s.objScaleFactor = readNumber(prefs, "obj_scale_factor");
  return s;
}

}  // namespace qne
