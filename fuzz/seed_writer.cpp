// Writes the seed corpus: one folder per fuzz target under the given folder.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "seeds.h"

// The exit code is 2 for wrong usage and 1 for a failed write.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds FOLDER\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // Every target in the map gets a folder, even one that seedsFor gives no seeds.
  for (const auto& [name, target] : qnfuzz::targets()) {
    std::filesystem::create_directories(root / name);
    for (const auto& [file, bytes] : qnfuzz::seedsFor(name)) {
      std::ofstream out(root / name / file, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // A failed open or write stops the whole run at once; files already written stay on disk.
      if (!out) {
        std::cerr << "could not write " << (root / name / file).string() << "\n";
        return 1;
      }
    }
  }
  return 0;
}
