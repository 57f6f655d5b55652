/*
 * Inflates a gzip body in 64 KiB chunks into a local string, which is swapped into `output` only
 * on success, so `output` is untouched on any failure.
 */
#include "http/gunzip.h"

#include <zlib.h>

bool GunzipBuffer(const std::string& input, size_t limit, std::string* output, int* error) {
  z_stream stream = {};
  // 31 is zlib's 15 window bits plus 16, which accepts the gzip wrapper only.
  int code = inflateInit2(&stream, 31);  // gzip wrapper only
  if (code != Z_OK) {
    if (error) *error = code;
    return false;
  }
  std::string decoded;
  char chunk[64 * 1024];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  do {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    code = inflate(&stream, Z_NO_FLUSH);
    decoded.append(chunk, sizeof(chunk) - stream.avail_out);
    // Going over the limit is reported as Z_BUF_ERROR and ends the loop.
    if (decoded.size() > limit) code = Z_BUF_ERROR;
    // Input used up without the end of the stream: the body was cut short.
    if (code == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) code = Z_DATA_ERROR;
  } while (code == Z_OK);
  inflateEnd(&stream);
  if (code != Z_STREAM_END) {
    // A stream asking for a dictionary is reported as a data error.
    if (error) *error = code == Z_NEED_DICT ? Z_DATA_ERROR : code;
    return false;
  }
  output->swap(decoded);
  return true;
}
