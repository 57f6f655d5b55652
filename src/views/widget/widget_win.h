// WidgetWin: the native window that hosts a tree of views. It owns the
// window's root view, focus manager (top-level windows only), tooltip
// manager and default theme provider, turns window messages into view events
// through its message map, and paints the root view's invalid area: urgent
// requests right after the UI message that made them.
//
// Widget::Close hides the window at once and destroys it from a task on the
// next turn of the UI loop. After the window is destroyed the object deletes
// itself. UI thread only.
#ifndef WUZO_VIEWS_WIDGET_WIDGET_WIN_H_
#define WUZO_VIEWS_WIDGET_WIDGET_WIN_H_

#include <memory>
#include <vector>

#include "app/win/window_impl.h"
#include "base/message_pump_win.h"
#include "views/focus/focus_manager.h"
#include "views/widget/widget.h"

class ThemeProvider;

namespace views {

class RootView;
class TooltipManagerWin;

class WidgetWin : public app::WindowImpl,
                  public Widget,
                  public base::MessagePumpWin::Observer,
                  public FocusTraversable {
 public:
  WidgetWin();
  ~WidgetWin() override;

  // WindowImpl:
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                            LRESULT& result, DWORD msg_map_id) override;

  // Widget:
  void Init(HWND parent, const gfx::Rect& bounds) override;
  void SetContentsView(View* view) override;
  void GetBounds(gfx::Rect* out, bool including_frame) const override;
  void SetBounds(const gfx::Rect& bounds) override;
  void Close() override;
  void CloseNow() override;
  void Show() override;
  void Hide() override;
  HWND GetNativeView() const override { return hwnd(); }
  void PaintNow(const gfx::Rect& update_rect) override;
  RootView* GetRootView() override;
  bool IsVisible() const override;
  bool IsActive() const override { return false; }
  void GenerateMousePressedForView(View* view, const gfx::Point& point) override;
  TooltipManager* GetTooltipManager() override;
  Window* GetWindow() override;
  FocusManager* GetFocusManager() override { return focus_manager_.get(); }

  void MoveAbove(Widget* other);
  // Recorded only: widgets are never layered.
  void SetOpacity(unsigned char opacity) { opacity_ = opacity; }
  // Takes effect when the window is created.
  void SetAlwaysOnTop(bool on_top);
  // Null: no value removes the property.
  void SetNativeWindowProperty(const char16_t* name, void* value);
  void* GetNativeWindowProperty(const char16_t* name);
  ThemeProvider* GetThemeProvider() { return default_theme_provider_.get(); }
  ThemeProvider* GetDefaultThemeProvider() { return default_theme_provider_.get(); }
  // True for this window, its descendants and the windows its views host.
  bool ContainsNativeView(HWND window);
  // Stores the root view in the window's "__ROOT_VIEW__" property, as Init
  // does; for windows whose native window is made elsewhere (dialogs).
  void SetRootViewProperty();

