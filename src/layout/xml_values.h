// How layout XML spells its values, read from TinyXML elements:
//  - boolean: only the exact text "true" is true;
//  - number: a leading decimal integer ("%d"), 0 without one, kept within
//    +-kMaxNumber so that sums of sizes cannot overflow; a scaled number is
//    doubled on high-resolution screens (ScaleForScreen);
//  - weight: a decimal number ("%f"), 0 when it is none or not finite;
//  - colour: the first character ("#") skipped, the rest hexadecimal
//    0xAARRGGBB; an alpha of 0 becomes 0xFF, so six digits are opaque;
//  - background: "@name" a themed image stretched over the view, "#..." a
//    solid colour, anything else nothing;
//  - a property given as a child element (its text) or, for some, as an
//    attribute of the same name, the child element first.
#ifndef WUZO_LAYOUT_XML_VALUES_H_
#define WUZO_LAYOUT_XML_VALUES_H_

#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_types.h"

class TiXmlElement;

namespace views {
class Background;
}

namespace layout {

inline constexpr int kMaxNumber = 1 << 20;

bool IsTrue(const char* value);
int ReadNumber(const char* value);
int ReadScaledNumber(const char* value);
float ReadFloat(const char* value);
SkColor ReadColor(const char* value);

// The text of `element`'s first child element `name` ("" when it has no
// text), or null without such a child.
const char* ChildText(const TiXmlElement* element, const char* name);
// ChildText, else the attribute `name`, else null.
const char* ChildOrAttribute(const TiXmlElement* element, const char* name);

// The index of `value` in the null-terminated `names`, or -1 (also for a
// null value).
int IndexOf(const char* value, const char* const names[]);

// A new background for a background value, or null when the value names
// nothing (or an image the theme lacks).
views::Background* ReadBackground(const char* value);

// True with `*image` set when the child element `name` names a themed image
// the theme has.
bool ReadThemedChild(const TiXmlElement* element, const char* name, SkBitmap* image);

// A 1 x 1 32-bit bitmap of `color`.
SkBitmap MakeColorBitmap(SkColor color);

// The font that the attributes font_family, font_size (scaled; the base
// font's height by default) and font_weight ("bold") describe. False, with
// `*font` untouched, when none of the three is present.
bool ReadFont(const TiXmlElement* element, gfx::Font* font);

}  // namespace layout

#endif  // WUZO_LAYOUT_XML_VALUES_H_
