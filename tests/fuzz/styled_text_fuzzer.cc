// Fuzz entry point for styled text: any text parses with the feed's
// patterns, and measuring and painting it at the width the first byte
// gives (narrow and negative ones included) must end without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "app/resource_bundle.h"
#include "base/scoped_refptr.h"
#include "base/utf_string_conversions.h"
#include "layout/styled_text.h"
#include "layout/styled_text_parser.h"
#include "layout/text_patterns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bundle_ready = [] {
    ResourceBundle::InitSharedInstance(u"en-US");
    return true;
  }();
  (void)bundle_ready;
  if (size == 0) return 0;
  static gfx::Canvas canvas(240, 320, true);
  const int width = static_cast<int8_t>(data[0]) * 2;
  scoped_refptr<layout::StyledText> text(new layout::StyledText);
  layout::FeedPatternSet()->Parse(
      UTF8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1)), text.get());
  int w = width, h = 0;
  text->CalculateSize(gfx::Font(), &w, &h);
  text->Paint(&canvas, gfx::Font(), 0, 0, width);
  return 0;
}
