/*
 * Turns the bytes of a classic dialog template into a DialogTemplate. The fixed header is copied
 * with memcpy, then Reader walks the 16-bit words that follow it: menu, class, title and, with
 * DS_SETFONT, the font. Any read past `size` fails the whole parse, and `out` is written only when
 * every field has been read.
 */
#include "platform/user/builtin_resource_dialog.h"

#include <cstring>

namespace platform {

namespace {

class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(WORD* value) {
    // ReadDialogTemplate only builds a Reader when size is at least the header size, and at_
    // starts at that size and only grows while 2 bytes remain. So at_ never passes size_ and the
    // subtraction cannot wrap.
    if (size_ - at_ < 2)
      return false;
    std::memcpy(value, data_ + at_, 2);
    at_ += 2;
    return true;
  }

  // Fails when the bytes end before the NUL word.
  bool Text(std::u16string* text) {
    text->clear();
    WORD unit;
    while (Word(&unit)) {
      if (unit == 0)
        return true;
      text->push_back(static_cast<char16_t>(unit));
    }
    return false;
  }

  // A menu or class field: 0x0000, 0xFFFF and an ordinal, or a text.
  bool Name(WORD* ordinal, std::u16string* text) {
    WORD first;
    *ordinal = 0;
    text->clear();
    if (!Word(&first))
      return false;
    if (first == 0)
      return true;
    if (first == 0xFFFF)
      return Word(ordinal);
    // A first word other than 0 or 0xFFFF is already the name's first character. For example,
    // 0x0041 followed by "b" and 0 gives "Ab".
    text->push_back(static_cast<char16_t>(first));
    std::u16string rest;
    if (!Text(&rest))
      return false;
    text->append(rest);
    return true;
  }

 private:
  const BYTE* data_;
  size_t size_;
  // Reading starts just past the 18-byte header; with 2-byte packing it has no padding.
  size_t at_ = sizeof(DLGTEMPLATE);
};

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
  if (!data || size < sizeof(DLGTEMPLATE))
    return false;
  DLGTEMPLATE header;
  std::memcpy(&header, data, sizeof(header));
  // The extended form starts with the words 1 and 0xFFFF.
  if ((header.style & 0xFFFF) == 1 && (header.style >> 16) == 0xFFFF)
    return false;
  // A template with any controls is refused, as the header says.
  if (header.cdit != 0)
    return false;
  DialogTemplate result;
  result.style = header.style;
  result.ex_style = header.dwExtendedStyle;
  result.x = header.x;
  result.y = header.y;
  result.cx = header.cx;
  result.cy = header.cy;
  Reader reader(static_cast<const BYTE*>(data), size);
  if (!reader.Name(&result.menu_ordinal, &result.menu) ||
      !reader.Name(&result.class_ordinal, &result.class_name) || !reader.Text(&result.title))
    return false;
  if ((header.style & DS_SETFONT) &&
      (!reader.Word(&result.font_points) || !reader.Text(&result.font_face)))
    return false;
  *out = result;
  return true;
}

}  // namespace platform
