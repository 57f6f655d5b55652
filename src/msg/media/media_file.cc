/*
 * Helpers for chat media files: a picture-type test by extension, whole-file reading and writing
 * through the platform's path mapping, a check that limits URLs to http and https with a host, and
 * the cache path of a received URL. That path is the MD5 of the URL's UTF-8 text plus an extension
 * that SafeExtension has cut down to ASCII letters and digits. CacheFilePathForUrl first asks
 * IsFetchableMediaUrl, so the only part of the URL that reaches the file name is that short
 * extension.
 */
#include "msg/media/media_file.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "base/file_path.h"
#include "base/file_util.h"
#include "base/md5.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "platform/storage/file_name_mapping.h"

namespace {

bool EndsWith(const std::u16string& text, const std::u16string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// `prefix` must be lower-case ASCII; only ASCII capitals in `text` are folded. Text shorter than
// the prefix gives false.
bool StartsWithNoCase(const std::u16string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
    if (c != static_cast<char16_t>(prefix[i])) return false;
  }
  return true;
}

// ".ext" of the URL's last segment (query and fragment cut off), or empty.
std::u16string SafeExtension(const std::u16string& url) {
  // With no '?' or '#', find_first_of gives npos and substr keeps the whole URL.
  std::u16string path = url.substr(0, url.find_first_of(u"?#"));
  std::u16string segment = path.substr(path.rfind(u'/') + 1);
  size_t dot = segment.rfind(u'.');
  if (dot == std::u16string::npos) return std::u16string();
  std::u16string extension = segment.substr(dot + 1);
  // "x.toolong" has 7 characters after the dot and is refused; a segment of ".." leaves an empty
  // extension.
  if (extension.empty() || extension.size() > 5) return std::u16string();
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
    // Any other character, such as a non-ASCII letter, drops the whole extension.
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return std::u16string();
  }
  return u"." + extension;
}

}  // namespace

int32_t ImageTypeOf(const std::u16string& path) {
  if (EndsWith(path, u".gif") || EndsWith(path, u".GIF")) return 1;
  if (EndsWith(path, u".jpg") || EndsWith(path, u".JPG")) return 2;
  if (EndsWith(path, u".png") || EndsWith(path, u".PNG")) return 3;
  return 0;
}

// `*bytes` is cleared only once the file opens, so a failed open leaves it as it was. ferror tells
// a read error apart from the end of the file.
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* bytes) {
  std::string native;
  if (!platform::NativePath(path.c_str(), &native)) return false;
  FILE* file = fopen(native.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  uint8_t chunk[16384];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  const bool ok = !ferror(file);
  fclose(file);
  return ok;
}

bool WriteBytesToFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  FilePath file_path(path);
  // The folder is created first so that opening the temporary file succeeds in a new cache folder.
  file_util::CreateDirectory(file_path.DirName());
  std::string native;
  if (!platform::NativePath(path.c_str(), &native)) return false;
  // Writing to ".part" and then renaming means the final path holds either the old file or the
  // whole new one.
  const std::string temporary = native + ".part";
  FILE* file = fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a short write, and a failure to close also counts as a failure.
  ok = fclose(file) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), native.c_str()) == 0;
  // On any failure the partial temporary is removed, so no ".part" file is left.
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool IsFetchableMediaUrl(const std::u16string& url) {
  size_t host_start;
  if (StartsWithNoCase(url, "http://"))
    host_start = 7;
  else if (StartsWithNoCase(url, "https://"))
    host_start = 8;
  else
    return false;
  return url.size() > host_start && url[host_start] != u'/';
}

std::u16string CacheFilePathForUrl(const std::u16string& url) {
  if (!IsFetchableMediaUrl(url)) return std::u16string();
  const std::string utf8 = WideToUTF8(url);
  base::MD5Digest digest;
  // The digest is taken over the UTF-8 bytes, so the same URL always maps to the same file, and a
  // second download rewrites it.
  base::MD5Sum(utf8.data(), utf8.size(), &digest);
  std::u16string name = UTF8ToWide(base::MD5DigestToBase16(digest)) + SafeExtension(url);
  // The result is the data directory, then "cache", then 32 hex digits, plus an extension such as
  // ".png" or nothing.
  return Profile::GetInstance()->GetDataDir().Append(u"cache").Append(name).ToWString();
}
