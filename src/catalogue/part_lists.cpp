#include <cstdio>
#include <cstdlib>

#include "catalogue/catalogue.h"

namespace qn {

namespace {

struct PartListRow {
  const char* fileName;
  const char* category;
  const char* displayName;
};

// The parts the generator can place, in list order (not the placement order).
constexpr PartListRow kPartList[] = {
    {"3005",  "bricks",                     "Brick 1 x 1"},  // Brick 1 x 1
    {"14716", "bricks",                     "Brick 1 x 1 x 3"},  // Brick 1 x 1 x 3
    {"2453b", "bricks",                     "Brick 1 x 1 x 5"},  // Brick 1 x 1 x 5
    {"3004",  "bricks",                     "Brick 1 x 2"},  // Brick 1 x 2
    {"3245c", "bricks",                     "Brick 1 x 2 x 2"},  // Brick 1 x 2 x 2
    {"22886", "bricks",                     "Brick 1 x 2 x 3"},  // Brick 1 x 2 x 3
    {"2454",  "bricks",                     "Brick 1 x 2 x 5"},  // Brick 1 x 2 x 5
    {"3622",  "bricks",                     "Brick 1 x 3"},  // Brick 1 x 3
    {"3755",  "bricks",                     "Brick 1 x 3 x 5"},  // Brick 1 x 3 x 5
    {"3010",  "bricks",                     "Brick 1 x 4"},  // Brick 1 x 4
    {"49311", "bricks",                     "Brick 1 x 4 x 3"},  // Brick 1 x 4 x 3
    {"3009",  "bricks",                     "Brick 1 x 6"},  // Brick 1 x 6
    {"3754",  "bricks",                     "Brick 1 x 6 x 5"},  // Brick 1 x 6 x 5
    {"3008",  "bricks",                     "Brick 1 x 8"},  // Brick 1 x 8
    {"6111",  "bricks",                     "Brick 1 x 10"},  // Brick 1 x 10
    {"6112",  "bricks",                     "Brick 1 x 12"},  // Brick 1 x 12
    {"2465",  "bricks",                     "Brick 1 x 16"},  // Brick 1 x 16
    {"3003",  "bricks",                     "Brick 2 x 2"},  // Brick 2 x 2
    {"2357",  "bricks",                     "Brick 2 x 2 Corner"},  // Brick 2 x 2 Corner
    {"30145", "bricks",                     "Brick 2 x 2 x 3"},  // Brick 2 x 2 x 3
    {"3002",  "bricks",                     "Brick 2 x 3"},  // Brick 2 x 3
    {"3001",  "bricks",                     "Brick 2 x 4"},  // Brick 2 x 4
    {"30144", "bricks",                     "Brick 2 x 4 x 3"},  // Brick 2 x 4 x 3
    {"2456",  "bricks",                     "Brick 2 x 6"},  // Brick 2 x 6
    {"3007",  "bricks",                     "Brick 2 x 8"},  // Brick 2 x 8
    {"3006",  "bricks",                     "Brick 2 x 10"},  // Brick 2 x 10
    {"2356",  "bricks",                     "Brick 4 x 6"},  // Brick 4 x 6
    {"6212",  "bricks",                     "Brick 4 x 10"},  // Brick 4 x 10
    {"4202",  "bricks",                     "Brick 4 x 12"},  // Brick 4 x 12
    {"30400", "bricks",                     "Brick 4 x 18"},  // Brick 4 x 18
    {"4201",  "bricks",                     "Brick 8 x 8"},  // Brick 8 x 8
    {"4204",  "bricks",                     "Brick 8 x 16"},  // Brick 8 x 16
    {"30072", "bricks",                     "Brick 12 x 24"},  // Brick 12 x 24
    {"3023",  "plates",                     "Plate 1 x 2"},  // Plate 1 x 2
    {"3623",  "plates",                     "Plate 1 x 3"},  // Plate 1 x 3
    {"3710",  "plates",                     "Plate 1 x 4"},  // Plate 1 x 4
    {"78329", "plates",                     "Plate 1 x 5"},  // Plate 1 x 5
    {"3666",  "plates",                     "Plate 1 x 6"},  // Plate 1 x 6
    {"3460",  "plates",                     "Plate 1 x 8"},  // Plate 1 x 8
    {"4477",  "plates",                     "Plate 1 x 10"},  // Plate 1 x 10
    {"60479", "plates",                     "Plate 1 x 12"},  // Plate 1 x 12
    {"3022",  "plates",                     "Plate 2 x 2"},  // Plate 2 x 2
    {"2420",  "plates",                     "Plate 2 x 2 Corner"},  // Plate 2 x 2 Corner
    {"3021",  "plates",                     "Plate 2 x 3"},  // Plate 2 x 3
    {"3020",  "plates",                     "Plate 2 x 4"},  // Plate 2 x 4
    {"3795",  "plates",                     "Plate 2 x 6"},  // Plate 2 x 6
    {"3034",  "plates",                     "Plate 2 x 8"},  // Plate 2 x 8
    {"3832",  "plates",                     "Plate 2 x 10"},  // Plate 2 x 10
    {"2445",  "plates",                     "Plate 2 x 12"},  // Plate 2 x 12
    {"91988", "plates",                     "Plate 2 x 14"},  // Plate 2 x 14
    {"4282",  "plates",                     "Plate 2 x 16"},  // Plate 2 x 16
    {"11212", "plates",                     "Plate 3 x 3"},  // Plate 3 x 3
    {"3031",  "plates",                     "Plate 4 x 4"},  // Plate 4 x 4
    {"2639",  "plates",                     "Plate 4 x 4 Corner"},  // Plate 4 x 4 Corner
    {"3032",  "plates",                     "Plate 4 x 6"},  // Plate 4 x 6
    {"3035",  "plates",                     "Plate 4 x 8"},  // Plate 4 x 8
    {"3030",  "plates",                     "Plate 4 x 10"},  // Plate 4 x 10
    {"3029",  "plates",                     "Plate 4 x 12"},  // Plate 4 x 12
    {"3958",  "plates",                     "Plate 6 x 6"},  // Plate 6 x 6
    {"3036",  "plates",                     "Plate 6 x 8"},  // Plate 6 x 8
    {"3033",  "plates",                     "Plate 6 x 10"},  // Plate 6 x 10
    {"3028",  "plates",                     "Plate 6 x 12"},  // Plate 6 x 12
    {"3456",  "plates",                     "Plate 6 x 14"},  // Plate 6 x 14
    {"3027",  "plates",                     "Plate 6 x 16"},  // Plate 6 x 16
    {"3026",  "plates",                     "Plate 6 x 24"},  // Plate 6 x 24
    {"41539", "plates",                     "Plate 8 x 8"},  // Plate 8 x 8
    {"728",   "plates",                     "Plate 8 x 11"},  // Plate 8 x 11
    {"92438", "plates",                     "Plate 8 x 16"},  // Plate 8 x 16
    {"91405", "plates",                     "Plate 16 x 16"},  // Plate 16 x 16
    {"26601", "wedge plates",               "Wedge Plate 2 x 2 Cut Corner"},  // Wedge Plate 2 x 2 Cut Corner
    {"24299", "wedge plates",               "Wedge Plate 2 x 2 Left"},  // Wedge Plate 2 x 2 Left
    {"24307", "wedge plates",               "Wedge Plate 2 x 2 Right"},  // Wedge Plate 2 x 2 Right
    {"51739", "wedge plates",               "Wedge Plate 2 x 4 Double"},  // Wedge Plate 2 x 4 Double
    {"43722", "wedge plates",               "Wedge Plate 2 x 3 Left"},  // Wedge Plate 2 x 3 Left
    {"43723", "wedge plates",               "Wedge Plate 2 x 3 Right"},  // Wedge Plate 2 x 3 Right
    {"48183", "wedge plates",               "Wedge Plate 3 x 4 Double with 1 x 2 Cutout"},  // Wedge Plate 3 x 4 Double with 1 x 2 Cutout
    {"41769", "wedge plates",               "Wedge Plate 2 x 4 Left"},  // Wedge Plate 2 x 4 Left
    {"41770", "wedge plates",               "Wedge Plate 2 x 4 Right"},  // Wedge Plate 2 x 4 Right
    {"43719", "wedge plates",               "Wedge Plate 4 x 4 Double with 2 x 2 Cutout"},  // Wedge Plate 4 x 4 Double with 2 x 2 Cutout
    {"65429", "wedge plates",               "Wedge Plate 2 x 4 Left Pointed"},  // Wedge Plate 2 x 4 Left Pointed
    {"65426", "wedge plates",               "Wedge Plate 2 x 4 Right Pointed"},  // Wedge Plate 2 x 4 Right Pointed
    {"47407", "wedge plates",               "Wedge Plate 4 x 6 Double with 2 x 2 Cutout"},  // Wedge Plate 4 x 6 Double with 2 x 2 Cutout
    {"2450",  "wedge plates",               "Wedge Plate 3 x 3"},  // Wedge Plate 3 x 3
    {"2419",  "wedge plates",               "Wedge Plate 3 x 6 Double"},  // Wedge Plate 3 x 6 Double
    {"30503", "wedge plates",               "Wedge Plate 4 x 4"},  // Wedge Plate 4 x 4
    {"60474", "wedge plates",               "Round Plate 4 x 4"},  // Round Plate 4 x 4
    {"30565", "wedge plates",               "Round Plate 4 x 4 Corner"},  // Round Plate 4 x 4 Corner
    {"47397", "wedge plates",               "Wedge Plate 3 x 12 Left"},  // Wedge Plate 3 x 12 Left
    {"47398", "wedge plates",               "Wedge Plate 3 x 12 Right"},  // Wedge Plate 3 x 12 Right
    {"11213", "wedge plates",               "Round Plate 6 x 6"},  // Round Plate 6 x 6
    {"6106",  "wedge plates",               "Wedge Plate 6 x 6 Cut Corner"},  // Wedge Plate 6 x 6 Cut Corner
    {"30504", "wedge plates",               "Wedge Plate 8 x 8 Cut Corner"},  // Wedge Plate 8 x 8 Cut Corner
    {"54200", "slopes and inverted slopes", "Slope 30 1 x 1 x 2/3 Cheese"},  // Slope 30 1 x 1 x 2/3 Cheese
    {"85984", "slopes and inverted slopes", "Slope 30 2 x 1 x 2/3 Double Cheese"},  // Slope 30 2 x 1 x 2/3 Double Cheese
    {"3040",  "slopes and inverted slopes", "Slope 45 2 x 1"},  // Slope 45 2 x 1
    {"92946", "slopes and inverted slopes", "Slope 45 2 x 1 with Cutout"},  // Slope 45 2 x 1 with Cutout
    {"4286",  "slopes and inverted slopes", "Slope 33 3 x 1"},  // Slope 33 3 x 1
    {"60477", "slopes and inverted slopes", "Slope 18 4 x 1"},  // Slope 18 4 x 1
    {"3039",  "slopes and inverted slopes", "Slope 45 2 x 2"},  // Slope 45 2 x 2
    {"3045",  "slopes and inverted slopes", "Slope 45 2 x 2 Corner"},  // Slope 45 2 x 2 Corner
    {"3046",  "slopes and inverted slopes", "Slope 45 2 x 2 Inverted Corner"},  // Slope 45 2 x 2 Inverted Corner
    {"3038",  "slopes and inverted slopes", "Slope 45 2 x 3"},  // Slope 45 2 x 3
    {"3037",  "slopes and inverted slopes", "Slope 45 2 x 4"},  // Slope 45 2 x 4
    {"23949", "slopes and inverted slopes", "Slope 45 2 x 6"},  // Slope 45 2 x 6
    {"4445",  "slopes and inverted slopes", "Slope 45 2 x 8"},  // Slope 45 2 x 8
    {"3298",  "slopes and inverted slopes", "Slope 33 3 x 2"},  // Slope 33 3 x 2
    {"4161",  "slopes and inverted slopes", "Slope 33 3 x 3"},  // Slope 33 3 x 3
    {"3675",  "slopes and inverted slopes", "Slope 33 3 x 3 Corner"},  // Slope 33 3 x 3 Corner
    {"99301", "slopes and inverted slopes", "Slope 33 3 x 3 Inverted Corner"},  // Slope 33 3 x 3 Inverted Corner
    {"3297",  "slopes and inverted slopes", "Slope 33 4 x 3"},  // Slope 33 4 x 3
    {"30363", "slopes and inverted slopes", "Slope 18 4 x 2"},  // Slope 18 4 x 2
    {"60481", "slopes and inverted slopes", "Slope 65 2 x 1 x 2"},  // Slope 65 2 x 1 x 2
    {"3678b", "slopes and inverted slopes", "Slope 65 2 x 2 x 2"},  // Slope 65 2 x 2 x 2
    {"4460b", "slopes and inverted slopes", "Slope 75 2 x 1 x 3"},  // Slope 75 2 x 1 x 3
    {"3684c", "slopes and inverted slopes", "Slope 75 2 x 2 x 3"},  // Slope 75 2 x 2 x 3
    {"3685",  "slopes and inverted slopes", "Slope 75 2 x 2 x 3 Corner"},  // Slope 75 2 x 2 x 3 Corner
    {"3665",  "slopes and inverted slopes", "Inverted Slope 45 2 x 1"},  // Inverted Slope 45 2 x 1
    {"4287",  "slopes and inverted slopes", "Inverted Slope 33 3 x 1"},  // Inverted Slope 33 3 x 1
    {"2341",  "slopes and inverted slopes", "Inverted Slope Double 45 3 x 1"},  // Inverted Slope Double 45 3 x 1
    {"3660",  "slopes and inverted slopes", "Inverted Slope 45 2 x 2"},  // Inverted Slope 45 2 x 2
    {"3747b", "slopes and inverted slopes", "Inverted Slope 33 3 x 2"},  // Inverted Slope 33 3 x 2
    {"2449",  "slopes and inverted slopes", "Inverted Slope 75 2 x 1 x 3"},  // Inverted Slope 75 2 x 1 x 3
    {"13548", "wedge slopes",               "Slope 45 2 x 2 Corner Triple"},  // Slope 45 2 x 2 Corner Triple
    {"43710", "wedge slopes",               "Slope 4 x 2 Triple Left"},  // Slope 4 x 2 Triple Left
    {"43711", "wedge slopes",               "Slope 4 x 2 Triple Right"},  // Slope 4 x 2 Triple Right
    {"43708", "wedge slopes",               "Slope 4 x 4 Corner Triple"},  // Slope 4 x 4 Corner Triple
    {"6565",  "wedge slopes",               "Wedge Brick 3 x 2 Left"},  // Wedge Brick 3 x 2 Left
    {"6564",  "wedge slopes",               "Wedge Brick 3 x 2 Right"},  // Wedge Brick 3 x 2 Right
    {"30505", "wedge slopes",               "Wedge Brick 3 x 3"},  // Wedge Brick 3 x 3
    {"42862", "wedge slopes",               "Wedge Brick 3 x 3 Sloped Left"},  // Wedge Brick 3 x 3 Sloped Left
    {"48165", "wedge slopes",               "Wedge Brick 3 x 3 Sloped Right"},  // Wedge Brick 3 x 3 Sloped Right
    {"43721", "wedge slopes",               "Wedge Brick 4 x 2 Sloped Left"},  // Wedge Brick 4 x 2 Sloped Left
    {"43720", "wedge slopes",               "Wedge Brick 4 x 2 Sloped Right"},  // Wedge Brick 4 x 2 Sloped Right
    {"41768", "wedge slopes",               "Wedge Brick 4 x 2 Left"},  // Wedge Brick 4 x 2 Left
    {"41767", "wedge slopes",               "Wedge Brick 4 x 2 Right"},  // Wedge Brick 4 x 2 Right
    {"2577",  "wedge slopes",               "Round Brick 4 x 4 Corner"},  // Round Brick 4 x 4 Corner
    {"11477", "curved slopes",              "Curved Slope 2 x 1"},  // Curved Slope 2 x 1
    {"29120", "curved slopes",              "Curved Slope 2 x 1 Cut Corner Left"},  // Curved Slope 2 x 1 Cut Corner Left
    {"29119", "curved slopes",              "Curved Slope 2 x 1 Cut Corner Right"},  // Curved Slope 2 x 1 Cut Corner Right
    {"15068", "curved slopes",              "Curved Slope 2 x 2"},  // Curved Slope 2 x 2
    {"50950", "curved slopes",              "Curved Slope 3 x 1"},  // Curved Slope 3 x 1
    {"24309", "curved slopes",              "Curved Slope 3 x 2"},  // Curved Slope 3 x 2
    {"61678", "curved slopes",              "Curved Slope 4 x 1"},  // Curved Slope 4 x 1
    {"93606", "curved slopes",              "Curved Slope 4 x 2"},  // Curved Slope 4 x 2
    {"42918", "curved slopes",              "Curved Slope 8 x 2"},  // Curved Slope 8 x 2
    {"85970", "curved slopes",              "Curved Slope 10 x 1"},  // Curved Slope 10 x 1
    {"24201", "curved slopes",              "Inverted Curved Slope 2 x 1"},  // Inverted Curved Slope 2 x 1
    {"32803", "curved slopes",              "Inverted Curved Slope 2 x 2"},  // Inverted Curved Slope 2 x 2
    {"3069b", "tiles",                      "Tile 1 x 2"},  // Tile 1 x 2
    {"63864", "tiles",                      "Tile 1 x 3"},  // Tile 1 x 3
    {"2431",  "tiles",                      "Tile 1 x 4"},  // Tile 1 x 4
    {"6636",  "tiles",                      "Tile 1 x 6"},  // Tile 1 x 6
    {"4162",  "tiles",                      "Tile 1 x 8"},  // Tile 1 x 8
    {"3068b", "tiles",                      "Tile 2 x 2"},  // Tile 2 x 2
    {"14719", "tiles",                      "Tile 2 x 2 Corner"},  // Tile 2 x 2 Corner
    {"26603", "tiles",                      "Tile 2 x 3"},  // Tile 2 x 3
    {"87079", "tiles",                      "Tile 2 x 4"},  // Tile 2 x 4
    {"69729", "tiles",                      "Tile 2 x 6"},  // Tile 2 x 6
    {"10202", "tiles",                      "Tile 6 x 6"},  // Tile 6 x 6
    {"87087", "snot",                       "Modified Brick 1 x 1 SNOT"},  // Modified Brick 1 x 1 SNOT
    {"26604", "snot",                       "Modified Brick 1 x 1 SNOT Corner"},  // Modified Brick 1 x 1 SNOT Corner
    {"99206", "snot",                       "Modified Plate 2 x 2 x 2/3 SNOT"},  // Modified Plate 2 x 2 x 2/3 SNOT
    {"11211", "snot",                       "Modified Brick 1 x 2 SNOT"},  // Modified Brick 1 x 2 SNOT
    {"30414", "snot",                       "Modified Brick 1 x 4 SNOT"},  // Modified Brick 1 x 4 SNOT
    {"22885", "snot",                       "Modified Brick 1 x 2 x 1 2/3 SNOT"},  // Modified Brick 1 x 2 x 1 2/3 SNOT
    {"32952", "snot",                       "Modified Brick 1 x 1 x 1 2/3 SNOT"},  // Modified Brick 1 x 1 x 1 2/3 SNOT
    {"67329", "snot",                       "Modified Brick 1 x 2 x 1 2/3 SNOT 3 Sides"},  // Modified Brick 1 x 2 x 1 2/3 SNOT 3 Sides
    {"41682", "snot",                       "Bracket 2 x 2 - 1 x 2 SNOT"},  // Bracket 2 x 2 - 1 x 2 SNOT
    {"3024",  "default",                    "Plate 1 x 1"},  // Plate 1 x 1
    {"3070b", "default",                    "Tile 1 x 1"},  // Tile 1 x 1
};

struct ColorRow {
  int64_t code;
  const char* name;
  int r, g, b;  // 0..255
  int64_t tier;
  int64_t secondNumber;
};

// The colours the generator can use, in index order: the nearest-colour match
// scans them in this order, so on equal distance the earlier one wins.
constexpr ColorRow kColorTable[] = {
    {15,  "White",                  255, 255, 255, 1, 1},  // White
    {19,  "Tan",                    228, 205, 158, 1, 5},  // Tan
    {4,   "Red",                    201, 25,  9,   1, 21},  // Red
    {1,   "Blue",                   0,   86,  191, 1, 23},  // Blue
    {14,  "Yellow",                 242, 205, 55,  1, 24},  // Yellow
    {0,   "Black",                  5,   19,  29,  1, 26},  // Black
    {2,   "Green",                  35,  120, 65,  1, 28},  // Green
    {25,  "Orange",                 254, 139, 24,  1, 106},  // Orange
    {70,  "Reddish Brown",          88,  43,  18,  1, 192},  // Reddish Brown
    {71,  "Light Bluish Gray",      160, 165, 169, 1, 194},  // Light Bluish Gray
    {72,  "Dark Bluish Gray",       108, 110, 104, 1, 199},  // Dark Bluish Gray
    {92,  "Nougat",                 208, 146, 104, 2, 18},  // Nougat
    {5,   "Dark Pink",              200, 112, 160, 2, 22},  // Dark Pink
    {10,  "Bright Green",           75,  159, 74,  2, 37},  // Bright Green
    {484, "Dark Orange",            169, 85,  0,   2, 38},  // Dark Orange
    {73,  "Medium Blue",            90,  148, 219, 2, 102},  // Medium Blue
    {3,   "Dark Turquoise",         0,   142, 155, 2, 107},  // Dark Turquoise
    {27,  "Lime",                   189, 233, 11,  2, 119},  // Lime
    {26,  "Magenta",                146, 57,  120, 2, 124},  // Magenta
    {379, "Sand Blue",              96,  115, 161, 2, 135},  // Sand Blue
    {28,  "Dark Tan",               149, 138, 115, 2, 138},  // Dark Tan
    {272, "Dark Blue",              10,  52,  99,  2, 140},  // Dark Blue
    {288, "Dark Green",             24,  70,  50,  2, 141},  // Dark Green
    {378, "Sand Green",             160, 188, 172, 2, 151},  // Sand Green
    {320, "Dark Red",               114, 14,  16,  2, 154},  // Dark Red
    {191, "Flame Yellowish Orange", 248, 186, 61,  2, 191},  // Flame Yellowish Orange
    {212, "Bright Light Blue",      159, 195, 233, 2, 212},  // Bright Light Blue
    {29,  "Bright Pink",            228, 173, 200, 2, 222},  // Bright Pink
    {226, "Bright Light Yellow",    255, 239, 58,  2, 226},  // Bright Light Yellow
    {85,  "Dark Purple",            63,  54,  145, 2, 268},  // Dark Purple
    {78,  "Light Nougat",           246, 215, 179, 2, 283},  // Light Nougat
    {308, "Dark Brown",             53,  33,  0,   2, 308},  // Dark Brown
    {84,  "Medium Nougat",          204, 112, 42,  2, 312},  // Medium Nougat
    {321, "Dark Azure",             7,   140, 201, 2, 321},  // Dark Azure
    {322, "Medium Azure",           54,  175, 191, 2, 322},  // Medium Azure
    {323, "Light Aqua",             173, 195, 192, 2, 323},  // Light Aqua
    {30,  "Medium Lavender",        172, 120, 186, 2, 324},  // Medium Lavender
    {31,  "Lavender",               225, 213, 237, 2, 325},  // Lavender
    {326, "Spring Yellowish Green", 223, 238, 165, 2, 326},  // Spring Yellowish Green
    {330, "Olive Green",            155, 154, 90,  2, 330},  // Olive Green
    {353, "Coral",                  255, 105, 143, 2, 353},  // Coral
    {368, "Neon Yellow",            237, 255, 33,  2, 368},  // Neon Yellow
    {370, "Medium Brown",           117, 89,  69,  2, 370},  // Medium Brown
    {371, "Medium Tan",             204, 162, 115, 2, 371},  // Medium Tan
    {7,   "Light Gray",             155, 161, 157, 3, 2},  // Light Gray
    {18,  "Light Yellow",           251, 231, 150, 3, 3},  // Light Yellow
    {450, "Fabuland Brown",         182, 123, 80,  3, 4},  // Fabuland Brown
    {17,  "Light Green",            194, 218, 184, 3, 6},  // Light Green
    {13,  "Pink",                   252, 151, 171, 3, 9},  // Pink
    {313, "Maersk Blue",            53,  145, 195, 3, 11},  // Maersk Blue
    {366, "Earth Orange",           250, 157, 28,  3, 12},  // Earth Orange
    {351, "Medium Dark Pink",       247, 133, 177, 3, 16},  // Medium Dark Pink
    {6,   "Brown",                  88,  57,  39,  3, 25},  // Brown
    {8,   "Dark Gray",              109, 110, 92,  3, 27},  // Dark Gray
    {74,  "Medium Green",           115, 220, 161, 3, 29},  // Medium Green
    {68,  "Very Light Orange",      243, 206, 155, 3, 36},  // Very Light Orange
    {20,  "Light Violet",           201, 202, 226, 3, 39},  // Light Violet
    {9,   "Light Blue",             180, 210, 227, 3, 45},  // Light Blue
    {100, "Light Salmon",           254, 186, 189, 3, 100},  // Light Salmon
    {12,  "Salmon",                 242, 112, 94,  3, 101},  // Salmon
    {22,  "Purple",                 129, 0,   123, 3, 104},  // Purple
    {462, "Medium Orange",          255, 166, 11,  3, 105},  // Medium Orange
    {110, "Violet",                 67,  85,  163, 3, 110},  // Violet
    {112, "Medium Violet",          104, 115, 202, 3, 112},  // Medium Violet
    {115, "Medium Lime",            200, 210, 60,  3, 115},  // Medium Lime
    {11,  "Light Turquoise",        85,  165, 175, 3, 116},  // Light Turquoise
    {118, "Aqua",                   179, 215, 209, 3, 118},  // Aqua
    {120, "Light Lime",             217, 228, 167, 3, 120},  // Light Lime
    {125, "Light Orange",           249, 186, 97,  3, 125},  // Light Orange
    {373, "Sand Purple",            132, 94,  132, 3, 136},  // Sand Purple
    {335, "Sand Red",               214, 117, 114, 3, 153},  // Sand Red
    {89,  "Royal Blue",             76,  97,  219, 3, 195},  // Royal Blue
    {23,  "Dark Blue Violet",       32,  49,  176, 3, 196},  // Dark Blue Violet
    {69,  "Light Purple",           205, 98,  152, 3, 198},  // Light Purple
    {151, "Very Light Bluish Gray", 230, 227, 224, 3, 208},  // Very Light Bluish Gray
    {216, "Rust",                   179, 16,  4,   3, 216},  // Rust
    {86,  "Light Brown",            124, 80,  58,  3, 217},  // Light Brown
    {218, "Reddish Lilac",          142, 85,  151, 3, 218},  // Reddish Lilac
    {77,  "Light Pink",             254, 204, 207, 3, 223},  // Light Pink
    {232, "Sky Blue",               125, 191, 221, 3, 232},  // Sky Blue
    {503, "Very Light Gray",        230, 227, 218, 3, 503},  // Very Light Gray
};

}  // namespace

[[noreturn]] void catalogueFault(const std::string& message) {
  std::fprintf(stderr, "catalogue fault: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

int64_t partNumber(std::string_view fileName) {
  int64_t n = 0;
  bool digits = false;
  for (char ch : fileName) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) continue;
    if (ch < '0' || ch > '9') catalogueFault("part file name \"" + std::string(fileName) + "\" is not a number");
    n = n * 10 + (ch - '0');
    digits = true;
  }
  if (!digits) catalogueFault("part file name \"" + std::string(fileName) + "\" holds no digits");
  return n;
}

const PartListEntry& partListEntry(const Catalogue& cat, const std::string& fileName) {
  auto it = cat.pdp.find(fileName);
  if (it == cat.pdp.end()) catalogueFault("\"" + fileName + "\" is not in the part list");
  return it->second;
}

void instantiatePartLists(Catalogue& cat) {
  cat.pdp.clear();
  cat.pdpi.clear();
  cat.cd.clear();
  cat.cdi.clear();
  for (const PartListRow& row : kPartList) {
    cat.pdpi.emplace_back(row.fileName);
    cat.pdp.emplace(row.fileName, PartListEntry{row.fileName, 0, row.category, row.displayName});
  }
  for (const ColorRow& row : kColorTable) {
    cat.cdi.push_back(row.code);
    ColorEntry e;
    e.name = row.name;
    e.r = static_cast<double>(row.r) / 255.0;
    e.g = static_cast<double>(row.g) / 255.0;
    e.b = static_cast<double>(row.b) / 255.0;
    e.enabled = 0;
    e.tier = row.tier;
    e.secondNumber = row.secondNumber;
    cat.cd.emplace(row.code, e);
  }
}

}  // namespace qn
