// Picture decoding: PNG, JPEG and GIF chosen by content, 16-bit channels
// premultiplied by alpha, the 8-bit material tables, broken files refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/import.h"
#include "import/picture_writers_test.h"
#include "support.h"

namespace {

using qn::MtlImage;
using qn::Picture16;
using RGB = std::array<uint32_t, 3>;

// Reads the first three channels of the pixel at (x, y) and widens them to uint32, so 8-bit
// material tables and 16-bit pictures compare against the same RGB triple.
template <class C>
RGB px(const qn::PixelTable<C>& t, int64_t x, int64_t y) {
  const C* p = t.pixel(x, y);
  return {p[0], p[1], p[2]};
}

// A failed decode is recorded with its path and error text but does not stop the test; the default
// picture is returned, and the size ASSERTs that follow then stop it.
Picture16 decode16(const std::string& path) {
  Picture16 out;
  std::string error;
  EXPECT_TRUE(qn::decodePicture(path, out, error)) << path << ": " << error;
  return out;
}

// Same as decode16, but decodes into the 8-bit material table.
MtlImage decode8(const std::string& path) {
  MtlImage out;
  std::string error;
  EXPECT_TRUE(qn::decodePicture(path, out, error)) << path << ": " << error;
  return out;
}

TEST(PictureDecode, PngWithAlphaIsPremultipliedAndAddressedFromTopLeft) {
  qntest::TempDir dir;
  const std::string path = dir.file("alpha.png");
  // 3 x 2: opaque red, half-transparent, fully transparent white / three opaque.
  pictest::writeRgbaPng(path, 3, 2,
                        {255, 0, 0, 255, 200, 100, 50, 128, 255, 255, 255, 0,  //
                         10, 20, 30, 255, 0, 255, 0, 255, 1, 2, 3, 255});
  // Worked case for pixel (1, 0): 200 widens to 200 x 257 = 51400 and alpha 128 to 32896; 51400 x
  // 32896 / 65535 = 25800.4, truncated to 25800.
  const Picture16 p = decode16(path);
  ASSERT_EQ(p.tx, 3);
  ASSERT_EQ(p.ty, 2);
  EXPECT_EQ(px(p, 0, 0), (RGB{65535, 0, 0}));
  EXPECT_EQ(px(p, 1, 0), (RGB{25800, 12900, 6450}));  // 257 v x 257 a / 65535
  // Alpha 0 premultiplies every channel to 0, whatever colour the file stores.
  EXPECT_EQ(px(p, 2, 0), (RGB{0, 0, 0}));             // transparent reads black
  EXPECT_EQ(px(p, 0, 1), (RGB{2570, 5140, 7710}));    // 257 v
  EXPECT_EQ(px(p, 1, 1), (RGB{0, 65535, 0}));
  EXPECT_EQ(px(p, 2, 1), (RGB{257, 514, 771}));

  // The material table holds the 16-bit value / 257, truncated.
  const MtlImage m = decode8(path);
  ASSERT_EQ(m.tx, 3);
  ASSERT_EQ(m.ty, 2);
  EXPECT_EQ(px(m, 0, 0), (RGB{255, 0, 0}));
  // Each value is the 16-bit one divided by 257 and truncated: 25800 / 257 = 100.4 gives 100,
  // 12900 gives 50 and 6450 gives 25.
  EXPECT_EQ(px(m, 1, 0), (RGB{100, 50, 25}));
  EXPECT_EQ(px(m, 2, 0), (RGB{0, 0, 0}));
  EXPECT_EQ(px(m, 2, 1), (RGB{1, 2, 3}));
  // Three bytes per pixel with no alpha channel: 3 x 2 pixels x 3 = 18.
  EXPECT_EQ(m.pixArr.size(), 3u * 2u * 3u);
}

TEST(PictureDecode, SixteenBitPngKeepsTheFullRange) {
  qntest::TempDir dir;
  // RGB, 2 x 1: every channel is big-endian 16-bit in the file.
  pictest::PngSpec rgb;
  rgb.width = 2;
  rgb.height = 1;
  rgb.bitDepth = 16;
  rgb.colorType = PNG_COLOR_TYPE_RGB;
  // Each channel is two bytes, high byte first; 0x12, 0x34 reads as 0x1234.
  rgb.data = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00};
  pictest::writePng(dir.file("rgb16.png"), rgb);
  const Picture16 p = decode16(dir.file("rgb16.png"));
  EXPECT_EQ(px(p, 0, 0), (RGB{0x1234, 0xABCD, 0x0001}));
  EXPECT_EQ(px(p, 1, 0), (RGB{0xFFFF, 0, 0x8000}));
  const MtlImage m = decode8(dir.file("rgb16.png"));
  // 0x1234 = 4660, and 4660 / 257 = 18.1 gives 18; 0xABCD = 43981 gives 171.1, so 171; 0x0001
  // gives 0.
  EXPECT_EQ(px(m, 0, 0), (RGB{18, 171, 0}));

