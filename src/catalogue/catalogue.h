// The generator's fixed vocabulary: part list, colour table, part records,
// placement order, availability data.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/util.h"

namespace qn {

struct PartListEntry {
  std::string fileName;
  int64_t enabled = 0;
  std::string category;
  std::string displayName;
};

struct ColorEntry {
  std::string name;
  double r = 0, g = 0, b = 0;  // 0..1
  int64_t enabled = 0;
  int64_t tier = 0;
  int64_t secondNumber = 0;
};

// Instance identity. Compact: the fields fit 32 bits (grid indices and part
// numbers are far below 2^31).
struct PiID {
  int32_t p = 0;
  int32_t i = 0;
  int32_t x = 0, y = 0, z = 0;
  int16_t q = 0;
  int16_t orient = 0;  // grid number 1..6 ("or")
};

struct PartInstance {
  double x = 0, y = 0, z = 0;
  int32_t orient = 0;  // orientation code ("or"); 0 for a placeholder
  bool top = false;
  bool v = true;
};

using CellList = std::vector<std::vector<Cell>>;  // one list of cells per quarter turn

struct Part {
  std::map<int64_t, std::vector<PiID>> con;
  std::vector<PiID> ids;
  int64_t ct = 0;
  double x = 0, y = 0, z = 0;
  std::string t;
  CellList pa{{}}, aa{{}}, pv{{}}, av{{}};
  std::string n;
  int64_t a = 0;
  std::string app;
  int64_t sl = 0;
  CellList sv{{}};
  CellList tubes{{}}, studs{{}};
  std::vector<PartInstance> locArr;
  std::vector<int64_t> c;
  int64_t ss = 0;
};

// Availability and price record of one part/colour combination.
struct PriceData {
  bool valid = false;
  double min = 0, max = 0, avg = 0, qavg = 0;
  int64_t uq = 0, tq = 0;
};

// A part's cheapest valid colour and its average price.
struct PartPrice {
  int64_t color = 0;
  double price = 0;
};

struct Catalogue {
  std::map<std::string, PartListEntry> pdp;
  std::vector<std::string> pdpi;
  std::map<int64_t, ColorEntry> cd;
  std::vector<int64_t> cdi;
  std::map<int64_t, Part> md;
  std::vector<int64_t> mi;
  // Availability data, keyed by (part number, colour code); empty unless
  // loaded.
  std::map<std::pair<int64_t, int64_t>, PriceData> cValData;
  std::map<int64_t, PartPrice> cheapest;
  std::set<int64_t> excludedParts;  // parts of the part list without a valid colour
};

struct RunContext;

// The colours the availability data cover, in the data's order. Outside
// landscape mode, data lines of other colours are not kept, and with
// validation on the settings enable only these colours.
extern const std::vector<int64_t> cValC;

// A broken invariant of the fixed tables (a file name outside the part list, a
// part number without a record): the message goes to the error stream and the
// process aborts. Never a fallback record.
[[noreturn]] void catalogueFault(const std::string& message);

// Part number of a part file name: every ASCII letter removed, the rest read
// as a decimal integer ("3070b" gives 3070).
int64_t partNumber(std::string_view fileName);

// Lookups that never create entries; a missing key is a catalogue fault.
const PartListEntry& partListEntry(const Catalogue& cat, const std::string& fileName);
Part& partRecord(Catalogue& cat, int64_t part);
const Part& partRecord(const Catalogue& cat, int64_t part);

// The part list and colour table, every entry disabled.
void instantiatePartLists(Catalogue& cat);
// A fresh record for a file name of the part list: one empty turn in every
// cell list, `app` the file name, `a` the part list's enabled flag.
Part createMa(const Catalogue& cat, const std::string& item);
// Sets the size or origin offset and the type of an existing record.
void coordMa(Catalogue& cat, int64_t part, double x, double y, double z, const std::string& ptype);
// The 170 part records and the placement order.
void instantiatePartData(Catalogue& cat);
// Brick mode: the slopes rewritten as brick-height records.
void brickModeInstantiate(Catalogue& cat);
// Availability and price data.
void colorValidateLoad(RunContext& ctx);
void calculateCheapestColors(RunContext& ctx);
bool colorValidate(const RunContext& ctx, int64_t part, int64_t color);
// The cheapest entry of a part; colour 0 at price 0 when it has none.
PartPrice cheapestColor(const Catalogue& cat, int64_t part);
// The quarter-turn variants of the shaped parts' cell lists.
void masterRotate(Catalogue& cat);

}  // namespace qn
