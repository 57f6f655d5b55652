/*
 * Runs ImageManager's full-size avatar download for the stored window on the thread, joining on
 * destruction.
 */
#include "contact/original_image_thread.h"

#include "contact/image_manager.h"

namespace contact {

OriginalImageThread::~OriginalImageThread() {
  Join();
}

void OriginalImageThread::ThreadMain() {
  ImageManager().DownloadOriginalImages(window_);
}

}  // namespace contact
