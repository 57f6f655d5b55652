/*
 * Copies the owner window's pixels into a memory bitmap once, at construction, and records where
 * the owner stood on screen. Paint later copies the part of that image lying under the view, found
 * from the view's screen origin. The destructor puts the DC's first bitmap back before freeing the
 * DC and the bitmap.
 */
#include "page_kit/owner_snapshot_view.h"

#include "app/gfx/bitmap_platform_device.h"
#include "app/gfx/canvas.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_object.h"
#include "platform/user/window.h"

namespace page_kit {

OwnerSnapshotView::OwnerSnapshotView(HWND owner) {
  // `owner_rect_` is in screen coordinates, and Paint subtracts it from the view's screen origin.
  if (!owner || !IsWindow(owner) || !GetWindowRect(owner, &owner_rect_))
    return;
  const int width = owner_rect_.right - owner_rect_.left;
  const int height = owner_rect_.bottom - owner_rect_.top;
  if (width <= 0 || height <= 0)
    return;
  HDC owner_dc = GetDC(owner);
  if (!owner_dc)
    return;
  memory_dc_ = CreateCompatibleDC(owner_dc);
  bitmap_ = memory_dc_ ? CreateCompatibleBitmap(owner_dc, width, height) : nullptr;
  if (bitmap_) {
    // The displaced bitmap is kept so the destructor can select it back, freeing `bitmap_` for
    // deletion.
    old_bitmap_ = SelectObject(memory_dc_, bitmap_);
    BitBlt(memory_dc_, 0, 0, width, height, owner_dc, 0, 0, SRCCOPY);
  }
  ReleaseDC(owner, owner_dc);
}

OwnerSnapshotView::~OwnerSnapshotView() {
  if (memory_dc_) {
    if (old_bitmap_)
      SelectObject(memory_dc_, old_bitmap_);
    DeleteDC(memory_dc_);
  }
  if (bitmap_)
    DeleteObject(bitmap_);
}

void OwnerSnapshotView::Paint(gfx::Canvas* canvas) {
  if (bitmap_) {
    gfx::Point origin;
    ConvertPointToScreen(this, &origin);
    HDC dc = canvas->BeginPlatformPaint();
    if (dc) {
      RECT target{0, 0, width(), height()};
      // The view-local rectangle is shifted by the canvas's current translation into device
      // coordinates.
      static_cast<skia::BitmapPlatformDevice&>(canvas->getTopPlatformDevice())
          .OffsetRectByTranslation(&target);
      // With the view at screen (0, 40) and the owner at (0, 0), the copy is read from row 40 of
      // the snapshot.
      BitBlt(dc, target.left, target.top, width(), height(), memory_dc_,
             origin.x() - owner_rect_.left, origin.y() - owner_rect_.top, SRCCOPY);
      canvas->EndPlatformPaint();
    }
  }
  views::View::Paint(canvas);
}

}  // namespace page_kit
