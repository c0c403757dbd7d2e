// Picture decoding: PNG (libpng), JPEG (libjpeg-turbo) and GIF (giflib), told
// apart by the first bytes of the file, never by its name. Every decoder hands
// over red, green and blue as 16-bit values premultiplied by the pixel's alpha
// (an 8-bit value v is 257 v), which the caller keeps at 16 bits or scales down
// to 8 bits while storing, so no decoded copy in the other width is made. The
// raw data pass a row at a time where the format allows: an interlaced PNG
// keeps its whole raw picture, a GIF its whole index raster, and a
// progressive JPEG has the library hold every coefficient.
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "import/import.h"

namespace qn {

namespace {

// No picture format packs more pixels into a byte than this (a one-colour
// picture at one bit per pixel, deflated at its best ratio, comes to about
// half of it). A header that claims more than its file can hold is forged
// and must not cost memory before its data runs out.
constexpr double kMaxPixelsPerFileByte = 16384;

// What a decoder may allocate for one picture.
struct PixelCap {
  double budget = 0;     // pixels left of the run's budget
  double fileBytes = 0;  // the size of the file
};

inline uint32_t premultiply(uint32_t c16, uint32_t a16) { return c16 * a16 / 65535u; }

template <class C>
inline C storeChannel(uint32_t v16);
template <>
inline uint8_t storeChannel<uint8_t>(uint32_t v16) {
  return static_cast<uint8_t>(v16 / 257u);
}
template <>
inline uint16_t storeChannel<uint16_t>(uint32_t v16) {
  return static_cast<uint16_t>(v16);
}

bool pixelsAllowed(uint64_t w, uint64_t h, const PixelCap& cap, std::string& error) {
  if (w == 0 || h == 0) {
    error = "the picture has no pixels";
    return false;
  }
  const double pixels = static_cast<double>(w) * static_cast<double>(h);
  if (pixels > cap.fileBytes * kMaxPixelsPerFileByte) {
    error = vf("the picture claims %v x %v pixels, more than its %v bytes can hold", w, h,
               fmtWhole(cap.fileBytes));
    return false;
  }
  if (pixels > cap.budget) {
    error = vf("the picture's %v x %v pixels are more than the %v decoded pixels left to this run", w, h,
               fmtWhole(cap.budget));
    return false;
  }
  return true;
}

// The table's memory is reserved, not filled: rows take it as they arrive,
// so a file that ends early costs no more than the rows it carried.
template <class C>
bool allocatePicture(PixelTable<C>& out, uint64_t w, uint64_t h, const PixelCap& cap, std::string& error) {
  if (!pixelsAllowed(w, h, cap, error)) return false;
  try {
    out.pixArr.clear();
    out.pixArr.reserve(static_cast<size_t>(w * h * 3));
  } catch (const std::bad_alloc&) {
    std::vector<C>().swap(out.pixArr);
    error = "not enough memory for the picture";
    return false;
  }
  out.tx = static_cast<int64_t>(w);
  out.ty = static_cast<int64_t>(h);
  return true;
}

// Rows are stored in ascending order; row y makes the table that long.
template <class C>
inline void growToRow(PixelTable<C>& out, int64_t y) {
  const size_t need = static_cast<size_t>((y + 1) * out.tx * 3);
  if (out.pixArr.size() < need) out.pixArr.resize(need, 0);
}

template <class C>
inline void storePixel(PixelTable<C>& out, int64_t x, int64_t y, uint32_t r16, uint32_t g16, uint32_t b16) {
  C* p = &out.pixArr[static_cast<size_t>((y * out.tx + x) * 3)];
  p[0] = storeChannel<C>(r16);
  p[1] = storeChannel<C>(g16);
  p[2] = storeChannel<C>(b16);
}

// ---- PNG ----------------------------------------------------------------------

// Everything the decoding function touches after its setjmp lives here, in
// the caller's frame, so a jump back from libpng finds it intact.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {0};
  // Not value-initialised: only the rows that arrive are touched.
  std::unique_ptr<png_byte[]> rows;
  std::vector<png_bytep> rowPtrs;
  ~PngState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void pngError(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "PNG error");
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

template <class C>
void pngStoreRow(PixelTable<C>& out, const png_byte* row, int64_t y, int channels, int depth) {
  growToRow(out, y);
  for (int64_t x = 0; x < out.tx; ++x) {
    uint32_t v[4];
    if (depth == 16) {
      const png_byte* p = row + x * channels * 2;
      for (int k = 0; k < channels; ++k) v[k] = (uint32_t{p[2 * k]} << 8) | p[2 * k + 1];
    } else {
      const png_byte* p = row + x * channels;
      for (int k = 0; k < channels; ++k) v[k] = uint32_t{p[k]} * 257u;
    }
    if (channels == 4)
      storePixel(out, x, y, premultiply(v[0], v[3]), premultiply(v[1], v[3]), premultiply(v[2], v[3]));
    else
      storePixel(out, x, y, v[0], v[1], v[2]);
  }
}

template <class C>
bool decodePngFrom(FILE* fp, PngState& st, PixelTable<C>& out, const PixelCap& cap, std::string& error) {
  st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, pngError, pngWarning);
  if (!st.png) {
    error = "not enough memory for the PNG reader";
    return false;
  }
  st.info = png_create_info_struct(st.png);
  if (!st.info) {
    error = "not enough memory for the PNG reader";
    return false;
  }
  if (setjmp(png_jmpbuf(st.png))) {
    error = st.message;
    return false;
  }
  png_init_io(st.png, fp);
  png_read_info(st.png, st.info);
  const png_uint_32 w = png_get_image_width(st.png, st.info);
  const png_uint_32 h = png_get_image_height(st.png, st.info);
  // Palette and low-depth grey to 8 bits, a transparent colour to alpha,
  // grey to RGB; 16-bit samples stay 16-bit. No gamma is applied.
  png_set_expand(st.png);
  png_set_gray_to_rgb(st.png);
  const int passes = png_set_interlace_handling(st.png);
  png_read_update_info(st.png, st.info);
  const int channels = png_get_channels(st.png, st.info);
  const int depth = png_get_bit_depth(st.png, st.info);
  if ((channels != 3 && channels != 4) || (depth != 8 && depth != 16)) {
    error = "unsupported PNG layout";
    return false;
  }
  if (!allocatePicture(out, w, h, cap, error)) return false;
  const size_t rowBytes = png_get_rowbytes(st.png, st.info);
  try {
    // Interlaced rows arrive in several passes: keep the whole picture.
    st.rows.reset(new png_byte[passes > 1 ? rowBytes * h : rowBytes]);
    if (passes > 1) st.rowPtrs.resize(h);
  } catch (const std::bad_alloc&) {
    error = "not enough memory for the picture";
    return false;
  }
  if (passes > 1) {
    for (png_uint_32 y = 0; y < h; ++y) st.rowPtrs[y] = st.rows.get() + rowBytes * y;
    png_read_image(st.png, st.rowPtrs.data());
    for (png_uint_32 y = 0; y < h; ++y) pngStoreRow(out, st.rowPtrs[y], y, channels, depth);
  } else {
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(st.png, st.rows.get(), nullptr);
      pngStoreRow(out, st.rows.get(), y, channels, depth);
    }
  }
  // The rest of the file must be there too: a cut-off file is no picture.
  png_read_end(st.png, nullptr);
  return true;
}

