/*
 * Lays out a row of equally wide tabs, draws them and maps taps to them. AddItem copies each tab
 * and measures its text with the font set at that moment, for GetPreferredSize; a later SetFont
 * remeasures nothing. Paint and TabIndexAt both place tabs by TabWidth, the bar's width divided by
 * the tab count, so a bar narrower than the count has no tabs to draw or tap. Paint gives the
 * selected tab its background, then each tab its icon, shrunk by FitImage when too big, or else
 * its text.
 */
#include "layout/tab_bar.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_paint.h"
#include "gfx_kit/sk_path.h"

namespace layout {

void TabBar::AddItem(const TabItem& item) {
  TabItem copy = item;
  copy.text_width = font_.GetStringWidth(item.text);
  copy.text_height = font_.GetHeight();
  items_.push_back(copy);
}

void TabBar::SelectItem(const std::u16string& id) {
  for (size_t i = 0; i < items_.size(); ++i) {
    // No break here, so with duplicate ids the last match wins.
    if (items_[i].id == id) selected_ = static_cast<int>(i);
  }
}

int TabBar::TabWidth() const {
  // Integer division: a 241-pixel bar with 3 tabs gives 80, leaving the last pixel outside every
  // tab.
  return items_.empty() ? 0 : width() / static_cast<int>(items_.size());
}

int TabBar::TabIndexAt(int x) const {
  const int tab_width = TabWidth();
  // The x < 0 test is needed because division truncates toward zero, so x = -1 would otherwise
  // give tab 0.
  if (tab_width <= 0 || x < 0) return -1;
  int index = x / tab_width;
  return index < static_cast<int>(items_.size()) ? index : -1;
}

gfx::Rect TabBar::FitImage(int image_width, int image_height, const gfx::Rect& rect) {
  int w = image_width, h = image_height;
  if (w > rect.width() || h > rect.height()) {
    // The larger overflow ratio sets the scale: 64x64 into 32x30 gives ratios 2 and 2.13, so s is
    // about 0.47 and the image becomes 30x30, centred at x 1.
    double s = 1.0 / std::max(static_cast<double>(image_width) / rect.width(),
                              static_cast<double>(image_height) / rect.height());
    w = static_cast<int>(image_width * s);
    h = static_cast<int>(image_height * s);
  }
  return gfx::Rect(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
}

gfx::Size TabBar::GetPreferredSize() {
  int text_width = 0, text_height = 0;
  for (const TabItem& item : items_) {
    text_width = std::max(text_width, item.text_width);
    text_height = std::max(text_height, item.text_height);
  }
  // Each tab gets the widest text plus 12 pixels; the height is the tallest text plus 10.
  return gfx::Size((text_width + 12) * static_cast<int>(items_.size()), text_height + 10);
}

void TabBar::DrawImage(gfx::Canvas* canvas, const SkBitmap& image, const gfx::Rect& rect) {
  gfx::Rect at = FitImage(image.width(), image.height(), rect);
  if (at.width() == image.width() && at.height() == image.height()) {
    canvas->DrawBitmapInt(image, at.x(), at.y());
  } else {
    canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), at.x(), at.y(),
                                 at.width(), at.height(), true);
  }
}

void TabBar::Paint(gfx::Canvas* canvas) {
  View::Paint(canvas);
  const int tab_width = TabWidth();
  if (tab_width <= 0) return;
  gfx::Rect tab(0, 0, tab_width, height());
  for (size_t i = 0; i < items_.size(); ++i, tab.Offset(tab_width, 0)) {
    const TabItem& item = items_[i];
    const bool selected = static_cast<int>(i) == selected_;
    if (selected) {
      if (!item.selected_background.empty()) {
        canvas->DrawBitmapRectToRect(item.selected_background, 0, 0,
                                     item.selected_background.width(),
                                     item.selected_background.height(), tab.x(), tab.y(),
                                     tab.width(), tab.height(), false);
      } else {
        // Rounded at the bottom, square at the top where it meets the page.
        SkPath shape;
        shape.addRoundRect(SkRect::MakeLTRB(tab.x() + 0.5f, tab.y() + 0.5f, tab.right() - 0.5f,
                                            tab.bottom() - 0.5f),
                           2.0f, 2.0f);
        // A plain strip over the top 5 pixels squares off the rounded shape's upper corners.
        shape.addRect(SkRect::MakeLTRB(tab.x(), tab.y(), tab.right(), tab.y() + 5.0f));
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(0xFFF2F3F4);
        canvas->drawPath(shape, paint);
      }
    }
    const SkBitmap& image = selected ? item.selected_icon : item.icon;
    if (!image.empty() && image.width() > 0 && image.height() > 0) {
      DrawImage(canvas, image, tab);
    } else {
      canvas->DrawStringWithFlags(item.text, font_, 0xFFFFFFFF, tab.x(), tab.y(), tab.width(),
                                  tab.height(),
                                  gfx::Canvas::TEXT_ALIGN_CENTER | gfx::Canvas::TEXT_VALIGN_MIDDLE);
    }
  }
}

void TabBar::OnClick(const views::MouseEvent& event) {
  int index = TabIndexAt(event.x());
  if (index < 0 || index == selected_) return;
  selected_ = index;
  SchedulePaint();
  if (delegate_) delegate_->OnTabSelected(this, items_[index]);
}

}  // namespace layout
