#include "platform/kernel/code_page.h"

#include <errno.h>
#include <iconv.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/kernel/code_page_utf8.h"
#include "platform/kernel/last_error.h"

namespace {

enum Charset { kUtf8 = 0, kGbk = 1, kCharsetCount = 2 };

bool CharsetOf(UINT code_page, Charset* charset) {
  if (code_page == CP_UTF8) {
    *charset = kUtf8;
  } else if (code_page == CP_ACP || code_page == 936) {
    *charset = kGbk;
  } else {
    return false;
  }
  return true;
}

// glibc's CP936 maps 0x80 to the euro sign, as the phone's code page does.
const char* const kCharsetNames[kCharsetCount] = {"UTF-8", "CP936"};
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const char kUtf16Name[] = "UTF-16LE";
#else
const char kUtf16Name[] = "UTF-16BE";
#endif

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Descriptors of the calling thread: an iconv descriptor must not be shared
// between threads, and opening one per call is slow.
class ThreadConverters {
 public:
  ThreadConverters() {
    for (auto& pair : descriptors_) pair[0] = pair[1] = kNoConverter;
  }
  ~ThreadConverters() {
    for (auto& pair : descriptors_) {
      for (iconv_t cd : pair) {
        if (cd != kNoConverter) iconv_close(cd);
      }
    }
  }
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;

