// CustomFrameView: a window frame drawn by the toolkit from built-in images:
// border, title bar with the window icon and title, caption buttons (close,
// restore, maximize, minimize) and the client edge.
#ifndef WUZO_VIEWS_WINDOW_CUSTOM_FRAME_VIEW_H_
#define WUZO_VIEWS_WINDOW_CUSTOM_FRAME_VIEW_H_

#include "views/controls/button/button.h"
#include "views/window/non_client_view.h"

namespace views {

class ImageButton;

class CustomFrameView : public NonClientFrameView, public ButtonListener {
 public:
  explicit CustomFrameView(Window* frame);
  ~CustomFrameView() override;

  // NonClientFrameView:
  gfx::Rect GetBoundsForClientView() const override { return client_view_bounds_; }
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const override;
  int NonClientHitTest(const gfx::Point& point) override;
  void GetWindowMask(const gfx::Size& size, SkPath* window_mask) override;
  void EnableClose(bool enable) override;
  void ResetWindowControls() override;

  // View:
  void Paint(gfx::Canvas* canvas) override;
  void Layout() override;
  gfx::Size GetPreferredSize() override;

  // ButtonListener:
  void ButtonPressed(Button* sender, const Event& event) override;

  // The height above the client view: 13 + max(title font height, 11).
  int NonClientTopBorderHeight() const;

 private:
  void LayoutWindowControls();
  void LayoutTitleBar();
  void PaintFrameBorder(gfx::Canvas* canvas);
  void PaintTitleBar(gfx::Canvas* canvas);
  void PaintClientEdge(gfx::Canvas* canvas);
  int TitleCoordinates(int* title_top_spacing, int* title_thickness) const;

  gfx::Rect client_view_bounds_;
  gfx::Rect title_bounds_;
  ImageButton* close_button_;
  ImageButton* restore_button_;
  ImageButton* maximize_button_;
  ImageButton* minimize_button_;
  ImageButton* system_menu_button_;
  bool should_show_minmax_buttons_;
  Window* frame_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WINDOW_CUSTOM_FRAME_VIEW_H_
