#include <iostream>
#include <string>
#include <vector>

#include "estimator/estimator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return qne::runQNE(args, std::cout, std::cerr);
}
