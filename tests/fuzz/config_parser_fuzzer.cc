// Fuzz entry point for the layout parser: any text, well-formed or not, must
// build a tree or be refused without a crash, and a layout pass over what was
// built must not crash either. Views with timers (the loading view) need the
// UI thread's loop, as on a screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/resource_bundle.h"
#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "layout/config_parser.h"
#include "views/view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bundle_ready = [] {
    ResourceBundle::InitSharedInstance(u"en-US");
    return true;
  }();
  (void)bundle_ready;
  static base::MessageLoopForUI* loop = new base::MessageLoopForUI;
  (void)loop;
  const std::string input(reinterpret_cast<const char*>(data), size);
  views::View owner;
  layout::ConfigParser parser(&owner);
  if (parser.Parse(UTF8ToWide(input))) {
    owner.SetBounds(0, 0, 240, 320);
    owner.Layout();
  }
  return 0;
}
