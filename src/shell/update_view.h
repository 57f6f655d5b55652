// UpdateView: the page that checks for a newer version of the program,
// shows the running and the newest version with the release notes,
// downloads the offered package with a progress bar and hands it over: a
// patch package to the update mode (a copy of the program), a full package
// to the shell (shell/update_check.h).
//
// The check starts when the page is made; the check and the download run on
// a worker thread each whose end the UI pump reports back. Leaving the page
// ends a running request and joins its worker. UI thread only.
#ifndef WUZO_SHELL_UPDATE_VIEW_H_
#define WUZO_SHELL_UPDATE_VIEW_H_

#include <functional>
#include <memory>
#include <string>

#include "base/file_path.h"
#include "base/message_pump_win.h"
#include "shell/update_check.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Label;
}

namespace layout {
class ProgressView;
class RichLabel;
class TextView;
}

namespace shell {

class UpdateWorker;

class UpdateView : public views::View,
                   public views::ButtonListener,
                   public base::MessagePumpWin::Observer {
 public:
  // The page's states.
  enum State {
    kFailed = 0,       // a message and the back button
    kChecking = 1,     // the check runs
    kOffered = 2,      // a newer version is offered: versions, notes, "update"
    kUpToDate = 3,     // no newer version, or no network
    kDownloading = 4,  // the progress bar
  };

  // A page for the program at `program` (the running executable's path);
  // starts the check at once.
  explicit UpdateView(const FilePath& program);
  ~UpdateView() override;

  UpdateView(const UpdateView&) = delete;
  UpdateView& operator=(const UpdateView&) = delete;

  State state() const { return state_; }
  // Where the line between the versions and the release notes is drawn:
  // its place in the page's design, or just below the versions where a
  // short screen makes them reach further down.
  int DividerY();
  // Told every state the page enters (tests follow the page with it).
  void set_state_listener(std::function<void(State)> listener) { state_listener_ = listener; }
  // The status label's text in the failed and up-to-date states.
  std::u16string status_text() const;

  // The version markup: `words` ("当前版本：", "最新版本：") in grey, then
  // `version` in black, escaped so that any text shows as it is.
  static std::u16string VersionMarkup(const std::u16string& words, const std::u16string& version);

  // views::ButtonListener: "back" leaves the page, "update" downloads.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // base::MessagePumpWin::Observer: download progress.
  void WillProcessMessage(const MSG& msg) override;
  void DidProcessMessage(const MSG& msg) override;
  // views::View:
  void Paint(gfx::Canvas* canvas) override;

 private:
  static void OnThreadEnded(HANDLE thread, void* param);
  void ThreadEnded();
  void SetState(State state, const std::u16string& text);
  void StartDownload();
  // Starts `worker` and watches its end; false (and no worker) when it
  // could not start.
  bool StartWorker(std::unique_ptr<UpdateWorker> worker);
  void StopWorker();

  const FilePath program_;
  layout::ProgressView* progress_ = nullptr;
  views::Label* status_ = nullptr;
  views::View* back_ = nullptr;
  views::View* update_ = nullptr;
  views::View* checking_ = nullptr;
  views::View* simple_view_ = nullptr;
  views::View* complex_view_ = nullptr;
  views::View* unneed_update_view_ = nullptr;
  views::View* back_background_ = nullptr;
  layout::RichLabel* version1_ = nullptr;
  layout::RichLabel* version2_ = nullptr;
  layout::TextView* text_ = nullptr;

  State state_ = kChecking;
  bool checking_flag_ = false;
  UpdateOffer offer_;
  const std::u16string running_version_;
  std::unique_ptr<UpdateWorker> worker_;
  std::function<void(State)> state_listener_;
};

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_VIEW_H_
