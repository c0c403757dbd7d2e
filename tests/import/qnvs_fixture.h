// Helpers of the QNVS tests: a QNVS run inside the test process, with the
// run context kept for inspection.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "support.h"

namespace qnvstest {

struct QnvsRun {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
  qntest::TempDir dir;
  int status = -1;

  std::string path() const { return dir.file("model.qnvs"); }
  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  std::string modelFile() const { return qntest::findFile(dir.path(), "QuarnelWorking"); }
};

// Writes `text` as the QNVS file and runs the generator on it in QNVS mode.
inline std::unique_ptr<QnvsRun> runQnvs(const std::string& text, nlohmann::json extra = nlohmann::json::object()) {
  auto r = std::make_unique<QnvsRun>();
  r->dir.write("model.qnvs", text);
  nlohmann::json s = qntest::baseSettings(r->dir.path());
  s["format"] = "qnvs";
  s["filepath"] = r->path();
  for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
  r->status = qn::runQN(r->ctx, {s.dump()});
  return r;
}

}  // namespace qnvstest
