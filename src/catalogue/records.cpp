#include "catalogue/catalogue.h"

namespace qn {

namespace {

// Replaces a list by its four quarter turns, each made from turn 0 again, so
// running this twice gives the same lists.
void fourTurns(CellList& list, const Part& rec, const char* field) {
  if (list.empty()) catalogueFault("part " + rec.app + " has no turn 0 in " + field);
  std::vector<Cell> t0 = std::move(list.front());
  std::vector<Cell> t1 = rotate90(t0);
  std::vector<Cell> t2 = rotate90(t1);
  std::vector<Cell> t3 = rotate90(t2);
  list.clear();
  list.reserve(4);
  list.push_back(std::move(t0));
  list.push_back(std::move(t1));
  list.push_back(std::move(t2));
  list.push_back(std::move(t3));
}

}  // namespace

Part& partRecord(Catalogue& cat, int64_t part) {
  auto it = cat.md.find(part);
  if (it == cat.md.end()) catalogueFault("part number " + std::to_string(part) + " has no record");
  return it->second;
}

const Part& partRecord(const Catalogue& cat, int64_t part) {
  auto it = cat.md.find(part);
  if (it == cat.md.end()) catalogueFault("part number " + std::to_string(part) + " has no record");
  return it->second;
}

Part createMa(const Catalogue& cat, const std::string& item) {
  const PartListEntry& entry = partListEntry(cat, item);
  Part rec;
  rec.a = entry.enabled;
  rec.app = item;
  return rec;
}

void coordMa(Catalogue& cat, int64_t part, double x, double y, double z, const std::string& ptype) {
  Part& rec = partRecord(cat, part);
  rec.x = x;
  rec.y = y;
  rec.z = z;
  rec.t = ptype;
}

void masterRotate(Catalogue& cat) {
  for (int64_t p : cat.mi) {
    Part& rec = partRecord(cat, p);
    // Bricks and plates carry size-built lists whose turns 1 and 3 are the
    // box with its length along the third index, not a rotation.
    if (rec.t == "plate" || rec.t == "brick") continue;
    fourTurns(rec.pa, rec, "pa");
    fourTurns(rec.aa, rec, "aa");
    fourTurns(rec.pv, rec, "pv");
    fourTurns(rec.av, rec, "av");
    if (rec.t == "SNOT") fourTurns(rec.sv, rec, "sv");
    fourTurns(rec.tubes, rec, "tubes");
    fourTurns(rec.studs, rec, "studs");
  }
}

}  // namespace qn
