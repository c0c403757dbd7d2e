/*
 * Checks what instantiatePartLists puts into a Catalogue: the part list, kept as the map pdp keyed
 * by file name with the vector pdpi holding its order, and the colour table, kept as cd keyed by
 * colour number with cdi holding its order. Each test builds its own catalogue through lists(), so
 * no state passes between tests. The death tests check that partListEntry, createMa and partNumber
 * abort with a message on unknown or malformed names instead of returning a default.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "catalogue/catalogue.h"

using namespace qn;

namespace {

// Builds a catalogue holding only the part list and colour table, with no part records.
Catalogue lists() {
  Catalogue cat;
  instantiatePartLists(cat);
  return cat;
}

// ASCII letters only. It picks out file names that carry a letter, such as the variant suffix of
// "3070b".
bool hasLetter(const std::string& s) {
  for (char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

}  // namespace

TEST(PartList, HoldsTheListInOrderEveryEntryDisabled) {
  Catalogue cat = lists();
  ASSERT_EQ(cat.pdpi.size(), 170u);
  ASSERT_EQ(cat.pdp.size(), 170u);
  for (size_t i = 0; i < cat.pdpi.size(); ++i) {
    auto it = cat.pdp.find(cat.pdpi[i]);
    ASSERT_NE(it, cat.pdp.end()) << cat.pdpi[i];
    EXPECT_EQ(it->second.fileName, cat.pdpi[i]);
    EXPECT_EQ(it->second.enabled, 0);
    EXPECT_FALSE(it->second.displayName.empty());
  }
  // Index 32 is the last brick and 33 the first plate, matching the run boundaries checked in the
  // next test; 168 and 169 form the "default" run.
  EXPECT_EQ(cat.pdpi.front(), "3005");
  EXPECT_EQ(cat.pdpi[32], "30072");
  EXPECT_EQ(cat.pdpi[33], "3023");
  EXPECT_EQ(cat.pdpi[168], "3024");
  EXPECT_EQ(cat.pdpi[169], "3070b");
  EXPECT_EQ(cat.pdp.at("3684c").displayName, "Slope 75 2 x 2 x 3");
  EXPECT_EQ(cat.pdp.at("41682").displayName, "Bracket 2 x 2 - 1 x 2 SNOT");
  EXPECT_EQ(cat.pdp.at("2357").category, "bricks");
  EXPECT_EQ(cat.pdp.at("43721").category, "wedge slopes");

  // Building again starts over rather than appending.
  instantiatePartLists(cat);
  // The colour table also stays at 81 entries, so it is rebuilt the same way as the part list.
  EXPECT_EQ(cat.pdpi.size(), 170u);
  EXPECT_EQ(cat.cdi.size(), 81u);
}

TEST(PartList, CategoriesAreContiguousRunsInListOrder) {
  Catalogue cat = lists();
  struct Run {
    const char* category;
    size_t first, count;
  };
  // Each first equals the previous first plus its count, for example 0 + 33 = 33 and 33 + 36 = 69,
  // so the runs follow each other with no gap.
  const Run runs[] = {{"bricks", 0, 33},         {"plates", 33, 36},
                      {"wedge plates", 69, 23},  {"slopes and inverted slopes", 92, 30},
                      {"wedge slopes", 122, 14}, {"curved slopes", 136, 12},
                      {"tiles", 148, 11},        {"snot", 159, 9},
                      {"default", 168, 2}};
  // Because the runs are chained, a total of 170 means every index of pdpi was checked exactly
  // once.
  size_t covered = 0;
  for (const Run& r : runs) {
    for (size_t i = r.first; i < r.first + r.count; ++i)
      EXPECT_EQ(cat.pdp.at(cat.pdpi[i]).category, r.category) << "index " << i;
    covered += r.count;
  }
  EXPECT_EQ(covered, 170u);
}

TEST(PartList, VariantLettersAndPartNumbers) {
  Catalogue cat = lists();
  // The nine names that carry letters, each with the number partNumber must give once the letter
  // is dropped.
  const std::map<std::string, int64_t> lettered = {
      {"2453b", 2453}, {"3245c", 3245}, {"3678b", 3678}, {"4460b", 4460}, {"3684c", 3684},
      {"3747b", 3747}, {"3069b", 3069}, {"3068b", 3068}, {"3070b", 3070}};
  std::map<std::string, int64_t> found;
  std::set<int64_t> numbers;
  for (const std::string& f : cat.pdpi) {
    if (hasLetter(f)) found[f] = partNumber(f);
    // insert reports false for a number already seen, so two file names that reduce to one part
    // number fail here.
    EXPECT_TRUE(numbers.insert(partNumber(f)).second) << "two file names give " << partNumber(f);
  }
  EXPECT_EQ(found, lettered);
  EXPECT_EQ(partNumber("728"), 728);
  EXPECT_EQ(partNumber("3024"), 3024);
  // Leading letters are skipped as well as trailing ones: "B3070b" gives 3070.
  EXPECT_EQ(partNumber("B3070b"), 3070);
}

TEST(ColourTable, HoldsTheColoursInIndexOrder) {
  Catalogue cat = lists();
  ASSERT_EQ(cat.cdi.size(), 81u);
  ASSERT_EQ(cat.cd.size(), 81u);
  // The order is not numeric: white (15) comes first and black (0) is fifth.
  EXPECT_EQ(cat.cdi[0], 15);
  EXPECT_EQ(cat.cdi[5], 0);
  EXPECT_EQ(cat.cdi[19], 379);
  EXPECT_EQ(cat.cdi[44], 7);
  EXPECT_EQ(cat.cdi[80], 503);
  std::map<int64_t, int> perTier;
  for (size_t i = 0; i < cat.cdi.size(); ++i) {
    const ColorEntry& e = cat.cd.at(cat.cdi[i]);
    EXPECT_EQ(e.enabled, 0);
    for (double v : {e.r, e.g, e.b}) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1.0);
    }
    // Tiers are runs of the index order: 0-10, 11-43, 44-80.
    EXPECT_EQ(e.tier, i <= 10 ? 1 : i <= 43 ? 2 : 3) << "index " << i;
    ++perTier[e.tier];
  }
  EXPECT_EQ(perTier, (std::map<int64_t, int>{{1, 11}, {2, 33}, {3, 37}}));

  const ColorEntry& black = cat.cd.at(0);
  EXPECT_EQ(black.name, "Black");
  // Components are the 0 to 255 value divided by 255. The comparison is exact, so the table must
  // be built by that same division.
  EXPECT_EQ(black.r, 5.0 / 255.0);
  EXPECT_EQ(black.g, 19.0 / 255.0);
  EXPECT_EQ(black.b, 29.0 / 255.0);
  // secondNumber is separate from the colour number: black (0) has 26 and Nougat (92) has 18,
  // while 503 has 503.
  EXPECT_EQ(black.secondNumber, 26);
  const ColorEntry& white = cat.cd.at(15);
  EXPECT_EQ(white.r, 1.0);
  EXPECT_EQ(white.g, 1.0);
  EXPECT_EQ(white.b, 1.0);
  const ColorEntry& last = cat.cd.at(503);
  EXPECT_EQ(last.name, "Very Light Gray");
  EXPECT_EQ(last.r, 230.0 / 255.0);
  EXPECT_EQ(last.b, 218.0 / 255.0);
  EXPECT_EQ(last.secondNumber, 503);
  EXPECT_EQ(cat.cd.at(92).name, "Nougat");
  EXPECT_EQ(cat.cd.at(92).secondNumber, 18);
}

TEST(PartListDeathTest, UnknownFileNameIsAFault) {
  Catalogue cat = lists();
  // Lookup is by exact file name: "3070" is refused even though "3070b" is listed.
  EXPECT_DEATH(partListEntry(cat, "3070"), "not in the part list");
  EXPECT_DEATH(createMa(cat, "nope"), "not in the part list");
  EXPECT_DEATH(partNumber("abc"), "no digits");
  // A name with digits and another character inside gives "not a number", which differs from the
  // "no digits" case of "abc".
  EXPECT_DEATH(partNumber("30-70"), "not a number");
  // Reading never creates entries.
  EXPECT_EQ(cat.pdp.count("3070"), 0u);
  EXPECT_EQ(cat.pdp.size(), 170u);
}
