/*
 * Stacks cells in groups and draws each group as a rounded panel. cells_ and rects_ are parallel,
 * both indexed [group][cell], so every change must touch both. Layout restacks the visible cells
 * and rebuilds the clip path from Outlines. Paint computes Outlines afresh each time to draw the
 * panels and separator lines, while GetClipPath returns the path from the last Layout.
 */
#include "layout/group_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_paint.h"
#include "views/screen_metrics.h"

namespace layout {

namespace {

const SkColor kLineColor = 0xFF888888;
const SkScalar kCornerRadius = 5.0f;

// The outline with its edges moved half a pixel in, so a one-pixel stroke
// lands on whole pixels.
SkRect PanelRect(const gfx::Rect& outline) {
  return SkRect::MakeLTRB(outline.x() + 0.5f, outline.y() + 0.5f, outline.right() - 0.5f,
                          outline.bottom() - 0.5f);
}

}  // namespace

// Without a delegate, Load and Reload find nothing, so cells come only from AddGroup and AddCell.
GroupView::GroupView(const std::u16string& name)
    : group_spacing_(views::ScaleForScreen(20)), name_(name) {}

GroupView::GroupView(GroupViewDelegate* delegate, const std::u16string& name)
    : group_spacing_(views::ScaleForScreen(20)), delegate_(delegate), name_(name) {
  Load();
}

void GroupView::AddGroup() {
  rects_.emplace_back();
  cells_.emplace_back();
}

void GroupView::AddCell(views::View* view, int height) {
  if (cells_.empty()) AddGroup();
  // Only the height counts until Layout, which sets the position and width.
  rects_.back().push_back(gfx::Rect(0, 0, 0, height));
  cells_.back().push_back(view);
  AddChildView(view);
}

void GroupView::Reload() {
  rects_.clear();
  cells_.clear();
  // rects_ and cells_ are emptied before the child views are removed, so no pointer to a removed
  // view stays behind.
  RemoveAllChildViews(true);
  Load();
  Layout();
  ScrollRectToVisible();
}

void GroupView::Load() {
  // A null delegate or a false BeginLoad leaves the view empty, and EndLoad is then not called.
  if (!delegate_ || !delegate_->BeginLoad(name_.c_str())) return;
  // These bounds are provisional: y starts at one to leave the top outline row, and Layout
  // replaces x and width.
  gfx::Rect rect(0, 1, 1, 0);
  const int groups = delegate_->GetGroupCount();
  for (int g = 0; g < groups; ++g) {
    AddGroup();
    const int count = delegate_->GetCellCount(g);
    for (int c = 0; c < count; ++c) {
      views::View* view = delegate_->GetCellView(g, c);
      const int height = delegate_->GetCellHeight(g, c);
      // A null view is dropped after its height has been asked, and it takes no space.
      if (!view) continue;
      rect.set_height(height);
      view->SetBoundsRect(rect);
      rects_.back().push_back(rect);
      cells_.back().push_back(view);
      AddChildView(view);
      rect.Offset(0, height + 1);
    }
    rect.Offset(0, group_spacing_);
  }
  delegate_->EndLoad();
}

std::vector<gfx::Rect> GroupView::Outlines() const {
  std::vector<gfx::Rect> outlines;
  for (size_t g = 0; g < cells_.size(); ++g) {
    gfx::Rect outline;
    for (size_t c = 0; c < cells_[g].size(); ++c) {
      if (!cells_[g][c]->IsVisible()) continue;
      outline = outline.IsEmpty() ? rects_[g][c] : outline.Union(rects_[g][c]);
    }
    // Growing by a pixel on each side puts the outline just outside the cells. For example, cells
    // spanning y 1 to 90 give an outline from 0 to 91.
    if (!outline.IsEmpty()) outline.Inset(-1, -1, -1, -1);
    outlines.push_back(outline);
  }
  return outlines;
}

gfx::Size GroupView::GetPreferredSize() {
  // The height counts two rows for the outline's top and bottom, height plus one separator row for
  // each visible cell, and spacing only between groups. One group of two visible 44-pixel cells
  // gives 2 + 45 + 45 = 92.
  int height = 2;
  for (size_t g = 0; g < cells_.size(); ++g) {
    for (size_t c = 0; c < cells_[g].size(); ++c) {
      if (cells_[g][c]->IsVisible()) height += rects_[g][c].height() + 1;
    }
  }
  if (!cells_.empty()) height += group_spacing_ * (static_cast<int>(cells_.size()) - 1);
  return gfx::Size(240, height);
}

void GroupView::Layout() {
  const int margin = views::ScaleForScreen(12);
  int y = 1;
  for (size_t g = 0; g < cells_.size(); ++g) {
    for (size_t c = 0; c < cells_[g].size(); ++c) {
      gfx::Rect& rect = rects_[g][c];
      // Hidden cells still get bounds at the current y but do not advance it, so the next visible
      // cell takes their place.
      rect = gfx::Rect(margin, y, std::max(0, width() - 2 * margin), rect.height());
      cells_[g][c]->SetBoundsRect(rect);
      if (cells_[g][c]->IsVisible()) y += rect.height() + 1;
    }
    y += group_spacing_;
  }
  // The clip path changes only here, so after a cell is shown or hidden the clip lags until the
  // next Layout.
  outline_path_.reset();
  for (const gfx::Rect& outline : Outlines()) {
    if (!outline.IsEmpty())
      outline_path_.addRoundRect(PanelRect(outline), kCornerRadius, kCornerRadius);
  }
  View::Layout();
}

void GroupView::Paint(gfx::Canvas* canvas) {
  SkPaint fill;
  fill.setAntiAlias(true);
  fill.setColor(0xFFFFFFFF);
  SkPaint stroke;
  stroke.setAntiAlias(true);
  stroke.setStyle(SkPaint::kStroke_Style);
  stroke.setStrokeWidth(1.0f);
  stroke.setColor(kLineColor);
  for (const gfx::Rect& outline : Outlines()) {
    if (outline.IsEmpty()) continue;
    canvas->drawRoundRect(PanelRect(outline), kCornerRadius, kCornerRadius, fill);
    canvas->drawRoundRect(PanelRect(outline), kCornerRadius, kCornerRadius, stroke);
  }
  // A line under each shown cell that has a shown cell below it: under the
  // last shown one it would run through the panel's rounded corners when
  // hidden cells follow it.
  for (size_t g = 0; g < cells_.size(); ++g) {
    const gfx::Rect* above = nullptr;
    for (size_t c = 0; c < cells_[g].size(); ++c) {
      if (!cells_[g][c]->IsVisible()) continue;
      // The line runs along the free row under the cell above. A cell at y 1 that is 44 high has
      // its line at y 45, and the next visible cell starts at 46.
      if (above) canvas->DrawLineInt(kLineColor, above->x(), above->bottom(), above->right(),
                                     above->bottom());
      above = &rects_[g][c];
    }
  }
}

void GroupView::GetClipPath(SkPath* path) { *path = outline_path_; }

}  // namespace layout
