// The layout engine's per-child layout records. The layout parser attaches
// one to every child it builds under a vertical, horizontal-grid or relative
// container; the managers of this folder read them. A view owns its record
// (View::SetLayoutData).
//
// A child without a record, or with one of another family, is laid out as
// if it carried the default record of the kind its manager reads; the
// shared size and margin fields of any record here are still honoured.
#ifndef WUZO_LAYOUT_LAYOUT_DATA_H_
#define WUZO_LAYOUT_LAYOUT_DATA_H_

#include "views/view.h"

namespace layout {

// Size and margins, in pixels.
class LayoutData : public views::LayoutData {
 public:
  // Width and height codes; any other value is a fixed size.
  enum { kFillParent = -1, kWrapContent = -2, kDependOnWidth = -3 };

  int width = kWrapContent;
  // kDependOnWidth is meaningful for the height only.
  int height = kWrapContent;
  // 0, kFillParent (at least the rest of the host) or pixels.
  int min_height = 0;
  int pad_right = 0;
  int pad_left = 0;
  int pad_top = 0;
  int pad_bottom = 0;
};

class VerticalLayoutData : public LayoutData {
 public:
  enum Alignment { kLeft = 0, kCenter = 1, kRight = 2 };

  int alignment = kCenter;
  float weight = 0;
};

class GridLayoutData : public LayoutData {
 public:
  float weight = 0;
};

class RelativeLayoutData : public LayoutData {
 public:
  bool align_parent_left = false;
  bool align_parent_right = false;
  bool align_parent_top = false;
  bool align_parent_bottom = false;
  bool center_vertical = false;
  bool center_horizontal = false;
};

// The width `data` gives `child`: `fill_width` for fill parent, the
// preferred width for wrap content, else the fixed width.
int ChildWidth(views::View* child, const LayoutData& data, int fill_width);
// The height `data` gives `child` before any minimum: `fill_height` for fill
// parent, the preferred height for wrap content, the height for `width` when
// it depends on the width, else the fixed height.
int ChildHeight(views::View* child, const LayoutData& data, int width, int fill_height);

// A copy of `view`'s record as a `Record`: the record itself when it is one,
// else the defaults with the size and margin fields of any LayoutData here.
template <class Record>
Record LayoutDataOf(const views::View* view) {
  const views::LayoutData* data = view->GetLayoutData();
  if (const Record* same = dynamic_cast<const Record*>(data)) return *same;
  Record record;
  if (const LayoutData* base = dynamic_cast<const LayoutData*>(data))
    static_cast<LayoutData&>(record) = *base;
  return record;
}

}  // namespace layout

#endif  // WUZO_LAYOUT_LAYOUT_DATA_H_