// ---- JPEG ---------------------------------------------------------------------

struct JpegState {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
  bool created = false;
  char message[JMSG_LENGTH_MAX] = {0};
  std::vector<JSAMPLE> row;
  ~JpegState() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

JpegState* jpegStateOf(j_common_ptr cinfo) { return static_cast<JpegState*>(cinfo->client_data); }

void jpegErrorExit(j_common_ptr cinfo) {
  JpegState* st = jpegStateOf(cinfo);
  (*cinfo->err->format_message)(cinfo, st->message);
  std::longjmp(st->jump, 1);
}

// Warnings are quiet; a file that ends before its picture does is an error
// (the library would fill the missing rows with grey).
void jpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}
void jpegOutputMessage(j_common_ptr) {}

template <class C>
bool decodeJpegFrom(FILE* fp, JpegState& st, PixelTable<C>& out, const PixelCap& cap, std::string& error) {
  st.cinfo.err = jpeg_std_error(&st.mgr);
  st.mgr.error_exit = jpegErrorExit;
  st.mgr.emit_message = jpegEmitMessage;
  st.mgr.output_message = jpegOutputMessage;
  st.cinfo.client_data = &st;
  if (setjmp(st.jump)) {
    error = st.message;
    return false;
  }
  jpeg_create_decompress(&st.cinfo);
  st.created = true;
  jpeg_stdio_src(&st.cinfo, fp);
  jpeg_read_header(&st.cinfo, TRUE);
  // Before the decompressor sets up: a progressive file has it hold every
  // coefficient of the picture at once.
  if (!pixelsAllowed(st.cinfo.image_width, st.cinfo.image_height, cap, error)) return false;
  const bool cmyk = st.cinfo.jpeg_color_space == JCS_CMYK || st.cinfo.jpeg_color_space == JCS_YCCK;
  // Adobe writes CMYK inverted (0 is full ink); others store it plainly.
  const bool inverted = cmyk && st.cinfo.saw_Adobe_marker;
  st.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&st.cinfo);
  const int comps = st.cinfo.output_components;
  if (comps != (cmyk ? 4 : 3)) {
    error = "unsupported JPEG colour layout";
    return false;
  }
  if (!allocatePicture(out, st.cinfo.output_width, st.cinfo.output_height, cap, error)) return false;
  try {
    st.row.resize(static_cast<size_t>(st.cinfo.output_width) * static_cast<size_t>(comps));
  } catch (const std::bad_alloc&) {
    error = "not enough memory for the picture";
    return false;
  }
  while (st.cinfo.output_scanline < st.cinfo.output_height) {
    const int64_t y = st.cinfo.output_scanline;
    JSAMPROW rowPtr = st.row.data();
    if (jpeg_read_scanlines(&st.cinfo, &rowPtr, 1) != 1) {
      error = "the JPEG data ends early";
      return false;
    }
    growToRow(out, y);
    for (int64_t x = 0; x < out.tx; ++x) {
      const JSAMPLE* p = st.row.data() + x * comps;
      if (!cmyk) {
        storePixel(out, x, y, uint32_t{p[0]} * 257u, uint32_t{p[1]} * 257u, uint32_t{p[2]} * 257u);
        continue;
      }
      // Remaining light per ink, times the remaining light of black.
      uint32_t light[4];
      for (int k = 0; k < 4; ++k) light[k] = (inverted ? p[k] : 255u - p[k]) * 257u;
      storePixel(out, x, y, light[0] * light[3] / 65535u, light[1] * light[3] / 65535u,
                 light[2] * light[3] / 65535u);
    }
  }
  jpeg_finish_decompress(&st.cinfo);
  return true;
}

