// RecordPublishDeque: the process-wide queue that posts feed drafts to
// "record/create.json", reporting with kMsgRecordPublish. A new post's first
// picture is uploaded first when it has no URL yet. A posted draft is
// deleted from the database a second after the post.
#ifndef WUZO_TWEET_RECORD_PUBLISH_DEQUE_H_
#define WUZO_TWEET_RECORD_PUBLISH_DEQUE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tweet/publish_deque.h"

namespace wuzo {

class RecordPublishDeque : public PublishDeque {
 public:
  // Uploads a photo's bytes (category 0) and gives the service's id and URL
  // of it; the photo store's resumable upload.
  typedef bool (*PhotoUploader)(const std::vector<uint8_t>& bytes, int category,
                                int64_t* server_id, std::u16string* url);

  RecordPublishDeque() : PublishDeque(kMsgRecordPublish) {}

  // The queue of the process, made on first use and deleted at exit.
  static RecordPublishDeque* GetInstance();

  // Without an uploader a post whose first picture still needs uploading
  // fails.
  void SetPhotoUploader(PhotoUploader uploader) { photo_uploader_ = uploader; }

 protected:
  bool DoPost(int32_t draft_id) override;
  bool RemoveDraft(int32_t draft_id) override;

 private:
  PhotoUploader photo_uploader_ = nullptr;
};

}  // namespace wuzo

#endif  // WUZO_TWEET_RECORD_PUBLISH_DEQUE_H_
