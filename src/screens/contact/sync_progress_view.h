// SyncProgressView: the modal overlay shown while a contact synchronisation
// or the full-size avatar download runs: a dimmed screen with a box holding
// the loading animation and a progress bar captioned with the current
// stage. The main window hands it the run's messages as SyncObserver calls;
// the finish ends the overlay's modal run with the run's result.
//
// RunSyncOverlay runs one such overlay for a page. UI thread only.
#ifndef WUZO_SCREENS_CONTACT_SYNC_PROGRESS_VIEW_H_
#define WUZO_SCREENS_CONTACT_SYNC_PROGRESS_VIEW_H_

#include <cstdint>

#include "contact/sync_result_record.h"
#include "page_kit/sync_observer.h"
#include "views/view.h"

namespace layout {
class ProgressView;
}

namespace contact {

class SyncProgressView : public views::View, public page_kit::SyncObserver {
 public:
  SyncProgressView();
  ~SyncProgressView() override;

  // Null when the overlay's layout did not parse.
  layout::ProgressView* progress() const { return progress_; }
  // The run's counters, all 0 until the run sent them (a run that fails
  // sends none).
  const SyncResultRecord& result() const { return result_; }
  // Whether the run sent its counters, which a run does once its steps
  // have all run.
  bool has_result() const { return has_result_; }

  // SyncObserver:
  // Stages 1 to 6 set their caption; every stage moves the bar.
  void OnSyncProgress(WPARAM stage, LPARAM percent) override;
  // Keeps a copy of the counters.
  void OnSyncResult(const uint8_t* result) override;
  // Ends the current modal run with `result`.
  void OnSyncFinished(LPARAM result) override;

 private:
  layout::ProgressView* progress_ = nullptr;
  SyncResultRecord result_;
  bool has_result_ = false;
};

// True when `page` lies on a page stack and the current top-level window is
// the main window, which is what an overlay run needs.
bool CanRunSyncOverlay(views::View* page);

// Shows the overlay over `page`'s page stack, as the main window's sync
// observer, until the run in progress finishes; then repaints the page.
// Returns the run's result, or -1 at once when the page is on no page stack
// or the current top-level window is not the main window. `counters` (may
// be null) receives the counters the run sent, and `counted` (may be null)
// whether it sent any.
int RunSyncOverlay(views::View* page, SyncResultRecord* counters = nullptr,
                   bool* counted = nullptr);

}  // namespace contact

#endif  // WUZO_SCREENS_CONTACT_SYNC_PROGRESS_VIEW_H_
