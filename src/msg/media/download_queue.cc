/*
 * Downloads media for chat one URL at a time on a worker thread. QueueDownload appends an entry,
 * and StartNextDownload starts a DownloadWorker for the front entry when none runs, raising
 * LoginService's BUSY_MEDIA_DOWNLOAD flag and asking the UI pump to watch the thread handle.
 * OnDownloadFinished runs on the UI thread when the thread ends; it drops the worker and the
 * entry, posts kMsgDownloadFinished and starts the next. FetchMediaFile gives avatars to
 * WuzoUserManager, leaves pictures at their cache path and turns voice clips from AMR into WAV
 * beside that path.
 */
#include "msg/media/download_queue.h"

#include <unistd.h>

#include <vector>

#include "base/logging.h"
#include "base/message_loop.h"
#include "base/singleton.h"
#include "base/thread.h"
#include "client/login_service.h"
#include "contact/image_manager.h"
#include "contact/wuzo_user_manager.h"
#include "gfx_kit/sk_image_decoder.h"
#include "msg/media/amr_wav.h"
#include "msg/media/media_file.h"
#include "platform/kernel/thread.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/message.h"

class DownloadWorker : public base::Thread {
 public:
  DownloadWorker(std::u16string url, int32_t kind) : url_(std::move(url)), kind_(kind) {}
  // Join waits for the thread; OnDownloadFinished destroys the worker only after the thread has
  // ended.
  ~DownloadWorker() override { Join(); }

 protected:
  void ThreadMain() override {
    FetchMediaFile(url_, kind_);
    // Cleared on the worker thread whatever FetchMediaFile returned; its result is not used.
    LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_MEDIA_DOWNLOAD, false);
  }

 private:
  const std::u16string url_;
  const int32_t kind_;
};

namespace {

// The bytes at `url`, an http or https URL, of at most the media limit.
bool FetchMediaBytes(const std::u16string& url, std::vector<uint8_t>* bytes) {
  if (!IsFetchableMediaUrl(url) || !DownloadImageData(url, nullptr, bytes)) return false;
  // The size limit applies after the whole body is downloaded; an empty body also counts as a
  // failure.
  if (bytes->size() > kMaxMediaDownloadBytes) {
    LOG(WARNING) << "dropped a download of " << bytes->size() << " bytes";
    return false;
  }
  return !bytes->empty();
}

}  // namespace

bool FetchAvatar(const std::u16string& url, SkBitmap* avatar) {
  std::vector<uint8_t> bytes;
  SkBitmap decoded;
  if (!FetchMediaBytes(url, &bytes) ||
      !SkImageDecoder::DecodeMemory(bytes.data(), bytes.size(), &decoded))
    return false;
  *avatar = decoded;
  return true;
}

bool FetchMediaFile(const std::u16string& url, int32_t kind) {
  if (kind == DownloadQueue::kAvatar) {
    SkBitmap avatar;
    // Avatars are decoded in memory and never written to the cache path.
    return FetchAvatar(url, &avatar) && WuzoUserManager().SetAvatarForUrl(url, avatar);
  }
  if (kind != DownloadQueue::kPicture && kind != DownloadQueue::kVoice) return false;
  const std::u16string path = CacheFilePathForUrl(url);
  if (path.empty()) return false;
  std::vector<uint8_t> bytes;
  if (!FetchMediaBytes(url, &bytes)) return false;
  if (!WriteBytesToFile(path, bytes)) return false;
  if (kind == DownloadQueue::kPicture) return true;
  std::string amr;
  if (!platform::NativePath(path.c_str(), &amr)) return false;
  // The WAV goes to the AMR path with ".wav" appended; the AMR file is deleted whether or not
  // conversion worked.
  const bool converted = AmrToWav(amr, amr + ".wav") == 0;
  unlink(amr.c_str());
  return converted;
}

DownloadQueue* DownloadQueue::GetInstance() { return base::Singleton<DownloadQueue>::get(); }

DownloadQueue::DownloadQueue() = default;

DownloadQueue::~DownloadQueue() = default;

void DownloadQueue::QueueDownload(const std::u16string& url, int32_t kind) {
  // The same URL queued twice is downloaded twice.
  queue_.push_back(Entry{url, kind});
  StartNextDownload();
}

void DownloadQueue::StartNextDownload() {
  // At most one worker runs; while it does, QueueDownload only appends, and OnDownloadFinished
  // starts the next entry.
  if (worker_ || queue_.empty()) return;
  base::MessageLoop* loop = base::MessageLoop::current();
  if (!loop || loop->type() != base::MessageLoop::TYPE_UI) {
    // Nothing could watch the worker end; leave the entry for a later call.
    LOG(ERROR) << "start thread fail";
    return;
  }
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_MEDIA_DOWNLOAD, true);
  // The front entry stays queued while its worker runs; OnDownloadFinished pops it.
  worker_ = std::make_unique<DownloadWorker>(queue_.front().url, queue_.front().kind);
  // On failure the entry stays at the front and is tried again only at the next QueueDownload.
  if (!worker_->Start()) {
    LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_MEDIA_DOWNLOAD, false);
    LOG(ERROR) << "start thread fail";
    worker_.reset();
    return;
  }
  base::MessageLoopForUI::current()->pump_ui()->WatchObject(
      worker_->thread_handle(), &DownloadQueue::OnDownloadFinished, this);
}

// static
void DownloadQueue::OnDownloadFinished(HANDLE thread, void* param) {
  auto* self = static_cast<DownloadQueue*>(param);
  // The watch is stopped before the worker is destroyed, so the handle is not watched after its
  // owner is gone.
  base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(thread);
  self->worker_.reset();
  if (!self->queue_.empty()) self->queue_.pop_front();
  PostThreadMessageW(GetCurrentThreadId(), kMsgDownloadFinished, 0, 0);
  // The next entry starts from the UI thread, where this callback runs.
  self->StartNextDownload();
}
