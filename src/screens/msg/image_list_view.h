// ImageListView: a full-screen page that shows pictures one at a time on
// black. Dragging pans the picture, a tap shows or hides a zoom slider, and
// the page buttons move through several pictures. A chat bubble pushes it
// with one decoded picture; the feed pushes it with a list of image
// records, whose full-size pictures it then loads one after another on a
// worker thread through the feed image store.
//
// UI thread only (with a TYPE_UI message loop, which watches the loader's
// end). The loader fills only its own copy of a record; the page copies
// the result in on the UI thread.
#ifndef WUZO_SCREENS_MSG_IMAGE_LIST_VIEW_H_
#define WUZO_SCREENS_MSG_IMAGE_LIST_VIEW_H_

#include <memory>
#include <vector>

#include "base/gfx/point.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/slider_view.h"
#include "platform/win_types.h"
#include "tweet/tweet_image.h"
#include "views/controls/button/button.h"
#include "views/view.h"

class ImageLoadThread;

namespace layout {
class LoadingView;
}

class ImageListView : public views::View,
                      public views::ButtonListener,
                      public layout::SliderListener {
 public:
  // How far the pen may move between press and release for a tap.
  static constexpr int kTapSlop = 5;

  // A list of feed image records; with `by_url` they are no rows of the
  // image table and are fetched by their URLs. Loading starts at once.
  ImageListView(const std::vector<TweetImage>& images, bool by_url);
  // One decoded picture; nothing to load, no page or delete buttons.
  explicit ImageListView(const SkBitmap& picture);
  ~ImageListView() override;

  // The zoom slider's range for a picture of `picture_w` x `picture_h` on
  // a page of `page_w` x `page_h`.
  static void ZoomRange(int picture_w, int picture_h, int page_w, int page_h, double* minimum,
                        double* maximum);

  int current_index() const { return current_; }
  double zoom() const { return zoom_; }
  double origin_x() const { return origin_x_; }
  double origin_y() const { return origin_y_; }
  bool IsSliderShown() const;
  bool IsLoading() const { return loader_ != nullptr; }
  const std::vector<TweetImage>& images() const { return images_; }
  double slider_minimum() const { return slider_minimum_; }
  double slider_maximum() const { return slider_maximum_; }

  // ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // SliderListener:
  void OnValueChanged(double value) override;
  // View:
  void DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current) override;
  void Paint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnMouseDragged(const views::MouseEvent& event) override;
  void OnMouseReleased(const views::MouseEvent& event, bool canceled) override;

 private:
  // Builds the layout; false (logged) when it does not parse.
  bool BuildLayout();
  // Resets the slider to its first settings.
  void ResetSlider();
  // Zoom 1, the slider range for the current picture, the slider hidden,
  // the picture centred.
  void FitPicture();
  void ShowSlider(bool show);
  const SkBitmap* CurrentPicture() const;
  // Starts loading the first record from `index` on that lacks its
  // full-size picture; nothing while a load runs.
  void StartLoading(int index);
  static void OnLoadEnded(HANDLE thread, void* param);
  void FinishLoad();

  views::View* page_up_ = nullptr;
  views::View* page_down_ = nullptr;
  layout::SliderView* slider_ = nullptr;
  views::View* slider_background_ = nullptr;
  views::View* loading_ = nullptr;
  views::View* delete_view_ = nullptr;
  views::View* flip_view_ = nullptr;
  views::View* back_ = nullptr;

  gfx::Point last_point_;
  gfx::Point press_point_;
  std::vector<TweetImage> images_;
  int current_ = 0;
  int count_ = 0;
  std::unique_ptr<ImageLoadThread> loader_;
  bool by_url_ = false;
  double zoom_ = 1.0;
  double origin_x_ = 0;
  double origin_y_ = 0;
  double slider_minimum_ = 0.5;
  double slider_maximum_ = 1.5;
};

#endif  // WUZO_SCREENS_MSG_IMAGE_LIST_VIEW_H_
