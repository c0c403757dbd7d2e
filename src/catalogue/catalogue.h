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

#include "core/core.h"

namespace qn {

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

// Makes a 1 x 1 placeholder (part 3024 or 3070): its identity goes into the
// cell and into the part record, with a valid placeholder instance. The
// caller sets the cell's state and colour. The landscape skin (lsSkin) makes
// its placeholders itself, in the plate's record under the drawn part.
void makePlaceholder(Catalogue& cat, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int64_t partNumber);
// A cell whose 1 x 1 placeholder (3024 or 3070) is covered: its instance is
// no longer written. Any other occupant is left alone.
void retirePlaceholder(Catalogue& cat, const PointT& cell);
// A cell holding a 1 x 1 placeholder of `part` that a placer may still
// cover. A culled placeholder keeps its occupant and colour but is hollow:
// taking it again would bring back what the cull removed.
inline bool openPlaceholder(const PointT& cell, int64_t part) { return cell.p == part && cell.s == 1; }

}  // namespace qn
