#include "views/background.h"

#include "app/gfx/skia_utils.h"
#include "platform/gdi_brush.h"
#include "platform/gdi_object.h"

namespace views {

Background::~Background() {
  if (native_control_brush_) DeleteObject(native_control_brush_);
}

void Background::SetNativeControlColor(SkColor color) {
  color_ = color;
  if (native_control_brush_) DeleteObject(native_control_brush_);
  native_control_brush_ = CreateSolidBrush(SkColorToCOLORREF(color));
}

}  // namespace views
