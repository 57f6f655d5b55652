/*
 * Checks that a registry watch posts its message, carrying its user data, for each real change of
 * the watched value and for nothing else, and that RegistryNotifyWindow refuses missing arguments.
 * The fixture builds on RegistryFolderTest and makes one window whose class uses DefWindowProcW.
 * Change messages are taken by peeking that window's queue for kChanged alone, so each step sees
 * only what its own registry write caused.
 */
#include "platform/shell/registry_notify.h"

#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/registry.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "testing/registry_folder_test.h"

namespace {

// The message every watch here posts; TakeChanges filters on it alone.
constexpr UINT kChanged = 0x8066;

class RegistryNotifyTest : public wuzo_testing::RegistryFolderTest {
 protected:
  void SetUp() override {
    wuzo_testing::RegistryFolderTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"RegistryNotifyTestWindow";
    RegisterClassW(&wc);
    // A failed registration or creation shows up as a null window and stops the test at the ASSERT
    // below.
    window_ = CreateWindowExW(0, u"RegistryNotifyTestWindow", nullptr, 0, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window_);
  }
  void TearDown() override {
    DestroyWindow(window_);
    wuzo_testing::RegistryFolderTest::TearDown();
  }

  // The lParams of the change messages waiting for the window.
  std::vector<LPARAM> TakeChanges() {
    std::vector<LPARAM> changes;
    MSG msg;
    // PM_REMOVE empties the queue of these messages, so the next call sees only newer changes; the
    // test relies on the post happening during the registry call, so messages are queued by the
    // time SetDword returns.
    while (PeekMessageW(&msg, window_, kChanged, kChanged, PM_REMOVE))
      changes.push_back(msg.lParam);
    return changes;
  }

  // RegCreateKeyExW makes the key when it is missing; an ASSERT failure here returns only from
  // this helper, and the test goes on.
  static void SetDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&value), sizeof(value)));
    RegCloseKey(key);
  }

  HWND window_ = nullptr;
};

TEST_F(RegistryNotifyTest, EachChangeOfAWatchedValueReachesTheWindowWithItsUserData) {
  // The wifi and count watches share user data 64, so their lParams look alike; each step
  // therefore makes a single change and checks the result before the next.
  HREGNOTIFY signal = nullptr, wifi = nullptr, count = nullptr, mode = nullptr;
  ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Phone",
                                       u"Signal Strength Raw", window_, kChanged, 1, nullptr,
                                       &signal));
  ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"WiFi",
                                       window_, kChanged, 64, nullptr, &wifi));
  ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Connections",
                                       u"Count", window_, kChanged, 64, nullptr, &count));
  ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_CURRENT_USER,
                                       u"ControlPanel\\Notifications\\ShellOverrides", u"Mode",
                                       window_, kChanged, 32, nullptr, &mode));
  // Each step writes one DWORD and expects exactly the listed lParams, in order, and nothing else.
  const struct {
    HKEY root;
    const char16_t* path;
    const char16_t* name;
    DWORD value;
    std::vector<LPARAM> expected;
  } steps[] = {
      {HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", 100, {1}},
      // The same data again is no change.
      {HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", 100, {}},
      // Key and value names compare without regard to case.
      {HKEY_LOCAL_MACHINE, u"system\\state\\phone", u"signal strength raw", 19, {1}},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Current Operator Name", 7, {}},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"WiFi", 2, {64}},
      {HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count", 1, {64}},
      // Another root is another value.
      {HKEY_LOCAL_MACHINE, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", 1, {}},
      {HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", 1, {32}},
  };
  for (const auto& step : steps) {
    SetDword(step.root, step.path, step.name, step.value);
    // The written value labels a failing step.
    EXPECT_EQ(step.expected, TakeChanges()) << static_cast<int>(step.value);
  }

  // A deleted value is a change too.
  HKEY key = nullptr;
  // The value just set to 2 is deleted; the deletion must notify the wifi watch even though no
  // data is written.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0,
                                         KEY_ALL_ACCESS, &key));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, u"WiFi"));
  RegCloseKey(key);
  EXPECT_EQ(std::vector<LPARAM>{64}, TakeChanges());

  // A closed watch is silent; closing it twice is refused.
  EXPECT_EQ(S_OK, RegistryCloseNotification(signal));
  // The handle is gone after the first close, so the second is refused.
  EXPECT_EQ(E_INVALIDARG, RegistryCloseNotification(signal));
  // 55 differs from the 19 last written, so the write would notify if the signal watch were still
  // open.
  SetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", 55);
  EXPECT_TRUE(TakeChanges().empty());
  // The other watches are closed so none stays in the process-wide table for later tests.
  for (HREGNOTIFY watch : {wifi, count, mode})
    EXPECT_EQ(S_OK, RegistryCloseNotification(watch));
}

TEST_F(RegistryNotifyTest, AWatchNeedsARootAKeyAWindowAndAHandle) {
  HREGNOTIFY watch = nullptr;
  // A handle that is none of the four known roots.
  const HKEY bad_root = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
  // Each call lacks exactly one of root, key, window or handle pointer; the value name is always
  // given.
  EXPECT_EQ(E_INVALIDARG,
            RegistryNotifyWindow(bad_root, u"a", u"b", window_, kChanged, 1, nullptr, &watch));
  EXPECT_EQ(E_INVALIDARG, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, nullptr, u"b", window_,
                                               kChanged, 1, nullptr, &watch));
  EXPECT_EQ(E_INVALIDARG, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"a", u"b", nullptr, kChanged,
                                               1, nullptr, &watch));
  EXPECT_EQ(E_INVALIDARG, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"a", u"b", window_, kChanged,
                                               1, nullptr, nullptr));
}

}  // namespace
