/*
 * Paints a list of fixed-height contact rows straight from its owned model and turns pen and key
 * input into listener calls. Paint asks RowsInArea which rows the clip touches, paints each
 * through PaintItem, and records the fully shown rows and the painted top. OnKeyPressed reads
 * those records to move the highlight and to shift tracked_y_, the y that GetBaseline hands a
 * scrolling parent. Before any Paint has found a fully shown row, the arrow keys are left
 * unhandled.
 */
#include "layout/list_view.h"

#include <algorithm>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "app/resource_bundle.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/highlight_runs.h"
#include "layout/list_view_listener.h"
#include "layout/painted_rows.h"
#include "layout/themed_image.h"
#include "views/screen_metrics.h"

namespace layout {

namespace {

constexpr SkColor kNameColor = 0xFF1B1B1B;
constexpr SkColor kDetailColor = 0xFF707070;
constexpr SkColor kMatchColor = 0xFFFF0000;
// Drawn as a pair under every row but the last: this line on the row's own last pixel row, the
// shine line on the first pixel row below it.
constexpr SkColor kSeparatorColor = 0xFF888888;
constexpr SkColor kSeparatorShineColor = 0x7FFFFFFF;
// Text starts this far in when a row has no avatar.
constexpr int kTextInset = 6;

// Stretches the whole named image over `rect`; when the image cannot be had, nothing is drawn.
void DrawThemedBackground(gfx::Canvas* canvas, const char* name, const gfx::Rect& rect) {
  SkBitmap image;
  if (!GetThemedImage(name, &image)) return;
  canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), rect.x(), rect.y(),
                               rect.width(), rect.height(), false);
}

}  // namespace

ListView::ListView() : row_height_(views::ScaleForScreen(47)) {
  SetFocusable(true);
  delayed_highlight_ = true;
  focus_on_press_ = true;
}

// The model goes first, while the list it may still tell is whole.
ListView::~ListView() { model_.reset(); }

// Passing the current model again must not reset the pointer, or the list would delete the model
// it keeps. Setting tracked_y_ to 0 aims the scroll request at the list's top.
void ListView::SetModel(ListModel* model) {
  if (model != model_.get()) model_.reset(model);
  if (model_) model_->set_observer(this);
  tracked_y_ = 0;
  ScrollRectToVisible();
}

void ListView::OnModelChanged() { ScrollRectToVisible(); }

int ListView::RowCount() const { return model_ ? model_->GetCount() : 0; }

bool ListView::FetchRow(int index, ContactListItem* item) const {
  if (!model_ || index < 0) return false;
  std::vector<ContactListItem> rows;
  // A one-row range: past the model's end GetItems fails or appends nothing, and both give false.
  if (!model_->GetItems(index, index + 1, &rows) || rows.empty()) return false;
  *item = rows.front();
  return true;
}

// No upper bound: with 47-pixel rows, y = 141 gives row 3, which FetchRow then rejects in a
// three-row list.
int ListView::RowAt(int y) const { return y < 0 ? -1 : y / row_height_; }

gfx::Size ListView::GetPreferredSize() {
  const int width = GetParent() ? GetParent()->width() : 0;
  return gfx::Size(width, row_height_ * RowCount());
}

int ListView::GetBaseline() { return tracked_y_; }

void ListView::Paint(gfx::Canvas* canvas) {
  PaintBackground(canvas);
  PaintBorder(canvas);
  tracked_y_ = -1;
  const int count = RowCount();
  if (count == 0) return;
  const gfx::Rect clip = ClipBoundsOf(*canvas);
  if (clip.y() >= 0) tracked_y_ = clip.y();
  // For a 100-pixel clip at y = 30 over 47-pixel rows, rows 0..2 are painted and row 1 is the only
  // fully shown one.
  const PaintedRows rows = RowsInArea(clip.y(), clip.height(), row_height_, count);
  first_full_row_ = rows.first_full;
  end_full_row_ = rows.end_full;
  if (rows.first >= count) return;
  gfx::Rect rect(0, rows.first * row_height_, width(), row_height_);
  painted_top_ = rect.y();
  for (int i = rows.first; i < rows.end; ++i) {
    PaintItem(canvas, i, rect);
    rect.Offset(0, row_height_);
  }
  painted_bottom_ = rect.y();
}

