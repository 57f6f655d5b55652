/*
 * Builds the sheet's button list when it is shown, pushes the sheet as a page on a navigation view
 * and slides the list from above its resting place down to the bottom edge. `items_` keeps the
 * cancel button last, and `sheet_height_` grows one scaled row per item. A button press goes to
 * the listener first. Unless the listener reports it handled, the list slides off below the bottom
 * edge, and FinishClose then pops or deletes the sheet. When ViewAnimationGroup::Create returns
 * null (another slide runs), the list is placed at once instead of sliding.
 */
#include "layout/action_sheet.h"

#include <cstring>

#include "app/gfx/canvas.h"
#include "layout/navigation_view.h"
#include "layout/view_animation_group.h"
#include "views/controls/button/text_button.h"
#include "views/controls/button/text_button_border.h"
#include "views/grid_layout.h"
#include "views/screen_metrics.h"

namespace layout {

namespace {

// The list of buttons: opaque black behind them.
class ButtonList : public views::View {
 public:
  void Paint(gfx::Canvas* canvas) override { canvas->FillRectInt(0xFF000000, 0, 0, width(), height()); }
};

// How far above its resting place the list starts sliding in.
const int kSlideDistance = 100;

}  // namespace

ActionSheet::ActionSheet(const std::u16string& title, const std::u16string& cancel_text,
                         ActionSheetListener* listener)
    : listener_(listener), title_(title), sheet_height_(views::ScaleForScreen(30)) {
  // Cancel is the first entry, so AddItem's insert before the last entry keeps it at the end.
  items_.emplace_back(cancel_text, u"cancel");
}

void ActionSheet::AddItem(const std::u16string& text, const std::u16string& id) {
  // With the cancel entry always present, each choice goes just before it. After adding sms and
  // mail the order is sms, mail, cancel and the height is 3 * ScaleForScreen(30).
  items_.insert(items_.empty() ? items_.end() : items_.end() - 1, std::make_pair(text, id));
  sheet_height_ += views::ScaleForScreen(30);
}

gfx::Rect ActionSheet::RestingBounds() const {
  // Reads the sheet's own size, so it is only meaningful once the sheet has been laid out.
  // Example: a 320-high sheet with three 30-unit rows at scale 1 rests at y 230, 90 high.
  return gfx::Rect(0, height() - sheet_height_, width(), sheet_height_);
}

void ActionSheet::Show(NavigationView* navigation) {
  // Each button gets a column set of its own, with id i, and a row of its own. The padding columns
  // on both sides centre the button in the list.
  list_ = new ButtonList;
  auto* grid = new views::GridLayout(list_);
  list_->SetLayoutManager(grid);
  for (size_t i = 0; i < items_.size(); ++i) {
    auto* button = new views::TextButton(this, items_[i].first);
    button->SetStringId(items_[i].second);
    button->SetBorder(new views::TextButtonBorder);
    button->SetNormalHasBorder(true);
    const int set_id = static_cast<int>(i);
    views::ColumnSet* columns = grid->AddColumnSet(set_id);
    columns->AddPaddingColumn(0.3f, 30);
    columns->AddColumn(views::GridLayout::CENTER, views::GridLayout::LEADING, 0.3f,
                       views::GridLayout::USE_PREF, 0, 0);
    columns->AddPaddingColumn(0.3f, 30);
    grid->StartRow(0, set_id);
    grid->AddView(button);
  }
  AddChildView(list_);
  // The push sizes the sheet to the navigation view, which is why RestingBounds is read only after
  // it.
  navigation->PushView(this, false);
  const gfx::Rect rest = RestingBounds();
  ViewAnimationGroup* group = ViewAnimationGroup::Create(this);
  if (!group) {
    list_->SetBoundsRect(rest);
    return;
  }
  gfx::Rect start = rest;
  // The list starts kSlideDistance higher. A resting y of 230 starts at 130 and slides down.
  start.Offset(0, -kSlideDistance);
  list_->SetBoundsRect(start);
  group->AddBoundsAnimation(list_, start, rest);
  group->Start();
}

void ActionSheet::Paint(gfx::Canvas* canvas) {
  // Covers the whole sheet, not only the list. The screen test expects the white page below to
  // come out grey.
  canvas->FillRectInt(0x7D7D7D7D, 0, 0, width(), height());
}

void ActionSheet::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  bool handled = false;
  // With no listener the press counts as unhandled, and the sheet closes itself.
  if (listener_) listener_->OnActionSheetItem(sender->GetStringId(), &handled);
  // The listener may have deleted the sheet: touch nothing.
  if (handled) return;
  const gfx::Rect rest = RestingBounds();
  ViewAnimationGroup* group = ViewAnimationGroup::Create(this);
  if (!group) {
    // Another slide runs: the sheet stays open for a later tap.
    list_->SetBoundsRect(rest);
    return;
  }
  gfx::Rect gone = rest;
  // Moves the list to y = height(), wholly below the sheet's bottom edge.
  gone.set_y(height());
  group->AddBoundsAnimation(list_, rest, gone);
  // The sheet itself is passed as the completion's second argument; FinishClose ignores the first.
  group->SetCompletion(&ActionSheet::FinishClose, this);
  group->Start();
}

void ActionSheet::FinishClose(void* /*context*/, void* sheet) {
  auto* self = static_cast<ActionSheet*>(sheet);
  views::View* parent = self->GetParent();
  // The parent is checked by class name before the cast, so only a NavigationView parent is asked
  // to pop the sheet.
  if (parent && std::strcmp(parent->GetClassName(), NavigationView::kViewClassName) == 0) {
    static_cast<NavigationView*>(parent)->PopView(self, false, true);
  } else {
    // Taken off its navigation view meanwhile: the sheet is still its own.
    delete self;
  }
}

}  // namespace layout
