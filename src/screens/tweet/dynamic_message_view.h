// DynamicMessageView: one feed item: the author's avatar and name, the
// item's time, its content in a scrollable area and a bottom bar with the
// comment and like counts and an optional green tag. A tap on the avatar
// folds or unfolds the item; a tap elsewhere opens its pictures in the
// picture pager on the navigation view it lies in.
//
// Layouts create it with the element "DynamicMessageView" once
// RegisterDynamicMessageElement has run. The view owns its copy of the
// item. UI thread only.
#ifndef WUZO_SCREENS_TWEET_DYNAMIC_MESSAGE_VIEW_H_
#define WUZO_SCREENS_TWEET_DYNAMIC_MESSAGE_VIEW_H_

#include "app/gfx/font.h"
#include "layout/drag_tracking_view.h"
#include "tweet/tweet_record.h"

namespace views {
class View;
}

class DynamicMessageView : public layout::DragTrackingView {
 public:
  DynamicMessageView();
  ~DynamicMessageView() override;

  DynamicMessageView(const DynamicMessageView&) = delete;
  DynamicMessageView& operator=(const DynamicMessageView&) = delete;

  // The item shown; a new view shows an empty one.
  const TweetRecord& item() const { return item_; }
  void set_item(const TweetRecord& item) { item_ = item; }
  bool folded() const { return folded_; }
  // The layout's scroll view ("drag"); null when the layout did not parse.
  views::View* content() const { return drag_; }

  // views::View:
  int GetHeightForWidth(int width) override;
  void Layout() override;
  void Paint(gfx::Canvas* canvas) override;
  // layout::DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  // Draws the bottom bar's texts and the tag on the baseline box at `y`.
  void PaintCounts(gfx::Canvas* canvas, int y);

  TweetRecord item_;
  const gfx::Font name_font_;
  const gfx::Font body_font_;
  bool folded_ = true;
  views::View* drag_ = nullptr;
  views::View* text_ = nullptr;
  views::View* images_ = nullptr;
  views::View* loading_ = nullptr;
};

// Makes the element "DynamicMessageView" known to the layout parser. The
// program's start-up calls it; calling it again changes nothing.
void RegisterDynamicMessageElement();

#endif  // WUZO_SCREENS_TWEET_DYNAMIC_MESSAGE_VIEW_H_