  // RGBA at 16 bits: premultiplied with the 16-bit alpha.
  pictest::PngSpec rgba = rgb;
  rgba.width = 1;
  rgba.colorType = PNG_COLOR_TYPE_RGBA;
  rgba.data = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0x80, 0x00};
  pictest::writePng(dir.file("rgba16.png"), rgba);
  // The alpha is 0x8000 = 32768: 4660 x 32768 / 65535 = 2330.03 gives 2330; 43981 gives 21990.8,
  // truncated to 21990; 65535 gives exactly 32768.
  EXPECT_EQ(px(decode16(dir.file("rgba16.png")), 0, 0), (RGB{2330, 21990, 32768}));
  // The 8-bit table divides the premultiplied values by 257 and truncates: 2330 gives 9, 21990
  // gives 85.6, so 85, and 32768 gives 127.5, so 127.
  EXPECT_EQ(px(decode8(dir.file("rgba16.png")), 0, 0), (RGB{9, 85, 127}));
}

TEST(PictureDecode, OtherPngLayoutsReadAsRgb) {
  qntest::TempDir dir;
  struct Case {
    const char* name;
    pictest::PngSpec spec;
    // Index i of expected is checked at column i % width and row i / width.
    std::vector<RGB> expected;  // row by row
  };
  std::vector<Case> cases;
  {
    pictest::PngSpec s;  // palette with a half-transparent and a transparent entry
    s.width = 3;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{255, 0, 0}, {200, 100, 50}, {9, 9, 9}};
    // Entry 1 has alpha 128, so it matches the premultiplied RGBA pixel of the first test; entry 2
    // has alpha 0 and reads black.
    s.trnsAlpha = {255, 128, 0};
    s.data = {0, 1, 2};
    cases.push_back({"palette", s, {{65535, 0, 0}, {25800, 12900, 6450}, {0, 0, 0}}});
  }
  {
    pictest::PngSpec s;  // grey, 8 bits
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.data = {0, 200};
    // An 8-bit grey level g fills all three channels with g x 257: 200 gives 51400.
    cases.push_back({"grey", s, {{0, 0, 0}, {51400, 51400, 51400}}});
  }
  {
    pictest::PngSpec s;  // grey with a transparent grey level
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.grayTrns = true;
    s.grayTrnsValue = 200;
    s.data = {100, 200};
    // Grey 200 equals the transparent level and reads black; 100 stays opaque as 25700.
    cases.push_back({"grey-trns", s, {{25700, 25700, 25700}, {0, 0, 0}}});
  }
  {
    pictest::PngSpec s;  // grey and alpha
    s.width = 1;
    s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    s.data = {200, 128};
    // Grey 200 with alpha 128 premultiplies like the RGBA case: 25800.
    cases.push_back({"grey-alpha", s, {{25800, 25800, 25800}}});
  }
  {
    pictest::PngSpec s;  // 1-bit grey: 1 is full white
    s.width = 2;
    s.bitDepth = 1;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    // 0x40 packs the bits 0100 0000, so pixel 0 has bit 0 and pixel 1 has bit 1. At one bit, 1 is
    // full scale, 65535.
    s.data = {0x40};
    cases.push_back({"grey-1bit", s, {{0, 0, 0}, {65535, 65535, 65535}}});
  }
  {
    pictest::PngSpec s;  // interlaced: rows arrive in passes
    s.width = 3;
    s.height = 9;
    s.interlace = true;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 3; ++x) {
        // The red channel is 10 x row, so each row can be told apart once the passes are put back
        // together.
        s.data.push_back(static_cast<uint8_t>(10 * y));
        s.data.push_back(static_cast<uint8_t>(x));
        s.data.push_back(7);
      }
    std::vector<RGB> e;
    for (uint32_t y = 0; y < 9; ++y)
      for (uint32_t x = 0; x < 3; ++x) e.push_back({2570 * y, 257 * x, 1799});
    cases.push_back({"interlaced", s, e});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".png");
    pictest::writePng(path, c.spec);
    const Picture16 p = decode16(path);
    // Specs that set no height keep the PngSpec default of one row.
    ASSERT_EQ(p.tx, static_cast<int64_t>(c.spec.width));
    ASSERT_EQ(p.ty, static_cast<int64_t>(c.spec.height));
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(px(p, static_cast<int64_t>(i % c.spec.width), static_cast<int64_t>(i / c.spec.width)),
                c.expected[i])
          << "pixel " << i;
  }
}

