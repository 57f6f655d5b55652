// SelectableListView: a short list of text rows, each with a selected
// flag, for choosing one entry (single choice) or several. It paints its
// rows itself, with a check mark column on the right, and tells nobody of
// changes: the owner asks for the selection when it needs it. Taps and
// Return toggle or move the choice; Up and Down move a highlight.
//
// UI thread only.
#ifndef WUZO_LAYOUT_SELECTABLE_LIST_VIEW_H_
#define WUZO_LAYOUT_SELECTABLE_LIST_VIEW_H_

#include <string>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "layout/drag_tracking_view.h"
#include "layout/painted_rows.h"

namespace layout {

class SelectableListView : public DragTrackingView {
 public:
  struct Item {
    std::u16string text;
    // Kept with the item, not shown.
    std::u16string second_text;
    SkBitmap icon;
    bool selected = false;
  };

  explicit SelectableListView(bool single_choice);

  // Appends a row and asks a scrolling parent to re-stack.
  void AddItem(const std::u16string& text, bool selected);
  // The first selected row, or -1.
  int GetSelectedIndex() const;

  const std::vector<Item>& items() const { return items_; }
  int highlighted() const { return highlighted_; }
  int row_height() const { return row_height_; }

  // View:
  gfx::Size GetPreferredSize() override;
  int GetBaseline() override { return tracked_y_; }
  void Paint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnKeyPressed(const views::KeyEvent& event) override;
  bool OnKeyReleased(const views::KeyEvent& event) override;
  // DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  // The choice a tap on `row` makes.
  void Choose(int row);
  void PaintRow(gfx::Canvas* canvas, int index, const gfx::Rect& rect);

  const int row_height_;
  const int check_width_;
  std::vector<Item> items_;
  const bool single_choice_;
  // The y a scrolling parent keeps in sight; -1 for none.
  int tracked_y_ = -1;
  // The rows of the last paint; `known_` false before any paint that
  // reached a row.
  bool known_ = false;
  PaintedRows painted_;
  // The top of the first painted row.
  int painted_top_ = -1;
  int highlighted_ = -1;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_SELECTABLE_LIST_VIEW_H_
