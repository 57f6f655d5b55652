/*
 * Builds and sends a feed post for one draft. DoPost reads the draft with its images and uploads
 * the first picture of a new post if it has no URL. It then sends a JSON body with the expanded
 * text and the image ids to record/create.json. GetInstance makes the one queue wired to the
 * contact cache and UploadPhoto.
 */
#include "tweet/record_publish_deque.h"

#include <memory>

#include "base/logging.h"
#include "base/singleton.h"
#include "base/values.h"
#include "contact/media_upload.h"
#include "platform/kernel/wait.h"
#include "tweet/cached_mention_contacts.h"
#include "tweet/draft_manager.h"

namespace wuzo {

namespace {

// The process's queue resolves mentions against the contact cache and
// uploads pictures with the photo store's resumable upload.
struct RecordQueueTraits : base::DefaultSingletonTraits<RecordPublishDeque> {
  static RecordPublishDeque* New() {
    RecordPublishDeque* queue = new (std::nothrow) RecordPublishDeque();
    if (queue) {
      queue->SetMentionContacts(CachedMentionContacts::GetInstance());
      queue->SetPhotoUploader(UploadPhoto);
    }
    return queue;
  }
};

}  // namespace

RecordPublishDeque* RecordPublishDeque::GetInstance() {
  return base::Singleton<RecordPublishDeque, RecordQueueTraits>::get();
}

bool RecordPublishDeque::DoPost(int32_t draft_id) {
  Draft draft;
  if (!DraftManager::GetDraft(draft_id, true, &draft)) {
    LOG(ERROR) << "get draft fail";
    return false;
  }
  // A non-empty retweet object id marks a repost. A repost sends an empty image list and uploads
  // nothing.
  const bool repost = !draft.retweet_objid.empty();
  auto images = std::make_unique<ListValue>();
  if (!repost) {
    // Only the first picture is uploaded here; the others go with the ids
    // they have.
    if (!draft.images.empty() && draft.images[0].url.empty()) {
      DraftImage& first = draft.images[0];
      if (!photo_uploader_ ||
          !photo_uploader_(first.upload.bytes->data, 0, &first.server_id, &first.url)) {
        LOG(ERROR) << "upload image fail";
        return false;
      }
      DraftManager::UpdateDraftImages(draft);
    }
    // Each image is listed by its server id, including images not uploaded here, which keep
    // whatever id they have (0 in the tests).
    for (const DraftImage& image : draft.images) {
      auto entry = std::make_unique<DictionaryValue>();
      entry->SetInteger64(u"id", image.server_id);
      images->Append(entry.release());
    }
  }
  DictionaryValue body;
  body.SetWideString(u"text", ExpandMentions(draft.content));
  body.SetInteger(u"source", 3);
  body.SetInteger(u"sync", draft.is_sync ? 1 : 0);
  // retweet_id is set only for reposts, so new posts carry no such key.
  if (repost) body.SetWideString(u"retweet_id", draft.retweet_objid);
  auto accessory = std::make_unique<DictionaryValue>();
  accessory->Set(u"image", images.release());
  body.Set(u"accessery", accessory.release());
  return PostBody(u"record/create.json", body);
}

bool RecordPublishDeque::RemoveDraft(int32_t draft_id) {
  Sleep(1000);
  return DraftManager::DeleteDraft(draft_id);
}

}  // namespace wuzo
