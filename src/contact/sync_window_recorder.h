// A window for synchronisation tests that writes down, in arrival order,
// every message a synchronisation sends or posts to it, as short texts:
//   "P<stage>:<percent>"   kMsgSyncProgress
//   "copy <8 counters>"    WM_COPYDATA with a 32-byte block ("copy ?<n>" for another size)
//   "end <result>"         kMsgSyncFinished
//   "started", "L<percent>", "done <wParam>:<lParam>"   the local messages
//   "+<id>", "~<id>", "-<id>"                          contact added, updated, deleted
// One recorder at a time, on the thread that made it.
#ifndef WUZO_CONTACT_SYNC_WINDOW_RECORDER_H_
#define WUZO_CONTACT_SYNC_WINDOW_RECORDER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "contact/contact_test_util.h"
#include "contact/sync_messages.h"
#include "platform/user/message.h"
#include "platform/user/win_msg.h"
#include "platform/user/window.h"

namespace contact_testing {

class SyncWindowRecorder {
 public:
  SyncWindowRecorder() {
    Current() = this;
    window_ = MakeTestWindow(u"WuzoSyncRecorder", Proc);
  }
  ~SyncWindowRecorder() {
    DestroyWindow(window_);
    Current() = nullptr;
  }
  SyncWindowRecorder(const SyncWindowRecorder&) = delete;
  SyncWindowRecorder& operator=(const SyncWindowRecorder&) = delete;

  HWND window() const { return window_; }

  // Dispatches every message queued for this thread.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  const std::vector<std::string>& seen() const { return seen_; }
  // What was seen apart from the contact notices, and only those.
  std::vector<std::string> Reports() const { return Filter(false); }
  std::vector<std::string> Notices() const { return Filter(true); }

 private:
  static SyncWindowRecorder*& Current() {
    static SyncWindowRecorder* current = nullptr;
    return current;
  }

  static bool IsNotice(const std::string& text) {
    return !text.empty() && (text[0] == '+' || text[0] == '~' || text[0] == '-');
  }

  std::vector<std::string> Filter(bool notices) const {
    std::vector<std::string> out;
    for (const std::string& text : seen_)
      if (IsNotice(text) == notices) out.push_back(text);
    return out;
  }

  static std::string Describe(UINT message, WPARAM w, LPARAM l) {
    const std::string id = std::to_string(static_cast<uint32_t>(w));
    switch (message) {
      case contact::kMsgSyncProgress:
        return "P" + std::to_string(w) + ":" + std::to_string(l);
      case contact::kMsgSyncFinished:
        return "end " + std::to_string(l);
      case contact::kMsgLocalSyncStarted:
        return "started";
      case contact::kMsgLocalSyncProgress:
        return "L" + std::to_string(w);
      case contact::kMsgLocalSyncFinished:
        return "done " + std::to_string(w) + ":" + std::to_string(l);
      case contact::kMsgContactAdded:
        return "+" + id;
      case contact::kMsgContactUpdated:
        return "~" + id;
      case contact::kMsgContactDeleted:
        return "-" + id;
      case WM_COPYDATA: {
        const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(l);
        if (block->cbData != 32) return "copy ?" + std::to_string(block->cbData);
        int32_t counters[8];
        std::memcpy(counters, block->lpData, sizeof(counters));
        std::string text = "copy";
        for (int32_t counter : counters) text += " " + std::to_string(counter);
        return text;
      }
      default:
        return std::string();
    }
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    std::string text = Describe(message, w, l);
    if (text.empty() || !Current()) return DefWindowProcW(hwnd, message, w, l);
    Current()->seen_.push_back(text);
    return 0;
  }

  HWND window_ = nullptr;
  std::vector<std::string> seen_;
};

}  // namespace contact_testing

#endif  // WUZO_CONTACT_SYNC_WINDOW_RECORDER_H_
