/*
 * Keeps one widget's focused view and accelerator table, and moves focus by traversal.
 * SetFocusedView is where the focused view changes; ClearFocus, ViewRemoved, ValidateFocusedView
 * and StoreFocusedView reach it through ClearFocus, while traversal asks views to RequestFocus.
 * Key-downs arrive in OnKeyDown, which tries the focused view, Tab traversal, group arrows and
 * accelerators in that order. During deactivation the focused view is kept in the shared
 * ViewStorage, under an ID taken at construction. The file also holds the process-wide native
 * focus notifier and the mouse-wheel rerouting helpers.
 */
#include "views/focus/focus_manager.h"

#include <algorithm>

#include "base/logging.h"
#include "base/singleton.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/kernel/thread.h"
#include "platform/user/window.h"
#include "views/event.h"
#include "views/focus/view_storage.h"
#include "views/view.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"

namespace views {

namespace {

// The window property that MarkWindowForWheelReroute sets and RerouteMouseWheel looks for on
// windows of other processes.
const char16_t kRerouteProp[] = u"__HWND_MW_REROUTE_OK";

// Set while a rerouted wheel message is being sent, so that it is not
// rerouted again when it comes back.
bool g_rerouting_wheel = false;

// A failed lookup returns a length of 0 and counts as no match.
bool ClassNameIs(HWND window, const char16_t* name) {
  char16_t buffer[64] = {};
  int length = GetClassNameW(window, buffer, 64);
  return length > 0 && std::u16string(buffer, length) == name;
}

bool IsComboBox(HWND window) {
  return ClassNameIs(window, u"ComboBox") || ClassNameIs(window, u"ComboBoxEx32");
}

}  // namespace

// Each manager takes its own ID from the shared storage for its stored focused view.
FocusManager::FocusManager(Widget* widget)
    : widget_(widget),
      stored_focused_view_storage_id_(ViewStorage::GetSharedInstance()->CreateStorageID()) {
  DCHECK(widget_);
}

// Listeners must have removed themselves before the manager is destroyed.
FocusManager::~FocusManager() { DCHECK(focus_change_listeners_.empty()); }

void FocusManager::FocusNativeView(HWND window) {
  // A null window is ignored, and a window that already has focus is not given it again.
  if (window && GetFocus() != window) SetFocus(window);
}

// Native focus moves to the widget's own window rather than leaving it.
void FocusManager::ClearNativeFocus() { SetFocus(widget_->GetNativeView()); }

// Setting the same view again does nothing, null included. Both views are told first, then the
// listeners, which run while focused_view_ still holds the old view. Repaints and the new view's
// Focus and DidGainFocus come only after the field is updated.
void FocusManager::SetFocusedView(View* view) {
  if (view == focused_view_) return;
  View* old = focused_view_;
  if (old) old->WillLoseFocus();
  if (view) view->WillGainFocus();
  for (FocusChangeListener* listener : focus_change_listeners_) listener->FocusWillChange(old, view);
  focused_view_ = view;
  if (old) old->SchedulePaintAll();
  if (view) {
    view->SchedulePaintAll();
    view->Focus();
    view->DidGainFocus();
  }
}

void FocusManager::ClearFocus() {
  SetFocusedView(nullptr);
  ClearNativeFocus();
}

// Compares only against `view` itself; a focused view that is merely inside `view` is not matched
// here.
void FocusManager::ViewRemoved(View* /*parent*/, View* view) {
  if (focused_view_ && focused_view_ == view) ClearFocus();
}

// Walks from the view's widget window up the parent chain, so a view in a child window of this
// widget counts as contained. A view with no root view or no widget does not count.
bool FocusManager::ContainsView(View* view) {
  RootView* root = view->GetRootView();
  if (!root) return false;
  Widget* widget = root->GetWidget();
  if (!widget) return false;
  HWND mine = widget_->GetNativeView();
  for (HWND window = widget->GetNativeView(); window; window = GetParent(window)) {
    if (window == mine) return true;
  }
  return false;
}

void FocusManager::ValidateFocusedView() {
  if (focused_view_ && !ContainsView(focused_view_)) ClearFocus();
}

// Any earlier stored view is removed first, so with no focused view nothing stays stored.
// Notifications are switched off around ClearFocus so that the native focus move it makes is not
// reported.
void FocusManager::StoreFocusedView() {
  ViewStorage* storage = ViewStorage::GetSharedInstance();
  storage->RemoveView(stored_focused_view_storage_id_);
  if (!focused_view_) return;
  View* view = focused_view_;
  storage->StoreView(stored_focused_view_storage_id_, view);
  NativeFocusNotifier* notifier = NativeFocusNotifier::GetInstance();
  notifier->DisableNotifications();
  ClearFocus();
  notifier->EnableNotifications();
  view->SchedulePaintAll();
}

// A stored view that is no longer in this window is not focused, and focus is left as it is. Focus
// is cleared only when nothing was stored.
void FocusManager::RestoreFocusedView() {
  View* view = ViewStorage::GetSharedInstance()->RetrieveView(stored_focused_view_storage_id_);
  if (view) {
    if (ContainsView(view)) view->RequestFocus();
  } else {
    ClearFocus();
  }
}

// Traversal may wrap past the end. When no view is focusable, nothing changes.
void FocusManager::AdvanceFocus(bool reverse) {
  View* view = GetNextFocusableView(focused_view_, reverse, false);
  if (view) {
    view->WillTakeFocusByTraversal(reverse);
    view->RequestFocus();
  }
}

// Searches in three stages: inside a starting traversable, then up through parent traversables,
// then once more from the start of the widget's root view. Going forward from a view that is
// itself a traversable, the search enters it from its beginning. Going backward, or from an
// ordinary view, it continues after that view in its root view. The widget's root view is used
// when there is no starting view.
View* FocusManager::GetNextFocusableView(View* starting_view, bool reverse, bool dont_loop) {
  ValidateFocusedView();
  FocusTraversable* traversable = nullptr;
  View* search_from = nullptr;
  if (starting_view) {
    FocusTraversable* nested = reverse ? nullptr : starting_view->GetFocusTraversable();
    if (nested) {
      traversable = nested;
    } else {
      traversable = starting_view->GetRootView();
      search_from = starting_view;
    }
  } else {
    traversable = widget_->GetRootView();
  }
  if (!traversable) return nullptr;

  if (View* v = FindFocusableView(traversable, search_from, reverse)) return v;

  FocusTraversable* parent = traversable->GetFocusTraversableParent();
  View* start = traversable->GetFocusTraversableParentView();
  while (parent) {
    FocusTraversable* new_traversable = nullptr;
    View* new_view = nullptr;
    // Each parent searches after the view that hosts the child traversable. `reverse` is also
    // passed as check_starting_view, so going backward the hosting view itself may be chosen.
    View* v = parent->FindNextFocusableView(start, reverse, FocusTraversable::UP, reverse,
                                            &new_traversable, &new_view);
    // When the parent points into a nested traversable, the search descends into it from its
    // beginning and replaces v.
    if (new_traversable) v = FindFocusableView(new_traversable, nullptr, reverse);
    if (v) return v;
    start = parent->GetFocusTraversableParentView();
    parent = parent->GetFocusTraversableParent();
  }

  // The end of the window: wrap once.
  if (!dont_loop && starting_view) return GetNextFocusableView(nullptr, reverse, true);
  return nullptr;
}

// Keeps descending while each answer names a nested traversable, starting every nested search from
// its beginning. It returns the last answer, which is null if the innermost traversable found
// nothing.
View* FocusManager::FindFocusableView(FocusTraversable* traversable, View* starting_view,
                                      bool reverse) {
  FocusTraversable* new_traversable = nullptr;
  View* new_view = nullptr;
  View* v = traversable->FindNextFocusableView(starting_view, reverse, FocusTraversable::DOWN,
                                               false, &new_traversable, &new_view);
  while (new_traversable) {
    FocusTraversable* nested = new_traversable;
    new_traversable = nullptr;
    new_view = nullptr;
    v = nested->FindNextFocusableView(nullptr, reverse, FocusTraversable::DOWN, false,
                                      &new_traversable, &new_view);
  }
  return v;
}

bool FocusManager::OnKeyDown(const KeyEvent& event) {
  // A view that wants the key itself skips all processing here, and the message goes on.
  if (focused_view_ && focused_view_->SkipDefaultKeyEventProcessing(event)) return true;

  const int key_code = event.GetKeyCode();
  HWND window = widget_->GetNativeView();
  HWND active = GetActiveWindow();
  // Tab moves focus only when this window is the active window or inside it, and Ctrl+Tab is left
  // to the accelerators. Shift reverses the direction, and the Tab is always counted as used.
  if ((active == window || IsChild(active, window)) && key_code == VK_TAB &&
      !event.IsControlDown()) {
    AdvanceFocus(event.IsShiftDown());
    return false;
  }

  // Arrow keys cycle among the focused view's siblings in the same group, with -1 meaning no
  // group; right and down go forward. Without a parent the list stays empty, the view is not found
  // and the key falls through to the accelerators.
  if (focused_view_ && focused_view_->GetGroup() != -1 &&
      (key_code == VK_UP || key_code == VK_DOWN || key_code == VK_LEFT || key_code == VK_RIGHT)) {
    const bool next = key_code == VK_RIGHT || key_code == VK_DOWN;
    std::vector<View*> views;
    View* parent = focused_view_->GetParent();
    if (parent) parent->GetViewsWithGroup(focused_view_->GetGroup(), &views);
    auto it = std::find(views.begin(), views.end(), focused_view_);
    if (it != views.end()) {
      // Wraps both ways. With three views, left from index 0 gives -1, which becomes 2, and right
      // from index 2 gives 3, which becomes 0.
      int index = static_cast<int>(it - views.begin()) + (next ? 1 : -1);
      const int count = static_cast<int>(views.size());
      if (index < 0) index = count - 1;
      if (index >= count) index = 0;
      views[index]->RequestFocus();
      return false;
    }
  }

  // Only the three modifier bits are copied, so other flags never affect the accelerator lookup.
  int modifiers = 0;
  if (event.IsShiftDown()) modifiers |= Event::EF_SHIFT_DOWN;
  if (event.IsControlDown()) modifiers |= Event::EF_CONTROL_DOWN;
  if (event.IsAltDown()) modifiers |= Event::EF_ALT_DOWN;
  return !ProcessAccelerator(Accelerator(key_code, modifiers));
}

// operator[] makes an empty list on first use. push_front puts the newest target where
// ProcessAccelerator asks first.
void FocusManager::RegisterAccelerator(const Accelerator& accelerator, AcceleratorTarget* target) {
  std::list<AcceleratorTarget*>& targets = accelerators_[accelerator];
  DCHECK(std::find(targets.begin(), targets.end(), target) == targets.end())
      << "Registering the same target multiple times";
  targets.push_front(target);
}

void FocusManager::UnregisterAccelerator(const Accelerator& accelerator,
                                         AcceleratorTarget* target) {
  // An unknown accelerator or target is ignored, and a list emptied here stays in the map.
  auto entry = accelerators_.find(accelerator);
  if (entry == accelerators_.end()) return;
  std::list<AcceleratorTarget*>& targets = entry->second;
  auto it = std::find(targets.begin(), targets.end(), target);
  if (it != targets.end()) targets.erase(it);
}

void FocusManager::UnregisterAccelerators(AcceleratorTarget* target) {
  for (auto& entry : accelerators_) entry.second.remove(target);
}

bool FocusManager::ProcessAccelerator(const Accelerator& accelerator) {
  auto entry = accelerators_.find(accelerator);
  if (entry == accelerators_.end()) return false;
  // A target may register or unregister while it handles the key.
  const std::list<AcceleratorTarget*> targets = entry->second;
  // Stops at the first target that handles the key; later targets are not asked.
  for (AcceleratorTarget* target : targets) {
    if (target->AcceleratorPressed(accelerator)) return true;
  }
  return false;
}

void FocusManager::AddFocusChangeListener(FocusChangeListener* listener) {
  focus_change_listeners_.push_back(listener);
}

void FocusManager::RemoveFocusChangeListener(FocusChangeListener* listener) {
  // Removes every occurrence; a listener that was never added changes nothing.
  focus_change_listeners_.erase(
      std::remove(focus_change_listeners_.begin(), focus_change_listeners_.end(), listener),
      focus_change_listeners_.end());
}

FocusManager* FocusManager::GetFocusManagerForNativeView(HWND window) {
  // Resolves the root window first, so any child window maps to its top-level widget's manager.
  HWND top = GetAncestor(window, GA_ROOT);
  if (!top) return nullptr;
  Widget* widget = GetWidgetFromNativeView(top);
  return widget ? widget->GetFocusManager() : nullptr;
}

NativeFocusNotifier* NativeFocusNotifier::GetInstance() {
  return base::Singleton<NativeFocusNotifier>::get();
}

void NativeFocusNotifier::OnNativeFocusChanged(HWND losing, HWND gaining) {
  if (!enabled_) return;
  // Iterates a copy so listeners may add or remove themselves during the call.
  const std::vector<Listener*> listeners = listeners_;
  for (Listener* listener : listeners) listener->NativeFocusWillChange(losing, gaining);
}

void NativeFocusNotifier::AddListener(Listener* listener) { listeners_.push_back(listener); }

void NativeFocusNotifier::RemoveListener(Listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool RerouteMouseWheel(HWND window, WPARAM wparam, LPARAM lparam) {
  // A message that this code is rerouting comes back here, and false lets its target handle it
  // normally.
  if (g_rerouting_wheel) return false;
  if (IsComboBox(window)) return false;
  // The packed point is read as two signed shorts, so negative coordinates stay negative.
  POINT point = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  HWND target = WindowFromPoint(point);
  // Windows of these two classes under the pointer leave the message to `window`.
  if (ClassNameIs(target, u"Syn Visual Class") || ClassNameIs(target, u"SynTrackCursorWindowClass"))
    return false;
  // Walks from the window under the pointer up toward `window`. Reaching `window` means the
  // message is already where it belongs, so it is processed.
  while (target != window) {
    // A window that no longer exists ends the walk, and the message is dropped.
    if (!IsWindow(target)) return true;
    DWORD process_id = 0;
    GetWindowThreadProcessId(target, &process_id);
    // A window of another process gets the message only if it, or a parent up to its first
    // non-child window, carries the reroute property. If such a window is a child of `window`,
    // `window` processes the message itself instead.
    if (process_id != GetCurrentProcessId()) {
      if (IsChild(window, target)) return false;
      bool allowed = false;
      for (HWND w = target; w && IsWindow(w); w = GetParent(w)) {
        if (GetPropW(w, kRerouteProp)) {
          allowed = true;
          break;
        }
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
      }
      if (!allowed) return true;
    }
    // The first window on the walk that is not a combo box gets the message synchronously. The
    // guard is set meanwhile so the nested delivery is not rerouted again. Combo boxes are stepped
    // over toward their parents.
    if (!IsComboBox(target)) {
      g_rerouting_wheel = true;
      SendMessageW(target, WM_MOUSEWHEEL, wparam, lparam);
      g_rerouting_wheel = false;
      return true;
    }
    target = GetAncestor(target, GA_PARENT);
  }
  return false;
}

void MarkWindowForWheelReroute(HWND window) {
  // Any non-null handle marks the window, since GetPropW only needs to answer non-null.
  SetPropW(window, kRerouteProp, reinterpret_cast<HANDLE>(1));
}

}  // namespace views
