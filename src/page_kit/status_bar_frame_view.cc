/*
 * Keeps a cached copy of phone state values read from the registry and the power API, and paints
 * them into a strip at the top of the window, with the client view placed below it.
 * RegisterNotifications asks the registry to post kMsgSystemStateChanged to the window, with one
 * bit per watched value, and then reads everything once. The window hands that message to
 * HandleSystemStateMessage, which calls Update to re-read only the values named by the bits.
 * ShowStatusBar and HideStatusBar set the strip height, which GetBoundsForClientView and Paint
 * both use. Update repaints only while that height is positive.
 */
#include "page_kit/status_bar_frame_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/themed_image.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/last_error.h"
#include "platform/phone/power_status.h"
#include "platform/shell/registry_notify.h"
#include "platform/storage/registry.h"
#include "views/screen_metrics.h"
#include "views/window/window_win.h"

namespace page_kit {

namespace {

// Unscaled bar height; ShowStatusBar scales it for the screen.
constexpr int kStatusBarHeight = 20;
// Highest battery level; BatteryLevelForPercent maps 0..100 percent onto 0..34.
constexpr int kMaxBatteryLevel = 34;
constexpr size_t kMaxOperatorName = 50;
constexpr SkColor kWhite = 0xFFFFFFFF;

// Reads into a local first, so `*value` stays untouched when the key, the query or the type fails.
// The key is closed before the result is checked.
bool ReadDword(HKEY root, const char16_t* path, const char16_t* name, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD size = sizeof(*value);
  DWORD read = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_DWORD)
    return false;
  *value = read;
  return true;
}

// The buffer has one more character than `max_chars`. A longer value makes the query fail with
// ERROR_MORE_DATA, which leaves `*value` as it was.
bool ReadText(HKEY root, const char16_t* path, const char16_t* name, size_t max_chars,
              std::u16string* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  std::u16string buffer(max_chars + 1, u'\0');
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
  LONG result =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ)
    return false;
  // `size` is in bytes and includes any stored terminator, so it is cut at the first NUL. For
  // example, "Abc" is 8 bytes, which is 4 chars, "Abc\0", which becomes "Abc".
  buffer.resize(std::min<size_t>(size / sizeof(char16_t), max_chars));
  size_t end = buffer.find(u'\0');
  if (end != std::u16string::npos)
    buffer.resize(end);
  *value = buffer;
  return true;
}

// The time as the phone shows it in its bar: hours and minutes of the
// phone's clock.
std::u16string FormatTimeNoSeconds() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[12];
  // `% 100u` keeps each field to two digits, so "HH:MM" plus its NUL fits in 12 chars.
  std::snprintf(text, sizeof(text), "%02u:%02u", now.wHour % 100u, now.wMinute % 100u);
  return UTF8ToUTF16(text);
}

// Counts a lookup that yields an empty bitmap as a miss, so callers fall back or skip.
bool Themed(const char* name, SkBitmap* image) {
  return layout::GetThemedImage(name, image) && !image->empty();
}

}  // namespace

// Truncates toward zero. For example, raw 90 gives 4.5, which gives 4 bars.
int SignalBarsForRaw(DWORD raw) {
  return static_cast<int>(raw * 0.05);
}

// Multiplies before dividing to keep precision. For example, 50 gives 1700 / 100 = 17. Anything
// over 100, such as 255, is capped at 34.
int BatteryLevelForPercent(int percent) {
  return std::min(percent * kMaxBatteryLevel / 100, kMaxBatteryLevel);
}

// For example, level 17 gives 0.5, which fails `< 0.5`, so "stat_sys_battery_60" is chosen. Level
// 1 gives about 0.03, so "stat_sys_battery_0" is chosen.
std::u16string BatteryImageForLevel(int level) {
  const double fraction = static_cast<double>(level) / kMaxBatteryLevel;
  if (fraction < 0.05) return u"stat_sys_battery_0";
  if (fraction < 0.15) return u"stat_sys_battery_10";
  if (fraction < 0.25) return u"stat_sys_battery_20";
  if (fraction < 0.5) return u"stat_sys_battery_40";
  if (fraction < 0.7) return u"stat_sys_battery_60";
  if (fraction < 0.9) return u"stat_sys_battery_80";
  return u"stat_sys_battery_100";
}

bool HandleSystemStateMessage(StatusBarFrameView* bar, UINT message, LPARAM l_param,
                              LRESULT* result) {
  // Other messages return false so the caller handles them. A null `bar` still consumes this one.
  if (message != kMsgSystemStateChanged)
    return false;
  if (bar)
    bar->Update(l_param);
  *result = 0;
  return true;
}

StatusBarFrameView::StatusBarFrameView(views::WindowWin* window) : NativeFrameView(window) {}

StatusBarFrameView::~StatusBarFrameView() {
  StopNotifications();
}

void StatusBarFrameView::RegisterNotifications(HWND hwnd) {
  struct Watched {
    HKEY root;
    const char16_t* key;
    const char16_t* value;
    SystemStateBits bit;
  };
  // Two entries share kStateConnections, so a change to either re-reads both connection values.
  // Operator name has no watch and is read only when its bit arrives, as in the kStateAll pass
  // below.
  static const Watched kWatched[kWatchCount] = {
      {HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", kStateSignal},
      {HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time", kStateTime},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main", kStateBattery},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", kStateBluetooth},
      {HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode",
       kStateShellMode},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"WiFi", kStateConnections},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count", kStateConnections},
  };
  for (int i = 0; i < kWatchCount; ++i) {
    const Watched& w = kWatched[i];
    // A failed registration leaves a null slot, which StopNotifications skips.
    if (FAILED(RegistryNotifyWindow(w.root, w.key, w.value, hwnd, kMsgSystemStateChanged,
                                    static_cast<DWORD>(w.bit), nullptr, &notifications_[i])))
      notifications_[i] = nullptr;
  }
  // Fills every cached value at once; kStateAll also clears the reset flags.
  Update(kStateAll);
}

