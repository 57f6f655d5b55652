// The frame of every full-screen window: in full screen the program hides the
// phone's task bar and draws its own status bar at the top (signal bars, the
// caption, the time and a battery icon); outside full screen the bar has no
// height and the client view fills the window.
#ifndef WUZO_PAGE_KIT_STATUS_BAR_FRAME_VIEW_H_
#define WUZO_PAGE_KIT_STATUS_BAR_FRAME_VIEW_H_

#include <string>

#include "platform/win_types.h"
#include "views/window/non_client_view.h"

namespace page_kit {

// The status bar's arithmetic, kept apart so it can be checked on its own.
// Signal bars for a raw signal strength: raw × 0.05, truncated.
int SignalBarsForRaw(DWORD raw);
// Battery level 0..34 for a charge in percent.
int BatteryLevelForPercent(int percent);
// The themed battery image for a level 0..34.
std::u16string BatteryImageForLevel(int level);

// Sent to a framed window when a watched system state changed; lParam: which
// (SystemStateBits).
inline constexpr UINT kMsgSystemStateChanged = 0x8066;

// Bits of kMsgSystemStateChanged's lParam, one per watched system state.
enum SystemStateBits : LPARAM {
  kStateSignal = 1,
  kStateOperator = 2,
  kStateTime = 4,
  kStateBattery = 8,
  kStateBluetooth = 16,
  kStateShellMode = 32,
  kStateConnections = 64,
  kStateResetFlags = 128,
  kStateAll = 255,
};

class StatusBarFrameView;

// The system-state handling of every window the bar frames: true, with
// `*result` 0, when `message` is kMsgSystemStateChanged, after `bar` (when
// there is one) re-read the values its lParam names.
bool HandleSystemStateMessage(StatusBarFrameView* bar, UINT message, LPARAM l_param,
                              LRESULT* result);

class StatusBarFrameView : public views::NativeFrameView {
 public:
  explicit StatusBarFrameView(views::WindowWin* window);
  ~StatusBarFrameView() override;

  // Starts watching the seven system-state values for `hwnd` (each change
  // reaches it as kMsgSystemStateChanged with its bit) and reads every
  // value.
  void RegisterNotifications(HWND hwnd);
  // Ends every watch that was made.
  void StopNotifications();
  // Re-reads the values `bits` names; a value that cannot be read keeps its
  // previous one.
  void Update(LPARAM bits);

  void ShowStatusBar();
  void HideStatusBar();
  int status_bar_height() const { return status_bar_height_; }
  int signal_level() const { return signal_level_; }
  int battery_level() const { return battery_level_; }
  const std::u16string& time_text() const { return time_text_; }

  // views::NativeFrameView:
  gfx::Rect GetBoundsForClientView() const override;
  void Paint(gfx::Canvas* canvas) override;

 private:
  int status_bar_height_ = 0;
  int signal_level_ = 0;
  int battery_level_ = 0;
  std::u16string operator_name_;
  std::u16string time_text_;
  bool charging_ = false;
  bool bluetooth_power_ = false;
  bool bluetooth_discoverable_ = false;
  bool shell_mode0_ = false;
  bool shell_mode1_ = false;
  bool wifi_present_ = false;
  bool reset_flag0_ = false;
  bool reset_flag1_ = false;
  bool connection_present_ = false;
  static constexpr int kWatchCount = 7;
  HANDLE notifications_[kWatchCount] = {};
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_STATUS_BAR_FRAME_VIEW_H_
