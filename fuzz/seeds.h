// The seed corpus: the inputs the tests build in code, made by one
// generator, per fuzz target. Written out by fuzz_seeds for a fuzz run and
// fed through the targets by the replay test; never committed.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "targets.h"
#include "import/picture_writers_test.h"

namespace qnfuzz {

using Seeds = std::vector<std::pair<std::string, std::string>>;  // name, bytes

namespace seed {

// An OBJ cube of side 4 with texture coordinates, two materials, a group, quads written as
// vertex/texcoord pairs and as bare indices, and a last face in negative indices, which count back
// from the last vertex read: -8 is vertex 1 and -1 is vertex 8.
inline std::string cubeObj() {
  return "# cube\nmtllib cube.mtl\no cube\nv 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl red\n"
         "f 1/1 2/2 3/3 4/4\nf 5/1 8/4 7/3 6/2\nf 1/1 5/2 6/3 2/4\ng side\nf 2 6 7 3\nf 3 7 8 4\n"
         "usemtl pic\nf -8 -4 -1 -5\n";
}

// Corner k of the triangle sits at v[3 * k] to v[3 * k + 2] as x, y, z.
struct Tri {
  float v[9];
};

// The cube from the origin to (4, 4, 4) as 12 triangles, two per face; each row of f indexes the
// corners in p, so {0, 2, 1} gives (0,0,0), (4,4,0), (4,0,0).
inline std::vector<Tri> cubeTris() {
  const float p[8][3] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 4}, {4, 0, 4}, {4, 4, 4}, {0, 4, 4}};
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::vector<Tri> out;
  for (const auto& t : f) {
    Tri tri{};
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) tri.v[3 * k + a] = p[t[k]][a];
    out.push_back(tri);
  }
  return out;
}

// Every facet normal is written as 0 0 0, and each coordinate goes through qn::fmtV.
inline std::string asciiStl() {
  std::string o = "solid cube\n";
  for (const Tri& t : cubeTris()) {
    o += "  facet normal 0 0 0\n    outer loop\n";
    for (int k = 0; k < 3; ++k)
      o += "      vertex " + qn::fmtV(t.v[3 * k]) + " " + qn::fmtV(t.v[3 * k + 1]) + " " + qn::fmtV(t.v[3 * k + 2]) +
           "\n";
    o += "    endloop\n  endfacet\n";
  }
  return o + "endsolid cube\n";
}

// The layout is an 80-byte blank header, a 4-byte triangle count, then 50 bytes per triangle: 12
// zero bytes of normal, the nine floats and a zero 2-byte attribute. For 12 triangles that is 84 +
// 600 = 684 bytes.
inline std::string binaryStl() {
  const std::vector<Tri> tris = cubeTris();
  std::string o(80, ' ');
  const uint32_t n = static_cast<uint32_t>(tris.size());
  // The count goes low byte first whatever the host's byte order, so 12 gives bytes 0C 00 00 00.
  for (int k = 0; k < 4; ++k) o += static_cast<char>((n >> (8 * k)) & 0xff);
  for (const Tri& t : tris) {
    o += std::string(12, '\0');
    // These are the 36 raw bytes of the nine floats, in the host's own byte order.
    o.append(reinterpret_cast<const char*>(t.v), sizeof t.v);
    o += std::string(2, '\0');
  }
  return o;
}

// A picture made by one of the test writers, as bytes.
template <class W>
std::string pictureBytes(W&& write) {
  // Every picture goes through the same scratch file name, so each call overwrites the last one. A
  // file that cannot be opened reads back as an empty string.
  const std::string path = scratchDir() + "seed-picture";
  write(path);
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Byte i is i * 37 modulo 256, so the values run 0, 37, 74, and so on, and i = 7 wraps to 3. The
// pattern is fixed but never constant.
inline std::vector<uint8_t> ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37);
  return v;
}

