// The empirical estimate. Every step is evaluated in double precision in the
// order and grouping the estimate was fitted with; do not simplify it.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/util.h"
#include "estimator/estimator.h"

namespace qne {

namespace {

// Overall factor of the machine the estimate was measured on.
constexpr double kMachineFactor = 0.37;

}  // namespace

double estimateSeconds(const Settings& s, const std::array<double, 3>& maxDim, size_t vertexCount) {
  const double M = std::max(std::max(maxDim[0], maxDim[1]), maxDim[2]);
  double univScale = (1.14 * static_cast<double>(s.desiredMaxDimension)) / (M + 0.5);
  if (s.objScale) univScale = s.objScaleFactor;

  const double domx = std::round(((maxDim[0] + 0.5) * univScale) * 1.6);
  const double domy = std::round(((maxDim[1] + 0.5) * univScale) * 1.6);
  const double domz = std::round(((maxDim[2] + 0.5) * univScale) * 1.6);
  const double V = domx * domy * domz;

  const double A = static_cast<double>(s.pdp);
  const double X = V + ((A - 36) * 50) * (V / 512000);
  const double x = std::pow(X, 0.33333);

  double partTime = (((0.0002 * std::pow(x, 3) + 0.0143 * std::pow(x, 2)) - 0.3878 * x) + 3.2222) * ((A + 1) / 142);
  double analysisTime = 3.22 * ((37.549 + 0.0024 * static_cast<double>(vertexCount)) * (V / 510000));

  if (s.doSNOT) {
    partTime = partTime * 1.2;
    analysisTime = analysisTime * 1.6;
  }
  if (s.doColor) {
    partTime = partTime * 1.6;
    analysisTime = analysisTime + 40;
  }
  return kMachineFactor * (analysisTime + partTime);
}

std::string estimateLine(double T) {
  // Split the estimate rounded to whole seconds, so that a remainder of 59.5 s
  // or more carries into the minutes instead of printing a seconds field of 60.
  const double whole = std::round(T);
  // Minutes and seconds from exact remainders of the whole seconds: they stay
  // two true digits where the estimate is far beyond what a double holds to
  // the second (an hours value taken away would leave rounding noise there).
  const double tEstOutS = std::fmod(whole, 60);
  const double inHour = std::fmod(whole, 3600);
  const double tEstOutM = (inHour - tEstOutS) / 60;
  const double tEstOutH = std::round((whole - inHour) / 3600);
  const char* fillerm = tEstOutM < 10 ? "0" : "";
  const char* filler = tEstOutS < 10 ? "0" : "";
  // The hours are a whole number of any size: plain digits, never an exponent.
  return qn::vf("%v:%v%v:%v%v,%v", qn::fmtFixed(tEstOutH, 0), fillerm, tEstOutM, filler, tEstOutS, T);
}

int runQNE(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw EstimateError("no settings given: the first argument must be the JSON settings text");
    const Settings s = parseSettings(args[0]);
    // The generator's rule: a scale that is not positive sizes no model.
    if (s.objScale && !(s.objScaleFactor > 0)) throw EstimateError("setting \"obj_scale_factor\" must be greater than 0");
    ModelRead model;
    if (s.fileFormat == "stl")
      model = stlParseT(s.filePath);
    else if (s.fileFormat == "obj")
      model = objParseT(s.filePath);
    else
      throw EstimateError("unknown model format \"" + s.fileFormat + "\" (expected \"stl\" or \"obj\")");
    const double T = estimateSeconds(s, model.maxDim, model.vertices.size());
    if (!std::isfinite(T)) throw EstimateError("no estimate: the result is not a finite number");
    if (T < 0) throw EstimateError("no estimate: the result is negative (" + qn::fmtV(T) + " s)");
    out << estimateLine(T) << '\n';
    out.flush();
    return 0;
  } catch (const EstimateError& e) {
    // One line, even when a path from the settings holds a line break.
    err << qn::logPrefix(qn::Clock::now()) << ' ' << qn::oneLine(e.what()) << '\n';
  } catch (const std::exception& e) {
    // A fault of ours, not of the input; it still ends like a refusal.
    err << qn::logPrefix(qn::Clock::now()) << " internal error: " << qn::oneLine(e.what()) << '\n';
  } catch (...) {
    err << qn::logPrefix(qn::Clock::now()) << " internal error: unknown exception\n";
  }
  err.flush();
  return 1;
}

}  // namespace qne
