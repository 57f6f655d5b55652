/*
 * Encodes raw RGB, RGBA or BGRA pixels to JPEG with libjpeg, writing into a caller-owned byte
 * vector. Encode checks its arguments, sets up a destination whose three callbacks grow that
 * vector, and hands off to Compress. Compress installs an error manager that longjmps back into
 * its own frame, then feeds libjpeg one scanline at a time. Four-byte pixels are first repacked
 * into a caller-supplied three-byte row. The vector starts at 8192 bytes, doubles whenever libjpeg
 * fills it, and is trimmed to the written length when compression finishes.
 */
#include "app/gfx/codec/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

#include "base/logging.h"

namespace gfx {

namespace {

constexpr size_t kInitialBufferSize = 8192;

// libjpeg only sees `pub`, so it must stay the first member for the cast in ErrorExit to reach
// `setjmp_buffer`.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf setjmp_buffer;
};

// Installed as the error exit so a libjpeg failure unwinds to the setjmp in Compress instead of
// ending the process; it never returns.
void ErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->setjmp_buffer, 1);
}

void SilentMessage(j_common_ptr) {}

// The destination: the caller's vector, grown by doubling.
struct JpegDestination {
  // First member, so the `cinfo->dest` pointer libjpeg holds can be cast back to the whole struct.
  jpeg_destination_mgr pub;
  std::vector<unsigned char>* out;
  // Bytes of `out` already handed back by libjpeg. It is kept only so the write position survives
  // a resize that moves the data.
  size_t used;
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
  // Called from jpeg_start_compress. It replaces whatever `out` held with an 8192-byte buffer that
  // libjpeg writes into directly.
  dest->out->resize(kInitialBufferSize);
  dest->used = 0;
  dest->pub.next_output_byte = dest->out->data();
  dest->pub.free_in_buffer = dest->out->size();
}

// Called only when libjpeg has filled the buffer, so the whole current size counts as used. For
// example, 8192 bytes used grows the buffer to 16384 and writing resumes at offset 8192. The
// pointers are recomputed because resize may move the data.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
  dest->used = dest->out->size();
  dest->out->resize(dest->out->size() * 2);
  dest->pub.next_output_byte = dest->out->data() + dest->used;
  dest->pub.free_in_buffer = dest->out->size() - dest->used;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
  // Drops the unwritten tail. A 5000-byte image leaves 3192 of the first 8192 bytes free and a
  // 5000-byte vector.
  dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

// The compression proper, with libjpeg's recovery point. Only libjpeg's C
// frames (and the plain destination callbacks) lie between its error exit and
// this frame; the temporary row is owned by the caller.
bool Compress(const unsigned char* input, JPEGCodec::ColorFormat format, int w, int h,
              int row_byte_width, int quality, JpegDestination* dest, unsigned char* row) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  // Errors go to ErrorExit's longjmp and warnings are silenced, so nothing is printed and no
  // libjpeg error ends the process.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = SilentMessage;
  // Nonzero only when ErrorExit jumped here. The compressor is destroyed and false returned;
  // `dest->out` then holds whatever partial data was written.
  if (setjmp(err.setjmp_buffer)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.dest = &dest->pub;
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline JPEG.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The row offset is computed in size_t so that `h * row_byte_width` cannot overflow int on
    // large images.
    const unsigned char* in = input + static_cast<size_t>(cinfo.next_scanline) * row_byte_width;
    JSAMPROW rows[1];
    if (format == JPEGCodec::FORMAT_RGB) {
      // RGB rows are passed through without copying. JSAMPROW is non-const, but libjpeg only reads
      // input rows.
      rows[0] = const_cast<unsigned char*>(in);
    } else {
      // `r` and `b` are the byte offsets of red and blue within a four-byte pixel. BGRA gives r=2
      // and b=0, RGBA gives r=0 and b=2. Green is at offset 1 in both, and alpha at offset 3 is
      // dropped.
      int r = format == JPEGCodec::FORMAT_BGRA ? 2 : 0, b = 2 - r;
      for (int x = 0; x < w; ++x) {
        row[3 * x] = in[4 * x + r];
        row[3 * x + 1] = in[4 * x + 1];
        row[3 * x + 2] = in[4 * x + b];
      }
      rows[0] = row;
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Flushes the remaining data, which calls TermDestination to trim `output` to the exact file
  // length.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool JPEGCodec::Encode(const unsigned char* input, ColorFormat format, int w, int h,
                       int row_byte_width, int quality, std::vector<unsigned char>* output) {
  // Cleared first, so every early false leaves `output` empty.
  output->clear();
  if (format != FORMAT_RGB && format != FORMAT_RGBA && format != FORMAT_BGRA) {
    DCHECK(false) << "Invalid pixel format";
    return false;
  }
  // A negative or zero size fails without reaching libjpeg. `row_byte_width` and `quality` are
  // passed through unchecked.
  if (!input || w <= 0 || h <= 0) return false;
  // The scratch row is needed only for four-byte formats. For RGB it is empty and Compress never
  // touches `row.data()`.
  std::vector<unsigned char> row(format == FORMAT_RGB ? 0 : static_cast<size_t>(w) * 3);
  JpegDestination dest;
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  dest.out = output;
  dest.used = 0;
  return Compress(input, format, w, h, row_byte_width, quality, &dest, row.data());
}

}  // namespace gfx