// JPEG is lossy: channels land near the written value, always as 257 v.
void expectNear257(const RGB& got, const RGB& want8, uint32_t tolerance) {
  // Each channel must be an exact multiple of 257, that is, an 8-bit value widened; its 8-bit
  // value must then lie within tolerance of the one written.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(got[k] % 257, 0u) << "channel " << k;
    EXPECT_NEAR(static_cast<double>(got[k] / 257), static_cast<double>(want8[k]), tolerance) << "channel " << k;
  }
}

TEST(PictureDecode, JpegColourGreyAndCmyk) {
  qntest::TempDir dir;
  // 16 x 8: left half (200, 100, 50), right half white.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool left = x < 8;
      rgb.push_back(left ? 200 : 255);
      rgb.push_back(left ? 100 : 255);
      rgb.push_back(left ? 50 : 255);
    }
  // Written at the default quality 100 without chroma subsampling, so flat areas come back within
  // 2.
  pictest::writeJpeg(dir.file("c.jpg"), 16, 8, 3, rgb);
  const Picture16 p = decode16(dir.file("c.jpg"));
  ASSERT_EQ(p.tx, 16);
  ASSERT_EQ(p.ty, 8);
  expectNear257(px(p, 0, 0), {200, 100, 50}, 2);
  expectNear257(px(p, 15, 7), {255, 255, 255}, 2);
  // (3, 4) lies in the left half, away from the colour edge at column 8.
  const RGB m = px(decode8(dir.file("c.jpg")), 3, 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], (RGB{200, 100, 50}[k]), 2);

  // 64 samples of one component: an 8 x 8 grey picture of level 90.
  pictest::writeJpeg(dir.file("g.jpg"), 8, 8, 1, std::vector<uint8_t>(64, 90));
  expectNear257(px(decode16(dir.file("g.jpg")), 5, 5), {90, 90, 90}, 1);

  // CMYK as Adobe stores it (inverted): no cyan, full magenta, no yellow,
  // no black reads as magenta.
  std::vector<uint8_t> cmyk;
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 0, 255, 255});
  pictest::writeJpeg(dir.file("k.jpg"), 8, 8, 4, cmyk);
  const RGB k = px(decode16(dir.file("k.jpg")), 2, 2);
  // Expected red 255, green 0 and blue 255 in 8-bit terms, within 3.
  EXPECT_NEAR(k[0] / 257.0, 255, 3);
  EXPECT_NEAR(k[1] / 257.0, 0, 3);
  EXPECT_NEAR(k[2] / 257.0, 255, 3);
}

TEST(PictureDecode, GifFirstFrameWithTransparentColour) {
  qntest::TempDir dir;
  pictest::GifSpec g;
  g.width = 3;
  g.height = 2;
  g.palette = {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}, {255, 255, 255}};
  g.indices = {0, 1, 2, 3, 2, 1};
  // Index 3 is white in the palette, so the pixel that uses it must read black, not white.
  g.transparent = 3;
  g.frames = 2;  // the second frame (all red) is not the picture
  pictest::writeGif(dir.file("a.gif"), g);
  const Picture16 p = decode16(dir.file("a.gif"));
  ASSERT_EQ(p.tx, 3);
  ASSERT_EQ(p.ty, 2);
  EXPECT_EQ(px(p, 0, 0), (RGB{65535, 0, 0}));
  EXPECT_EQ(px(p, 1, 0), (RGB{0, 65535, 0}));
  // (10, 20, 30) x 257.
  EXPECT_EQ(px(p, 2, 0), (RGB{2570, 5140, 7710}));
  EXPECT_EQ(px(p, 0, 1), (RGB{0, 0, 0}));  // the transparent index
  EXPECT_EQ(px(p, 1, 1), (RGB{2570, 5140, 7710}));
  // The material table holds the palette's 8-bit values unchanged.
  EXPECT_EQ(px(decode8(dir.file("a.gif")), 2, 0), (RGB{10, 20, 30}));

  // Interlaced rows are put back in picture order.
  pictest::GifSpec i;
  i.width = 1;
  i.height = 9;
  i.interlace = true;
  // Sixteen entries keep the palette a power of two; entry k has red k, so row y should read red
  // y.
  i.palette.resize(16);
  for (int k = 0; k < 16; ++k) i.palette[static_cast<size_t>(k)] = {static_cast<GifByteType>(k), 0, 0};
  for (int y = 0; y < 9; ++y) i.indices.push_back(static_cast<uint8_t>(y));
  pictest::writeGif(dir.file("i.gif"), i);
  const MtlImage m = decode8(dir.file("i.gif"));
  ASSERT_EQ(m.ty, 9);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(px(m, 0, y)[0], static_cast<uint32_t>(y)) << "row " << y;
}

