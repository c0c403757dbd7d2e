/*
 * Passes the arguments after the program name, with standard streams, to runQN.
 */
#include <iostream>
#include <string>
#include <vector>

#include "driver/driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return qn::runQN(args, std::cout, std::cerr);
}
