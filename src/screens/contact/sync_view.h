// SyncView: the page that invites the user to synchronise the contacts with
// the service. "立即同步" runs one remote synchronisation behind the
// progress overlay and leaves the page whatever its result; "暂不同步"
// leaves after a confirmation. Lives on the main window's page stack, which
// deletes it. UI thread only.
#ifndef WUZO_SCREENS_CONTACT_SYNC_VIEW_H_
#define WUZO_SCREENS_CONTACT_SYNC_VIEW_H_

#include "views/controls/button/button.h"
#include "views/view.h"

namespace contact {

class SyncView : public views::View, public views::ButtonListener {
 public:
  SyncView();
  ~SyncView() override;

  // Runs a remote synchronisation behind the overlay and tells the result.
  void OnSync();
  // Downloads the full-size avatars behind the overlay and tells the result.
  void DownloadOriginals();

  // ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
};

// What OnSync does, for any page of the main window: refuses while logged
// out or when the run cannot start, else shows the overlay until the run
// ends and then, in a message box owned by `page`'s window, the result
// ("同步成功" for success) and what the run held back: whose pictures and
// whose changes made here did not go up, and how many removals wait for
// the next sync. Names in those lines are cut to about a dozen characters.
void RunRemoteSyncFrom(views::View* page);

}  // namespace contact

#endif  // WUZO_SCREENS_CONTACT_SYNC_VIEW_H_
