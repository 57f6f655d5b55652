#include "screens/msg/image_list_view.h"

#include <cstdlib>

#include "app/gfx/canvas.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "layout/config_parser.h"
#include "layout/navigation_view.h"
#include "tweet/tweet_image_store.h"
#include "views/screen_metrics.h"

namespace {

const char16_t kLayout[] =
    u"<root layout=\"relative\">"
    u"<view id=\"menu\" layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"30\""
    u" background=\"@topbar_bg\" align_parent_top=\"true\">"
    u"<button id=\"back\" pad_left=\"5\""
    u" align_parent_left=\"true\" center_vertical=\"true\">"
    u"<icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</pushed>"
    u"</button>"
    u"<loadingview id=\"loading\" layout_width=\"24\" layout_height=\"24\" visible=\"false\""
    u" center_vertical=\"true\" center_horizontal=\"true\"/>"
    u"<view id=\"delete_view\" layout=\"vertical\" layout_width=\"44\""
    u" layout_height=\"fill_parent\" align_parent_right=\"true\">"
    u"<button id=\"delete\" layout_width=\"fill_parent\" layout_height=\"fill_parent\">"
    u"<icon>topbar_ic_clear</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</pushed>"
    u"</button></view>"
    u"<view id=\"flip_view\" layout=\"horizontal_grid\" layout_width=\"61\""
    u" layout_height=\"30\" align_parent_right=\"true\">"
    u"<button id=\"page_up\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout_weight=\"0.5\">"
    u"<icon>prev</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</pushed></button>"
    u"<imageview layout_height=\"fill_parent\"><image>cutline</image></imageview>"
    u"<button id=\"page_down\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout_weight=\"0.5\">"
    u"<icon>more</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</pushed></button>"
    u"</view></view>"
    u"<view id=\"slider_background\" layout=\"horizontal_grid\" layout_width=\"fill_parent\""
    u" layout_height=\"40\" background=\"@bottombar_bg_normal\" align_parent_bottom=\"true\">"
    u"<sliderview id=\"slider\" layout_width=\"fill_parent\" layout_height=\"30\""
    u" layout_weight=\"1.0\" pad_left=\"4\" pad_right=\"4\"/>"
    u"</view></root>";

constexpr double kStep = 0.1;
constexpr int kTrackHeight = 30;

bool HasPixels(const SkBitmap& bitmap) {
  return !bitmap.empty() && bitmap.width() > 0 && bitmap.height() > 0;
}

}  // namespace

// Loads one record's full-size picture: by image id through the image
// table, or (id 0) straight from its URL.
class ImageLoadThread : public base::Thread {
 public:
  ImageLoadThread(const TweetImage& record, int index, int32_t image_id)
      : record_(record), index_(index), image_id_(image_id) {}
  ~ImageLoadThread() override { Join(); }

  const TweetImage& record() const { return record_; }
  bool succeeded() const { return succeeded_; }
  int index() const { return index_; }
  int32_t image_id() const { return image_id_; }

 protected:
  void ThreadMain() override {
    if (image_id_ != 0) {
      succeeded_ = TweetImageStore::LoadBitmap(image_id_, &record_, true);
    } else {
      TweetImageStore::DownloadBitmap(&record_, true);
      succeeded_ = HasPixels(record_.original_image);
    }
  }

 private:
  TweetImage record_;
  bool succeeded_ = false;
  const int index_;
  const int32_t image_id_;
};

ImageListView::ImageListView(const std::vector<TweetImage>& images, bool by_url)
    : images_(images), count_(static_cast<int>(images.size())), by_url_(by_url) {
  if (!BuildLayout()) return;
  delete_view_->SetVisible(false);
  flip_view_->SetVisible(true);
  ResetSlider();
  StartLoading(0);
}

ImageListView::ImageListView(const SkBitmap& picture) : count_(1) {
  TweetImage record;
  record.original_image = picture;
  images_.push_back(record);
  if (!BuildLayout()) return;
  delete_view_->SetVisible(false);
  flip_view_->SetVisible(false);
  ResetSlider();
}

ImageListView::~ImageListView() {
  if (loader_)
    base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(loader_->thread_handle());
}

bool ImageListView::BuildLayout() {
  layout::ConfigParser parser(this);
  parser.slider_listener = this;
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return false;
  }
  back_ = parser.GetViewById("back");
  page_up_ = parser.GetViewById("page_up");
  page_down_ = parser.GetViewById("page_down");
  slider_ = static_cast<layout::SliderView*>(parser.GetViewById("slider"));
  slider_background_ = parser.GetViewById("slider_background");
  loading_ = parser.GetViewById("loading");
  delete_view_ = parser.GetViewById("delete_view");
  flip_view_ = parser.GetViewById("flip_view");
  return back_ && page_up_ && page_down_ && slider_ && slider_background_ && loading_ &&
         delete_view_ && flip_view_;
}

void ImageListView::ResetSlider() {
  slider_minimum_ = 0.5;
  slider_maximum_ = 1.5;
  slider_->SetRange(slider_minimum_, slider_maximum_, kStep, 1.0,
                    views::ScaleForScreen(kTrackHeight));
  ShowSlider(false);
}

