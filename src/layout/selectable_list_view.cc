/*
 * Paints a list of items at a fixed row height with a check column on the right, and turns taps
 * and the Return key into choices. Paint records which rows it drew (painted_, painted_top_,
 * known_) and the clip top as tracked_y_, which GetBaseline reports. The Up and Down handlers read
 * those records to decide where a highlight starts and when to move tracked_y_ and call
 * ScrollRectToVisible. Keyboard movement therefore needs at least one paint that reached a row
 * before Down does anything.
 */
#include "layout/selectable_list_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"
#include "layout/themed_image.h"
#include "views/screen_metrics.h"

namespace layout {

namespace {

// Compared with KeyEvent::GetKeyCode: Return in OnKeyReleased, Up and Down in OnKeyPressed.
const int kVkReturn = 0x0D;
const int kVkUp = 0x26;
const int kVkDown = 0x28;

}  // namespace

// The rows and the check column both use the same scaled 40. The view is made focusable so the key
// handlers below can receive key events.
SelectableListView::SelectableListView(bool single_choice)
    : row_height_(views::ScaleForScreen(40)),
      check_width_(views::ScaleForScreen(40)),
      single_choice_(single_choice) {
  SetFocusable(true);
  focus_on_press_ = true;
}

// The new item's second_text and icon stay empty. ScrollRectToVisible runs on every append, even
// while the list is being filled.
void SelectableListView::AddItem(const std::u16string& text, bool selected) {
  Item item;
  item.text = text;
  item.selected = selected;
  items_.push_back(item);
  ScrollRectToVisible();
}

// Scans from the top, so in multiple choice the lowest selected index wins: with rows 1 and 2
// selected it returns 1.
int SelectableListView::GetSelectedIndex() const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].selected) return static_cast<int>(i);
  }
  return -1;
}

gfx::Size SelectableListView::GetPreferredSize() {
  // The width follows the parent and is 0 without one. The height is rows times row_height_, so an
  // empty list is 0 tall.
  int parent_width = GetParent() ? GetParent()->width() : 0;
  return gfx::Size(parent_width, row_height_ * static_cast<int>(items_.size()));
}

void SelectableListView::Paint(gfx::Canvas* canvas) {
  // tracked_y_ goes back to -1 on every paint and is only set again when the clip starts at a
  // non-negative y.
  tracked_y_ = -1;
  PaintBackground(canvas);
  PaintBorder(canvas);
  gfx::Rect clip = ClipBoundsOf(*canvas);
  if (clip.y() >= 0) tracked_y_ = clip.y();
  const int count = static_cast<int>(items_.size());
  PaintedRows rows = RowsInArea(clip.y(), clip.height(), row_height_, count);
  // No row lies in the clip, which includes every empty list. known_, painted_ and painted_top_
  // then keep what an earlier paint left.
  if (rows.first >= count) return;
  known_ = true;
  painted_ = rows;
  painted_top_ = rows.first * row_height_;
  gfx::Insets insets = GetInsets();
  // Row 0 starts at y 0, not below the top inset, matching the y / row_height_ arithmetic in
  // OnClick. Only the left and right insets narrow the rows.
  gfx::Rect row(insets.left(), rows.first * row_height_,
                width() - insets.left() - insets.right(), row_height_);
  for (int i = rows.first; i < rows.end; ++i, row.Offset(0, row_height_)) PaintRow(canvas, i, row);
}

