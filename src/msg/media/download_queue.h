// DownloadQueue: fetches the pictures and voice clips that received
// messages name, one at a time, each on a fresh worker thread, into the
// data directory's cache folder (CacheFilePathForUrl); a voice clip is
// turned from AMR into WAV there and the AMR file removed. After each
// download (failed or not) the UI thread gets the thread message
// kMsgDownloadFinished, so the chat screens redraw with the new media.
//
// Threads: everything but the worker runs on the UI thread, whose
// MessageLoop (TYPE_UI) watches the worker's end; so the queue needs no
// lock. Busy bit 8 of LoginService is set while a worker runs.
#ifndef WUZO_MSG_MEDIA_DOWNLOAD_QUEUE_H_
#define WUZO_MSG_MEDIA_DOWNLOAD_QUEUE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/win_types.h"

namespace base {
template <typename Type>
struct DefaultSingletonTraits;
}

class DownloadWorker;
class SkBitmap;

// Posted to the UI thread after each download; wParam 0, lParam 0.
const UINT kMsgDownloadFinished = 0x807E;

// Fetches `url` (kind 1 picture, 2 voice clip) into its cache file on the
// calling thread, or (kind 0) an avatar into every user-cache row with that
// avatar URL. Only http and https URLs are fetched, at most
// kMaxMediaDownloadBytes; an empty or failed download writes nothing.
// True when the file (for a voice clip, the ".wav") or the avatar was
// written.
bool FetchMediaFile(const std::u16string& url, int32_t kind);
// Fetches and decodes the avatar picture at `url` on the calling thread,
// under the same rules; false, with `*avatar` untouched, when it cannot.
bool FetchAvatar(const std::u16string& url, SkBitmap* avatar);

class DownloadQueue {
 public:
  enum Kind { kAvatar = 0, kPicture = 1, kVoice = 2 };

  static DownloadQueue* GetInstance();

  DownloadQueue(const DownloadQueue&) = delete;
  DownloadQueue& operator=(const DownloadQueue&) = delete;

  // Appends a download and starts it when none runs.
  void QueueDownload(const std::u16string& url, int32_t kind);
  // Starts the front entry unless a worker runs or the queue is empty. An
  // entry whose thread does not start stays queued until the next
  // QueueDownload.
  void StartNextDownload();
  // No worker and nothing queued.
  bool IsIdle() const { return !worker_ && queue_.empty(); }

 private:
  friend struct base::DefaultSingletonTraits<DownloadQueue>;
  struct Entry {
    std::u16string url;
    int32_t kind;
  };

  DownloadQueue();
  ~DownloadQueue();

  static void OnDownloadFinished(HANDLE thread, void* queue);

  // The front entry is the one being worked on.
  std::deque<Entry> queue_;
  std::unique_ptr<DownloadWorker> worker_;
};

#endif  // WUZO_MSG_MEDIA_DOWNLOAD_QUEUE_H_
