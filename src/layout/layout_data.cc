/*
 * Turns a width or height code into pixels, testing each code before treating the value as a fixed
 * size. ChildHeight takes the already resolved width, which a height depending on the width needs.
 */
#include "layout/layout_data.h"

namespace layout {

int ChildWidth(views::View* child, const LayoutData& data, int fill_width) {
  if (data.width == LayoutData::kFillParent) return fill_width;
  if (data.width == LayoutData::kWrapContent) return child->GetPreferredSize().width();
  return data.width;
}

int ChildHeight(views::View* child, const LayoutData& data, int width, int fill_height) {
  if (data.height == LayoutData::kFillParent) return fill_height;
  if (data.height == LayoutData::kWrapContent) return child->GetPreferredSize().height();
  if (data.height == LayoutData::kDependOnWidth) return child->GetHeightForWidth(width);
  return data.height;
}

}  // namespace layout
