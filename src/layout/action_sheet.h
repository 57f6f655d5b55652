// ActionSheet: a menu of choices at the bottom of the screen over the
// dimmed page: one text button per choice, stacked, with a cancel button
// last. It is pushed as a page on a navigation view, its list sliding up
// into place; a tap tells the listener which choice it was, and then the
// sheet slides away and deletes itself unless the listener has handled the
// choice itself.
//
// After Show the sheet belongs to the view tree: the caller never deletes
// it. The listener is not owned. UI thread only.
#ifndef WUZO_LAYOUT_ACTION_SHEET_H_
#define WUZO_LAYOUT_ACTION_SHEET_H_

#include <string>
#include <utility>
#include <vector>

#include "views/controls/button/button.h"
#include "views/view.h"

namespace layout {

class NavigationView;

class ActionSheetListener {
 public:
  // The choice with `id` was tapped ("cancel" for the cancel button).
  // Setting `*handled` says the listener has dealt with the sheet (it may
  // already have popped and deleted it): the sheet then does nothing more.
  virtual void OnActionSheetItem(const std::u16string& id, bool* handled) = 0;

 protected:
  virtual ~ActionSheetListener() = default;
};

class ActionSheet : public views::View, public views::ButtonListener {
 public:
  // A sheet with only the cancel button, whose id is "cancel".
  ActionSheet(const std::u16string& title, const std::u16string& cancel_text,
              ActionSheetListener* listener);

  // Adds a choice before the cancel button. REQUIRES: before Show.
  void AddItem(const std::u16string& text, const std::u16string& id);

  // Pushes the sheet on `navigation` (not null) and slides its list in; at
  // once when another view animation runs.
  void Show(NavigationView* navigation);

  // The choices (text, id) in display order, the cancel button last.
  const std::vector<std::pair<std::u16string, std::u16string>>& items() const { return items_; }
  int sheet_height() const { return sheet_height_; }
  // The list of buttons; null before Show.
  views::View* list() const { return list_; }

  // View: dims the page below.
  void Paint(gfx::Canvas* canvas) override;
  // ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  // Where the list rests: along the bottom edge.
  gfx::Rect RestingBounds() const;
  // Completion of the slide out: pops and deletes the sheet.
  static void FinishClose(void* context, void* sheet);

  ActionSheetListener* listener_;
  std::vector<std::pair<std::u16string, std::u16string>> items_;
  std::u16string title_;
  views::View* list_ = nullptr;
  int sheet_height_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_ACTION_SHEET_H_
