// The built-in country table of the country picker: two JSON arrays of
// objects with the text members "en" (English name), "cn" (Chinese name),
// "iso" (ISO 3166 two-letter code, empty for a few territories) and "ic"
// (international calling code without "+"). Rows are in display order, the
// first array before the second.
#ifndef WUZO_SHELL_COUNTRY_TABLE_H_
#define WUZO_SHELL_COUNTRY_TABLE_H_

namespace shell {

extern const char16_t kCountryTableFirst[];
extern const char16_t kCountryTableSecond[];

}  // namespace shell

#endif  // WUZO_SHELL_COUNTRY_TABLE_H_
