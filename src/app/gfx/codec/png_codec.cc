#include "app/gfx/codec/png_codec.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "base/logging.h"

namespace gfx {

namespace {

constexpr double kDefaultGamma = 2.2;
constexpr double kInverseGamma = 1.0 / kDefaultGamma;
constexpr double kMaxGamma = 21474.83;

// The decoder's state, on Decode's stack. Everything in it is plain data:
// libpng's errors jump across the callbacks back to Decode's recovery point,
// so no object with a destructor may live in between.
struct PngDecoderState {
  SkBitmap* bitmap;
  int channels = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool interlaced = false;
  size_t row_bytes = 0;
  // Interlaced images: every row as libpng delivers it, combined over the
  // passes (malloc'd, freed by Decode).
  unsigned char* raw_rows = nullptr;
  // The image's last row came in its last pass: libpng reaches the image's
  // end even when the compressed data ended cleanly before all rows.
  bool last_row_seen = false;
  bool done = false;
};

void ConvertRow(const PngDecoderState* state, const unsigned char* in, uint32_t* out) {
  if (state->channels == 3) {
    for (png_uint_32 x = 0; x < state->width; ++x, in += 3)
      out[x] = 0xFF000000u | (in[0] << 16) | (in[1] << 8) | in[2];
  } else {
    for (png_uint_32 x = 0; x < state->width; ++x, in += 4) {
      unsigned a = in[3];
      out[x] = a == 255 ? 0xFF000000u | (in[0] << 16) | (in[1] << 8) | in[2]
                        : SkPreMultiplyARGB(a, in[0], in[1], in[2]);
    }
  }
}

void DecodeInfoCallback(png_structp png, png_infop info) {
  auto* state = static_cast<PngDecoderState*>(png_get_progressive_ptr(png));
  int bit_depth, color_type, interlace_type;
  png_get_IHDR(png, info, &state->width, &state->height, &bit_depth, &color_type, &interlace_type,
               nullptr, nullptr);
  if (static_cast<uint64_t>(state->width) * state->height >= (uint64_t{1} << 29)) {
    png_error(png, "too many pixels");
  }
  if (color_type == PNG_COLOR_TYPE_PALETTE ||
      (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)) {
    png_set_expand(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
  if (bit_depth == 16) png_set_strip_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);

  double gamma;
  if (png_get_gAMA(png, info, &gamma)) {
    if (gamma <= 0.0 || gamma > kMaxGamma) {
      gamma = kInverseGamma;
      png_set_gAMA(png, info, gamma);
    }
  } else {
    gamma = kInverseGamma;
  }
  png_set_gamma(png, kDefaultGamma, gamma);

  state->interlaced = interlace_type == PNG_INTERLACE_ADAM7;
  if (state->interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);

  state->channels = png_get_channels(png, info);
  if (state->channels != 3 && state->channels != 4) {
    DCHECK(false) << "Unknown input channels";
    png_error(png, "unknown channels");
  }
  state->row_bytes = png_get_rowbytes(png, info);
  if (state->interlaced) {
    state->raw_rows = static_cast<unsigned char*>(std::calloc(state->height, state->row_bytes));
    if (!state->raw_rows) png_error(png, "out of memory");
  }
  state->bitmap->setConfig(SkBitmap::kARGB_8888_Config, static_cast<int>(state->width),
                           static_cast<int>(state->height));
  if (!state->bitmap->allocPixels()) png_error(png, "out of memory");
}

void DecodeRowCallback(png_structp png, png_bytep new_row, png_uint_32 row_num, int pass) {
  auto* state = static_cast<PngDecoderState*>(png_get_progressive_ptr(png));
  if (row_num >= state->height) {
    DCHECK(false) << "Invalid row";
    return;
  }
  // Adam7 has seven passes; libpng calls every pass with every row.
  const int last_pass = state->interlaced ? 6 : 0;
  if (pass == last_pass && row_num == state->height - 1) state->last_row_seen = true;
  // A pass may have nothing new for this row.
  if (!new_row) return;
  const unsigned char* row = new_row;
  if (state->interlaced) {
    unsigned char* combined = state->raw_rows + row_num * state->row_bytes;
    png_progressive_combine_row(png, combined, new_row);
    row = combined;
  }
  ConvertRow(state, row, state->bitmap->getAddr32(0, static_cast<int>(row_num)));
}

void DecodeEndCallback(png_structp png, png_infop) {
  static_cast<PngDecoderState*>(png_get_progressive_ptr(png))->done = true;
}

// The decode proper, with libpng's recovery point. Returns whether the end
// of the image was reached.
bool RunDecoder(png_structp png, png_infop info, PngDecoderState* state, const unsigned char* input,
                size_t input_size) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_progressive_read_fn(png, state, DecodeInfoCallback, DecodeRowCallback, DecodeEndCallback);
  png_process_data(png, info, const_cast<unsigned char*>(input), input_size);
  return state->done && state->last_row_seen;
}

}  // namespace

bool PNGCodec::Decode(const unsigned char* input, size_t input_size, SkBitmap* bitmap) {
  if (!input || input_size < 8 || png_sig_cmp(input, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngDecoderState state{bitmap};
  bool ok = RunDecoder(png, info, &state, input, input_size);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(state.raw_rows);
  if (!ok) return false;
  // Opacity is judged on the finished image: interlaced rows pass through
  // incomplete states on the way.
  bool opaque = true;
  for (int y = 0; opaque && y < bitmap->height(); ++y) {
    const uint32_t* row = bitmap->getAddr32(0, y);
    for (int x = 0; x < bitmap->width(); ++x) {
      if ((row[x] >> 24) != 255) {
        opaque = false;
        break;
      }
    }
  }
  bitmap->setIsOpaque(opaque);
  return true;
}

}  // namespace gfx