// static
void ImageListView::ZoomRange(int picture_w, int picture_h, int page_w, int page_h,
                              double* minimum, double* maximum) {
  const bool larger = picture_w > page_w || picture_h > page_h;
  if (larger && picture_w > page_w && picture_w <= 2 * page_w) {
    *minimum = 0.5;
    *maximum = 1.5;
  } else if (larger) {
    *minimum = 0.1;
    *maximum = 1.1;
  } else {
    *minimum = 1.0;
    *maximum = 2.0;
  }
}

bool ImageListView::IsSliderShown() const { return slider_ && slider_->IsVisible(); }

void ImageListView::ShowSlider(bool show) {
  if (!slider_) return;
  slider_->SetVisible(show);
  slider_->SetEnabled(show);
  slider_background_->SetVisible(show);
}

const SkBitmap* ImageListView::CurrentPicture() const {
  if (current_ < 0 || current_ >= count_) return nullptr;
  const SkBitmap& picture = images_[current_].original_image;
  return HasPixels(picture) ? &picture : nullptr;
}

void ImageListView::FitPicture() {
  zoom_ = 1.0;
  const SkBitmap* picture = CurrentPicture();
  const int picture_w = picture ? picture->width() : 0;
  const int picture_h = picture ? picture->height() : 0;
  ZoomRange(picture_w, picture_h, width(), height(), &slider_minimum_, &slider_maximum_);
  if (slider_)
    slider_->SetRange(slider_minimum_, slider_maximum_, kStep, 1.0,
                      views::ScaleForScreen(kTrackHeight));
  ShowSlider(false);
  origin_x_ = (width() - picture_w * zoom_) * 0.5;
  origin_y_ = (height() - picture_h * zoom_) * 0.5;
}

void ImageListView::DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current) {
  views::View::DidChangeBounds(previous, current);
  if (previous.width() != current.width() || previous.height() != current.height()) FitPicture();
}

void ImageListView::Paint(gfx::Canvas* canvas) {
  const SkBitmap* picture = CurrentPicture();
  if (!picture) return;
  canvas->FillRectInt(0xFF000000, 0, 0, width(), height());
  canvas->DrawBitmapRectToRect(*picture, 0, 0, picture->width(), picture->height(),
                               static_cast<int>(origin_x_), static_cast<int>(origin_y_),
                               static_cast<int>(picture->width() * zoom_),
                               static_cast<int>(picture->height() * zoom_), true);
}

bool ImageListView::OnMousePressed(const views::MouseEvent& event) {
  press_point_ = event.location();
  last_point_ = event.location();
  return true;
}

bool ImageListView::OnMouseDragged(const views::MouseEvent& event) {
  origin_x_ += event.x() - last_point_.x();
  origin_y_ += event.y() - last_point_.y();
  last_point_ = event.location();
  SchedulePaint();
  return true;
}

void ImageListView::OnMouseReleased(const views::MouseEvent& event, bool /*canceled*/) {
  if (std::abs(event.x() - press_point_.x()) <= kTapSlop &&
      std::abs(event.y() - press_point_.y()) <= kTapSlop) {
    ShowSlider(!IsSliderShown());
    Layout();
  }
  SchedulePaint();
}

void ImageListView::OnValueChanged(double value) {
  const SkBitmap* picture = CurrentPicture();
  const int picture_w = picture ? picture->width() : 0;
  const int picture_h = picture ? picture->height() : 0;
  // About the picture's centre.
  origin_x_ -= (value - zoom_) * picture_w * 0.5;
  origin_y_ -= (value - zoom_) * picture_h * 0.5;
  zoom_ = value;
  SchedulePaint();
}

void ImageListView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  if (sender == back_) {
    if (auto* navigation = dynamic_cast<layout::NavigationView*>(GetParent()))
      navigation->PopView(this, true, true);
    return;
  }
  int next = current_;
  if (sender == page_up_ && current_ > 0) next = current_ - 1;
  if (sender == page_down_ && current_ < count_ - 1) next = current_ + 1;
  if (next == current_) return;
  current_ = next;
  FitPicture();
  Layout();
  SchedulePaint();
}

void ImageListView::StartLoading(int index) {
  if (loader_) return;
  int chosen = -1;
  for (int i = index; i < count_; ++i) {
    if (!HasPixels(images_[i].original_image) && !images_[i].url.empty()) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) return;
  const TweetImage& record = images_[chosen];
  loader_ = std::make_unique<ImageLoadThread>(by_url_ ? record : TweetImage(), chosen,
                                              by_url_ ? 0 : record.id);
  if (!loader_->Start()) {
    LOG(ERROR) << "start thread fail";
    loader_.reset();
    return;
  }
  if (loading_) loading_->SetVisible(true);
  base::MessageLoopForUI::current()->pump_ui()->WatchObject(loader_->thread_handle(),
                                                            &ImageListView::OnLoadEnded, this);
}

// static
void ImageListView::OnLoadEnded(HANDLE thread, void* param) {
  base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(thread);
  static_cast<ImageListView*>(param)->FinishLoad();
}

void ImageListView::FinishLoad() {
  const int next = loader_->index() + 1;
  if (loader_->succeeded()) {
    const TweetImage& loaded = loader_->record();
    for (int i = 0; i < count_; ++i) {
      const bool same = by_url_ ? images_[i].original_url == loaded.original_url
                                : images_[i].id == loader_->image_id();
      if (!same) continue;
      images_[i].original_image = loaded.original_image;
      if (i == current_) {
        FitPicture();
        SchedulePaint();
      }
      break;
    }
  }
  loader_.reset();
  StartLoading(next);
  if (loading_ && !loader_) loading_->SetVisible(false);
}
