// SettingView: the settings page the message page pushes. Its buttons open
// the account pages, run a contact synchronisation, switch the message
// sound and vibration, open the update, about and partner pages, log out
// and quit; its command handler also knows full screen, fuzzy search, the
// companion service, full-size avatars, the start page, the network and
// traffic pages. It refreshes its login line when the login changes (it
// watches the UI thread's messages). UI thread only.
#ifndef WUZO_SHELL_SETTING_VIEW_H_
#define WUZO_SHELL_SETTING_VIEW_H_

#include <string>

#include "app/gfx/font.h"
#include "base/message_pump_win.h"
#include "page_kit/account_page_util.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class TextButton;
}

namespace shell {

class SettingView : public views::View,
                    public views::ButtonListener,
                    public base::MessagePumpWin::Observer {
 public:
  SettingView();
  ~SettingView() override;

  SettingView(const SettingView&) = delete;
  SettingView& operator=(const SettingView&) = delete;

  // Runs the command `id` as its button would.
  void RunCommand(const std::u16string& id);

  // The lines of the login, sound and vibration buttons.
  std::u16string login_line() const;
  std::u16string sound_line() const;
  std::u16string shock_line() const;
  bool partner_visible() const;

  // Hides "sync_progress", shows "sync" and lays out the "group" view.
  virtual void ShowSyncButton();

  // views::View: the login line is fitted to its button's new width.
  void Layout() override;
  // views::ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // base::MessagePumpWin::Observer: login, verify-code, card and profile
  // changes refresh the login line.
  void WillProcessMessage(const MSG& msg) override;
  void DidProcessMessage(const MSG& msg) override;

 private:
  void SetSoundLines();
  // The login line; `refresh` picks the texts of a refresh.
  void SetLoginLine(bool refresh);
  // Draws a login line longer than its button (a guest's, a long name) in a
  // smaller font rather than cut its end off.
  void FitLoginLine();
  void LayOutGroup();
  void OpenUpgrade();
  // The synchronisation behind its progress overlay, then its result.
  void RunContactSync();
  // The assistant account's portal, for the user's feedback.
  void OpenFeedback();
  // Unless something is still being sent or fetched: stops what sends for
  // the owner (shares, comments, the messaging pump), then logs out.
  void LogOut();
  void DownloadOriginalImages();
  // Pushes `page` on this page's stack; a refused slide pushes it at once.
  void Push(views::View* page, bool animated);

  views::View* group_ = nullptr;
  views::View* sync_progress_ = nullptr;
  views::TextButton* mynamecard_ = nullptr;
  // The login line's font as the layout gives it.
  gfx::Font login_font_;
  views::TextButton* sound_ = nullptr;
  views::TextButton* shock_ = nullptr;
  views::View* sync_ = nullptr;
  views::View* logout_ = nullptr;
  views::View* dorvane_ = nullptr;
  page_kit::PageLife life_;
};

}  // namespace shell

#endif  // WUZO_SHELL_SETTING_VIEW_H_