// ---- GIF ----------------------------------------------------------------------

int gifRead(GifFileType* gif, GifByteType* buf, int n) {
  return static_cast<int>(std::fread(buf, 1, static_cast<size_t>(n), static_cast<FILE*>(gif->UserData)));
}

struct GifState {
  GifFileType* gif = nullptr;
  // Not value-initialised: only the rows that arrive are touched.
  std::unique_ptr<GifByteType[]> raster;
  ~GifState() {
    if (gif) {
      int err = 0;
      DGifCloseFile(gif, &err);
    }
  }
};

std::string gifErrorText(int code) {
  const char* t = GifErrorString(code);
  return t ? t : "GIF error";
}

// The first picture of the file, in its own bounds; the transparent colour
// of its graphics control block reads as black.
template <class C>
bool decodeGifFrom(FILE* fp, GifState& st, PixelTable<C>& out, const PixelCap& cap, std::string& error) {
  int err = 0;
  st.gif = DGifOpen(fp, gifRead, &err);
  if (!st.gif) {
    error = gifErrorText(err);
    return false;
  }
  GifFileType* gif = st.gif;
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      error = gifErrorText(gif->Error);
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      error = "the GIF file holds no picture";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
        error = gifErrorText(gif->Error);
        return false;
      }
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          error = gifErrorText(gif->Error);
          return false;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      error = gifErrorText(gif->Error);
      return false;
    }
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) {
      error = "the GIF picture has no colour table";
      return false;
    }
    const int64_t w = gif->Image.Width, h = gif->Image.Height;
    if (w <= 0 || h <= 0) {
      error = "the picture has no pixels";
      return false;
    }
    if (!allocatePicture(out, static_cast<uint64_t>(w), static_cast<uint64_t>(h), cap, error)) return false;
    try {
      st.raster.reset(new GifByteType[static_cast<size_t>(w * h)]);
    } catch (const std::bad_alloc&) {
      error = "not enough memory for the picture";
      return false;
    }
    auto readRow = [&](int64_t y) {
      return DGifGetLine(gif, st.raster.get() + y * w, static_cast<int>(w)) != GIF_ERROR;
    };
    bool ok = true;
    if (gif->Image.Interlace) {
      static const int64_t offset[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && ok; ++pass)
        for (int64_t y = offset[pass]; y < h && ok; y += step[pass]) ok = readRow(y);
    } else {
      for (int64_t y = 0; y < h && ok; ++y) ok = readRow(y);
    }
    if (!ok) {
      error = gifErrorText(gif->Error);
      return false;
    }
    for (int64_t y = 0; y < h; ++y) {
      growToRow(out, y);
      for (int64_t x = 0; x < w; ++x) {
        const int idx = st.raster[static_cast<size_t>(y * w + x)];
        if (idx >= map->ColorCount) {
          error = "a GIF pixel lies outside its colour table";
          return false;
        }
        if (idx == transparent) {
          storePixel(out, x, y, 0, 0, 0);
          continue;
        }
        const GifColorType& c = map->Colors[idx];
        storePixel(out, x, y, uint32_t{c.Red} * 257u, uint32_t{c.Green} * 257u, uint32_t{c.Blue} * 257u);
      }
    }
    return true;
  }
}

