// The still image of a dialog's owner window, taken when the dialog opens,
// painted behind the dialog's own views so the owner seems to stay in view
// (and does not repaint) while the dialog runs.
#ifndef WUZO_PAGE_KIT_OWNER_SNAPSHOT_VIEW_H_
#define WUZO_PAGE_KIT_OWNER_SNAPSHOT_VIEW_H_

#include "platform/win_types.h"
#include "views/view.h"

namespace page_kit {

class OwnerSnapshotView : public views::View {
 public:
  // Copies `owner`'s current image; a null or vanished owner leaves the view
  // without an image (it paints only its background).
  explicit OwnerSnapshotView(HWND owner);
  ~OwnerSnapshotView() override;

  // The part of the snapshot under the view, then the view's own background
  // and border. The view's screen position is taken relative to the owner's
  // position when the snapshot was taken.
  void Paint(gfx::Canvas* canvas) override;

 private:
  HDC memory_dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  RECT owner_rect_{};
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_OWNER_SNAPSHOT_VIEW_H_
