// FocusManager: which view of one top-level window has the keyboard focus;
// moves it on Tab, Shift+Tab and group arrows, keeps the window's keyboard
// accelerators and remembers the focused view while the window is inactive.
// Owned by its widget. UI thread only.
//
// FocusTraversable: a tree that focus traversal can search (the root view).
#ifndef WUZO_VIEWS_FOCUS_FOCUS_MANAGER_H_
#define WUZO_VIEWS_FOCUS_FOCUS_MANAGER_H_

#include <list>
#include <map>
#include <vector>

#include "platform/win_types.h"
#include "views/accelerator.h"

namespace views {

class KeyEvent;
class View;
class Widget;

class FocusTraversable {
 public:
  enum Direction { UP = 0, DOWN = 1 };

  // The next (or, with `reverse`, previous) focusable view after
  // `starting_view` (null: from the beginning). When it answers null,
  // `focus_traversable` may name a nested traversable to continue in and
  // `focus_traversable_view` its hosting view.
  virtual View* FindNextFocusableView(View* starting_view, bool reverse, Direction direction,
                                      bool check_starting_view,
                                      FocusTraversable** focus_traversable,
                                      View** focus_traversable_view) = 0;
  virtual FocusTraversable* GetFocusTraversableParent() = 0;
  virtual View* GetFocusTraversableParentView() = 0;

 protected:
  virtual ~FocusTraversable() = default;
};

// Told before every change of the focused view.
class FocusChangeListener {
 public:
  virtual void FocusWillChange(View* focused_before, View* focused_now) = 0;

 protected:
  virtual ~FocusChangeListener() = default;
};

class FocusManager {
 public:
  explicit FocusManager(Widget* widget);
  virtual ~FocusManager();

  FocusManager(const FocusManager&) = delete;
  FocusManager& operator=(const FocusManager&) = delete;

  // Gives the platform focus to `window` unless it has it already.
  virtual void FocusNativeView(HWND window);
  // The widget's window takes the platform focus.
  virtual void ClearNativeFocus();

  void SetFocusedView(View* view);
  View* GetFocusedView() const { return focused_view_; }
  void ClearFocus();
  // Clears the focus when `view` is the focused view.
  void ViewRemoved(View* parent, View* view);
  // True when the view's widget window is this manager's window or inside it.
  bool ContainsView(View* view);
  void ValidateFocusedView();

  // On deactivation and activation of the window.
  void StoreFocusedView();
  void RestoreFocusedView();

  void AdvanceFocus(bool reverse);
  View* GetNextFocusableView(View* starting_view, bool reverse, bool dont_loop);

  // True lets the key message go on; false means the manager used it.
  bool OnKeyDown(const KeyEvent& event);

  // The newest target of an accelerator is asked first.
  void RegisterAccelerator(const Accelerator& accelerator, AcceleratorTarget* target);
  void UnregisterAccelerator(const Accelerator& accelerator, AcceleratorTarget* target);
  void UnregisterAccelerators(AcceleratorTarget* target);
  bool ProcessAccelerator(const Accelerator& accelerator);

  void AddFocusChangeListener(FocusChangeListener* listener);
  void RemoveFocusChangeListener(FocusChangeListener* listener);

  // The focus manager of the top-level widget that holds `window`, or null.
  static FocusManager* GetFocusManagerForNativeView(HWND window);

 private:
  View* FindFocusableView(FocusTraversable* traversable, View* starting_view, bool reverse);

  Widget* widget_;
  View* focused_view_ = nullptr;
  int stored_focused_view_storage_id_;
  std::map<Accelerator, std::list<AcceleratorTarget*>> accelerators_;
  std::vector<FocusChangeListener*> focus_change_listeners_;
};

// A process-wide hub for native focus changes. It has no listeners in this
// program; the window layer reports to it anyway.
class NativeFocusNotifier {
 public:
  class Listener {
   public:
    virtual void NativeFocusWillChange(HWND losing, HWND gaining) = 0;

   protected:
    virtual ~Listener() = default;
  };

  static NativeFocusNotifier* GetInstance();

  void OnNativeFocusChanged(HWND losing, HWND gaining);
  void EnableNotifications() { enabled_ = true; }
  void DisableNotifications() { enabled_ = false; }
  bool enabled() const { return enabled_; }
  void AddListener(Listener* listener);
  void RemoveListener(Listener* listener);

 private:
  bool enabled_ = true;
  std::vector<Listener*> listeners_;
};

// Reroutes a WM_MOUSEWHEEL that `window` got to the window under the
// pointer. True: delivered elsewhere or to be dropped; false: process it.
bool RerouteMouseWheel(HWND window, WPARAM wparam, LPARAM lparam);
// Lets other processes reroute wheel messages to `window`.
void MarkWindowForWheelReroute(HWND window);

}  // namespace views

#endif  // WUZO_VIEWS_FOCUS_FOCUS_MANAGER_H_
