/*
 * Reads and writes post drafts in the draft and draft_image tables of the main database. Comment
 * drafts are kept in a process-wide vector that one lock guards. GetDraft builds a local Draft and
 * assigns it to the caller only after every query has worked, so a failure leaves the output
 * unchanged. Comment-draft lookups scan the list in order and act on the first entry with the id,
 * so drafts that share an id are served in the order they were added.
 */
#include "tweet/draft_manager.h"

#include <algorithm>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/lock.h"
#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "gfx_kit/sk_image_decoder.h"

namespace {

sql::Connection* MainDatabase() { return Profile::GetInstance()->GetMainDatabase(); }

// The drafts lock and the list it guards; both live for the whole process.
base::Lock& DraftsLock() {
  // The lock and the list are allocated on the heap and never freed. Calls made during static
  // destruction at exit still find both alive.
  static base::Lock* lock = new base::Lock;
  return *lock;
}

std::vector<CommentDraft>& CommentDrafts() {
  static std::vector<CommentDraft>* drafts = new std::vector<CommentDraft>;
  return *drafts;
}

// The caller must hold DraftsLock. The iterator stays valid only while the lock is held and the
// vector is not changed.
std::vector<CommentDraft>::iterator FindCommentDraft(int32_t id) {
  std::vector<CommentDraft>& drafts = CommentDrafts();
  return std::find_if(drafts.begin(), drafts.end(),
                      [id](const CommentDraft& draft) { return draft.id == id; });
}

// False covers both a statement that failed to prepare and one that failed to run.
bool RunWithId(sql::Connection* db, const char* sql, int32_t id) {
  sql::Statement statement(db->GetUniqueStatement(sql));
  if (!statement.is_valid()) return false;
  statement.BindInt(0, id);
  return statement.Run();
}

}  // namespace

bool DraftManager::GetDraft(int32_t draft_id, bool upload_bytes, Draft* out) {
  if (!out) return false;
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  sql::Statement row(db->GetUniqueStatement("SELECT * FROM draft WHERE draft_id=?;"));
  if (!row.is_valid()) return false;
  row.BindInt(0, draft_id);
  // When there is no row, it returns before `out` is touched.
  if (!row.Step()) return false;

  Draft draft;
  draft.draft_id = row.ColumnIntByName("draft_id");
  draft.content = UTF8ToWide(row.ColumnStringByName("content"));
  draft.retweet_objid = UTF8ToWide(row.ColumnStringByName("retweet_objid"));
  draft.retweet_typeid = UTF8ToWide(row.ColumnStringByName("retweet_typeid"));
  draft.group_id = row.ColumnIntByName("group_id");
  draft.is_sync = row.ColumnBoolByName("is_sync");

  sql::Statement images(db->GetUniqueStatement("SELECT * FROM draft_image WHERE draft_id=?;"));
  // If the picture query fails to prepare, the draft row already read is thrown away and `out`
  // stays unchanged.
  if (!images.is_valid()) return false;
  images.BindInt(0, draft.draft_id);
  while (images.Step()) {
    DraftImage image;
    image.image_id = images.ColumnIntByName("image_id");
    image.server_id = images.ColumnInt64ByName("server_id");
    image.url = UTF8ToWide(images.ColumnStringByName("url"));
    // Display mode decodes each stored blob. An empty blob leaves the bitmap empty. A blob that
    // fails to decode is logged, and the picture is still kept with an empty bitmap.
    if (!upload_bytes) {
      std::vector<uint8_t> blob;
      images.ColumnBlobAsVectorByName("image", &blob);
      if (!blob.empty() && !SkImageDecoder::DecodeMemory(blob.data(), blob.size(), &image.bitmap))
        LOG(WARNING) << "Decode avatar failed";
    } else if (image.url.empty()) {
      // Upload mode copies the blob into the upload buffer only for a picture that has no URL yet.
      // The type is always marked JPEG, whatever the bytes hold. A picture that already has a URL
      // keeps the default type and gets no bytes.
      images.ColumnBlobAsVectorByName("image", &image.upload.bytes->data);
      image.upload.image_type = UploadBuffer::kJpeg;
    }
    draft.images.push_back(image);
  }
  *out = draft;
  return true;
}

bool DraftManager::DeleteDraft(int32_t draft_id) {
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  // Both deletes run even when the first fails, so the picture rows go too. An id that matches no
  // rows still runs without error.
  bool draft_deleted = RunWithId(db, "DELETE FROM draft WHERE draft_id=?;", draft_id);
  bool images_deleted = RunWithId(db, "DELETE FROM draft_image WHERE draft_id=?;", draft_id);
  return draft_deleted && images_deleted;
}

bool DraftManager::UpdateDraftImages(const Draft& draft) {
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  // Each picture row is matched only by image_id; draft.draft_id is not checked. There is no
  // transaction, so updates made before a failure stay in place.
  for (const DraftImage& image : draft.images) {
    sql::Statement update(
        db->GetUniqueStatement("UPDATE draft_image SET server_id=?, url=? WHERE image_id=?"));
    if (!update.is_valid()) return false;
    // BindInt64 stores the full 64-bit id, so values above 2^32 survive the round trip.
    update.BindInt64(0, image.server_id);
    update.BindString(1, WideToUTF8(image.url));
    update.BindInt(2, image.image_id);
    if (!update.Run()) return false;
  }
  return true;
}

void DraftManager::AddCommentDraft(const CommentDraft& draft) {
  base::AutoLock hold(DraftsLock());
  CommentDrafts().push_back(draft);
}

bool DraftManager::GetCommentDraft(int32_t id, CommentDraft* out) {
  base::AutoLock hold(DraftsLock());
  auto it = FindCommentDraft(id);
  if (it == CommentDrafts().end()) return false;
  *out = *it;
  return true;
}

bool DraftManager::RemoveCommentDraft(int32_t id) {
  base::AutoLock hold(DraftsLock());
  auto it = FindCommentDraft(id);
  if (it == CommentDrafts().end()) return false;
  CommentDrafts().erase(it);
  return true;
}
