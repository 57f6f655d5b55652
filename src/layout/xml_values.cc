/*
 * Turns XML attribute values and child-element text into the values layout elements use: booleans,
 * clamped and screen-scaled integers, finite floats, colors, fonts, backgrounds and themed images.
 * The readers that take a string accept null and then give a default (false, 0, -1 or null), so
 * TiXmlElement::Attribute results can be passed straight in. ChildText and ChildOrAttribute let a
 * child element's text take precedence over an attribute of the same name.
 */
#include "layout/xml_values.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/utf_string_conversions.h"
#include "layout/themed_image.h"
#include "views/background.h"
#include "views/painter.h"
#include "views/screen_metrics.h"

namespace layout {

bool IsTrue(const char* value) { return value && std::strcmp(value, "true") == 0; }

// Text that does not start with a number leaves 0, and "12px" reads 12. The value is clamped to
// plus or minus kMaxNumber before the cast to int.
int ReadNumber(const char* value) {
  long number = 0;
  if (value) std::sscanf(value, "%ld", &number);
  return static_cast<int>(std::clamp<long>(number, -kMaxNumber, kMaxNumber));
}

int ReadScaledNumber(const char* value) { return views::ScaleForScreen(ReadNumber(value)); }

float ReadFloat(const char* value) {
  float number = 0;
  if (value) std::sscanf(value, "%f", &number);
  // A NaN or infinite parse, such as "inf", becomes 0.
  return std::isfinite(number) ? number : 0;
}

SkColor ReadColor(const char* value) {
  unsigned int color = 0;
  // Skips the first character, the '#' of "#RRGGBB", and reads hex. Null or empty text gives 0,
  // which then becomes opaque black.
  if (value && value[0]) std::sscanf(value + 1, "%x", &color);
  // A color with a zero top byte gets full alpha, so "#336699" gives 0xFF336699 while "#80336699"
  // keeps its 0x80 alpha.
  if ((color >> 24) == 0) color |= 0xFF000000u;
  return color;
}

const char* ChildText(const TiXmlElement* element, const char* name) {
  const TiXmlElement* child = element->FirstChildElement(name);
  if (!child) return nullptr;
  const char* text = child->GetText();
  // Null means the child is absent, and "" means it is present but empty, so callers can tell the
  // two apart.
  return text ? text : "";
}

const char* ChildOrAttribute(const TiXmlElement* element, const char* name) {
  const char* value = ChildText(element, name);
  return value ? value : element->Attribute(name);
}

// names must end with a null entry. The result is the index of the first equal name, or -1 for
// null or unknown text.
int IndexOf(const char* value, const char* const names[]) {
  if (!value) return -1;
  for (int i = 0; names[i]; ++i) {
    if (std::strcmp(value, names[i]) == 0) return i;
  }
  return -1;
}

// "@name" gives a themed image and "#..." a solid color. Anything else, or an image that is not
// found, gives null.
views::Background* ReadBackground(const char* value) {
  if (!value) return nullptr;
  if (value[0] == '@') {
    SkBitmap image;
    if (!GetThemedImage(value + 1, &image)) return nullptr;
    return views::Background::CreateBackgroundFromPainter(
        true, views::Painter::CreateImagePainter(image, true));
  }
  if (value[0] == '#') return views::Background::CreateSolidBackground(ReadColor(value));
  return nullptr;
}

bool ReadThemedChild(const TiXmlElement* element, const char* name, SkBitmap* image) {
  const char* image_name = ChildText(element, name);
  return image_name && GetThemedImage(image_name, image);
}

SkBitmap MakeColorBitmap(SkColor color) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 1, 1);
  bitmap.allocPixels();
  bitmap.eraseColor(color);
  return bitmap;
}

bool ReadFont(const TiXmlElement* element, gfx::Font* font) {
  const char* family = element->Attribute("font_family");
  const char* size = element->Attribute("font_size");
  const char* weight = element->Attribute("font_weight");
  // With none of the three attributes present, *font is left untouched.
  if (!family && !size && !weight) return false;
  gfx::Font base;
  // The size is screen-scaled. Without a size the default font's height is kept, and only "bold"
  // makes the font bold.
  int pixels = size ? ReadScaledNumber(size) : base.GetHeight();
  int style = weight && std::strcmp(weight, "bold") == 0 ? gfx::Font::BOLD : 0;
  if (family && family[0]) {
    *font = gfx::Font::CreateFontWithStyle(UTF8ToWide(family), pixels, style);
  } else {
    *font = base.DeriveFont(pixels - base.GetHeight(), style);
  }
  return true;
}

}  // namespace layout
