/*
 * Lays children out in two passes. The first sums all visible weights and the height, margins
 * included, that the unweighted children need. The second places each visible child below the
 * previous one's bottom margin. Weighted children split the height left after that sum, while
 * unweighted ones are measured against the height still below them. Preferred size repeats the
 * first pass without placing anything.
 */
#include "layout/vertical_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/layout_data.h"
#include "views/view.h"

namespace layout {

namespace {

// `space` * weight / total_weight in single precision, truncated. Negative
// weights elsewhere can make the total 0 or tiny: a share that is no finite
// int is 0.
int WeightedShare(int space, float total_weight, float weight) {
  float share = static_cast<float>(space) / total_weight * weight;
  // 2147483520 is the largest float below 2^31, so the cast stays in int range. For example, 210
  // of space with weights 1 and 2 gives shares of 70 and 140.
  if (!std::isfinite(share) || std::fabs(share) >= 2147483520.0f) return 0;
  return static_cast<int>(share);
}

}  // namespace

void VerticalLayout::LayoutChildren(views::View* host, int start_y) {
  const int host_width = host->width();
  const int host_height = host->height();
  const int count = host->GetChildViewCount();

  // Measure: the height the unweighted children take.
  float total_weight = 0;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    views::View* child = host->GetChildViewAt(i);
    if (!child->IsVisible()) continue;
    VerticalLayoutData data = LayoutDataOf<VerticalLayoutData>(child);
    // Negative weights are added too, but their children are measured as unweighted. So weights 1
    // and -1 sum to 0, and the weighted share becomes 0.
    total_weight += data.weight;
    if (data.weight > 0) continue;
    int h = ChildHeight(child, data,
                        ChildWidth(child, data, host_width - data.pad_left - data.pad_right),
                        std::max(host_height - used - data.pad_bottom - data.pad_top, 0));
    used += h + data.pad_top + data.pad_bottom;
  }

  // Place.
  int y = start_y;
  for (int i = 0; i < count; ++i) {
    views::View* child = host->GetChildViewAt(i);
    if (!child->IsVisible()) continue;
    VerticalLayoutData data = LayoutDataOf<VerticalLayoutData>(child);
    int w = ChildWidth(child, data, host_width - data.pad_left - data.pad_right);
    int top = y + data.pad_top;
    // This is the height from the child's top to the host's bottom less its bottom margin;
    // fill-parent sizes and a fill-parent min_height use it.
    int rest = host_height - data.pad_bottom - top;
    int h;
    if (data.weight > 0) {
      // A weighted child's own margins come out of its share, and the result is clamped at 0.
      h = WeightedShare(host_height - used, total_weight, data.weight) - data.pad_bottom -
          data.pad_top;
      h = std::max(h, 0);
    } else {
      h = ChildHeight(child, data, w, std::max(rest, 0));
      // The minimum applies to the measured heights only.
      if (data.height == LayoutData::kWrapContent || data.height == LayoutData::kDependOnWidth)
        h = std::max(h, data.min_height == LayoutData::kFillParent ? rest : data.min_height);
    }
    int x;
    if (data.alignment == VerticalLayoutData::kLeft) {
      x = data.pad_left;
    } else if (data.alignment == VerticalLayoutData::kRight) {
      x = host_width - data.pad_right - w;
    } else {
      // Centres the child in the space between both margins, rounding down.
      x = data.pad_left + (host_width - data.pad_right - data.pad_left - w) / 2;
    }
    child->SetBounds(x, top, w, h);
    y = top + h + data.pad_bottom;
  }
}

void VerticalLayout::Layout(views::View* host) { LayoutChildren(host, 0); }

gfx::Size VerticalLayout::GetPreferredSize(views::View* host) {
  const int host_height = host->height();
  int width = 0;
  int height = 0;  // also the height used so far
  float total_weight = 0;
  for (int i = 0; i < host->GetChildViewCount(); ++i) {
    views::View* child = host->GetChildViewAt(i);
    if (!child->IsVisible()) continue;
    VerticalLayoutData data = LayoutDataOf<VerticalLayoutData>(child);
    total_weight += data.weight;
    if (data.weight > 0) continue;
    // Uses the full host width, not the width less margins, so a fill-parent child prefers the
    // host's width.
    int w = ChildWidth(child, data, host->width());
    int h = ChildHeight(child, data, w,
                        std::max(host_height - data.pad_bottom - (height + data.pad_top), 0));
    height += data.pad_top + h + data.pad_bottom;
    width = std::max(width, w);
  }
  // Only a positive weight total triggers this; weights that cancel to 0 do not.
  if (total_weight > 0) height = std::max(height, host_height);
  return gfx::Size(width, height);
}

}  // namespace layout