TEST(PictureDecode, FormatIsToldByContentNotName) {
  qntest::TempDir dir;
  // The name says JPEG but the bytes are PNG; 1, 2, 3 widen to 257, 514, 771.
  pictest::writeRgbPng(dir.file("really-a-png.jpg"), 1, 1, {1, 2, 3});
  EXPECT_EQ(px(decode16(dir.file("really-a-png.jpg")), 0, 0), (RGB{257, 514, 771}));
  pictest::GifSpec g;
  // Two entries keep the palette a power of two; the GifSpec defaults make a 1 x 1 picture that
  // uses entry 0, (4, 5, 6) x 257.
  g.palette = {{4, 5, 6}, {0, 0, 0}};
  g.indices = {0};
  pictest::writeGif(dir.file("gif.png"), g);
  EXPECT_EQ(px(decode16(dir.file("gif.png")), 0, 0), (RGB{1028, 1285, 1542}));
}

// A PNG whose header claims w x h pixels, with the start of its data, padded
// with zeros after its end to `size` bytes: only the header and the file's
// size are read before the refusal.
std::string pngClaiming(uint32_t w, uint32_t h, size_t size) {
  // Big-endian 32-bit, the byte order PNG uses for lengths, sizes and CRCs.
  auto be32 = [](uint32_t v) {
    std::string s;
    for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xff);
    return s;
  };
  // A PNG chunk is the data length, then type and data, then the CRC-32 of type and data together.
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be32(static_cast<uint32_t>(data.size())) + body +
           be32(static_cast<uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
                    chunk("IDAT", std::string("\x78\x9c\x62\x60", 4)) + chunk("IEND", "");
  // Pads with zeros to size; both cases ask for more bytes than the chunks take up.
  png.resize(size, '\0');
  return png;
}

// The counts of the refusals print in plain digits, however large.
TEST(PictureDecode, PicturesTooLargeAreRefusedWithTheirCounts) {
  qntest::TempDir dir;
  struct Case {
    uint32_t w, h;
    size_t size;
    std::string error;
  };
  const std::vector<Case> cases = {
      // One row past the run's budget of 2^28 pixels, in a file that could hold them.
      {16384, 16385, 20000, "the picture's 16384 x 16385 pixels are more than the 268435456 decoded pixels left to "
                            "this run"},
      {131072, 131072, 1000000, "the picture claims 131072 x 131072 pixels, more than its 1000000 bytes can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    pictest::writeBytes(dir.file("big.png"), pngClaiming(c.w, c.h, c.size));
    Picture16 out;
    std::string error;
    EXPECT_FALSE(qn::decodePicture(dir.file("big.png"), out, error));
    EXPECT_EQ(error, c.error);
    // A refusal leaves the output without pixels.
    EXPECT_TRUE(out.pixArr.empty());
  }
}

TEST(PictureDecode, UnreadableFilesAreRefusedCleanly) {
  qntest::TempDir dir;
  pictest::writeRgbPng(dir.file("ok.png"), 8, 8, std::vector<uint8_t>(8 * 8 * 3, 77));
  const std::string png = qntest::readFile(dir.file("ok.png"));
  std::vector<uint8_t> rgb(16 * 16 * 3, 120);
  // Quality 90 instead of the default 100.
  pictest::writeJpeg(dir.file("ok.jpg"), 16, 16, 3, rgb, 90);
  const std::string jpg = qntest::readFile(dir.file("ok.jpg"));
  pictest::GifSpec g;
  g.width = 8;
  g.height = 8;
  g.palette = {{1, 2, 3}, {4, 5, 6}};
  g.indices.assign(64, 1);
  pictest::writeGif(dir.file("ok.gif"), g);
  const std::string gif = qntest::readFile(dir.file("ok.gif"));

  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"text", "this is not a picture\n"},
      {"png-cut-in-data", png.substr(0, png.size() / 2)},
      {"png-without-end", png.substr(0, png.size() - 12)},
      {"png-signature-only", png.substr(0, 8)},
      {"jpeg-cut", jpg.substr(0, jpg.size() / 2)},
      {"jpeg-soi-only", jpg.substr(0, 2)},
      {"gif-cut", gif.substr(0, gif.size() / 2)},
      {"gif-header-only", gif.substr(0, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pictest::writeBytes(dir.file(c.name), c.bytes);
    Picture16 out;
    // A width of 5 is set first so the test can see that a refusal resets it to 0.
    out.tx = 5;
    std::string error;
    EXPECT_FALSE(qn::decodePicture(dir.file(c.name), out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.tx, 0);
    EXPECT_TRUE(out.pixArr.empty());
  }
  // The last three calls check only the return value: a missing file, an empty path and a folder.
  Picture16 out;
  std::string error;
  EXPECT_FALSE(qn::decodePicture(dir.file("missing.png"), out, error));
  EXPECT_FALSE(qn::decodePicture("", out, error));
  EXPECT_FALSE(qn::decodePicture(dir.path(), out, error));  // a folder
}

}  // namespace
