/*
 * Tests the soft keyboard: where its panel sits on each screen size, how showing and hiding are
 * reported, what the panel draws, and that pen taps on its keys type into the focused window.
 * Checks that need a given screen size run in a child process (sip_rect, sip_typed_screen) chosen
 * by WUZO_SCREEN, and each child reports which check failed through its exit code. Typist shows
 * the keyboard, then builds a window whose EDIT control holds the focus, and drives the keys
 * through SipTapper. SipTest resets the shell before and after each test, so a shown keyboard or a
 * forced failure does not carry into the next test.
 */
#include "platform/shell/sip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/gdi_surface.h"
#include "platform/user/edit_control.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/shell/menubar.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "platform/shell/shell.h"
#include "platform/shell/sip_keyboard.h"
#include "platform/shell/sip_test_util.h"
#include "platform/user/window.h"
#include "testing/child_process.h"

namespace {

// Equal only when all four edges match.
bool SameKeyboardRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Checks the keyboard's rectangle on this process's screen against argv:
// left top right bottom. Exit codes tell which check failed.
WUZO_CHILD_MAIN(sip_rect) {
  // The program name plus the four edges; any other count stops before argv is read.
  if (argc != 5) return 10;
  // std::atoi gives 0 for text that is not a number, so a bad argument shows up later as a
  // rectangle mismatch (12 or 16), not here.
  const RECT expected{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                      std::atoi(argv[4])};
  SIPINFO info{};
  info.cbSize = sizeof(info);
  // Reported before the keyboard was ever shown.
  if (!SipGetInfo(&info)) return 11;
  if (!SameKeyboardRect(expected, info.rcSipRect)) return 12;
  // A new process must start with the keyboard hidden.
  if (info.fdwFlags & SIPF_ON) return 13;
  if (!SipShowIM(SIPF_ON)) return 14;
  // Clears the record so the second read cannot pass on values left by the first; cbSize has to be
  // set again because the reset zeroes it.
  info = SIPINFO{};
  info.cbSize = sizeof(info);
  if (!SipGetInfo(&info) || !(info.fdwFlags & SIPF_ON)) return 15;
  if (!SameKeyboardRect(expected, info.rcSipRect)) return 16;
  // Showing the keyboard shrinks the visible desktop to end where the panel begins; on 240x320 the
  // panel's top is 214, so the visible desktop's bottom must be 214.
  if (info.rcVisibleDesktop.bottom != expected.top) return 17;
  // The panel is on the screen, over any application window.
  HWND hit = WindowFromPoint(POINT{expected.left + 1, expected.bottom - 1});
  if (!hit || !IsWindowVisible(hit)) return 18;
  RECT placed{};
  GetWindowRect(hit, &placed);
  // The window found there must be the panel itself, placed exactly at the reported rectangle, not
  // some other window that covers the point.
  if (!SameKeyboardRect(expected, placed)) return 19;
  return 0;
}

// A window with a focused EDIT control under the keyboard panel.
class Typist : public platform::shell::SipTapper {
 public:
  // The default 0 makes a single-line edit.
  explicit Typist(DWORD edit_style = 0) {
    platform::InitScreen();
    platform::InstallWindowSurfaces();
    // The keyboard first: the shell's bars set the work area.
    SipShowIM(SIPF_ON);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    // COLOR_WINDOW + 1 is the Win32 way of naming a system colour as a class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"WuzoSipTestParent";
    RegisterClassW(&wc);
    RECT work = platform::WorkArea();
    // Starts at the work area's top, as wide as the screen (work.right) and 120 pixels tall.
    parent_ = CreateWindowW(u"WuzoSipTestParent", u"", WS_POPUP | WS_VISIBLE, 0, work.top,
                            work.right, 120, nullptr, nullptr, nullptr, nullptr);
    // Activation and then focus make the edit the keyboard-focus window that the taps type into.
    SetActiveWindow(parent_);
    // A multi-line edit gets room for more than one line.
    const int height = (edit_style & ES_MULTILINE) ? 80 : 30;
    edit_ = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | edit_style, 8, 8,
                            work.right - 16, height, parent_, nullptr, nullptr, nullptr);
    SetFocus(edit_);
    // Lets the creation, activation and focus messages settle before the first tap.
    platform::RunUntilIdle();
  }
  ~Typist() {
    // Destroying the parent takes its child edit with it; running the queue handles those messages
    // before the class is unregistered.
    DestroyWindow(parent_);
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoSipTestParent", nullptr);
  }

