/*
 * Decodes PNG, JPEG and GIF data, from memory or a file, into ARGB 8888 bitmaps, choosing the
 * decoder from the leading bytes. In bounds mode a decoder only records the size; in pixel mode it
 * allocates and writes premultiplied 0xAARRGGBB words. Each decoder fills a local bitmap and
 * copies it to the caller's only on success. libpng and libjpeg report errors by longjmp, so the
 * setjmp sits in helper functions while objects with destructors live in the calling function. For
 * GIF, only the first frame is decoded, onto a transparent canvas the size of the logical screen.
 */
#include "gfx_kit/sk_image_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE without declaring it.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

constexpr uint64_t kMaxPixels = uint64_t{1} << 29;

bool SizeAcceptable(uint64_t width, uint64_t height) {
  // Both dimensions are 64-bit before multiplying, so two 32-bit sizes cannot overflow. Zero in
  // either dimension is rejected, and the area must be below 2^29 (536,870,912) pixels.
  return width > 0 && height > 0 && width * height < kMaxPixels;
}

// Premultiplies 0xAARRGGBB words in place and reports whether all were opaque.
bool PremultiplyRows(SkBitmap* bitmap) {
  bool opaque = true;
  for (int y = 0; y < bitmap->height(); ++y) {
    uint32_t* row = bitmap->getAddr32(0, y);
    for (int x = 0; x < bitmap->width(); ++x) {
      uint32_t c = row[x];
      unsigned a = c >> 24;
      // Opaque pixels are skipped, since premultiplying by 255 leaves them unchanged. An empty
      // bitmap reports opaque.
      if (a != 255) {
        opaque = false;
        row[x] = SkPreMultiplyARGB(a, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
      }
    }
  }
  return opaque;
}

bool ConfigureBitmap(SkBitmap* bitmap, int width, int height, SkImageDecoder::Mode mode) {
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  // Bounds mode only records the config and size. Pixels are allocated only when wanted, and an
  // allocation failure fails the decode.
  return mode == SkImageDecoder::kDecodeBounds_Mode || bitmap->allocPixels();
}

struct PngSource {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t len) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // The check compares against the bytes remaining rather than computing pos + len, and png_error
  // does not return, so pos never passes size.
  if (src->size - src->pos < len) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, len);
  src->pos += len;
}

void PngWarning(png_structp, png_const_charp) {}

// libpng's errors jump back here; only libpng's C frames lie in between, and
// every object with a destructor lives in the caller's frame.
bool ReadPngInto(png_structp png, png_infop info, PngSource* src, SkBitmap* bitmap,
                 std::vector<png_bytep>* rows, SkImageDecoder::Mode mode) {
  // setjmp returns nonzero when libpng jumps back on an error, including a truncated read from
  // PngRead, and the read then fails.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, PngRead);
  png_read_info(png, info);
  png_uint_32 width, height;
  int depth, color_type, interlace;
  png_get_IHDR(png, info, &width, &height, &depth, &color_type, &interlace, nullptr, nullptr);
  if (!SizeAcceptable(width, height)) return false;
  if (!ConfigureBitmap(bitmap, static_cast<int>(width), static_cast<int>(height), mode))
    return false;
  if (mode == SkImageDecoder::kDecodeBounds_Mode) return true;
  // These transformations turn every PNG colour type into 8-bit, four-channel rows. Palette and
  // low-depth data are expanded, 16-bit samples are cut to 8 bits, grey is copied into all colour
  // channels, and a 0xFF alpha is added where none exists.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // B, G, R, A bytes are the 0xAARRGGBB words of a little-endian machine.
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  double gamma;
  if (png_get_gAMA(png, info, &gamma) && gamma > 0 && gamma <= 21474.83)
    png_set_gamma(png, 2.2, gamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the transformations, each row must be exactly width × 4 bytes to match one bitmap row;
  // otherwise the image is refused before any pixel is written.
  if (png_get_channels(png, info) != 4 || png_get_rowbytes(png, info) != width * 4) return false;
  rows->resize(height);
  // The row pointers aim straight into the bitmap, so libpng writes the pixels in place. With
  // interlace handling on, png_read_image makes every pass over these same rows.
  for (png_uint_32 y = 0; y < height; ++y)
    (*rows)[y] = reinterpret_cast<png_bytep>(bitmap->getAddr32(0, static_cast<int>(y)));
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

bool DecodePng(const void* buffer, size_t size, SkBitmap* out, SkImageDecoder::Mode mode) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngSource src{static_cast<const unsigned char*>(buffer), size, 0};
  SkBitmap bitmap;
  std::vector<png_bytep> rows;
  bool ok = ReadPngInto(png, info, &src, &bitmap, &rows, mode);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return false;
  // libpng leaves the alpha unapplied. The bitmap is marked opaque only when every alpha is 255.
  if (mode == SkImageDecoder::kDecodePixels_Mode) bitmap.setIsOpaque(PremultiplyRows(&bitmap));
  *out = bitmap;
  return true;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  // Jumps back to the setjmp in DecodeJpegInto instead of running libjpeg's default exit. mgr is
  // JpegError's first member, so the cast recovers the whole struct.
  longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

// Only libjpeg's own C frames lie between its error exit and the setjmp here,
// so the jump skips no destructor. `bitmap` lives in the caller's frame.
bool DecodeJpegInto(const void* buffer, size_t size, SkBitmap* bitmap, SkImageDecoder::Mode mode,
                    unsigned char* row) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegSilence;
  // Any libjpeg error from here on lands here, and the decompressor is destroyed before failing.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(buffer), static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      !SizeAcceptable(cinfo.image_width, cinfo.image_height) ||
      !ConfigureBitmap(bitmap, static_cast<int>(cinfo.image_width),
                       static_cast<int>(cinfo.image_height), mode)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (mode == SkImageDecoder::kDecodeBounds_Mode) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The three-component, full-width check guarantees that each decoded row fits both the row
  // buffer and the bitmap row it is copied into.
  if (cinfo.output_components != 3 || cinfo.output_width != cinfo.image_width) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row};
    // A scanline read that yields no row ends the loop early. The decode then counts as incomplete
    // and fails.
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    uint32_t* dst = bitmap->getAddr32(0, static_cast<int>(y));
    for (unsigned x = 0; x < cinfo.output_width; ++x)
      dst[x] = 0xFF000000u | (row[3 * x] << 16) | (row[3 * x + 1] << 8) | row[3 * x + 2];
  }
  bool complete = cinfo.output_scanline == cinfo.output_height;
  if (complete) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return complete;
}