inline Seeds pictures() {
  Seeds s;
  // Each data length is width times height times channels: 3 * 2 * 3 = 18 for RGB and 2 * 2 * 4 =
  // 16 for RGBA.
  s.emplace_back("rgb.png", pictureBytes([](const std::string& p) { pictest::writeRgbPng(p, 3, 2, ramp(18)); }));
  s.emplace_back("rgba.png", pictureBytes([](const std::string& p) { pictest::writeRgbaPng(p, 2, 2, ramp(16)); }));
  s.emplace_back("interlaced16.png", pictureBytes([](const std::string& p) {
                   pictest::PngSpec spec;
                   spec.width = 9;
                   spec.height = 9;
                   spec.bitDepth = 16;
                   spec.interlace = true;
                   // This is six bytes per pixel at 16 bits, for 9 * 9 pixels.
                   spec.data = ramp(9 * 9 * 6);
                   pictest::writePng(p, spec);
                 }));
  s.emplace_back("palette.png", pictureBytes([](const std::string& p) {
                   pictest::PngSpec spec;
                   spec.width = 4;
                   spec.height = 2;
                   spec.colorType = PNG_COLOR_TYPE_PALETTE;
                   // Only palette entry 0 gets a tRNS alpha (128). The data holds one index per
                   // pixel, 4 * 2 = 8.
                   spec.palette = {{255, 0, 0}, {0, 255, 0}};
                   spec.trnsAlpha = {128};
                   spec.data = {0, 1, 1, 0, 1, 1, 0, 0};
                   pictest::writePng(p, spec);
                 }));
  // The data length is width times height times components: 8 * 8 * 3 = 192 here, 9 * 3 * 1 = 27
  // for grey and 2 * 2 * 4 = 16 for CMYK.
  s.emplace_back("rgb.jpg", pictureBytes([](const std::string& p) { pictest::writeJpeg(p, 8, 8, 3, ramp(192)); }));
  s.emplace_back("grey.jpg", pictureBytes([](const std::string& p) { pictest::writeJpeg(p, 9, 3, 1, ramp(27)); }));
  s.emplace_back("cmyk.jpg", pictureBytes([](const std::string& p) { pictest::writeJpeg(p, 2, 2, 4, ramp(16)); }));
  s.emplace_back("plain.gif", pictureBytes([](const std::string& p) {
                   pictest::GifSpec spec;
                   spec.width = 3;
                   spec.height = 2;
                   spec.palette = {{0, 0, 0}, {255, 0, 0}};
                   spec.indices = {0, 1, 1, 0, 0, 1};
                   // Palette index 1 is marked transparent.
                   spec.transparent = 1;
                   pictest::writeGif(p, spec);
                 }));
  s.emplace_back("interlaced.gif", pictureBytes([](const std::string& p) {
                   pictest::GifSpec spec;
                   spec.width = 2;
                   spec.height = 9;
                   spec.palette = {{0, 0, 0}, {0, 0, 255}};
                   // There are 2 * 9 = 18 indices, all 1, and the spec asks for two frames.
                   spec.indices = std::vector<uint8_t>(18, 1);
                   spec.interlace = true;
                   spec.frames = 2;
                   pictest::writeGif(p, spec);
                 }));
  return s;
}

// This returns at most n lines, each ending in '\n' even when the file's last line had none. A
// missing file gives an empty string. A '\r' stays in the text, since getline only strips '\n'.
inline std::string firstLines(const std::string& path, int n) {
  std::ifstream in(path, std::ios::binary);
  std::string out, line;
  for (int i = 0; i < n && std::getline(in, line); ++i) out += line + "\n";
  return out;
}

}  // namespace seed