void SelectableListView::PaintRow(gfx::Canvas* canvas, int index, const gfx::Rect& rect) {
  const Item& item = items_[index];
  // The highlight background goes first so the mark, icon, lines and text draw over it.
  if (index == highlighted_) DrawThemedImageStretched(canvas, "item_bg_over", rect);
  gfx::Rect check(rect.right() - check_width_, rect.y(), check_width_, rect.height());
  gfx::Rect text(rect.x(), rect.y(), rect.width() - check_width_, rect.height());
  SkBitmap mark;
  // When the theme has no "selected" image, a selected row shows no mark.
  if (item.selected && GetThemedImage("selected", &mark)) {
    canvas->DrawBitmapInt(mark, check.x() + (check.width() - mark.width()) / 2,
                          check.y() + (check.height() - mark.height()) / 2);
  }
  if (item.icon.empty()) {
    text.Inset(6, 0, 0, 0);
  } else {
    // The icon is scaled into a 32 x 32 square at the row's left, centred vertically. The text
    // then starts 38 pixels in, which leaves a 6 pixel gap after the icon. Without an icon the gap
    // is the same 6 from the row's left.
    canvas->DrawBitmapRectToRect(item.icon, 0, 0, item.icon.width(), item.icon.height(), rect.x(),
                                 rect.y() + (rect.height() - 32) / 2, 32, 32, true);
    // Keeps the text's right edge at the check column and moves only its left edge.
    text.SetRect(rect.x() + 38, text.y(), text.right() - (rect.x() + 38), text.height());
  }
  // Two separator lines at bottom - 1 and bottom go under every row except the last.
  if (index + 1 < static_cast<int>(items_.size())) {
    canvas->DrawLineInt(0xFF888888, rect.x(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
    canvas->DrawLineInt(0x7FFFFFFF, rect.x(), rect.bottom(), rect.right(), rect.bottom());
  }
  gfx::Font bold = ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BoldFont);
  canvas->DrawStringInt(item.text, bold, 0xFF000000, text.x(), text.y(), text.width(),
                        text.height());
}

void SelectableListView::Choose(int row) {
  // Out-of-range rows are ignored, such as a tap below the last row of a view taller than its
  // rows.
  if (row < 0 || row >= static_cast<int>(items_.size())) return;
  if (single_choice_) {
    // In single choice a tap on the chosen row keeps it chosen, so the list never returns to
    // having no choice. Another row clears every flag first.
    if (!items_[row].selected) {
      for (Item& item : items_) item.selected = false;
      items_[row].selected = true;
    }
  } else {
    items_[row].selected = !items_[row].selected;
  }
  // Repaints even when nothing changed, as on a repeated single-choice tap.
  SchedulePaint();
}

void SelectableListView::OnClick(const views::MouseEvent& event) {
  if (event.y() < 0) return;
  // Integer division picks the row: with a row height of 40, y 60 chooses row 1.
  Choose(event.y() / row_height_);
}

bool SelectableListView::OnMousePressed(const views::MouseEvent& event) {
  // A pen press drops the keyboard highlight before the base class handles the press.
  highlighted_ = -1;
  return DragTrackingView::OnMousePressed(event);
}

bool SelectableListView::OnKeyPressed(const views::KeyEvent& event) {
  const int count = static_cast<int>(items_.size());
  if (event.GetKeyCode() == kVkUp) {
    // Without a highlight, Up is not handled. On row 0 it is handled but the highlight stays on
    // row 0.
    if (highlighted_ < 0) return false;
    if (highlighted_ > 0) {
      --highlighted_;
      // When the highlight rises above the first fully painted row, tracked_y_ moves up one row,
      // never below 0, and the parent is asked to bring it into view.
      if (highlighted_ < painted_.first_full) {
        tracked_y_ = std::max(0, tracked_y_ - row_height_);
        ScrollRectToVisible();
      }
    }
    SchedulePaint();
    return true;
  }
  if (event.GetKeyCode() == kVkDown) {
    if (highlighted_ < 0) {
      // A first Down needs a paint that reached a row. It starts on the first fully painted row,
      // at that paint's top.
      if (!known_ || painted_.first_full >= count) return false;
      highlighted_ = painted_.first_full;
      tracked_y_ = painted_top_;
    } else {
      // The highlight stops at the last row: with 4 rows, Down on row 3 stays on row 3 without
      // scrolling.
      int next = std::min(highlighted_ + 1, count - 1);
      // Scrolls only when the highlight reaches the first row not fully painted and rows do lie
      // beyond the painted ones.
      if (next != highlighted_ && next >= painted_.end_full && painted_.end_full != count) {
        tracked_y_ += row_height_;
        SchedulePaint();
        ScrollRectToVisible();
      }
      highlighted_ = next;
    }
    SchedulePaint();
    return true;
  }
  return false;
}

bool SelectableListView::OnKeyReleased(const views::KeyEvent& event) {
  // Return acts on release, and only with a highlight. The release is never reported as handled.
  if (event.GetKeyCode() == kVkReturn && highlighted_ >= 0) Choose(highlighted_);
  return false;
}

}  // namespace layout
