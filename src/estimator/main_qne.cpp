#include <iostream>

int main() {
  std::cerr << "qne: not built yet\n";
  return 1;
}
