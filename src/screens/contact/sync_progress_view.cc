/*
 * Shows a dimmed modal overlay with a spinner and a captioned progress bar while a synchronisation
 * runs, and turns the run's observer calls into bar updates. RunSyncOverlay makes the overlay the
 * main window's sync observer, runs it modally on the page's navigation view, and removes the
 * observer once the modal run ends. OnSyncResult keeps the counters for the caller to read after
 * the run. OnSyncFinished quits the modal loop, and the value it passes becomes RunSyncOverlay's
 * return.
 */
#include "screens/contact/sync_progress_view.h"

#include <cstring>
#include <memory>

#include "base/logging.h"
#include "base/message_loop.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/progress_view.h"
#include "platform/user/window.h"
#include "layout/navigation_view.h"
#include "views/screen_metrics.h"
#include "views/widget/root_view.h"
#include "views/window/window.h"

namespace contact {
namespace {

// The white spinner sits on a dark rounded plate: on the light panel alone
// it could hardly be seen.
const char16_t kLayout[] =
    u"<root layout=\"relative\" background=\"#7f131313\"><view layout=\"relative\" "
    u"background=\"#f2f3f4\" center_vertical=\"true\" layout_width=\"fill_parent\" "
    u"layout_height=\"150\" pad_left=\"5\" "
    u"pad_right=\"5\"><border><corner_radius>5</corner_radius></border><view "
    u"layout=\"vertical\" center_vertical=\"true\" "
    u"layout_width=\"fill_parent\"><loadingview layout_width=\"48\" layout_height=\"48\" "
    u"layout_alignment=\"center\" background=\"#4e6478\"><border><corner_radius>8"
    u"</corner_radius></border></loadingview><progressview id=\"progress\" "
    u"paint_background=\"true\" layout_width=\"fill_parent\" layout_height=\"44\"  "
    u"pad_left=\"6\" pad_right=\"6\"/></view></view></root>";

// The captions of the run's stages 1 to 6.
const char16_t* const kStageCaptions[] = {u"上传头像",     u"上传联系人", u"下载联系人",
                                          u"同步群联系人", u"下载头像",   u"下载原头像"};

}  // namespace

SyncProgressView::SyncProgressView() {
  layout::ConfigParser parser(this);
  // A failed parse leaves progress_ null, which turns every later OnSyncProgress into a no-op.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  progress_ = static_cast<layout::ProgressView*>(parser.GetViewById("progress"));
}

SyncProgressView::~SyncProgressView() = default;

void SyncProgressView::OnSyncProgress(WPARAM stage, LPARAM percent) {
  if (!progress_)
    return;
  // WPARAM is unsigned, so this check also keeps stage 0 from wrapping in stage - 1. Stages
  // outside 1 to 6, such as 0 or 7, keep the previous caption and only move the bar.
  if (stage >= 1 && stage <= 6)
    progress_->SetWorkingCaption(kStageCaptions[stage - 1]);
  progress_->percent = static_cast<int>(percent);
  progress_->SchedulePaint();
}

void SyncProgressView::OnSyncResult(const uint8_t* result) {
  // Copies exactly sizeof(result_) bytes, so `result` must point at a whole record.
  std::memcpy(&result_, result, sizeof(result_));
  has_result_ = true;
}

void SyncProgressView::OnSyncFinished(LPARAM result) {
  base::MessageLoop::current()->QuitWithResult(static_cast<int>(result));
}

namespace {

// The main window hands the synchronisation's messages on.
page_kit::SyncObserverHost* MainWindow() {
  return dynamic_cast<page_kit::SyncObserverHost*>(views::GetCurrentTopWindow());
}

}  // namespace

bool CanRunSyncOverlay(views::View* page) {
  return MainWindow() && layout::FindNavigationView(page);
}

int RunSyncOverlay(views::View* page, SyncResultRecord* counters, bool* counted) {
  // Without the main window nothing would ever end the run.
  if (!CanRunSyncOverlay(page)) {
    LOG(ERROR) << "no main window to watch the synchronisation";
    return -1;
  }
  page_kit::SyncObserverHost* main_window = MainWindow();
  views::Window* top_window = views::GetCurrentTopWindow();
  layout::NavigationView* navigation = layout::FindNavigationView(page);
  auto overlay = std::make_unique<SyncProgressView>();
  // The observer is set only for the modal run and cleared right after it, before `overlay` is
  // destroyed at the end of this function. This way the main window is not left holding a pointer
  // to the overlay.
  main_window->set_sync_observer(overlay.get());
  const int result = layout::RunViewModal(navigation, overlay.get());
  main_window->set_sync_observer(nullptr);
  if (counters) *counters = overlay->result();
  if (counted) *counted = overlay->has_result();
  // Painted now, so that a box shown next shows the page, not the overlay.
  page->SchedulePaint();
  if (views::RootView* root = page->GetRootView())
    root->PaintNow();
  UpdateWindow(top_window->GetNativeWindow());
  return result;
}

}  // namespace contact