bool DecodeJpeg(const void* buffer, size_t size, SkBitmap* out, SkImageDecoder::Mode mode) {
  // JPEG widths fit 16 bits, so this row holds any image's RGB row.
  std::vector<unsigned char> row(65535 * 3);
  SkBitmap bitmap;
  if (!DecodeJpegInto(buffer, size, &bitmap, mode, row.data())) return false;
  // Every JPEG pixel was written with alpha 0xFF, so the bitmap is opaque.
  bitmap.setIsOpaque(true);
  *out = bitmap;
  return true;
}

struct GifSource {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* buf, int len) {
  GifSource* src = static_cast<GifSource*>(gif->UserData);
  // Copies at most the bytes left, so a read past the end returns a short count and then 0,
  // leaving the rest of buf unwritten.
  size_t n = std::min(static_cast<size_t>(len), src->size - src->pos);
  std::memcpy(buf, src->data + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// A frame must lie inside the logical screen (whose size is already known to
// be acceptable) and hold pixels.
bool FrameFits(const GifImageDesc& d, int screen_width, int screen_height) {
  // Negative widths or heights become 0, so SizeAcceptable rejects them. The bounds are compared
  // by subtraction so the sums cannot overflow: on a 10-wide screen, Left 3 allows a Width of at
  // most 7.
  return d.Left >= 0 && d.Top >= 0 && SizeAcceptable(d.Width > 0 ? d.Width : 0,
                                                      d.Height > 0 ? d.Height : 0) &&
         d.Width <= screen_width - d.Left && d.Height <= screen_height - d.Top;
}

// Reads the current frame's pixels onto `bitmap` at the frame's place;
// pixels of `transparent` are left as they are.
bool ReadGifFrame(GifFileType* gif, int transparent, SkBitmap* bitmap) {
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) return false;
  // Interlaced frames store their rows in four passes.
  static const int kPassStart[] = {0, 4, 2, 1};
  static const int kPassStep[] = {8, 8, 4, 2};
  // Interlaced rows arrive in pass order; for a 5-row frame that order is 0, 4, 2, 1, 3.
  const int passes = d.Interlace ? 4 : 1;
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  for (int pass = 0; pass < passes; ++pass) {
    const int start = d.Interlace ? kPassStart[pass] : 0;
    const int step = d.Interlace ? kPassStep[pass] : 1;
    for (int y = start; y < d.Height; y += step) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
      // FrameFits has already checked that the frame lies inside the screen-sized bitmap, so
      // dst[0..Width) stays within the row.
      uint32_t* dst = bitmap->getAddr32(d.Left, d.Top + y);
      for (int x = 0; x < d.Width; ++x) {
        int index = line[x];
        // Indices beyond the colour map are skipped like the transparent index, leaving the pixel
        // as it was.
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        dst[x] = 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
      }
    }
  }
  return true;
}

