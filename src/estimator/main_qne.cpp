#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/util.h"
#include "estimator/estimator.h"

int main(int argc, char** argv) {
  // runQNE ends every run itself; this catches what escapes even that (the
  // argument copy, the streams), so no run ends in an abort.
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return qne::runQNE(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << qn::logPrefix(qn::Clock::now()) << " internal error: " << qn::oneLine(e.what()) << std::endl;
  } catch (...) {
    std::cerr << qn::logPrefix(qn::Clock::now()) << " internal error: unknown exception" << std::endl;
  }
  return 1;
}
