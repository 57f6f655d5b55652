// The contents of a message box: a white panel with the caption, the text
// and its buttons, centred on a dimming backdrop that lets the owner's
// image show through. The panel keeps inside the box's area whatever the
// text: a text too tall for it scrolls in its place, and the buttons always
// show.
#ifndef WUZO_PAGE_KIT_MESSAGE_BOX_VIEW_H_
#define WUZO_PAGE_KIT_MESSAGE_BOX_VIEW_H_

#include <string>

#include "platform/win_types.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Label;
}

namespace page_kit {

class PromptScrollView;

// The backdrop around the panel: alpha 0x7D over dark grey.
inline constexpr uint32_t kMessageBoxBackdrop = 0x7D313131;

class MessageBoxView : public views::View, public views::ButtonListener {
 public:
  // `type` is MB_OK (one button) or MB_OKCANCEL (two).
  MessageBoxView(const std::u16string& text, const std::u16string& caption, UINT type);
  ~MessageBoxView() override;

  // The view built for a layout id ("ok", "ok2", "cancel", "caption",
  // "prompt", "button_pad1", ...), or null.
  views::View* GetViewByLayoutId(const std::string& id) const;

  // views::View: the panel centred, at most as tall as this view less the
  // panel's side margin above and below it.
  void Layout() override;

  // views::ButtonListener: "ok" and "ok2" end the dialog with IDOK,
  // "cancel" with IDCANCEL; other buttons do nothing.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  views::Label* caption_ = nullptr;
  views::Label* prompt_ = nullptr;
  // Holds `prompt_` in the panel.
  PromptScrollView* prompt_scroll_ = nullptr;
  views::View* ok_ = nullptr;
  views::View* ok2_ = nullptr;
  views::View* cancel_ = nullptr;
  views::View* main_ = nullptr;
  views::View* button_pad1_ = nullptr;
  views::View* button_pad2_ = nullptr;
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_MESSAGE_BOX_VIEW_H_