// Walks the file record by record. Every frame is checked against the pixel
// limit and the logical screen before any of its data is read; only the first
// frame's pixels are decoded, later frames' data is skipped undecoded.
bool ReadGif(GifFileType* gif, SkBitmap* bitmap, SkImageDecoder::Mode mode) {
  if (!SizeAcceptable(gif->SWidth, gif->SHeight)) return false;
  int transparent = NO_TRANSPARENT_COLOR;
  bool have_frame = false;
  GifRecordType type;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR ||
          !FrameFits(gif->Image, gif->SWidth, gif->SHeight)) {
        return false;
      }
      // Only the first frame is decoded, and only in pixel mode. Every later frame, and every
      // frame in bounds mode, must still be consumed block by block so that the next record can be
      // read.
      if (!have_frame && mode == SkImageDecoder::kDecodePixels_Mode) {
        // Pixels outside the first frame stay transparent.
        if (!ConfigureBitmap(bitmap, gif->SWidth, gif->SHeight, mode)) return false;
        bitmap->eraseARGB(0, 0, 0, 0);
        if (!ReadGifFrame(gif, transparent, bitmap)) return false;
      } else {
        int code_size;
        GifByteType* code;
        if (DGifGetCode(gif, &code_size, &code) == GIF_ERROR) return false;
        while (code) {
          if (DGifGetCodeNext(gif, &code) == GIF_ERROR) return false;
        }
      }
      have_frame = true;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int function;
      GifByteType* block;
      if (DGifGetExtension(gif, &function, &block) == GIF_ERROR) return false;
      // The first frame's transparent colour comes in the control block before it.
      GraphicsControlBlock gcb;
      // block[0] is the block's length and block + 1 its data. Only a control block seen before
      // the first frame sets the transparent index.
      if (function == GRAPHICS_EXT_FUNC_CODE && block && !have_frame &&
          DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
        transparent = gcb.TransparentColor;
      }
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
      }
    }
  } while (type != TERMINATE_RECORD_TYPE);
  // A file with no image record fails. In bounds mode the bitmap gets its size only here, after
  // the whole file has parsed without error.
  if (!have_frame) return false;
  if (mode == SkImageDecoder::kDecodeBounds_Mode) {
    return ConfigureBitmap(bitmap, gif->SWidth, gif->SHeight, mode);
  }
  // Any pixel left at the erased zero, or set transparent, makes the bitmap non-opaque.
  bitmap->setIsOpaque(PremultiplyRows(bitmap));
  return true;
}

bool DecodeGif(const void* buffer, size_t size, SkBitmap* out, SkImageDecoder::Mode mode) {
  GifSource src{static_cast<const unsigned char*>(buffer), size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &error);
  if (!gif) return false;
  SkBitmap bitmap;
  bool ok = ReadGif(gif, &bitmap, mode);
  // The GIF handle is closed whether or not reading succeeded, and *out changes only on success.
  DGifCloseFile(gif, &error);
  if (ok) *out = bitmap;
  return ok;
}

}  // namespace

SkImageDecoder::Format SkImageDecoder::GetFormat(const void* buffer, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  // Each signature check first needs enough bytes; input that is too short falls through to
  // unknown.
  if (size >= 8 && png_sig_cmp(p, 0, 8) == 0) return kPNG_Format;
  if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return kJPEG_Format;
  if (size >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
    return kGIF_Format;
  return kUnknown_Format;
}

bool SkImageDecoder::DecodeMemory(const void* buffer, size_t size, SkBitmap* bitmap,
                                  SkBitmap::Config, Mode mode) {
  // The requested config is ignored; every decoder produces ARGB 8888.
  if (!buffer || !bitmap) return false;
  switch (GetFormat(buffer, size)) {
    case kPNG_Format:
      return DecodePng(buffer, size, bitmap, mode);
    case kJPEG_Format:
      return DecodeJpeg(buffer, size, bitmap, mode);
    case kGIF_Format:
      return DecodeGif(buffer, size, bitmap, mode);
    case kUnknown_Format:
      break;
  }
  return false;
}

bool SkImageDecoder::DecodeFile(const char path[], SkBitmap* bitmap, SkBitmap::Config pref,
                                Mode mode) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  size_t n;
  // Reads the whole file in 64 KiB chunks. A read error ends the loop just like end of file, and
  // the bytes read so far are decoded; an empty file yields no buffer and fails.
  while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  return DecodeMemory(data.data(), data.size(), bitmap, pref, mode);
}
