/*
 * Draws a window frame from resource-bundle bitmaps and answers the frame's geometry and hit
 * tests. Layout runs in a fixed order. The caption buttons are placed right to left from the close
 * button. The title bar then sizes the icon and clips the title to the leftmost shown button.
 * Last, client_view_bounds_ is cut from what remains, and Paint and GetBoundsForClientView read
 * the rectangles Layout stored. NonClientHitTest asks the window's client view first, then the
 * visible buttons, then the frame edges, and treats everything else as caption; button presses
 * return through ButtonPressed as window commands.
 */
#include "views/window/custom_frame_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "app/resource_bundle.h"
#include "gfx_kit/sk_path.h"
#include "views/controls/button/image_button.h"
#include "views/window/client_view.h"
#include "views/window/window.h"
#include "views/window/window_delegate.h"

namespace views {

namespace {

// Sizes in pixels. kNonClientBorderThickness (5) is how far the client area is inset on the left,
// right and bottom sides.
const int kFrameBorderThickness = 4;
const int kClientEdgeThickness = 1;
const int kFrameShadowThickness = 1;
const int kNonClientBorderThickness = kFrameBorderThickness + kClientEdgeThickness;
// Used both as the top-corner height and as the corner width passed to GetHTComponentForFrame.
const int kResizeAreaCornerSize = 16;
const int kIconTitleSpacing = 4;
const int kTitleCaptionSpacing = 5;
const int kIconMinimumSize = 16;

const SkColor kActiveFrameColor = 0xFF4D8BD9;
const SkColor kInactiveFrameColor = 0xFFB8D1F0;
const SkColor kTitleColor = 0xFFFFFFFF;
const SkColor kClientEdgeOutlineColor = 0xFFD2E1F6;

// Built-in images.
enum {
  // Each button id is the first of three consecutive ids read by SetButtonImages.
  kCloseImage = 10568,
  kCloseAloneImage = 10571,
  kRestoreImage = 10574,
  kMaximizeImage = 10577,
  kMinimizeImage = 10580,
  kFrameActive = 10598,
  kFrameInactive = 10599,
  kFrameBottomEdge = 10601,
  kFrameBottomLeft = 10602,
  kFrameBottomRight = 10603,
  kFrameLeftEdge = 10604,
  kFrameRightEdge = 10605,
  kFrameTopEdge = 10606,
  kFrameTopLeft = 10607,
  kFrameTopRight = 10608,
  kClientTopRight = 10609,
  kClientTop = 10610,
  kClientTopLeft = 10611,
  kClientBottom = 10612,
  kClientBottomLeft = 10613,
  kClientBottomRight = 10614,
  kClientLeft = 10615,
  kClientRight = 10616,
};

// The bundle's bitmap is dereferenced without a check, so every id used here must exist in the
// shared ResourceBundle.
const SkBitmap& Image(int id) { return *ResourceBundle::GetSharedInstance().GetBitmapNamed(id); }

// Created on the first call and never deleted, so the returned reference stays valid for the rest
// of the process.
const gfx::Font& TitleFont() {
  static const gfx::Font* font = new gfx::Font();
  return *font;
}

// Normal, hot and pushed images from three consecutive ids.
void SetButtonImages(ImageButton* button, int first_id) {
  button->SetImage(StateButton::STATE_NORMAL, &Image(first_id));
  button->SetImage(StateButton::STATE_HOT, &Image(first_id + 1));
  button->SetImage(StateButton::STATE_PUSHED, &Image(first_id + 2));
}

// Creates a button that reports to this frame and adds it as the frame's child. A zero id leaves
// it without images: close_button_ gets its images in LayoutWindowControls, and
// system_menu_button_ gets none in this file.
ImageButton* MakeButton(CustomFrameView* listener, int first_id) {
  auto* button = new ImageButton(listener);
  if (first_id) SetButtonImages(button, first_id);
  listener->AddChildView(button);
  return button;
}

}  // namespace

// All buttons are created and parented here. should_show_minmax_buttons_ is read once from the
// delegate, so a delegate must exist at construction and later CanMaximize changes are not seen.
// TitleFont is called once up front.
CustomFrameView::CustomFrameView(Window* frame)
    : close_button_(MakeButton(this, 0)),
      restore_button_(MakeButton(this, kRestoreImage)),
      maximize_button_(MakeButton(this, kMaximizeImage)),
      minimize_button_(MakeButton(this, kMinimizeImage)),
      system_menu_button_(MakeButton(this, 0)),
      should_show_minmax_buttons_(frame->GetDelegate()->CanMaximize()),
      frame_(frame) {
  TitleFont();
}

CustomFrameView::~CustomFrameView() = default;

// Fills in the title strip's top offset and thickness, and returns the whole top border height.
// The top spacing is 6, the bottom spacing 5, and the thickness max(font height, 11), so the
// result is 13 plus the thickness. A 15-pixel font gives 6 + 15 + 2 + 5 = 28.
int CustomFrameView::TitleCoordinates(int* title_top_spacing, int* title_thickness) const {
  const int frame_thickness = kFrameBorderThickness;
  const int title_bottom_spacing = 6 - kFrameShadowThickness;
  *title_top_spacing = frame_thickness + 2;
  *title_thickness = std::max(TitleFont().GetHeight(), frame_thickness + 18 - *title_top_spacing -
                                                           title_bottom_spacing);
  return *title_top_spacing + *title_thickness + 2 + title_bottom_spacing;
}

int CustomFrameView::NonClientTopBorderHeight() const {
  int top_spacing, thickness;
  return TitleCoordinates(&top_spacing, &thickness);
}

// Adds the 5-pixel borders on the left, right and bottom, and the top border height above. For
// example, client (5, 28, 190, 267) gives (0, 0, 200, 300). x and y clamp at 0 while the size
// still grows, so near the origin the result is not centred on the client.
gfx::Rect CustomFrameView::GetWindowBoundsForClientBounds(const gfx::Rect& client) const {
  const int top = NonClientTopBorderHeight();
  return gfx::Rect(std::max(0, client.x() - kNonClientBorderThickness),
                   std::max(0, client.y() - top),
                   client.width() + 2 * kNonClientBorderThickness,
                   client.height() + top + kNonClientBorderThickness);
}

int CustomFrameView::NonClientHitTest(const gfx::Point& point) {
  if (!GetBounds().Contains(point.x(), point.y())) return HTNOWHERE;
  // NonClientView lays the frame at (0, 0), so the client view's parent-space bounds share this
  // view's origin and the same point can be passed on unchanged.
  int component = frame_->GetClientView()->NonClientHitTest(point);
  if (component != HTNOWHERE) return component;
  // Restore and maximize both map to HTMAXBUTTON. Hidden buttons are skipped, so at most one of
  // that pair can match.
  struct {
    View* button;
    int code;
  } buttons[] = {{close_button_, HTCLOSE},
                 {restore_button_, HTMAXBUTTON},
                 {maximize_button_, HTMAXBUTTON},
                 {minimize_button_, HTMINBUTTON},
                 {system_menu_button_, HTSYSMENU}};
  for (const auto& b : buttons) {
    if (b.button->IsVisible() && b.button->GetBounds().Contains(point.x(), point.y()))
      return b.code;
  }
  // The top resize band is only the 4-pixel border, while the sides and bottom use 5. Any
  // remaining frame point that is not a button becomes HTCAPTION, so the title bar acts as the
  // drag area.
  component = GetHTComponentForFrame(point, kFrameBorderThickness, kNonClientBorderThickness,
                                     kResizeAreaCornerSize, kResizeAreaCornerSize,
                                     frame_->GetDelegate()->CanResize());
  return component == HTNOWHERE ? HTCAPTION : component;
}

// Appends an outline whose two top corners are cut in one-pixel steps, while the bottom corners
// stay square.
void CustomFrameView::GetWindowMask(const gfx::Size& size, SkPath* window_mask) {
  const SkScalar w = SkIntToScalar(size.width());
  const SkScalar h = SkIntToScalar(size.height());
  window_mask->moveTo(0, 3);
  window_mask->lineTo(1, 2);
  window_mask->lineTo(1, 1);
  window_mask->lineTo(2, 1);
  window_mask->lineTo(3, 0);
  window_mask->lineTo(w - 3, 0);
  window_mask->lineTo(w - 2, 1);
  window_mask->lineTo(w - 1, 1);
  window_mask->lineTo(w - 1, 2);
  window_mask->lineTo(w, 3);
  window_mask->lineTo(w, h);
  window_mask->lineTo(0, h);
  window_mask->close();
}

void CustomFrameView::EnableClose(bool enable) { close_button_->SetEnabled(enable); }

// Returns the three caption buttons other than close to their normal state, dropping any hot or
// pushed look.
void CustomFrameView::ResetWindowControls() {
  restore_button_->SetState(StateButton::STATE_NORMAL);
  minimize_button_->SetState(StateButton::STATE_NORMAL);
  maximize_button_->SetState(StateButton::STATE_NORMAL);
}

// The system menu button has no branch, so pressing it does nothing here.
void CustomFrameView::ButtonPressed(Button* sender, const Event& /*event*/) {
  if (sender == close_button_) {
    frame_->Close();
  } else if (sender == minimize_button_) {
    frame_->Minimize();
  } else if (sender == maximize_button_) {
    frame_->Maximize();
  } else if (sender == restore_button_) {
    frame_->Restore();
  }
}

// The client's preferred size grown by the frame: width + 10, and height + the top border + 5.
gfx::Size CustomFrameView::GetPreferredSize() {
  gfx::Size client = frame_->GetClientView()->GetPreferredSize();
  return GetWindowBoundsForClientBounds(gfx::Rect(0, 0, client.width(), client.height())).size();
}

// The buttons go first because LayoutTitleBar reads the leftmost button's x. The client rect takes
// what is left, for example (5, 28, 190, 267) on a 200x300 frame with a 28-pixel top; sizes clamp
// to 0 when the frame is smaller than its borders.
void CustomFrameView::Layout() {
  LayoutWindowControls();
  LayoutTitleBar();
  const int top = NonClientTopBorderHeight();
  client_view_bounds_ =
      gfx::Rect(kNonClientBorderThickness, top, std::max(0, width() - 2 * kNonClientBorderThickness),
                std::max(0, height() - top - kNonClientBorderThickness));
}

void CustomFrameView::LayoutWindowControls() {
  // The close images are reset on every layout because the set used depends on whether min/max
  // buttons share the row. The button sits 4 pixels from the right edge and 1 pixel from the top.
  close_button_->SetImageAlignment(ImageButton::LEADING, ImageButton::TRAILING);
  SetButtonImages(close_button_, should_show_minmax_buttons_ ? kCloseImage : kCloseAloneImage);
  gfx::Size close_size = close_button_->GetPreferredSize();
  close_button_->SetBounds(width() - close_size.width() - kFrameBorderThickness, 1,
                           close_size.width(), close_size.height());
  // Only one of restore and maximize is ever visible. Without min/max buttons, all three are
  // hidden and close stands alone.
  bool restore_shown = frame_->IsMinimized();
  ImageButton* shown = restore_shown ? restore_button_ : maximize_button_;
  ImageButton* hidden = restore_shown ? maximize_button_ : restore_button_;
  hidden->SetVisible(false);
  if (!should_show_minmax_buttons_) {
    shown->SetVisible(false);
    minimize_button_->SetVisible(false);
    return;
  }
  shown->SetVisible(true);
  shown->SetImageAlignment(ImageButton::LEADING, ImageButton::TRAILING);
  // Each shown button is placed directly left of the previous one, so the row grows leftward from
  // close.
  gfx::Size shown_size = shown->GetPreferredSize();
  shown->SetBounds(close_button_->x() - shown_size.width(), 1, shown_size.width(),
                   shown_size.height());
  minimize_button_->SetVisible(true);
  minimize_button_->SetImageAlignment(ImageButton::LEADING, ImageButton::TRAILING);
  gfx::Size min_size = minimize_button_->GetPreferredSize();
  minimize_button_->SetBounds(shown->x() - min_size.width(), 1, min_size.width(),
                              min_size.height());
}

void CustomFrameView::LayoutTitleBar() {
  int title_top_spacing, title_thickness;
  const int top_height = TitleCoordinates(&title_top_spacing, &title_thickness);
  const int icon_x = kFrameBorderThickness + 2;
  const int available_height = top_height - 2 - kFrameBorderThickness;
  // The icon takes 16/25 of the height below the frame border, rounded down to an even number and
  // kept at 16 or more. With a 28-pixel top: the available height is 22, 22*16/25 = 14, raised to
  // 16, and icon_y = 4 + (22 - 16)/2 - 1 = 6.
  int icon_size = std::max((available_height * 16 / 25) / 2 * 2, kIconMinimumSize);
  const int icon_y = kFrameBorderThickness + (available_height - icon_size) / 2 - 1;
  // icon_y was already computed from the real size, so a hidden icon keeps that y with zero width
  // and height.
  if (!frame_->GetDelegate()->ShouldShowWindowIcon()) icon_size = 0;
  system_menu_button_->SetBounds(icon_x, icon_y, icon_size, icon_size);

  // With no icon the title starts at icon_x with no gap. With a 16-pixel icon it starts at 6 + 16
  // + 4 = 26.
  const int title_x = icon_x + icon_size + (icon_size ? kIconTitleSpacing : 0);
  const int title_height = TitleFont().GetHeight();
  View* leftmost = should_show_minmax_buttons_ ? static_cast<View*>(minimize_button_)
                                               : static_cast<View*>(close_button_);
  // The title is centred vertically in the title strip and ends 5 pixels before the leftmost shown
  // button. Its width clamps to 0 once the buttons reach past title_x.
  title_bounds_ = gfx::Rect(title_x,
                            title_top_spacing + (title_thickness - title_height) / 2,
                            std::max(0, leftmost->x() - kTitleCaptionSpacing - title_x),
                            title_height);
}

// The client edge is painted last, on top of the border fill.
void CustomFrameView::Paint(gfx::Canvas* canvas) {
  PaintFrameBorder(canvas);
  PaintTitleBar(canvas);
  PaintClientEdge(canvas);
}

void CustomFrameView::PaintFrameBorder(gfx::Canvas* canvas) {
  // paint_as_active is set by NonClientView::DisableInactiveRendering to keep the active look
  // while the window is not active.
  const bool active = frame_->IsActive() || paint_as_active();
  const SkBitmap& frame_image = Image(active ? kFrameActive : kFrameInactive);
  const SkColor frame_color = active ? kActiveFrameColor : kInactiveFrameColor;
  const SkBitmap& top_left = Image(kFrameTopLeft);
  const SkBitmap& top = Image(kFrameTopEdge);
  const SkBitmap& top_right = Image(kFrameTopRight);
  const SkBitmap& right = Image(kFrameRightEdge);
  const SkBitmap& bottom_right = Image(kFrameBottomRight);
  const SkBitmap& bottom = Image(kFrameBottomEdge);
  const SkBitmap& bottom_left = Image(kFrameBottomLeft);
  const SkBitmap& left = Image(kFrameLeftEdge);
  const int w = width();
  const int h = height();

  // Flat colour is painted first under the top strip (as tall as the frame image), both sides and
  // the bottom. The tiled frame image and then the edge and corner bitmaps are drawn over it.
  canvas->FillRectInt(frame_color, 0, 0, w, frame_image.height());
  canvas->FillRectInt(frame_color, 0, frame_image.height(), left.width(),
                      h - frame_image.height());
  canvas->FillRectInt(frame_color, w - right.width(), frame_image.height(), right.width(),
                      h - frame_image.height());
  canvas->FillRectInt(frame_color, left.width(), h - bottom.height(),
                      w - left.width() - right.width(), bottom.height());
  canvas->TileImageInt(frame_image, 0, 0, w, frame_image.height());

  // Edges are tiled between their corners, so each corner bitmap's size decides where its
  // neighbouring edges start and stop.
  canvas->DrawBitmapInt(top_left, 0, 0);
  canvas->TileImageInt(top, top_left.width(), 0, w - top_left.width() - top_right.width(),
                       top.height());
  canvas->DrawBitmapInt(top_right, w - top_right.width(), 0);
  canvas->TileImageInt(right, w - right.width(), top_right.height(), right.width(),
                       h - top_right.height() - bottom_right.height());
  canvas->DrawBitmapInt(bottom_right, w - bottom_right.width(), h - bottom_right.height());
  canvas->TileImageInt(bottom, bottom_left.width(), h - bottom.height(),
                       w - bottom_left.width() - bottom_right.width(), bottom.height());
  canvas->DrawBitmapInt(bottom_left, 0, h - bottom_left.height());
  canvas->TileImageInt(left, 0, top_left.height(), left.width(),
                       h - top_left.height() - bottom_left.height());
}

// Draws into title_bounds_ from the last Layout. Without a delegate, no title is drawn.
void CustomFrameView::PaintTitleBar(gfx::Canvas* canvas) {
  WindowDelegate* delegate = frame_->GetDelegate();
  if (!delegate) return;
  canvas->DrawStringInt(delegate->GetWindowTitle(), TitleFont(), kTitleColor, title_bounds_.x(),
                        title_bounds_.y(), title_bounds_.width(), title_bounds_.height());
}

// Pieces go outside client_view_bounds_: corners past each corner, top pieces raised by the top
// image's height, and the side and bottom edges run along the client's sides.
void CustomFrameView::PaintClientEdge(gfx::Canvas* canvas) {
  const int x = client_view_bounds_.x();
  const int y = client_view_bounds_.y();
  const int w = client_view_bounds_.width();
  const int h = client_view_bounds_.height();
  const SkBitmap& top = Image(kClientTop);
  const SkBitmap& top_left = Image(kClientTopLeft);
  const SkBitmap& top_right = Image(kClientTopRight);
  const SkBitmap& right = Image(kClientRight);
  const SkBitmap& bottom_right = Image(kClientBottomRight);
  const SkBitmap& bottom = Image(kClientBottom);
  const SkBitmap& bottom_left = Image(kClientBottomLeft);
  const SkBitmap& left = Image(kClientLeft);
  const int t = top.height();
  canvas->DrawBitmapInt(top_left, x - top_left.width(), y - t);
  canvas->TileImageInt(top, x, y - t, w, t);
  canvas->DrawBitmapInt(top_right, x + w, y - t);
  canvas->TileImageInt(right, x + w, y, right.width(), h);
  canvas->DrawBitmapInt(bottom_right, x + w, y + h);
  canvas->TileImageInt(bottom, x, y + h, w, bottom.height());
  canvas->DrawBitmapInt(bottom_left, x - bottom_left.width(), y + h);
  canvas->TileImageInt(left, x - left.width(), y, left.width(), h);
  // A one-pixel outline is drawn last, starting one pixel up and to the left of the client rect.
  canvas->DrawRectInt(kClientEdgeOutlineColor, x - 1, y - 1, w + 1, h + 1);
}

}  // namespace views
