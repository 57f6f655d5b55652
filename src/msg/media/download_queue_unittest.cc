/*
 * Tests DownloadQueue against a fake service, with the test logged in first. Each test serves
 * media at paths on the service, queues downloads through RunDownloads, and then runs a UI message
 * loop until the queue has no worker and nothing queued. RunDownloads puts a first picture, held
 * behind a gate, ahead of the test's own downloads, checks the busy flag while it is held, and
 * counts the finished notices that QueueWatcher sees. The first test checks the cache files that
 * result, and the second checks that odd or oversized URLs leave no file outside the cache folder.
 */
#include "msg/media/download_queue.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/task.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "gtest/gtest.h"
#include "msg/media/amr_wav.h"
#include "msg/media/media_file.h"
#include "msg/media/voice_clip_test_util.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_name_mapping.h"

namespace {

// Runs the UI loop until the queue is idle, counting the finished notices.
class QueueWatcher : public base::MessagePumpDispatcher {
 public:
  // Counts only thread messages (null hwnd) of kMsgDownloadFinished, and still dispatches every
  // message normally. It returns false, which ends the loop, only when such a notice arrives while
  // the queue is idle; any other message, or a notice with work left, keeps the loop running.
  bool Dispatch(const MSG& message) override {
    if (message.message == kMsgDownloadFinished && !message.hwnd) ++finished;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return !(message.message == kMsgDownloadFinished && DownloadQueue::GetInstance()->IsIdle());
  }
  int finished = 0;
};

class DownloadQueueTest : public msg_testing::ServicePhoneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogInWithService(msg_testing::Owner())); }

  std::string Native(const std::u16string& path) {
    std::string native;
    platform::NativePath(path.c_str(), &native);
    return native;
  }

  // Every file under the program folder.
  std::set<std::string> Files() {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder()))
      if (entry.is_regular_file()) files.insert(entry.path().string());
    return files;
  }

  // Queues the downloads behind one the service holds, and runs the loop
  // until the queue is idle; the held one is not counted. Holding it lets
  // the busy mark be seen while a download runs: a worker whose download
  // fails at once clears the mark before the next one sets it again.
  int RunDownloads(const std::vector<std::pair<std::string, int32_t>>& downloads) {
    // The service does not answer the held picture's request until Open, so that picture's worker
    // is still running when the busy flag is read below.
    auto gate = std::make_shared<fake_service::Gate>();
    service_->ServeMedia("held/first.png", "held picture");
    service_->SetReplies("held/first.png", {fake_service::Reply::FromHandler().HeldBy(gate)});
    base::MessageLoopForUI loop;
    QueueWatcher watcher;
    DownloadQueue::GetInstance()->QueueDownload(
        UTF8ToWide(service_->ServerUrl() + "held/first.png"), DownloadQueue::kPicture);
    for (const auto& download : downloads)
      DownloadQueue::GetInstance()->QueueDownload(UTF8ToWide(download.first), download.second);
    // Read after all QueueDownload calls: the held download started on the first call and cannot
    // end before the gate opens, so the flag must be set here.
    EXPECT_NE(0u, LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_MEDIA_DOWNLOAD);
    gate->Open();
    // Runs the loop only if work remains, because an idle queue would send no further notice to
    // stop it.
    if (!DownloadQueue::GetInstance()->IsIdle()) loop.Run(&watcher);
    EXPECT_TRUE(DownloadQueue::GetInstance()->IsIdle());
    EXPECT_EQ(0u, LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_MEDIA_DOWNLOAD);
    // Leaves out the held picture's notice; for example, four queued downloads give five notices
    // and a result of 4.
    return watcher.finished - 1;
  }
};

// p.png is queued twice, and the service must see two requests, so the queue does not merge
// duplicates. missing.png is served empty, so no cache file is written for it, yet it still sends
// one of the four notices.
TEST_F(DownloadQueueTest, PicturesAndVoiceClipsLandInTheCache) {
  platform::ScopedTestFolder scratch;
  std::string amr;
  ASSERT_TRUE(msg_testing::MakeVoiceClip(scratch, &amr));
  const std::string picture = "\x89PNG picture bytes";
  service_->ServeMedia("media/p.png", picture);
  service_->ServeMedia("media/v/clip.amr", amr);
  service_->ServeMedia("media/missing.png", "");
  const std::string base = service_->ServerUrl();

  // The same picture twice: two downloads, the second rewrites the file.
  EXPECT_EQ(4, RunDownloads({{base + "media/p.png", DownloadQueue::kPicture},
                             {base + "media/v/clip.amr", DownloadQueue::kVoice},
                             {base + "media/p.png", DownloadQueue::kPicture},
                             {base + "media/missing.png", DownloadQueue::kPicture}}));
  EXPECT_EQ(2u, service_->RequestsTo("media/p.png").size());
  const std::u16string picture_path = CacheFilePathForUrl(UTF8ToWide(base + "media/p.png"));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(picture_path, &bytes));
  EXPECT_EQ(picture, std::string(bytes.begin(), bytes.end()));
  // The voice clip's cache path is the AMR's, which the queue replaces with clip + ".wav".
  // MakeVoiceClip made 8000 samples at 8000 Hz, so the WAV lasts 1000 ms.
  const std::string clip = Native(CacheFilePathForUrl(UTF8ToWide(base + "media/v/clip.amr")));
  EXPECT_FALSE(std::filesystem::exists(clip)) << "the AMR file stays";
  EXPECT_EQ(1000, GetWavDurationMs(clip + ".wav"));
  EXPECT_FALSE(
      std::filesystem::exists(Native(CacheFilePathForUrl(UTF8ToWide(base + "media/missing.png")))));
}

// Five downloads, each expected to send a notice whether or not it is fetched: a percent-encoded
// and a backslash path climb, a file URL and an ftp URL (neither is fetchable), and a body one
// byte over kMaxMediaDownloadBytes.
TEST_F(DownloadQueueTest, HostileUrlsWriteNothingOutsideTheCache) {
  const std::string base = service_->ServerUrl();
  service_->ServeMedia("m/..%2F..%2Fprofile.db", "not a database");
  service_->ServeMedia("m/..\\..\\profile.db", "not a database");
  service_->ServeMedia("m/big.png", std::string(kMaxMediaDownloadBytes + 1, 'x'));
  // Files present before the downloads are left out of the check below.
  const std::set<std::string> before = Files();
  EXPECT_EQ(5, RunDownloads({{base + "m/..%2F..%2Fprofile.db", DownloadQueue::kPicture},
                             {base + "m/..\\..\\profile.db", DownloadQueue::kVoice},
                             {"file://" + Folder() + "/profile.db", DownloadQueue::kPicture},
                             {base + "m/big.png", DownloadQueue::kPicture},
                             {"ftp://127.0.0.1/x.png", DownloadQueue::kPicture}}));
  const std::string cache = Folder() + "/cache/";
  const std::string device = Folder() + "/device/";
  for (const std::string& file : Files()) {
    // The platform's own records and the program's log are no downloads.
    if (before.count(file) || file.rfind(device, 0) == 0 || file == Folder() + "/debug.log")
      continue;
    EXPECT_EQ(0u, file.rfind(cache, 0)) << file << " is outside the cache";
  }
  EXPECT_FALSE(
      std::filesystem::exists(Native(CacheFilePathForUrl(UTF8ToWide(base + "m/big.png")))));
}

}  // namespace
