// Textfield: the text-entry view. A display label covers the field and shows
// the text (a '*' per character for passwords, a grey tip while empty); the
// text is edited in a platform edit shown only while it has the focus, made
// once when the field first joins a window. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_TEXTFIELD_TEXTFIELD_H_
#define WUZO_VIEWS_CONTROLS_TEXTFIELD_TEXTFIELD_H_

#include <memory>
#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_types.h"
#include "platform/win_types.h"
#include "views/view.h"

namespace views {

class Background;
class Label;
class NativeTextfieldWrapper;
class Textfield;

// A WM_KEYDOWN (key: virtual key) or WM_CHAR (key: character).
struct TextfieldKeystroke {
  UINT message;
  WORD key;
  UINT repeat_count;
  UINT flags;  // the high word of the message's lParam
};

// Learns of a field's changes and keystrokes, and may take over its
// soft-keyboard handling. Not owned by the field.
class TextfieldController {
 public:
  virtual ~TextfieldController() = default;
  // The user changed the text (the field and its label already show it).
  virtual void ContentsChanged(Textfield* sender, const std::u16string& new_contents) = 0;
  // A key-down or character before the edit sees it; true swallows it.
  virtual bool HandleKeystroke(Textfield* /*sender*/, const TextfieldKeystroke& /*keystroke*/) {
    return false;
  }
  // True keeps the soft keyboard, menu bar and scrolling away.
  virtual bool OnFocusGaining(Textfield* /*sender*/, HWND /*losing*/) { return false; }
  virtual bool OnFocusLosing(Textfield* /*sender*/, HWND /*gaining*/) { return false; }
  virtual void OnFocusGained(Textfield* /*sender*/, HWND /*losing*/) {}
  virtual void OnFocusLost(Textfield* /*sender*/, HWND /*gaining*/) {}
};

class Textfield : public View {
 public:
  static const char kViewClassName[];

  enum StyleFlags {
    STYLE_DEFAULT = 0,
    STYLE_PASSWORD = 1 << 0,
    STYLE_MULTILINE = 1 << 1,
    STYLE_LOWERCASE = 1 << 2,
    STYLE_NUMBER = 1 << 3,
  };
  typedef TextfieldKeystroke Keystroke;

  explicit Textfield(int style = STYLE_DEFAULT);
  ~Textfield() override;
  Textfield(const Textfield&) = delete;
  Textfield& operator=(const Textfield&) = delete;

  void SetController(TextfieldController* controller) { controller_ = controller; }
  TextfieldController* GetController() const { return controller_; }
  int style() const { return style_; }
  bool IsMultiLine() const { return (style_ & STYLE_MULTILINE) != 0; }

  // Sets the text of the field and its edit; reports no change.
  void SetText(const std::u16string& text);
  std::u16string text() const { return text_; }
  // Appends to the text and the edit; the label shows it at its next refresh.
  void AppendText(const std::u16string& text);
  // Takes the edit's text and refreshes the display label.
  void UpdateDisplayLabel();
  void SetTip(const std::u16string& tip) { tip_ = tip; }
  // False keeps the edit shown and the display label hidden.
  void SetDisplayTip(bool display_tip);
  bool display_tip() const { return display_tip_; }
  // The edit's limit, handed over when it is made (0: the platform's).
  void SetMaxCount(int count) { max_count_ = count; }
  int max_count() const { return max_count_; }
  void SetFont(const gfx::Font& font);
  const gfx::Font& GetFont() const { return font_; }
  // Recorded only: neither the label nor the edit shows it.
  void SetTextColor(SkColor color);
  // The display label's background; the field takes ownership.
  void SetUnactiveBackground(Background* background);

  Label* display_label() const { return display_label_; }
  NativeTextfieldWrapper* native_wrapper() const { return native_wrapper_.get(); }

  // View:
  gfx::Size GetPreferredSize() override;
  void Layout() override;
  void SetEnabled(bool flag) override;
  void PaintFocusBorder(gfx::Canvas* canvas) override;
  bool OnMousePressed(const MouseEvent& event) override;
  bool OnMouseDragged(const MouseEvent& event) override;
  void OnMouseReleased(const MouseEvent& event, bool canceled) override;
  void WillTakeFocusByTraversal(bool reverse) override;
  bool SkipDefaultKeyEventProcessing(const KeyEvent& event) override;
  const char* GetClassName() const override;
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override;
  void Focus() override;

 private:
  std::unique_ptr<NativeTextfieldWrapper> native_wrapper_;
  int max_count_ = 0;
  bool display_tip_ = true;
  Label* display_label_ = nullptr;
  TextfieldController* controller_ = nullptr;
  int style_;
  gfx::Font font_;
  std::u16string text_;
  SkColor text_color_ = 0xFF000000;
  bool use_default_text_color_ = true;
  bool native_edit_created_ = false;
  std::u16string tip_;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_TEXTFIELD_TEXTFIELD_H_
