/*
 * Gives each character its readings, either from the pinyin table or as a one-letter reading for
 * ASCII letters and digits, and builds pinyin conversion and name ordering on top of them.
 */
#include "utils/pinyin.h"

#include <cstring>

#include "utils/pinyin_table.h"

namespace utils {

namespace {

// One-letter readings of letters and digits, each NUL-terminated in place.
const char kSingleReadings[] =
    "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z\0"
    "0\0001\0002\0003\0004\0005\0006\0007\0008\0009";

const char* SingleReading(char16_t c) {
  // Each entry is a letter and its NUL, so 'c' starts at offset 4, and 'A' shares the entry of
  // 'a'.
  if (c >= u'a' && c <= u'z') return kSingleReadings + 2 * (c - u'a');
  if (c >= u'A' && c <= u'Z') return kSingleReadings + 2 * (c - u'A');
  // Digits follow the 26 letters, so '3' starts at 2 * (26 + 3) = 58.
  if (c >= u'0' && c <= u'9') return kSingleReadings + 2 * (26 + c - u'0');
  return nullptr;
}

// The first reading of `c`, or null.
const char* MainReading(char16_t c) {
  const char* list = GetPinyinOfChar(c);
  return list ? list : SingleReading(c);
}

}  // namespace

const char* GetPinyinOfChar(char16_t c) {
  return internal::PinyinTableLookup(c);
}

void GetPinyinReadings(char16_t c, PinyinReadings* out) {
  out->count = 0;
  if (const char* single = SingleReading(c)) {
    out->readings[out->count++] = single;
    return;
  }
  const char* list = GetPinyinOfChar(c);
  if (!list) return;
  const uint32_t capacity = sizeof(out->readings) / sizeof(out->readings[0]);
  // The list ends at its empty reading, where *reading is 0; readings past the capacity of `out`
  // are dropped.
  for (const char* reading = list; *reading && out->count < capacity;
       reading += std::strlen(reading) + 1) {
    out->readings[out->count++] = reading;
  }
}

std::string ToPinyin(const std::u16string& text) {
  std::string pinyin;
  for (char16_t c : text) {
    if (const char* reading = MainReading(c)) pinyin += reading;
  }
  return pinyin;
}

std::string ToPinyinInitials(const std::u16string& text) {
  std::string initials;
  for (char16_t c : text) {
    const char* reading = MainReading(c);
    if (reading && *reading) initials += *reading;
  }
  return initials;
}

int ComparePinyin(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  // The loop skips the common prefix and stops at the first differing character or where both
  // strings end.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  const int x = *a;
  const int y = *b;
  if (x == 0 && y == 0) return 0;
  // A string that ends first sorts before one that goes on.
  if (x == 0) return -1;
  if (y == 0) return 1;
  const char* list_x = GetPinyinOfChar(*a);
  const char* list_y = GetPinyinOfChar(*b);
  // Equal list pointers, including both null, fall back to code-unit order.
  if (list_x == list_y) return x - y;
  if (!list_x) return -1;
  if (!list_y) return 1;
  // strcmp stops at the first NUL, so only each list's first reading is compared.
  int order = std::strcmp(list_x, list_y);
  return order != 0 ? order : x - y;
}

}  // namespace utils
