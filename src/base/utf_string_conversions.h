// The program's own conversions between UTF-16 (wide strings) and UTF-8, and
// the strict UTF-8 validity test.
//
// The converters never fail outright: every invalid sequence becomes one
// U+FFFD and the conversion goes on. Noncharacters (U+FFFE, U+FFFF, ...) pass
// the converters; only IsStringUTF8 rejects them. All functions are stateless
// and safe on any thread.
#ifndef WUZO_BASE_UTF_STRING_CONVERSIONS_H_
#define WUZO_BASE_UTF_STRING_CONVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-16 to UTF-8. Each lone surrogate becomes U+FFFD (EF BF BD).
std::string WideToUTF8(const std::u16string& wide);

// Converts `src_len` units at `src` into `output` (replacing its contents).
// Returns true when no replacement character had to be written.
bool WideBufferToUTF8(const char16_t* src, size_t src_len, std::string* output);

// UTF-8 to UTF-16. Each invalid sequence becomes one U+FFFD.
std::u16string UTF8ToWide(std::string_view utf8);

// The same conversion as UTF8ToWide (wide strings are UTF-16).
std::u16string UTF8ToUTF16(const std::string& utf8);

// True when `str` is strict UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF and no U+xFFFE/U+xFFFF noncharacters. Empty text is valid.
bool IsStringUTF8(std::string_view str);

// Decodes the sequence whose lead byte `lead` was read from `src` just before
// position `*pos` (`src_len` bytes in all). Returns the code point and moves
// `*pos` past its trail bytes; returns -1 for a truncated or illegal sequence,
// with `*pos` moved past the trail bytes the lead claimed.
int32_t DecodeUTF8Sequence(const char* src, size_t src_len, size_t* pos, unsigned char lead);

#endif  // WUZO_BASE_UTF_STRING_CONVERSIONS_H_