enum class PictureFormat { kUnknown, kPng, kJpeg, kGif };

PictureFormat sniff(const unsigned char* b, size_t n) {
  static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n >= 8 && std::memcmp(b, png, 8) == 0) return PictureFormat::kPng;
  if (n >= 2 && b[0] == 0xff && b[1] == 0xd8) return PictureFormat::kJpeg;
  if (n >= 6 && std::memcmp(b, "GIF8", 4) == 0 && (b[4] == '7' || b[4] == '9') && b[5] == 'a')
    return PictureFormat::kGif;
  return PictureFormat::kUnknown;
}

struct FileCloser {
  FILE* fp;
  ~FileCloser() {
    if (fp) std::fclose(fp);
  }
};

}  // namespace

template <class C>
bool decodePicture(const std::string& path, PixelTable<C>& out, std::string& error, double pixelBudget) {
  out = PixelTable<C>{};
  error.clear();
  FILE* fp = path.empty() ? nullptr : openInputStream(path, error);
  if (!fp) {
    if (path.empty()) error = "no file named";
    return false;
  }
  FileCloser closer{fp};
  struct stat st {};
  if (::fstat(::fileno(fp), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  const PixelCap cap{pixelBudget, static_cast<double>(st.st_size)};
  unsigned char head[8];
  const size_t n = std::fread(head, 1, sizeof head, fp);
  if (std::ferror(fp)) {
    error = "read error";
    return false;
  }
  std::rewind(fp);
  bool ok = false;
  switch (sniff(head, n)) {
    case PictureFormat::kPng: {
      PngState st;
      ok = decodePngFrom(fp, st, out, cap, error);
      break;
    }
    case PictureFormat::kJpeg: {
      JpegState st;
      ok = decodeJpegFrom(fp, st, out, cap, error);
      break;
    }
    case PictureFormat::kGif: {
      GifState st;
      ok = decodeGifFrom(fp, st, out, cap, error);
      break;
    }
    case PictureFormat::kUnknown:
      error = "not a PNG, JPEG or GIF picture";
      break;
  }
  if (!ok) {
    out = PixelTable<C>{};
    if (error.empty()) error = "the picture does not decode";
  }
  return ok;
}

template bool decodePicture<uint8_t>(const std::string&, PixelTable<uint8_t>&, std::string&, double);
template bool decodePicture<uint16_t>(const std::string&, PixelTable<uint16_t>&, std::string&, double);

}  // namespace qn
