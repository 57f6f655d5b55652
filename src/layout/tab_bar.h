// TabBar: a row of equally wide tabs, each showing its image or its text,
// one of them selected. A tap on another tab selects it and tells the
// delegate; SelectItem selects quietly. Tabs are given by the layout's item
// elements or by AddItem; the bar owns its copies.
//
// UI thread only.
#ifndef WUZO_LAYOUT_TAB_BAR_H_
#define WUZO_LAYOUT_TAB_BAR_H_

#include <string>
#include <vector>

#include "app/gfx/font.h"
#include "base/gfx/rect.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/drag_tracking_view.h"

namespace layout {

class TabBar;

struct TabItem {
  std::u16string id;
  std::u16string text;
  // Shown when the tab is not selected; the text when empty.
  SkBitmap icon;
  // Shown when the tab is selected; the text when empty.
  SkBitmap selected_icon;
  // Behind the selected tab; a drawn tab shape when empty.
  SkBitmap selected_background;
  // The text's size in the bar's font, measured by AddItem.
  int text_width = 0;
  int text_height = 0;
};

class TabBarDelegate {
 public:
  // A tap changed the selection to `item`.
  virtual void OnTabSelected(TabBar* bar, const TabItem& item) = 0;

 protected:
  virtual ~TabBarDelegate() = default;
};

class TabBar : public DragTrackingView {
 public:
  // `delegate` (not owned) may be null.
  explicit TabBar(TabBarDelegate* delegate) : delegate_(delegate) {}

  // The font of texts added from now on.
  void SetFont(const gfx::Font& font) { font_ = font; }
  // Appends a copy of `item` with its text measured.
  void AddItem(const TabItem& item);
  // Selects the last tab with `id`; an unknown id changes nothing. Neither
  // repaints nor tells the delegate.
  void SelectItem(const std::u16string& id);

  int selected_index() const { return selected_; }
  const std::vector<TabItem>& items() const { return items_; }

  // The tab under x, or -1: none when the bar has no tabs, is too narrow to
  // give each tab a pixel, or x lies outside every tab.
  int TabIndexAt(int x) const;

  // Where an image of `image_width` x `image_height` is drawn in `rect`:
  // unscaled when it fits, else shrunk to fit keeping its shape; centred.
  static gfx::Rect FitImage(int image_width, int image_height, const gfx::Rect& rect);

  // View:
  gfx::Size GetPreferredSize() override;
  void Paint(gfx::Canvas* canvas) override;
  // DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  int TabWidth() const;
  void DrawImage(gfx::Canvas* canvas, const SkBitmap& image, const gfx::Rect& rect);

  std::vector<TabItem> items_;
  TabBarDelegate* delegate_;
  int selected_ = -1;
  gfx::Font font_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_TAB_BAR_H_
