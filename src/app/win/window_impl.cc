#include "app/win/window_impl.h"

#include <vector>

#include "base/at_exit.h"
#include "base/logging.h"
#include "base/win_util.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"

namespace app {

namespace {

// The class key: the class style and a second word that is always 0.
struct ClassInfo {
  UINT style;
  UINT extra;
  bool Equals(const ClassInfo& other) const {
    return style == other.style && extra == other.extra;
  }
};

// The window classes registered here, one per class style, unregistered at
// exit. Its list is used on the UI thread only.
class ClassRegistrar {
 public:
  static ClassRegistrar* GetInstance() {
    // A function-static is made once even with racing first calls.
    static ClassRegistrar* instance = [] {
      ClassRegistrar* registrar = new ClassRegistrar;
      base::AtExitManager::RegisterCallback(&ClassRegistrar::Teardown, registrar);
      return registrar;
    }();
    return instance;
  }

  // True with the name of a registered class of `info`; else false with the
  // name a new class gets.
  bool RetrieveClassName(const ClassInfo& info, std::u16string* name) {
    for (const Entry& entry : classes_) {
      if (entry.info.Equals(info)) {
        *name = entry.name;
        return true;
      }
    }
    std::string text = "Wuzo_WidgetWin_" + std::to_string(registered_count_++);
    *name = std::u16string(text.begin(), text.end());
    return false;
  }

  void RegisterClass(const ClassInfo& info, const std::u16string& name, ATOM atom) {
    classes_.push_back(Entry{info, name, atom});
  }

 private:
  struct Entry {
    ClassInfo info;
    std::u16string name;
    ATOM atom;
  };

  static void Teardown(void* param) {
    ClassRegistrar* registrar = static_cast<ClassRegistrar*>(param);
    for (const Entry& entry : registrar->classes_) UnregisterClassW(entry.name.c_str(), nullptr);
    registrar->classes_.clear();
  }

  std::vector<Entry> classes_;
  int registered_count_ = 0;
};

}  // namespace

void WindowImpl::Init(HWND parent, const gfx::Rect& bounds) {
  if (window_style_ == 0) {
    window_style_ = parent ? (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS) : 0;
  }
  if (parent && !IsWindow(parent)) {
    NOTREACHED() << "invalid parent window specified.";
    parent = nullptr;
  }
  int x, y, width, height;
  if (bounds.width() == 0 || bounds.height() == 0) {
    x = y = width = height = CW_USEDEFAULT;
  } else {
    x = bounds.x();
    y = bounds.y();
    width = bounds.width();
    height = bounds.height();
  }
  std::u16string class_name = GetWindowClassName();
  hwnd_ = CreateWindowExW(window_ex_style_, class_name.c_str(), nullptr, window_style_, x, y,
                          width, height, parent, nullptr, nullptr, this);
  DCHECK(hwnd_);
}

LRESULT WindowImpl::OnWndProc(UINT message, WPARAM w_param, LPARAM l_param) {
  LRESULT result = 0;
  if (!ProcessWindowMessage(hwnd_, message, w_param, l_param, result, 0)) {
    result = DefWindowProcW(hwnd_, message, w_param, l_param);
  }
  return result;
}

void WindowImpl::BindNativeWindow(HWND window) {
  win_util::SetWindowUserData(window, this);
  hwnd_ = window;
}

// static
LRESULT CALLBACK WindowImpl::WndProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_CREATE) {
    const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(l_param);
    WindowImpl* window = static_cast<WindowImpl*>(cs->lpCreateParams);
    DCHECK(window);
    window->BindNativeWindow(hwnd);
  }
  WindowImpl* window = static_cast<WindowImpl*>(win_util::GetWindowUserData(hwnd));
  if (!window) return 0;
  LRESULT result = window->OnWndProc(message, w_param, l_param);
  if (message == WM_DESTROY) {
    // The final message is the object's last: it may delete itself there,
    // so the binding goes before the platform's own last message arrives.
    SendMessageW(hwnd, kFinalMessage, 0, 0);
    win_util::SetWindowUserData(hwnd, nullptr);
  }
  return result;
}

std::u16string WindowImpl::GetWindowClassName() {
  ClassInfo info{initial_class_style(), 0};
  std::u16string name;
  if (ClassRegistrar::GetInstance()->RetrieveClassName(info, &name)) return name;

  WNDCLASSW wc{};
  wc.style = info.style;
  wc.lpfnWndProc = &WindowImpl::WndProc;
  wc.hIcon = GetDefaultWindowIcon();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(4));
  wc.lpszClassName = name.c_str();
  ATOM atom = RegisterClassW(&wc);
  DCHECK(atom) << GetLastError();
  // Recorded even when registration failed, so the style keeps its name.
  ClassRegistrar::GetInstance()->RegisterClass(info, name, atom);
  return name;
}

}  // namespace app
