#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "catalogue_fixture.h"

using namespace qn;
using namespace qntest;

namespace fs = std::filesystem;

namespace {

const fs::path kLibrary = fs::path(QN_TEST_DATA) / "ldraw";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

TEST(LDrawLibrary, EveryPartFileNameExists) {
  Catalogue cat = builtCatalogue();
  for (const auto& [p, r] : cat.md)
    EXPECT_TRUE(fs::is_regular_file(kLibrary / "parts" / (r.app + ".dat"))) << r.app;
  for (const char* licence : {"CAlicense.txt", "CAreadme.txt", "copyright"})
    EXPECT_TRUE(fs::is_regular_file(kLibrary / licence)) << licence;
}

// Every subfile a copied file pulls in is there too, so the real geometry of
// every part can be resolved from the test data alone. References use "\" and
// are matched without regard to case, in parts/ and then p/.
TEST(LDrawLibrary, EveryReferencedSubfileResolves) {
  std::map<std::string, fs::path> byName;
  for (const auto& e : fs::recursive_directory_iterator(kLibrary))
    if (e.is_regular_file()) byName[lower(fs::relative(e.path(), kLibrary).generic_string())] = e.path();
  int references = 0;
  for (const auto& [name, path] : byName) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".dat") continue;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::string type;
      if (!(words >> type) || type != "1") continue;
      std::string skip;
      for (int i = 0; i < 13; ++i) words >> skip;
      std::string ref;
      std::getline(words >> std::ws, ref);
      std::replace(ref.begin(), ref.end(), '\\', '/');
      ref = lower(ref);
      ++references;
      EXPECT_TRUE(byName.count("parts/" + ref) || byName.count("p/" + ref)) << name << " needs " << ref;
    }
  }
  EXPECT_GT(references, 1000);
}
