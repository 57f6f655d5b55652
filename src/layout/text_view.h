// TextView: shows a StyledText at the view's full width in the default
// font, and tells how high the text is for a width (10 pixels without one).
//
// UI thread only.
#ifndef WUZO_LAYOUT_TEXT_VIEW_H_
#define WUZO_LAYOUT_TEXT_VIEW_H_

#include "base/scoped_refptr.h"
#include "layout/styled_text.h"
#include "views/view.h"

namespace layout {

class TextView : public views::View {
 public:
  TextView() = default;

  // Shares `text` (may be null).
  void SetStyledText(StyledText* text) { text_ = text; }
  StyledText* styled_text() const { return text_.get(); }

  // View:
  int GetHeightForWidth(int width) override;
  void Paint(gfx::Canvas* canvas) override;

 private:
  scoped_refptr<StyledText> text_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_TEXT_VIEW_H_