  // A descriptor in its initial state, or kNoConverter.
  iconv_t Get(Charset charset, bool to_wide) {
    iconv_t& cd = descriptors_[charset][to_wide];
    if (cd == kNoConverter) {
      cd = to_wide ? iconv_open(kUtf16Name, kCharsetNames[charset])
                   : iconv_open(kCharsetNames[charset], kUtf16Name);
    }
    if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

 private:
  iconv_t descriptors_[kCharsetCount][2];
};

thread_local ThreadConverters t_converters;

bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Converts `len` bytes; each byte that does not start a valid sequence becomes
// U+FFFD and is skipped.
bool BytesToWide(Charset charset, const char* src, size_t len, std::u16string* out) {
  iconv_t cd = t_converters.Get(charset, true);
  if (cd == kNoConverter) return false;
  char* in = const_cast<char*>(src);
  size_t in_left = len;
  while (in_left > 0) {
    char16_t chunk[512];
    char* chunk_out = reinterpret_cast<char*>(chunk);
    size_t out_left = sizeof(chunk);
    size_t result = iconv(cd, &in, &in_left, &chunk_out, &out_left);
    int error = errno;
    out->append(chunk, (sizeof(chunk) - out_left) / sizeof(char16_t));
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) return false;
    out->push_back(0xFFFD);
    if (error == EINVAL) break;  // an incomplete sequence ends the input
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// Converts `len` units. A lone surrogate becomes U+FFFD in UTF-8; a character
// GBK cannot hold (a pair counts as one) becomes `default_char`.
bool WideToBytes(Charset charset, const char16_t* src, size_t len, const std::string& default_char,
                 std::string* out, bool* used_default) {
  iconv_t cd = t_converters.Get(charset, false);
  if (cd == kNoConverter) return false;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(src));
  size_t in_left = len * sizeof(char16_t);
  while (in_left > 0) {
    char chunk[1024];
    char* chunk_out = chunk;
    size_t out_left = sizeof(chunk);
    size_t result = iconv(cd, &in, &in_left, &chunk_out, &out_left);
    int error = errno;
    out->append(chunk, sizeof(chunk) - out_left);
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) return false;
    size_t pos = len - in_left / sizeof(char16_t);
    size_t skip =
        IsLeadSurrogate(src[pos]) && pos + 1 < len && IsTrailSurrogate(src[pos + 1]) ? 2 : 1;
    if (charset == kUtf8) {
      out->append("\xEF\xBF\xBD");
    } else {
      out->append(default_char);
      *used_default = true;
    }
    in += skip * sizeof(char16_t);
    in_left -= skip * sizeof(char16_t);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// Well-formed UTF-8 to UTF-16 without iconv: the common case, one pass over
// the input. Writes to `dst` when it is not null (it must have room for
// `len` units, the most `len` bytes can give). Returns the number of units,
// or -1 at the first ill-formed sequence, which the iconv path then handles
// with its replacement rule.
ptrdiff_t Utf8ToWideFast(const unsigned char* src, size_t len, char16_t* dst) {
  size_t i = 0;
  ptrdiff_t units = 0;
  while (i < len) {
    unsigned char lead = src[i];
    if (lead < 0x80) {
      // Runs of ASCII are the bulk of most text.
      size_t run = i + 1;
      while (run < len && src[run] < 0x80) ++run;
      if (dst) {
        for (size_t k = i; k < run; ++k) dst[units + (k - i)] = src[k];
      }
      units += run - i;
      i = run;
      continue;
    }
    char32_t c;
    const size_t length = DecodeUtf8Sequence(src + i, len - i, &c);
    if (length == 0) return -1;
    i += length;
    if (c >= 0x10000) {
      if (dst) {
        dst[units] = static_cast<char16_t>(0xD7C0 + (c >> 10));
        dst[units + 1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      }
      units += 2;
    } else {
      if (dst) dst[units] = static_cast<char16_t>(c);
      ++units;
    }
  }
  return units;
}

// Well-formed UTF-16 (no lone surrogate) to UTF-8 without iconv, one pass.
// Writes to `dst` when it is not null (room for 3 bytes per unit, the most a
// unit can give). Returns the number of bytes, or -1 at a lone surrogate,
// which the iconv path then replaces.
ptrdiff_t WideToUtf8Fast(const char16_t* src, size_t len, char* dst) {
  ptrdiff_t bytes = 0;
  for (size_t i = 0; i < len; ++i) {
    char32_t c = src[i];
    if (c < 0x80) {
      if (dst) dst[bytes] = static_cast<char>(c);
      ++bytes;
      continue;
    }
    if (c < 0x800) {
      if (dst) {
        dst[bytes] = static_cast<char>(0xC0 | (c >> 6));
        dst[bytes + 1] = static_cast<char>(0x80 | (c & 0x3F));
      }
      bytes += 2;
      continue;
    }
    if (IsLeadSurrogate(c)) {
      if (i + 1 == len || !IsTrailSurrogate(src[i + 1])) return -1;
      c = (c - 0xD800) * 0x400 + (src[++i] - 0xDC00) + 0x10000;
      if (dst) {
        dst[bytes] = static_cast<char>(0xF0 | (c >> 18));
        dst[bytes + 1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        dst[bytes + 2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        dst[bytes + 3] = static_cast<char>(0x80 | (c & 0x3F));
      }
      bytes += 4;
      continue;
    }
    if (IsTrailSurrogate(c)) return -1;
    if (dst) {
      dst[bytes] = static_cast<char>(0xE0 | (c >> 12));
      dst[bytes + 1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      dst[bytes + 2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    bytes += 3;
  }
  return bytes;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies `result` to the caller's buffer under the length-query convention.
template <typename CharT>
int Deliver(const std::basic_string<CharT>& result, CharT* dst, int dst_len) {
  if (result.size() > static_cast<size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  int needed = static_cast<int>(result.size());
  if (dst_len == 0) return needed;
  if (needed > dst_len) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, result.data(), result.size() * sizeof(CharT));
  return needed;
}

// Runs a fast converter under the length-query convention, straight into the
// caller's buffer when it is surely large enough (`most` is the largest
// possible output), else counting first so a short buffer is left untouched.
// Returns false when the input is ill-formed and nothing was delivered.
template <typename CharT, typename Convert>
bool DeliverFast(Convert convert, size_t most, CharT* dst, int dst_len, int* result) {
  ptrdiff_t needed;
  if (dst_len == 0 || static_cast<size_t>(dst_len) < most) {
    needed = convert(nullptr);
    if (needed < 0) return false;
    if (needed > INT_MAX) {
      *result = Fail(ERROR_INSUFFICIENT_BUFFER);
      return true;
    }
    if (dst_len == 0) {
      *result = static_cast<int>(needed);
      return true;
    }
    if (needed > dst_len) {
      *result = Fail(ERROR_INSUFFICIENT_BUFFER);
      return true;
    }
  }
  needed = convert(dst);
  if (needed < 0) return false;
  *result = static_cast<int>(needed);
  return true;
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_len,
                        LPWSTR wide, int wide_len) {
  Charset charset;
  if (!CharsetOf(code_page, &charset)) return Fail(ERROR_INVALID_PARAMETER);
  if (flags != 0) return Fail(ERROR_INVALID_FLAGS);
  if (!multi_byte || multi_byte_len == 0 || multi_byte_len < -1 || wide_len < 0 ||
      (wide_len > 0 && !wide)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  size_t len = multi_byte_len == -1 ? std::strlen(multi_byte) + 1 : multi_byte_len;
  if (charset == kUtf8) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(multi_byte);
    int delivered = 0;
    if (DeliverFast([&](char16_t* dst) { return Utf8ToWideFast(bytes, len, dst); }, len, wide,
                    wide_len, &delivered)) {
      return delivered;
    }
  }
  std::u16string result;
  if (!BytesToWide(charset, multi_byte, len, &result)) return Fail(ERROR_INVALID_PARAMETER);
  return Deliver(result, wide, wide_len);
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_len, LPSTR multi_byte,
                        int multi_byte_len, LPCSTR default_char, BOOL* used_default_char) {
  Charset charset;
  if (!CharsetOf(code_page, &charset)) return Fail(ERROR_INVALID_PARAMETER);
  if (flags != 0) return Fail(ERROR_INVALID_FLAGS);
  if (!wide || wide_len == 0 || wide_len < -1 || multi_byte_len < 0 ||
      (multi_byte_len > 0 && !multi_byte) ||
      (charset == kUtf8 && (default_char || used_default_char))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  size_t len = wide_len;
  if (wide_len == -1) {
    len = 0;
    while (wide[len]) ++len;
    ++len;
  }
  if (charset == kUtf8) {
    int delivered = 0;
    if (DeliverFast([&](char* dst) { return WideToUtf8Fast(wide, len, dst); }, len * 3,
                    multi_byte, multi_byte_len, &delivered)) {
      return delivered;
    }
  }
  std::string replacement =
      default_char ? std::string(default_char, strnlen(default_char, 2)) : "?";
  std::string result;
  bool used_default = false;
  if (!WideToBytes(charset, wide, len, replacement, &result, &used_default)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (used_default_char) *used_default_char = used_default ? TRUE : FALSE;
  return Deliver(result, multi_byte, multi_byte_len);
}
