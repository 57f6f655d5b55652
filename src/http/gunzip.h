// Decoding of gzip-encoded response bodies with zlib.
#ifndef WUZO_HTTP_GUNZIP_H_
#define WUZO_HTTP_GUNZIP_H_

#include <cstddef>
#include <string>

// The largest decoded body accepted.
const size_t kMaxDecodedBodySize = 16 * 1024 * 1024;

// Inflates the gzip stream in `input` (gzip wrapper only) into `output`.
// False, with zlib's error code in `error` (may be null), when the stream is
// damaged, ends early, or decodes to more than `limit` bytes. Bytes after
// the end of the stream are ignored.
bool GunzipBuffer(const std::string& input, size_t limit, std::string* output, int* error);

#endif  // WUZO_HTTP_GUNZIP_H_