  std::u16string Text() const {
    // One more unit than the text's length for the terminating null that GetWindowTextW writes;
    // resizing to the returned count drops it, so "ab" gives a buffer of 3 and a result of "ab".
    std::u16string text(GetWindowTextLengthW(edit_) + 1, u'\0');
    text.resize(GetWindowTextW(edit_, &text[0], static_cast<int>(text.size())));
    return text;
  }

 private:
  HWND parent_ = nullptr;
  HWND edit_ = nullptr;
};

// Types on the panel of this process's screen and saves the screen as a PNG
// at argv[1], with the symbols layout up when argv[2] is "symbols".
WUZO_CHILD_MAIN(sip_typed_screen) {
  // argv[1] is the PNG path and argv[2] the layout.
  if (argc != 3) return 10;
  Typist typist;
  // The shift capitalises only the W; \x01 taps the switch key. The literal is split after \x01 so
  // the following 42 is not read as more hex digits of the same escape.
  if (!typist.Tap(Typist::kShift) || !typist.TapAll(u"Wuzo \x01" u"42!")) return 11;
  if (typist.Text() != u"Wuzo 42!") return 12;
  // The letters with the shift on, or the digits and symbols.
  if (std::string(argv[2]) == "letters" && (!typist.TapAll(u"\x01") || !typist.Tap(Typist::kShift)))
    return 13;
  // Forces a full repaint so the saved PNG shows the panel as it is now.
  platform::InvalidateScreen();
  return platform::SaveScreenPng(argv[1]) ? 0 : 15;
}

class SipTest : public ::testing::Test {
 protected:
  // A clean shell state, so a keyboard shown by an earlier test does not change this one.
  void SetUp() override { platform::shell::ResetForTesting(); }
  void TearDown() override {
    platform::shell::ResetForTesting();
    // Drains the messages left by the reset before the next test begins.
    platform::RunUntilIdle();
  }
};

}  // namespace

// Each size needs its own process, chosen by WUZO_SCREEN. The keyboard sits on the menu bar band:
// on 240x320 the 26-pixel band leaves a bottom of 320 − 26 = 294 and an 80-pixel keyboard gives a
// top of 214; on 480x640 it is 640 − 52 = 588 and 588 − 160 = 428.
TEST_F(SipTest, KeyboardSitsAboveTheMenuBarBandOnEveryScreenSize) {
  struct Case {
    const char* screen;
    RECT sip;
  } cases[] = {
      {"240x320", {0, 214, 240, 294}},  // 26-pixel menu bar, 80-pixel keyboard
      {"320x240", {0, 134, 320, 214}},
      {"480x640", {0, 428, 480, 588}},  // high resolution: 52 and 160
      {"480x800", {0, 588, 480, 748}},
      {"800x480", {0, 268, 800, 428}},
  };
  for (const Case& c : cases) {
    // The edges go to the child as decimal text, in the left, top, right, bottom order that
    // sip_rect reads.
    std::vector<std::string> args = {std::to_string(c.sip.left), std::to_string(c.sip.top),
                                     std::to_string(c.sip.right), std::to_string(c.sip.bottom)};
    // A nonzero exit names the failed check, and the screen size is printed with it.
    EXPECT_EQ(0, wuzo_testing::RunChild("sip_rect", args, {{"WUZO_SCREEN", c.screen}}))
        << c.screen;
  }
}