void ListView::PaintItem(gfx::Canvas* canvas, int index, const gfx::Rect& rect) {
  if (pressed() && rect.Contains(GetPressPoint().x(), GetPressPoint().y())) {
    DrawThemedBackground(canvas, "item_bg_click", rect);
  } else if (index == highlighted_) {
    DrawThemedBackground(canvas, "item_bg_over", rect);
  }
  ContactListItem item;
  if (!FetchRow(index, &item)) return;

  const gfx::Font font;
  const gfx::Font bold = ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BoldFont);
  const int h = rect.height();
  // Only lines that have text count, so a lone line is centred by itself: a 47-pixel row with 30
  // pixels of text starts the text (47 - 30) / 2 = 8 pixels down.
  const int text_height = (item.display_name.empty() ? 0 : bold.GetHeight()) +
                          (item.detail.empty() ? 0 : font.GetHeight());
  gfx::Rect text(rect.x(), rect.y() + (h - text_height) / 2, rect.width(), h);

  if (item.avatar.empty()) {
    text.Inset(kTextInset, 0, 0, 0);
  } else {
    // The avatar is scaled to a square centred in the h-by-h square at the row's left edge; the
    // text starts past that square.
    const int side = views::ScaleForScreen(35);
    canvas->DrawBitmapRectToRect(item.avatar, 0, 0, item.avatar.width(), item.avatar.height(),
                                 rect.x() + (h - side) / 2, rect.y() + (h - side) / 2, side, side,
                                 true);
    text.Inset(h, 0, 0, 0);
  }

  if (index != RowCount() - 1) {
    canvas->DrawLineInt(kSeparatorColor, rect.x(), rect.y() + h - 1, rect.right(),
                        rect.y() + h - 1);
    canvas->DrawLineInt(kSeparatorShineColor, rect.x(), rect.y() + h, rect.right(),
                        rect.y() + h);
  }

  if (!item.display_name.empty()) {
    text.set_height(bold.GetHeight());
    canvas->DrawStringInt(item.display_name, bold, kNameColor, text.x(), text.y(), text.width(),
                          text.height());
    text.Offset(0, bold.GetHeight());
  }

  text.set_height(font.GetHeight());
  if (item.highlight_mask.empty()) {
    canvas->DrawStringInt(item.detail, font, kDetailColor, text.x(), text.y(), text.width(),
                          text.height());
    return;
  }
  int x = text.x();
  for (const HighlightRun& run : SplitHighlightRuns(item.detail, item.highlight_mask)) {
    const std::u16string part = item.detail.substr(run.start, run.length);
    int run_width = 0;
    int run_height = 0;
    gfx::Canvas::SizeStringInt(part, font, &run_width, &run_height, 0);
    canvas->DrawStringWithFlags(part, font, run.highlighted ? kMatchColor : kDetailColor, x,
                                text.y(), std::max(0, text.right() - x), text.height(),
                                gfx::Canvas::TEXT_ALIGN_LEFT);
    x += run_width;
  }
}

void ListView::OnClick(const views::MouseEvent& event) {
  if (!listener_) return;
  ContactListItem item;
  if (FetchRow(RowAt(event.y()), &item)) listener_->OnItemActivated(item.contact_id);
}

bool ListView::OnMousePressed(const views::MouseEvent& event) {
  if (highlighted_ != -1) {
    SetHighlight(-1, true);
    SchedulePaint();
  }
  return DragTrackingView::OnMousePressed(event);
}

void ListView::SetHighlight(int index, bool by_pointer) {
  const int old = highlighted_;
  highlighted_ = index;
  if (listener_) listener_->OnHighlightChanged(old, index, by_pointer);
}

bool ListView::OnKeyPressed(const views::KeyEvent& event) {
  switch (event.GetKeyCode()) {
    case kKeyUp:
      if (highlighted_ == -1) return false;
      if (highlighted_ == 0) {
        SetHighlight(-1, false);
      } else {
        SetHighlight(highlighted_ - 1, false);
        // first_full_row_ comes from the last Paint; stepping above it pulls tracked_y_ up a row,
        // never below 0.
        if (highlighted_ < first_full_row_) {
          tracked_y_ = std::max(0, tracked_y_ - row_height_);
          ScrollRectToVisible();
        }
      }
      SchedulePaint();
      return true;
    case kKeyDown: {
      const int count = RowCount();
      if (highlighted_ == -1) {
        // Needs a Paint that found a fully shown row; before any paint, or with no rows, Down is
        // refused.
        if (first_full_row_ == -1 || first_full_row_ >= count) return false;
        SetHighlight(first_full_row_, false);
        tracked_y_ = painted_top_;
      } else {
        // Clamped to the last row: Down there changes nothing and tells no one, yet still counts
        // as handled.
        const int next = std::min(highlighted_ + 1, count - 1);
        if (next != highlighted_) {
          SetHighlight(next, false);
          // Scrolls only when the new row is not fully shown and rows remain below; with rows 0..2
          // painted and only row 1 fully shown, moving to row 2 adds one row height.
          if (next >= end_full_row_ && end_full_row_ != count) {
            tracked_y_ += row_height_;
            SchedulePaint();
            ScrollRectToVisible();
          }
        }
      }
      SchedulePaint();
      return true;
    }
    default:
      return false;
  }
}

bool ListView::OnKeyReleased(const views::KeyEvent& event) {
  // Activation waits for the release and needs a highlighted row and a listener; a failed fetch
  // still reports the key as handled.
  if (event.GetKeyCode() != kKeyReturn || highlighted_ == -1 || !listener_) return false;
  ContactListItem item;
  if (FetchRow(highlighted_, &item)) listener_->OnItemActivated(item.contact_id);
  return true;
}

}  // namespace layout