  // Thin wrappers on the widget's own window. REQUIRES: the window exists
  // (checked in debug builds only).
  BOOL SetWindowPos(HWND insert_after, int x, int y, int width, int height, UINT flags);
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint);

  // MessagePumpWin::Observer:
  void WillProcessMessage(const MSG& /*msg*/) override {}
  void DidProcessMessage(const MSG& msg) override;

  // FocusTraversable:
  View* FindNextFocusableView(View* starting_view, bool reverse, Direction direction,
                              bool check_starting_view, FocusTraversable** focus_traversable,
                              View** focus_traversable_view) override;
  FocusTraversable* GetFocusTraversableParent() override { return nullptr; }
  View* GetFocusTraversableParentView() override { return nullptr; }

  void set_delete_on_destroy(bool value) { delete_on_destroy_ = value; }
  // True for top-level windows (WindowWin).
  bool is_window() const { return is_window_; }

 protected:
  // WindowImpl:
  LRESULT OnWndProc(UINT message, WPARAM w_param, LPARAM l_param) override;

  // The toolkit's message map, with the handled flag saved before and
  // restored after, so a nested message does not disturb the outer one.
  // Windows that handle some messages themselves in ProcessWindowMessage
  // pass the others here. True when the map handled the message.
  bool RunMessageMap(HWND window, UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result);

  // Message handlers. A handler clears the handled flag to let the message go
  // on to later map entries and DefWindowProcW.
  virtual void OnActivate(UINT action, BOOL minimized, HWND window);
  // WM_CREATE: 0 lets the creation go on, -1 fails it.
  virtual LRESULT OnCreate(CREATESTRUCTW* create_struct);
  // WM_PAINT: the root view paints the window's invalid region.
  virtual void OnPaint(HDC dc);
  // WM_KEYDOWN / WM_KEYUP (and their system twins): the key goes to the root
  // view of the focused view; the message stays handled only when a view
  // used it.
  virtual void OnKeyDown(UINT key, UINT repeat_count, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat_count, UINT flags);
  virtual LRESULT OnNCUAHDrawCaption(UINT message, WPARAM w_param, LPARAM l_param);
  virtual LRESULT OnNCUAHDrawFrame(UINT message, WPARAM w_param, LPARAM l_param);
  virtual void OnCommand(UINT notification_code, int command_id, HWND window);
  virtual void OnDestroy();
  virtual LRESULT OnNCActivate(BOOL active);
  virtual void OnRButtonUp(UINT flags, const POINT& point);
  virtual LRESULT OnSetIcon(UINT size_type, HICON icon);
  virtual LRESULT OnSetText(const WCHAR* text);
  virtual void OnSettingChange(UINT flags, const WCHAR* section);
  virtual void OnSize(UINT param, const SIZE& size);
  virtual void OnFinalMessage(HWND window);
  virtual SIZE GetClientAreaSize() const;
  virtual bool ReleaseCaptureOnMouseReleased() { return true; }
  virtual RootView* CreateRootView();

  // The set-up Init gives a native window right after creating it (theme
  // provider, focus and tooltip managers, root view property, loop
  // observer); for windows whose native window is made elsewhere (dialogs).
  void SetUpNativeWindow();

  void SetMsgHandled(bool handled) { msg_handled_ = handled; }
  bool IsMsgHandled() const { return msg_handled_; }

  bool is_window_ = false;
  std::unique_ptr<RootView> root_view_;

 private:
  bool ProcessMessageMap(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                         LRESULT& result);
  bool ProcessMousePressed(const POINT& point, UINT flags, bool double_click);
  void ProcessMouseDragged(const POINT& point, UINT flags);
  void ProcessMouseReleased(const POINT& point, UINT flags);
  void ProcessMouseMoved(const POINT& point, UINT flags);
  LRESULT OnMouseWheel(UINT message, WPARAM w_param, LPARAM l_param);
  bool OnKeyEvent(bool pressed, UINT key, UINT repeat_count, UINT flags);
  void OnCaptureChanged();
  void ActivationFocusRule(UINT message, WPARAM w_param);

  bool msg_handled_ = false;
  std::unique_ptr<TooltipManagerWin> tooltip_manager_;
  std::unique_ptr<FocusManager> focus_manager_;
  bool has_capture_ = false;
  bool is_mouse_down_ = false;
  // Cleared when the widget goes, so that a pending close task does nothing.
  std::shared_ptr<WidgetWin*> close_slot_;
  bool close_pending_ = false;
  bool opaque_ = false;
  bool delete_on_destroy_ = true;
  bool last_mouse_event_was_move_ = false;
  int last_mouse_move_x_ = 0;
  int last_mouse_move_y_ = 0;
  bool restore_focus_when_enabled_ = false;
  std::unique_ptr<ThemeProvider> default_theme_provider_;
  HWND focus_window_at_press_ = nullptr;
  unsigned char opacity_ = 255;
  bool observing_pump_ = false;

  friend class CloseWidgetTask;
};

// The WidgetWin in `window`'s user data; null for other windows' data.
WidgetWin* GetWidgetWinFromWindow(HWND window);

// The Window of the nearest window (this one or an ancestor) whose user data
// is a top-level window object; null when none.
Window* GetWindowFromNativeWindow(HWND window);

// The root views of `window` and of all its descendant windows, each once.
void GetAllRootViews(HWND window, std::vector<RootView*>* root_views);

// Calls `callback` for every descendant of `window`, depth first. True when
// the window has at least one child; false (last error 87) without callback.
typedef BOOL (*ChildWindowCallback)(HWND child, LPARAM data);
bool EnumerateChildWindows(HWND window, ChildWindowCallback callback, LPARAM data);

// The window property holding a window's root view.
extern const char16_t kRootViewWindowProperty[];

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_WIDGET_WIN_H_
