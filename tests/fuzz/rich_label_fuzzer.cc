// Fuzz entry point for rich-label markup: any text gives runs or none, and
// measuring and painting them must not crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"
#include "base/utf_string_conversions.h"
#include "layout/rich_label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bundle_ready = [] {
    ResourceBundle::InitSharedInstance(u"en-US");
    return true;
  }();
  (void)bundle_ready;
  static gfx::Canvas canvas(240, 40, true);
  layout::RichLabel label;
  label.SetBounds(0, 0, 240, 40);
  label.SetMarkup(UTF8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
  label.GetPreferredSize();
  label.Paint(&canvas);
  return 0;
}
