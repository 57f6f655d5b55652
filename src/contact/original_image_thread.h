// OriginalImageThread: downloads the full-size avatars of the contacts that
// lack them on a thread of its own, reporting progress and the end
// (kMsgSyncFinished, always sent) to a window. Deleting the object joins
// the thread.
#ifndef WUZO_CONTACT_ORIGINAL_IMAGE_THREAD_H_
#define WUZO_CONTACT_ORIGINAL_IMAGE_THREAD_H_

#include "base/thread.h"
#include "platform/win_types.h"

namespace contact {

class OriginalImageThread : public base::Thread {
 public:
  explicit OriginalImageThread(HWND window) : window_(window) {}
  ~OriginalImageThread() override;

  void ThreadMain() override;

 private:
  const HWND window_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_ORIGINAL_IMAGE_THREAD_H_
