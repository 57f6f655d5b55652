// Drives the program as a newcomer does, from inside the program's own UI
// thread: a timer looks at what the screen shows (the views of the
// foreground window) and, once a step's screen is there, saves it and taps or
// types with injected pen and key input. The steps run in order; the run
// fails when a step finds the screen in a state it cannot go on from.
#ifndef WUZO_TESTS_DEMO_DEMO_DRIVER_H_
#define WUZO_TESTS_DEMO_DEMO_DRIVER_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "views/view.h"

namespace demo {

class Driver {
 public:
  // What a step does on a tick: kWait when its screen is not there yet.
  enum class Result { kWait, kDone, kFailed };
  struct Step {
    std::string name;
    std::function<Result()> run;
  };

  // Screens are saved into `out` as "<name>-WxH.png".
  explicit Driver(std::string out);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  void Add(std::string name, std::function<Result()> run);
  // Starts the timer; `finished` is called on the UI thread with the outcome
  // once the last step is done or a step failed (the failing step's name and
  // why, empty on success).
  void Start(std::function<void(const std::string& failure)> finished);

  // For the steps: the root view of the foreground window (a message box
  // while one shows), or null.
  static views::View* ForegroundRoot();
  // `view` when it and its parents are visible and it has been laid out.
  static views::View* Shown(views::View* view);
  // Taps the middle of `view` with the pen (delivered by the loop later).
  static void Tap(views::View* view);
  static void TapAt(int x, int y);
  // Puts the pen down on the middle of `view`, and lifts it there.
  static void Press(views::View* view);
  static void Release(views::View* view);
  // True while the soft keyboard is up over the middle of `view`.
  static bool CoveredByKeyboard(views::View* view);
  // The prompt text of the message box that shows, or empty when none does.
  static std::u16string MessageBoxText();
  // Taps the message box's OK; false when no box shows one.
  static bool AnswerMessageBox();

  // Saves the screen as "<name>-WxH.png" in the output folder.
  bool Save(const std::string& name);
  // Where Save(name) puts the screen.
  std::string SavedPath(const std::string& name) const;
  // Makes the running step fail with `why` (returns kFailed).
  Result Fail(const std::string& why);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param);
  void Tick();

  const std::string out_;
  HWND hwnd_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
  DWORD step_start_ = 0;
  bool in_tick_ = false;
  std::string why_;
  std::function<void(const std::string&)> finished_;
};

// The first `T` at or below `view` that shows, or null.
template <class T>
T* FindShown(views::View* view) {
  if (!view || !view->IsVisible()) return nullptr;
  if (T* found = dynamic_cast<T*>(view)) return Driver::Shown(found) ? found : nullptr;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (T* found = FindShown<T>(view->GetChildViewAt(i))) return found;
  return nullptr;
}

}  // namespace demo

#endif  // WUZO_TESTS_DEMO_DEMO_DRIVER_H_
