// The local files of chat media: which pictures may be sent, reading and
// writing whole files, and where a received picture or voice clip is kept.
//
// A received file's name comes from a digest of its URL, never from the
// URL's text: the URL is the peer's, and its last segment could name a
// file outside the cache folder. Only http and https URLs get a name (and
// so are ever fetched). Any thread.
#ifndef WUZO_MSG_MEDIA_MEDIA_FILE_H_
#define WUZO_MSG_MEDIA_MEDIA_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest picture or voice clip taken from the service.
constexpr size_t kMaxMediaDownloadBytes = 4 * 1024 * 1024;

// By the path's extension, exact case only: ".gif"/".GIF" 1, ".jpg"/".JPG"
// 2, ".png"/".PNG" 3; 0 for anything else (not sent).
int32_t ImageTypeOf(const std::u16string& path);

// The whole file at the platform path `path`; false when it cannot be read.
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* bytes);

// Writes `bytes` to the platform path `path`, creating its folder, through
// a temporary file renamed into place (a reader never sees half a file).
// An empty vector writes nothing and returns false.
bool WriteBytesToFile(const std::u16string& path, const std::vector<uint8_t>& bytes);

// True for an http:// or https:// URL (scheme in any case) with a host.
bool IsFetchableMediaUrl(const std::u16string& url);

// The platform path a received picture or voice clip of `url` is kept at:
// the data directory's "cache" folder, the URL's MD5 in hex, and the
// extension of its last segment when that is 1 to 5 ASCII letters or digits
// (lower-cased). Empty for a URL that is not fetchable.
std::u16string CacheFilePathForUrl(const std::u16string& url);

#endif  // WUZO_MSG_MEDIA_MEDIA_FILE_H_