void StatusBarFrameView::StopNotifications() {
  for (HREGNOTIFY& notification : notifications_) {
    if (notification)
      RegistryCloseNotification(notification);
    // Nulling each slot makes a second call, such as the destructor's, a no-op.
    notification = nullptr;
  }
}

void StatusBarFrameView::Update(LPARAM bits) {
  static const char16_t kPhone[] = u"System\\State\\Phone";
  static const char16_t kHardware[] = u"System\\State\\Hardware";
  DWORD value = 0;
  if ((bits & kStateSignal) &&
      ReadDword(HKEY_LOCAL_MACHINE, kPhone, u"Signal Strength Raw", &value))
    signal_level_ = SignalBarsForRaw(value);
  if (bits & kStateOperator)
    ReadText(HKEY_LOCAL_MACHINE, kPhone, u"Current Operator Name", kMaxOperatorName,
             &operator_name_);
  if (bits & kStateTime)
    time_text_ = FormatTimeNoSeconds();
  if (bits & kStateBattery) {
    SYSTEM_POWER_STATUS_EX2 power{};
    // If the call fails, both the battery level and the charging flag keep their previous values.
    if (GetSystemPowerStatusEx2(&power, sizeof(power), FALSE)) {
      battery_level_ = BatteryLevelForPercent(power.BatteryLifePercent);
      charging_ = (power.BatteryFlag & BATTERY_FLAG_CHARGING) != 0;
    }
  }
  if ((bits & kStateBluetooth) && ReadDword(HKEY_LOCAL_MACHINE, kHardware, u"Bluetooth", &value)) {
    // Bit 1 means powered and bit 4 means discoverable.
    bluetooth_power_ = (value & 1) != 0;
    bluetooth_discoverable_ = (value & 4) != 0;
  }
  if ((bits & kStateShellMode) &&
      ReadDword(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode",
                &value)) {
    // A mode other than 0 or 1 clears both flags.
    shell_mode0_ = value == 0;
    shell_mode1_ = value == 1;
  }
  if (bits & kStateConnections) {
    if (ReadDword(HKEY_LOCAL_MACHINE, kHardware, u"WiFi", &value))
      wifi_present_ = (value & 2) != 0;
    if (ReadDword(HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count", &value))
      connection_present_ = value != 0;
  }
  if (bits & kStateResetFlags) {
    reset_flag0_ = false;
    reset_flag1_ = false;
  }
  // While the bar is hidden, values are cached without a repaint.
  if (status_bar_height_ > 0)
    SchedulePaint();
}

void StatusBarFrameView::ShowStatusBar() {
  // Only sets the height; nothing here relays out or repaints.
  status_bar_height_ = views::ScaleForScreen(kStatusBarHeight);
}

void StatusBarFrameView::HideStatusBar() {
  status_bar_height_ = 0;
}

gfx::Rect StatusBarFrameView::GetBoundsForClientView() const {
  // The client view starts below the bar. `max` keeps its height at 0 when the window is shorter
  // than the bar.
  return gfx::Rect(0, status_bar_height_, width(), std::max(0, height() - status_bar_height_));
}

void StatusBarFrameView::Paint(gfx::Canvas* canvas) {
  // A hidden bar skips all painting, including the base View::Paint.
  if (status_bar_height_ <= 0)
    return;
  const int bar = status_bar_height_;
  views::View::Paint(canvas);
  SkBitmap image;
  // The themed background is stretched to the bar; without it, the bar is a solid fill.
  if (Themed("title_bg", &image))
    canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), 0, 0, width(), bar,
                                 true);
  else
    canvas->FillRectInt(0xFF2B4A6F, 0, 0, width(), bar);  // built-in bar colour

  // Bars are bottom-aligned 3 px above the bar's bottom with 1 px gaps. `last_width` stays 3 when
  // no signal image is drawn.
  int x = 6;
  int last_width = 3;
  for (int i = 1; i <= signal_level_; ++i) {
    SkBitmap signal;
    if (!Themed(("signal" + std::to_string(i)).c_str(), &signal))
      continue;
    canvas->DrawBitmapInt(signal, x, bar - 3 - signal.height());
    x += signal.width() + 1;
    last_width = signal.width();
  }

  gfx::Font font = ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BaseFont);
  // The caption's x comes from the last bar width. For example, 3 gives 5 * 3 + 13 = 28.
  canvas->DrawStringInt(u"通讯簿", font, kWhite, 5 * last_width + 13, 0, width(), bar);
  canvas->DrawStringWithFlags(time_text_, font, kWhite, 0, 0, width(), bar,
                              gfx::Canvas::TEXT_ALIGN_CENTER);

  SkBitmap battery;
  if (Themed(WideToUTF8(BatteryImageForLevel(battery_level_)).c_str(), &battery)) {
    // The icon is centred vertically, with a right margin equal to its top margin. For example, a
    // bar of 20 and an image of 14 give a margin of 3.
    const int margin = (bar - battery.height()) / 2;
    canvas->DrawBitmapInt(battery, width() - margin - battery.width(), margin);
  }
}

}  // namespace page_kit
