#include "catalogue/table/table.h"

namespace qn {

namespace {

struct GeometryRow {
  int64_t part;
  const char* fileName;
  const char* type;
  // Size (length, height in plates, width) for "brick", "plate" and 3024;
  // the LDraw origin's offset from the anchor cell for every other part.
  double x, y, z;
};

// One row per part, in placement order: every merge pass tries the parts in
// this order, so wider, longer and taller parts take placeholders first.
constexpr GeometryRow kGeometry[] = {
    {2577,  "2577",  "w slope",      0.5,  3,  -0.5},  // Round Brick 4 x 4 Corner
    {43708, "43708", "slope",        0,    3,  0},  // Slope 4 x 4 Corner Triple
    {41768, "41768", "w slope",      -0.5, 3,  1.5},  // Wedge Brick 4 x 2 Left
    {41767, "41767", "w slope",      0.5,  3,  1.5},  // Wedge Brick 4 x 2 Right
    {43721, "43721", "c slope",      -0.5, 3,  1.5},  // Wedge Brick 4 x 2 Sloped Left
    {43720, "43720", "c slope",      0.5,  3,  1.5},  // Wedge Brick 4 x 2 Sloped Right
    {43710, "43710", "slope",        0,    3,  0},  // Slope 4 x 2 Triple Left
    {43711, "43711", "slope",        0,    3,  0},  // Slope 4 x 2 Triple Right
    {42862, "42862", "slope",        -1,   3,  1},  // Wedge Brick 3 x 3 Sloped Left
    {48165, "48165", "slope",        1,    3,  1},  // Wedge Brick 3 x 3 Sloped Right
    {30505, "30505", "w slope",      -1,   3,  1},  // Wedge Brick 3 x 3
    {6565,  "6565",  "w slope",      -0.5, 3,  1},  // Wedge Brick 3 x 2 Left
    {6564,  "6564",  "w slope",      0.5,  3,  1},  // Wedge Brick 3 x 2 Right
    {13548, "13548", "slope",        0,    3,  0},  // Slope 45 2 x 2 Corner Triple
    {3685,  "3685",  "slope",        0,    9,  0},  // Slope 75 2 x 2 x 3 Corner
    {3684,  "3684c", "slope",        -0.5, 9,  0},  // Slope 75 2 x 2 x 3
    {4460,  "4460b", "slope",        0,    9,  0},  // Slope 75 2 x 1 x 3
    {2449,  "2449",  "slope",        0,    9,  0},  // Inverted Slope 75 2 x 1 x 3
    {3678,  "3678b", "slope",        -0.5, 6,  0},  // Slope 65 2 x 2 x 2
    {60481, "60481", "slope",        0,    6,  0},  // Slope 65 2 x 1 x 2
    {30363, "30363", "slope",        -0.5, 3,  0},  // Slope 18 4 x 2
    {3297,  "3297",  "slope",        -1.5, 3,  0},  // Slope 33 4 x 3
    {3675,  "3675",  "slope",        0,    3,  0},  // Slope 33 3 x 3 Corner
    {99301, "99301", "slope",        0,    3,  0},  // Slope 33 3 x 3 Inverted Corner
    {4161,  "4161",  "slope",        -1,   3,  0},  // Slope 33 3 x 3
    {3298,  "3298",  "slope",        -0.5, 3,  0},  // Slope 33 3 x 2
    {3747,  "3747b", "i slope",      -0.5, 3,  0},  // Inverted Slope 33 3 x 2
    {4445,  "4445",  "slope",        -3.5, 3,  0},  // Slope 45 2 x 8
    {23949, "23949", "slope",        -2.5, 3,  0},  // Slope 45 2 x 6
    {3037,  "3037",  "slope",        -1.5, 3,  0},  // Slope 45 2 x 4
    {3038,  "3038",  "slope",        -1,   3,  0},  // Slope 45 2 x 3
    {3045,  "3045",  "slope",        0,    3,  0},  // Slope 45 2 x 2 Corner
    {3046,  "3046",  "slope",        0,    3,  0},  // Slope 45 2 x 2 Inverted Corner
    {3039,  "3039",  "slope",        -0.5, 3,  0},  // Slope 45 2 x 2
    {60477, "60477", "slope",        0,    3,  0},  // Slope 18 4 x 1
    {4286,  "4286",  "slope",        0,    3,  0},  // Slope 33 3 x 1
    {4287,  "4287",  "i slope",      0,    3,  0},  // Inverted Slope 33 3 x 1
    {92946, "92946", "slope",        0,    1,  -0.5},  // Slope 45 2 x 1 with Cutout
    {3040,  "3040",  "slope",        0,    3,  0},  // Slope 45 2 x 1
    {3665,  "3665",  "i slope",      0,    3,  0},  // Inverted Slope 45 2 x 1
    {3660,  "3660",  "i slope",      -0.5, 3,  0},  // Inverted Slope 45 2 x 2
    {2341,  "2341",  "i slope",      0,    3,  0},  // Inverted Slope Double 45 3 x 1
    {30504, "30504", "w plate",      -3.5, 1,  3.5},  // Wedge Plate 8 x 8 Cut Corner
    {6106,  "6106",  "w plate",      -2.5, 1,  2.5},  // Wedge Plate 6 x 6 Cut Corner
    {11213, "11213", "w plate",      -2.5, 1,  2.5},  // Round Plate 6 x 6
    {47397, "47397", "w plate",      -1,   1,  5.5},  // Wedge Plate 3 x 12 Left
    {47398, "47398", "w plate",      1,    1,  5.5},  // Wedge Plate 3 x 12 Right
    {30565, "30565", "w plate",      -1.5, 1,  1.5},  // Round Plate 4 x 4 Corner
    {60474, "60474", "w plate",      -1.5, 1,  1.5},  // Round Plate 4 x 4
    {30503, "30503", "w plate",      -1.5, 1,  1.5},  // Wedge Plate 4 x 4
    {2419,  "2419",  "w plate",      -2.5, 1,  1},  // Wedge Plate 3 x 6 Double
    {2450,  "2450",  "w plate",      -1,   1,  1},  // Wedge Plate 3 x 3
    {47407, "47407", "w plate",      -2.5, 1,  1.5},  // Wedge Plate 4 x 6 Double with 2 x 2 Cutout
    {65429, "65429", "w plate",      -0.5, 1,  1.5},  // Wedge Plate 2 x 4 Left Pointed
    {65426, "65426", "w plate",      -0.5, 1,  1.5},  // Wedge Plate 2 x 4 Right Pointed
    {43719, "43719", "w plate",      -1.5, 1,  2.5},  // Wedge Plate 4 x 4 Double with 2 x 2 Cutout
    {41770, "41770", "w plate",      -0.5, 1,  1.5},  // Wedge Plate 2 x 4 Right
    {41769, "41769", "w plate",      0.5,  1,  1.5},  // Wedge Plate 2 x 4 Left
    {48183, "48183", "w plate",      -1.5, 1,  1.5},  // Wedge Plate 3 x 4 Double with 1 x 2 Cutout
    {43723, "43723", "w plate",      -0.5, 1,  1},  // Wedge Plate 2 x 3 Right
    {43722, "43722", "w plate",      0.5,  1,  1},  // Wedge Plate 2 x 3 Left
    {51739, "51739", "w plate",      -1.5, 1,  0.5},  // Wedge Plate 2 x 4 Double
    {24307, "24307", "w plate",      0.5,  1,  0.5},  // Wedge Plate 2 x 2 Right
    {24299, "24299", "w plate",      -0.5, 1,  0.5},  // Wedge Plate 2 x 2 Left
    {26601, "26601", "w plate",      -0.5, 1,  0.5},  // Wedge Plate 2 x 2 Cut Corner
    {85970, "85970", "c slope",      0,    2,  0.5},  // Curved Slope 10 x 1
    {42918, "42918", "c slope",      -0.5, 3,  1.5},  // Curved Slope 8 x 2
    {93606, "93606", "c slope",      -0.5, 3,  1.5},  // Curved Slope 4 x 2
    {61678, "61678", "c slope",      0,    3,  1.5},  // Curved Slope 4 x 1
    {24309, "24309", "c slope",      -0.5, 3,  1},  // Curved Slope 3 x 2
    {50950, "50950", "c slope",      0,    3,  1},  // Curved Slope 3 x 1
    {15068, "15068", "c slope",      -0.5, 0,  0.5},  // Curved Slope 2 x 2
    {32803, "32803", "c slope",      -0.5, 2,  1},  // Inverted Curved Slope 2 x 2
    {29119, "29119", "c slope",      0,    0,  0.5},  // Curved Slope 2 x 1 Cut Corner Right
    {29120, "29120", "c slope",      0,    0,  0.5},  // Curved Slope 2 x 1 Cut Corner Left
    {11477, "11477", "c slope",      0,    0,  0.5},  // Curved Slope 2 x 1
    {24201, "24201", "c slope",      0,    2,  1},  // Inverted Curved Slope 2 x 1
    {85984, "85984", "slope",        -0.5, 0,  0},  // Slope 30 2 x 1 x 2/3 Double Cheese
    {54200, "54200", "slope",        0,    0,  0},  // Slope 30 1 x 1 x 2/3 Cheese
    {30072, "30072", "brick",        24,   3,  12},  // Brick 12 x 24
    {4204,  "4204",  "brick",        16,   3,  8},  // Brick 8 x 16
    {4201,  "4201",  "brick",        8,    3,  8},  // Brick 8 x 8
    {30400, "30400", "brick",        18,   3,  4},  // Brick 4 x 18
    {4202,  "4202",  "brick",        12,   3,  4},  // Brick 4 x 12
    {6212,  "6212",  "brick",        10,   3,  4},  // Brick 4 x 10
    {2356,  "2356",  "brick",        6,    3,  4},  // Brick 4 x 6
    {3006,  "3006",  "brick",        10,   3,  2},  // Brick 2 x 10
    {3007,  "3007",  "brick",        8,    3,  2},  // Brick 2 x 8
    {2456,  "2456",  "brick",        6,    3,  2},  // Brick 2 x 6
    {30144, "30144", "brick",        4,    9,  2},  // Brick 2 x 4 x 3
    {3001,  "3001",  "brick",        4,    3,  2},  // Brick 2 x 4
    {3002,  "3002",  "brick",        3,    3,  2},  // Brick 2 x 3
    {30145, "30145", "brick",        2,    9,  2},  // Brick 2 x 2 x 3
    {3003,  "3003",  "brick",        2,    3,  2},  // Brick 2 x 2
    {2465,  "2465",  "brick",        16,   3,  1},  // Brick 1 x 16
    {6112,  "6112",  "brick",        12,   3,  1},  // Brick 1 x 12
    {6111,  "6111",  "brick",        10,   3,  1},  // Brick 1 x 10
    {3008,  "3008",  "brick",        8,    3,  1},  // Brick 1 x 8
    {3754,  "3754",  "brick",        6,    15, 1},  // Brick 1 x 6 x 5
    {3009,  "3009",  "brick",        6,    3,  1},  // Brick 1 x 6
    {49311, "49311", "s brick",      -1.5, 9,  0},  // Brick 1 x 4 x 3 (origin on top, like every brick)
    {3010,  "3010",  "brick",        4,    3,  1},  // Brick 1 x 4
    {3755,  "3755",  "brick",        3,    15, 1},  // Brick 1 x 3 x 5
    {3622,  "3622",  "brick",        3,    3,  1},  // Brick 1 x 3
    {2357,  "2357",  "c brick",      0,    3,  0},  // Brick 2 x 2 Corner
    {2454,  "2454",  "brick",        2,    15, 1},  // Brick 1 x 2 x 5
    {22886, "22886", "brick",        2,    9,  1},  // Brick 1 x 2 x 3
    {3245,  "3245c", "brick",        2,    6,  1},  // Brick 1 x 2 x 2
    {3004,  "3004",  "brick",        2,    3,  1},  // Brick 1 x 2
    {2453,  "2453b", "brick",        1,    15, 1},  // Brick 1 x 1 x 5
    {14716, "14716", "brick",        1,    9,  1},  // Brick 1 x 1 x 3
    {3005,  "3005",  "brick",        1,    3,  1},  // Brick 1 x 1
    {91405, "91405", "plate",        16,   1,  16},  // Plate 16 x 16
    {92438, "92438", "plate",        16,   1,  8},  // Plate 8 x 16
    {728,   "728",   "plate",        11,   1,  8},  // Plate 8 x 11
    {41539, "41539", "plate",        8,    1,  8},  // Plate 8 x 8
    {3026,  "3026",  "plate",        24,   1,  6},  // Plate 6 x 24
    {3027,  "3027",  "plate",        16,   1,  6},  // Plate 6 x 16
    {3456,  "3456",  "plate",        14,   1,  6},  // Plate 6 x 14
    {3028,  "3028",  "plate",        12,   1,  6},  // Plate 6 x 12
    {3033,  "3033",  "plate",        10,   1,  6},  // Plate 6 x 10
    {3036,  "3036",  "plate",        8,    1,  6},  // Plate 6 x 8
    {3958,  "3958",  "plate",        6,    1,  6},  // Plate 6 x 6
    {3029,  "3029",  "plate",        12,   1,  4},  // Plate 4 x 12
    {3030,  "3030",  "plate",        10,   1,  4},  // Plate 4 x 10
    {3035,  "3035",  "plate",        8,    1,  4},  // Plate 4 x 8
    {3032,  "3032",  "plate",        6,    1,  4},  // Plate 4 x 6
    {3031,  "3031",  "plate",        4,    1,  4},  // Plate 4 x 4
    {11212, "11212", "plate",        3,    1,  3},  // Plate 3 x 3
    {4282,  "4282",  "plate",        16,   1,  2},  // Plate 2 x 16
    {91988, "91988", "plate",        14,   1,  2},  // Plate 2 x 14
    {2445,  "2445",  "plate",        12,   1,  2},  // Plate 2 x 12
    {3832,  "3832",  "plate",        10,   1,  2},  // Plate 2 x 10
    {3034,  "3034",  "plate",        8,    1,  2},  // Plate 2 x 8
    {3795,  "3795",  "plate",        6,    1,  2},  // Plate 2 x 6
    {2639,  "2639",  "c plate",      -0.5, 1,  2.5},  // Plate 4 x 4 Corner
    {3020,  "3020",  "plate",        4,    1,  2},  // Plate 2 x 4
    {3021,  "3021",  "plate",        3,    1,  2},  // Plate 2 x 3
    {3022,  "3022",  "plate",        2,    1,  2},  // Plate 2 x 2
    {60479, "60479", "plate",        12,   1,  1},  // Plate 1 x 12
    {4477,  "4477",  "plate",        10,   1,  1},  // Plate 1 x 10
    {3460,  "3460",  "plate",        8,    1,  1},  // Plate 1 x 8
    {3666,  "3666",  "plate",        6,    1,  1},  // Plate 1 x 6
    {78329, "78329", "plate",        5,    1,  1},  // Plate 1 x 5
    {3710,  "3710",  "plate",        4,    1,  1},  // Plate 1 x 4
    {3623,  "3623",  "plate",        3,    1,  1},  // Plate 1 x 3
    {2420,  "2420",  "c plate",      0,    1,  0},  // Plate 2 x 2 Corner
    {3023,  "3023",  "plate",        2,    1,  1},  // Plate 1 x 2
    {10202, "10202", "tile",         -2.5, 1,  2.5},  // Tile 6 x 6
    {69729, "69729", "tile",         -2.5, 1,  0.5},  // Tile 2 x 6
    {87079, "87079", "tile",         -1.5, 1,  0.5},  // Tile 2 x 4
    {26603, "26603", "tile",         -1,   1,  0.5},  // Tile 2 x 3
    {3068,  "3068b", "tile",         -0.5, 1,  0.5},  // Tile 2 x 2
    {4162,  "4162",  "tile",         -3.5, 1,  0},  // Tile 1 x 8
    {6636,  "6636",  "tile",         -2.5, 1,  0},  // Tile 1 x 6
    {2431,  "2431",  "tile",         -1.5, 1,  0},  // Tile 1 x 4
    {63864, "63864", "tile",         -1,   1,  0},  // Tile 1 x 3
    {14719, "14719", "tile",         0,    1,  0},  // Tile 2 x 2 Corner
    {3069,  "3069b", "tile",         -0.5, 1,  0},  // Tile 1 x 2
    {67329, "67329", "SNOT",         -0.5, 5,  0},  // Modified Brick 1 x 2 x 1 2/3 SNOT 3 Sides
    {99206, "99206", "SNOT",         -0.5, 2,  1},  // Modified Plate 2 x 2 x 2/3 SNOT
    {26604, "26604", "SNOT",         0,    3,  0},  // Modified Brick 1 x 1 SNOT Corner
    {30414, "30414", "SNOT",         -1.5, 3,  0},  // Modified Brick 1 x 4 SNOT
    {11211, "11211", "SNOT",         -0.5, 3,  0},  // Modified Brick 1 x 2 SNOT
    {87087, "87087", "SNOT",         0,    3,  0},  // Modified Brick 1 x 1 SNOT
    {22885, "22885", "SNOT",         -0.5, 5,  0},  // Modified Brick 1 x 2 x 1 2/3 SNOT
    {32952, "32952", "SNOT",         0,    5,  0},  // Modified Brick 1 x 1 x 1 2/3 SNOT
    {41682, "41682", "SNOT bracket", -0.5, 1,  0.5},  // Bracket 2 x 2 - 1 x 2 SNOT
    {3024,  "3024",  "default",      1,    1,  1},  // Plate 1 x 1
    {3070,  "3070b", "default",      0,    1,  0},  // Tile 1 x 1
};

}  // namespace

void instantiatePartData(Catalogue& cat) {
  cat.md.clear();
  cat.mi.clear();
  for (const GeometryRow& row : kGeometry) {
    if (partNumber(row.fileName) != row.part)
      catalogueFault(std::string("geometry row of \"") + row.fileName + "\" has the wrong part number");
    cat.mi.push_back(row.part);
  }
  // Fresh records first: the constructor resets every field.
  for (const GeometryRow& row : kGeometry) {
    if (!cat.md.insert_or_assign(row.part, createMa(cat, row.fileName)).second)
      catalogueFault("part number " + std::to_string(row.part) + " appears twice in the geometry table");
  }
  for (const GeometryRow& row : kGeometry) coordMa(cat, row.part, row.x, row.y, row.z, row.type);
  // Turn-0 cell lists, after the scalars: a rule-built family that moves its
  // lists to anchor on an occupied cell moves the origin offset with them.
  // Bricks, plates and 3024 get their lists from their size later.
  applyShapedCellLists(cat);
  applySnotAndTileCellLists(cat);
  for (auto& [part, rec] : cat.md) rec.n = partListEntry(cat, rec.app).displayName;
}

}  // namespace qn
