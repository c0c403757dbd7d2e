// Small picture files made by the tests themselves with libpng, libjpeg and
// giflib, so every fixture's exact pixels are known.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace pictest {

struct PngSpec {
  uint32_t width = 1, height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlace = false;
  std::vector<uint8_t> data;  // rows as the file stores them (16-bit big-endian)
  std::vector<png_color> palette;
  std::vector<png_byte> trnsAlpha;  // palette alpha
  bool grayTrns = false;            // grey transparent colour
  uint16_t grayTrnsValue = 0;
};

// libpng writes to the file; any libpng error longjmps back to the setjmp below.
inline void writePng(const std::string& path, const PngSpec& s) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) throw std::runtime_error("cannot create " + path);
  // Row length is the data size over the height: an RGBA 3 x 2 picture has 24 bytes, so 12 per
  // row. Data must therefore hold equal rows, packed as the file stores them.
  const size_t rowBytes = s.data.size() / s.height;
  std::vector<png_bytep> rows(s.height);
  for (uint32_t y = 0; y < s.height; ++y)
    rows[y] = const_cast<png_bytep>(s.data.data() + rowBytes * y);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng comes back here on error: free its structures, close the file and throw, so the calling
  // test fails.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    throw std::runtime_error("png write failed");
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // PLTE goes before tRNS; palette alpha values pair with palette entries by index, and entries
  // without one stay opaque.
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.trnsAlpha.empty())
    png_set_tRNS(png, info, s.trnsAlpha.data(), static_cast<int>(s.trnsAlpha.size()), nullptr);
  if (s.grayTrns) {
    // Only the gray field is filled: one grey level is marked transparent.
    png_color_16 t{};
    t.gray = s.grayTrnsValue;
    png_set_tRNS(png, info, nullptr, 0, &t);
  }
  // Header chunks first, then the rows; png_write_image runs the Adam7 passes itself when
  // interlace is set.
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(fp);
}

// components 3 (RGB), 1 (grey) or 4 (CMYK as stored, Adobe-inverted).
inline void writeJpeg(const std::string& path, int width, int height, int components,
                      const std::vector<uint8_t>& data, int quality = 100) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) throw std::runtime_error("cannot create " + path);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The standard error manager ends the process on a fatal error instead of throwing.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, fp);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  // The colour space has to be set before jpeg_set_defaults, which picks its defaults from it.
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Done after jpeg_set_defaults, which would otherwise reset the sampling factors.
  if (components == 3) {
    // No chroma subsampling: flat colour blocks come back almost exactly.
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // Row y starts at y x width x components, so data must hold width x height x components bytes.
    JSAMPROW row = const_cast<JSAMPROW>(data.data() + static_cast<size_t>(c.next_scanline) * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(fp);
}

struct GifSpec {
  int width = 1, height = 1;
  std::vector<GifColorType> palette;  // a power of two entries
  std::vector<uint8_t> indices;       // row by row from the top
  // -1 writes no graphics control block; otherwise that palette index is marked transparent in
  // every frame.
  int transparent = -1;
  bool interlace = false;
  int frames = 1;  // later frames repeat the first with every index 0
};

inline void writeGif(const std::string& path, const GifSpec& s) {
  int err = 0;
  // false lets an existing file be overwritten.
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
  if (!gif) throw std::runtime_error("cannot create " + path);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(s.palette.size()), s.palette.data());
  // GIF89 is needed for the graphics control extension.
  EGifSetGifVersion(gif, true);
  // Colour resolution 8 and background index 0, with the palette as the global colour map.
  EGifPutScreenDesc(gif, s.width, s.height, 8, 0, map);
  for (int f = 0; f < s.frames; ++f) {
    if (s.transparent >= 0) {
      // The block goes before each image descriptor, so every frame carries the transparent index.
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.TransparentColor = s.transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    // nullptr gives the frame no local map, so it uses the global palette.
    EGifPutImageDesc(gif, 0, 0, s.width, s.height, s.interlace, nullptr);
    std::vector<uint8_t> idx = s.indices;
    if (f > 0) idx.assign(idx.size(), 0);
    auto put = [&](int y) {
      EGifPutLine(gif, idx.data() + static_cast<size_t>(y) * s.width, s.width);
    };
    if (s.interlace) {
      // The standard GIF passes: rows 0 mod 8, then 4 mod 8, then 2 mod 4, then 1 mod 2. For 9
      // rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7.
      const int offset[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = offset[p]; y < s.height; y += step[p]) put(y);
    } else {
      for (int y = 0; y < s.height; ++y) put(y);
    }
  }
  // The file is closed first and the palette map freed afterwards.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) throw std::runtime_error("cannot create " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

// An 8-bit RGBA PNG from rows of r, g, b, a.
inline void writeRgbaPng(const std::string& path, uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
  PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = PNG_COLOR_TYPE_RGBA;
  s.data = rgba;
  writePng(path, s);
}

// An 8-bit RGB PNG from rows of r, g, b.
inline void writeRgbPng(const std::string& path, uint32_t w, uint32_t h, const std::vector<uint8_t>& rgb) {
  PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = PNG_COLOR_TYPE_RGB;
  s.data = rgb;
  writePng(path, s);
}

}  // namespace pictest
