// The generated pinyin reading table (pinyin_table_gen builds its source
// from the Unihan readings at build time). Use pinyin.h instead.
#ifndef WUZO_UTILS_PINYIN_TABLE_H_
#define WUZO_UTILS_PINYIN_TABLE_H_

namespace utils {
namespace internal {

// The reading list of a character of U+4E00..U+9FA5: NUL-terminated
// readings ending with an empty one. Null outside that range and for the
// few characters the data source gives no Mandarin reading.
const char* PinyinTableLookup(char16_t c);

}  // namespace internal
}  // namespace utils

#endif  // WUZO_UTILS_PINYIN_TABLE_H_
