// ListView: a list of contact rows of one fixed height, painted straight from
// a ListModel without child views. Only the rows the paint's clip touches are
// fetched, one model call per row. It keeps track of which rows the last
// paint showed so that the arrow keys move a highlight through them and a
// scrolling parent (DraggableViewEx) keeps the list's tracked y in sight.
//
// Taps activate the row under the pen; Up and Down move the highlight on key
// press and Return activates the highlighted row on release. A pen press
// clears the highlight.
//
// The list owns its model. UI thread only.
#ifndef WUZO_LAYOUT_LIST_VIEW_H_
#define WUZO_LAYOUT_LIST_VIEW_H_

#include <memory>

#include "base/gfx/rect.h"
#include "layout/contact_list_item.h"
#include "layout/drag_tracking_view.h"
#include "layout/list_model.h"

namespace layout {

class ListViewListener;

class ListView : public DragTrackingView, public ListModelObserver {
 public:
  // Virtual key codes the list answers.
  static constexpr int kKeyReturn = 0x0D;
  static constexpr int kKeyUp = 0x26;
  static constexpr int kKeyDown = 0x28;

  ListView();
  ~ListView() override;

  // Takes `model` (deleting the current one unless it is the same), becomes
  // its observer and asks a scrolling parent to show the list's top. The
  // highlight is kept.
  void SetModel(ListModel* model);
  ListModel* model() const { return model_.get(); }

  // Not owned; may be null.
  void set_listener(ListViewListener* listener) { listener_ = listener; }
  ListViewListener* listener() const { return listener_; }

  int row_height() const { return row_height_; }
  // -1 for none.
  int highlighted_row() const { return highlighted_; }

  // Paints row `index` into `rect`: the pressed or highlighted background,
  // the avatar, name and detail text with its highlighted runs, and the
  // separator under every row but the last.
  virtual void PaintItem(gfx::Canvas* canvas, int index, const gfx::Rect& rect);

  // DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

  // ListModelObserver:
  void OnModelChanged() override;

  // View:
  // The parent's width by the rows' total height.
  gfx::Size GetPreferredSize() override;
  // The y a scrolling parent keeps in sight: the top of the last painted
  // area, moved a row by the arrow keys; -1 when unknown.
  int GetBaseline() override;
  void Paint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnKeyPressed(const views::KeyEvent& event) override;
  bool OnKeyReleased(const views::KeyEvent& event) override;

 protected:
  int RowCount() const;
  // Row `index` of the model into `*item`; false when there is no such row.
  bool FetchRow(int index, ContactListItem* item) const;
  // The row under a y of this view, or -1.
  int RowAt(int y) const;

 private:
  void SetHighlight(int index, bool by_pointer);

  const int row_height_;
  ListViewListener* listener_ = nullptr;
  int tracked_y_ = -1;
  // What the last paint covered.
  int first_full_row_ = -1;
  int painted_top_ = -1;
  int painted_bottom_ = -1;
  int end_full_row_ = -1;
  int highlighted_ = -1;
  std::unique_ptr<ListModel> model_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_LIST_VIEW_H_