// A target name not listed here gets an empty list. obj and qne-obj share seeds, as do stl and
// qne-stl, while asset files are cut to their first 1000, 100 or 40 lines.
inline Seeds seedsFor(const std::string& target) {
  Seeds s;
  if (target == "settings") {
    nlohmann::json j = plainSettings();
    s.emplace_back("plain.json", j.dump());
    j["snot"] = true;
    j["upside_down"] = true;
    j["hollow"] = true;
    j["support"] = true;
    // With all four flags on, the seed is dumped with an indent of 1, so the reader also gets a
    // multi-line document.
    s.emplace_back("snot.json", j.dump(1));
    // Each later seed starts again from plainSettings, so no flags carry over from the one before.
    j = plainSettings();
    j["format"] = "qnvs";
    j["material"] = true;
    // One image map value is null rather than a string.
    j["image_map"] = {{"a.png", "/x/a.png"}, {"b.png", nullptr}};
    s.emplace_back("qnvs.json", j.dump());
    j = plainSettings();
    j["mosaic"] = true;
    j["base_size"] = 1e6;
    j["obj_scale"] = true;
    j["obj_scale_factor"] = 0.5;
    s.emplace_back("mosaic.json", j.dump());
    j = plainSettings();
    j["height"] = true;
    // The vid value holds a newline, and the colour list holds a huge value and a negative one.
    j["vid"] = "1.0\nFINISHED";
    j["colors"] = {1, 4, 1e300, -5};
    s.emplace_back("height.json", j.dump());
    s.emplace_back("fallback.json", seed::firstLines(std::string(QN_ASSET_DIR) + "tst.json", 1000));
  } else if (target == "obj" || target == "qne-obj") {
    s.emplace_back("cube.obj", seed::cubeObj());
    s.emplace_back("sample.obj", seed::firstLines(std::string(QN_ASSET_DIR) + "sample.obj", 1000));
    // The groups seed repeats groups, has an object line without a name and lists the same
    // triangle in other vertex orders.
    s.emplace_back("groups.obj", "v 0 0 0\nv 1 0 0\nv 0 1 1\ng a\nf 1 2 3\ng b\nf 3 2 1\no\no x\nf 1 3 2\n");
  } else if (target == "stl" || target == "qne-stl") {
    s.emplace_back("ascii.stl", seed::asciiStl());
    s.emplace_back("binary.stl", seed::binaryStl());
  } else if (target == "mtl") {
    // This mixes a blank line and CRLF line ends. In the bytes the path carries doubled
    // backslashes, since each "\\\\" in the literal is two characters.
    s.emplace_back("cube.mtl", "newmtl red\nKd 1 0 0\n\nnewmtl pic\nKd 0.5 0.5 0.5\nmap_Kd tex/a.png\n"
                               "newmtl other\r\nmap_Kd C:\\\\pictures\\\\b.jpg\r\n");
    s.emplace_back("sample.mtl", seed::firstLines(std::string(QN_ASSET_DIR) + "sample.mtl", 1000));
  } else if (target == "qnvs") {
    // Both seeds give x, y and z sizes and then lettered records. The CRLF seed has a negative
    // value and no end line.
    s.emplace_back("cells.qnvs", "x 4\ny 2\nz 4\np 1 15 1 0\nt 2 4 1 1\nl 0 1 0 0\nb 3 1 3 4\nend\n");
    s.emplace_back("crlf.qnvs", "x 2\r\ny 1\r\nz 2\r\np 0 -4 0 0\r\np 0 15 0 0\r\n");
  } else if (target == "availability") {
    s.emplace_back("head.qec", seed::firstLines(std::string(QN_ASSET_DIR) + "qncvd.qec", 40));
  } else if (target == "picture") {
    s = seed::pictures();
  } else if (target == "landscape-table") {
    s.emplace_back("sample.csv",
                   seed::firstLines(std::string(QN_ASSET_DIR) + "landscape/QNL/QNL Landscape Data.csv", 100));
    // Two data rows follow the header, then a blank line and a last line of a different shape.
    s.emplace_back("rows.csv", "header\nGrass,2;2;10,5,lsBP+lsSS,0.25,10;2,,0,,0.3,0,0.2,tree;rock,Dirt\n"
                               "Dirt,70;28,0,lsBP,0,28,,0,,0,1,0,,\n\nafter,the,end\n");
  } else if (target == "landscape-object") {
    s.emplace_back("tree.qnl", seed::firstLines(std::string(QN_ASSET_DIR) + "landscape/QNL/tree.qnl", 100));
    s.emplace_back("object.qnl", "1 6 20 -24 0 1 0 0 0 1 0 0 0 1 3005.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 origin.dat\n"
                                 "2 1 1 0\n2 1 2 0\n2 1 3 0\n5 1 0 0\n");
  } else if (target == "qne-settings") {
    // These are raw JSON texts; the scaled one has a negative active, a dim of 1e300, an escaped
    // NUL in the path and a zero scale factor.
    s.emplace_back("plain.json", R"({"color":false,"SNOT":true,"format":"stl","active":36,"dim":24,)"
                                 R"("path":"m.stl","obj_scale":false,"obj_scale_factor":1})");
    s.emplace_back("scaled.json", R"({"color":true,"SNOT":false,"format":"obj","active":-2.5,"dim":1e300,)"
                                  R"("path":"m\u0000.obj","obj_scale":true,"obj_scale_factor":0})");
  }
  return s;
}

}  // namespace qnfuzz
