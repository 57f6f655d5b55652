// JPEG encoding of raw pixels over libjpeg. Reentrant.
#ifndef WUZO_APP_GFX_CODEC_JPEG_CODEC_H_
#define WUZO_APP_GFX_CODEC_JPEG_CODEC_H_

#include <vector>

namespace gfx {

class JPEGCodec {
 public:
  enum ColorFormat {
    FORMAT_RGB = 0,   // 3 bytes per pixel: R, G, B
    FORMAT_RGBA = 1,  // 4 bytes: R, G, B, A (A ignored)
    FORMAT_BGRA = 2,  // 4 bytes: B, G, R, A, the kit's 32-bit pixels in memory
  };

  // Encodes `h` rows of `w` pixels, `row_byte_width` bytes apart, at
  // `quality` (1-100, baseline). On success `output` holds exactly the JPEG
  // file; on failure false and `output` is meaningless.
  static bool Encode(const unsigned char* input, ColorFormat format, int w, int h,
                     int row_byte_width, int quality, std::vector<unsigned char>* output);
};

}  // namespace gfx

#endif  // WUZO_APP_GFX_CODEC_JPEG_CODEC_H_