TEST_F(SipTest, ShowAndHideAreReportedAndOtherFlagsRefused) {
  SIPINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(SipShowIM(SIPF_ON));
  ASSERT_TRUE(SipGetInfo(&info));
  // Masked, because only the on bit is checked and other bits may be set.
  EXPECT_EQ(static_cast<DWORD>(SIPF_ON), info.fdwFlags & SIPF_ON);
  RECT up = info.rcSipRect;
  ASSERT_TRUE(SipShowIM(SIPF_OFF));
  ASSERT_TRUE(SipGetInfo(&info));
  EXPECT_EQ(0u, info.fdwFlags & SIPF_ON);
  // Hiding keeps the same rectangle on report.
  EXPECT_TRUE(SameKeyboardRect(up, info.rcSipRect));
  // Once hidden, nothing answers a hit test inside the panel's area.
  EXPECT_EQ(nullptr, WindowFromPoint(POINT{up.left + 1, up.top + 1}));

  // A value other than the show and hide flags is refused with ERROR_INVALID_PARAMETER and leaves
  // the keyboard hidden.
  EXPECT_FALSE(SipShowIM(2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_FALSE(platform::shell::State().sip_up);
}

TEST_F(SipTest, BadRecordOrForcedFailureLeavesTheRecordUntouched) {
  SIPINFO info{};
  // A cbSize that does not match the record is refused, as is a null record.
  info.cbSize = 48 + 1;
  EXPECT_FALSE(SipGetInfo(&info));
  EXPECT_FALSE(SipGetInfo(nullptr));

  info = SIPINFO{};
  info.cbSize = sizeof(info);
  platform::shell::SetSipInfoFailsForTesting(true);
  // A forced failure must not write the record, so its top stays at the 0 it was zeroed to.
  EXPECT_FALSE(SipGetInfo(&info));
  EXPECT_EQ(0, info.rcSipRect.top);
  platform::shell::SetSipInfoFailsForTesting(false);
  // Clearing the flag makes the same call succeed again.
  EXPECT_TRUE(SipGetInfo(&info));
}

TEST_F(SipTest, KeyboardPanelIsDrawnOnTheScreen) {
  platform::InitScreen();
  platform::InstallWindowSurfaces();
  ASSERT_TRUE(SipShowIM(SIPF_ON));
  // Lets the panel paint before the screen is captured.
  platform::RunUntilIdle();
  SIPINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(SipGetInfo(&info));
  const RECT sip = info.rcSipRect;

  const char* dir = std::getenv("TMPDIR");
  // The process id in the name keeps parallel runs apart.
  std::string path = std::string(dir ? dir : "/tmp") + "/wuzo_sip_" + std::to_string(getpid()) +
                     ".png";
  platform::InvalidateScreen();
  ASSERT_TRUE(platform::SaveScreenPng(path));

  // Holds the screen lock while the pixels are counted, so no drawing changes them in between.
  std::lock_guard<std::mutex> hold(platform::ScreenLock());
  platform::Surface screen = platform::ScreenSurface();
  // The screen is 16-bit RGB565, one uint16_t per pixel in each row.
  auto at = [&](int x, int y) { return reinterpret_cast<uint16_t*>(screen.Row(y))[x]; };
  // Above the keyboard the screen is untouched; the task bar is a dark band.
  EXPECT_EQ(0, at(sip.right / 2, sip.top - 1));
  // The top row holds the task bar, so it is not black.
  EXPECT_NE(0, at(sip.right / 2, 1));
  // The panel: its grey frame, and light keys with dark letters.
  int light = 0, dark = 0, grey = 0;
  for (int y = sip.top; y < sip.bottom; ++y) {
    for (int x = sip.left; x < sip.right; ++x) {
      unsigned r, g, b;
      platform::UnpackRgb565(at(x, y), &r, &g, &b);
      // Each channel above 0xe0 counts as light, all three below 0x60 as dark, anything else as
      // grey.
      if (r > 0xe0 && g > 0xe0 && b > 0xe0) ++light;
      else if (r < 0x60 && g < 0x60 && b < 0x60) ++dark;
      else ++grey;
    }
  }
  // For a 240x80 panel the area is 19200, so more than 6400 light and 960 grey pixels are needed.
  const int area = (sip.right - sip.left) * (sip.bottom - sip.top);
  EXPECT_GT(light, area / 3);
  EXPECT_GT(grey, area / 20);
  EXPECT_GT(dark, 30);
  // Below the keyboard, where the menu bar goes, nothing is drawn.
  EXPECT_EQ(0, at(sip.right / 2, sip.bottom));
  // Set WUZO_KEEP_SCREEN_PNG to keep the picture for a look.
  if (!std::getenv("WUZO_KEEP_SCREEN_PNG")) std::remove(path.c_str());
}

TEST_F(SipTest, PenTapsOnTheKeysTypeWhatTheyShowIntoTheFocusedEdit) {
  Typist typist;
  // Shift holds for one letter; the switch key gives digits and symbols and
  // takes them back.
  ASSERT_TRUE(typist.Tap(Typist::kShift));
  ASSERT_TRUE(typist.TapAll(u"Hi, wuzo."));
  EXPECT_EQ(u"Hi, wuzo.", typist.Text());
  // " " taps the space bar; the first \x01 brings up the digits and the second brings back the
  // letters. The literal is split so that 1 is not read as more hex digits of \x01.
  ASSERT_TRUE(typist.TapAll(u" \x01" u"1@(+)=?/&\x01" u"ok"));
  EXPECT_EQ(u"Hi, wuzo. 1@(+)=?/&ok", typist.Text());
  // The backspace takes back one character at a time.
  ASSERT_TRUE(typist.Tap(Typist::kBackspace));
  ASSERT_TRUE(typist.Tap(Typist::kBackspace));
  EXPECT_EQ(u"Hi, wuzo. 1@(+)=?/&", typist.Text());
  // A pen that slides off its key before lifting types nothing.
  const RECT sip = typist.panel();
  // The pen goes down inside the panel, slides 20 pixels above it and lifts there, so up and down
  // are not on the same key.
  platform::InjectPen(platform::PenAction::kDown, POINT{sip.left + 5, sip.top + 5});
  platform::InjectPen(platform::PenAction::kMove, POINT{sip.left + 5, sip.top - 20});
  platform::InjectPen(platform::PenAction::kUp, POINT{sip.left + 5, sip.top - 20});
  platform::RunUntilIdle();
  EXPECT_EQ(u"Hi, wuzo. 1@(+)=?/&", typist.Text());
}

TEST_F(SipTest, EnterKeyBreaksTheLineOfAMultiLineEdit) {
  // With ES_WANTRETURN the edit takes the enter key as a line break.
  Typist typist(ES_MULTILINE | ES_WANTRETURN);
  ASSERT_TRUE(typist.TapAll(u"ab"));
  ASSERT_TRUE(typist.Tap(Typist::kEnter));
  ASSERT_TRUE(typist.TapAll(u"c"));
  // The edit stores the break as \r\n.
  EXPECT_EQ(u"ab\r\nc", typist.Text());
}

TEST_F(SipTest, KeysCoverThePanelWithoutOverlapOnEveryScreenSize) {
  // The panel sizes found on the small, high-resolution and wide screens.
  for (SIZE panel : {SIZE{240, 80}, SIZE{480, 160}, SIZE{800, 160}}) {
    for (auto layout : {platform::shell::SipLayout::kLetters, platform::shell::SipLayout::kSymbols}) {
      std::vector<platform::shell::SipKey> keys =
          platform::shell::SipKeys(layout, false, panel.cx, panel.cy);
      std::u16string typed;
      // Keys that only change the panel add a 0; the checks below look only for presence, so those
      // zeros do no harm.
      for (const platform::shell::SipKey& key : keys) typed += key.ch;
      // \b and \r are the backspace (8) and enter (13) keys.
      for (char16_t c : layout == platform::shell::SipLayout::kLetters
                            ? std::u16string(u"abcdefghijklmnopqrstuvwxyz ,.\b\r")
                            : std::u16string(u"0123456789 ,.\b\r")) {
        // The character's code is printed on failure.
        EXPECT_NE(std::u16string::npos, typed.find(c)) << static_cast<int>(c);
      }
      for (size_t i = 0; i < keys.size(); ++i) {
        const RECT& r = keys[i].rect;
        EXPECT_GT(r.right, r.left);
        EXPECT_GT(r.bottom, r.top);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, panel.cx);
        EXPECT_LE(r.bottom, panel.cy);
        // Each key's centre finds that key and no other.
        EXPECT_EQ(static_cast<int>(i),
                  platform::shell::SipKeyAt(keys, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
      }
    }
  }
}

// Runs both sizes in both layouts and checks only that each PNG was written.
TEST_F(SipTest, TypedScreensAreSavedAtSmallAndLargeSizes) {
  const char* dir = std::getenv("TMPDIR");
  const std::string base = std::string(dir ? dir : "/tmp") + "/wuzo_sip_typed_" +
                           std::to_string(getpid());
  for (const char* screen : {"240x320", "480x800"}) {
    for (const char* layout : {"letters", "symbols"}) {
      const std::string path = base + "_" + screen + "_" + layout + ".png";
      EXPECT_EQ(0, wuzo_testing::RunChild("sip_typed_screen", {path, layout},
                                          {{"WUZO_SCREEN", screen}}))
          << screen << " " << layout;
      FILE* f = std::fopen(path.c_str(), "rb");
      EXPECT_NE(nullptr, f) << path;
      if (f) std::fclose(f);
      if (!std::getenv("WUZO_KEEP_SCREEN_PNG")) std::remove(path.c_str());
    }
  }
}
