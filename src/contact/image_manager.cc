/*
 * Keeps the avatar rows of table image in the profile's contact database and supplies the HTTP,
 * URL and bitmap helpers around them. Rows enter with a URL or an encoded JPEG and carry create,
 * update and delete flags that separate phone edits from service writes. GetPendingImages selects
 * rows that have an avatar and a URL but no original_image. DownloadOriginalImages then fetches
 * each one's screen-sized URL variant through DownloadImage and stores it with
 * UpdateOriginalImage, posting progress to an optional window. Every database call fetches the
 * connection again through GetDatabase, and each statement is prepared for that one call.
 */
#include "contact/image_manager.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "app/gfx/codec/jpeg_codec.h"
#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/sync_messages.h"
#include "base/logging.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_canvas.h"
#include "gfx_kit/sk_image_decoder.h"
#include "http/async_http.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "views/screen_metrics.h"

namespace {

// Side of the avatar square in unscaled pixels; ScaleToAvatarSize passes it through
// views::ScaleForScreen.
const int kAvatarSide = 35;
// wParam of every kMsgSyncProgress that DownloadOriginalImages posts, so the watching window can
// tell this stage apart.
const int kFullSizeStage = 6;

// Shared by both inserts, which bind all six values in column order; original_image is not listed
// and so starts out unset.
const char kInsertImage[] =
    "INSERT INTO image (url, last_update, image, create_state, update_state, delete_state) "
    "VALUES (?,?,?,?,?,?)";

// The value stored in last_update by every insert and by the URL and bitmap updates.
int64_t Now() {
  return base::Time::Now().ToInternalValue();
}

// Binds the JPEG of `bitmap`, or NULL for an empty one. False when a
// bitmap with pixels does not encode.
bool BindJpegOrNull(sql::Statement* statement, int index, const SkBitmap& bitmap) {
  if (bitmap.isNull()) return statement->BindNull(index);
  std::vector<unsigned char> jpeg;
  if (!EncodeBitmapAsJpeg(bitmap, &jpeg)) return false;
  return statement->BindBlob(index, jpeg.data(), static_cast<int>(jpeg.size()));
}

// One unsigned GET of `url`; the body on status 200. Logs a transfer that
// did not complete.
bool FetchBody(const std::u16string& url, HANDLE wake_event, std::vector<uint8_t>* body) {
  // -1 is the callers' other spelling of "no event".
  if (wake_event == reinterpret_cast<HANDLE>(-1)) wake_event = nullptr;
  AsyncHttp http(url, wake_event);
  int status = 0;
  // A failed transfer is logged with the thread's last error and whatever status was reached (0 if
  // none); a completed reply that is not 200 returns false below without a log.
  if (!http.GetWithRetry(body, &status)) {
    LOG_WIN32_ERROR(INFO, GetLastError())
        << "DownloadImage failed with status_code " << status << " from " << url;
    return false;
  }
  return status == 200;
}

}  // namespace

// Every statement in the class goes through here; because it is virtual, a subclass can supply
// another connection.
sql::Connection* ImageManager::GetDatabase() {
  return Profile::GetInstance()->GetContactDatabase();
}

// create_state is 1 only for a row created on the phone; image stays NULL, so the row is not
// pending until a bitmap is stored for it.
int64_t ImageManager::InsertImageUrl(const std::u16string& url, bool from_server) {
  sql::Connection* db = GetDatabase();
  if (!db) return 0;
  sql::Statement insert(db->GetUniqueStatement(kInsertImage));
  insert.BindString(0, WideToUTF8(url));
  insert.BindInt64(1, Now());
  insert.BindNull(2);
  insert.BindInt(3, from_server ? 0 : 1);
  insert.BindInt(4, 0);
  insert.BindInt(5, 0);
  // A failed insert, or no database, gives 0.
  return insert.Run() ? db->GetLastInsertRowId() : 0;
}

template <typename Bind>
bool ImageManager::RunUpdate(const char* sql, Bind bind) {
  sql::Connection* db = GetDatabase();
  if (!db) return false;
  sql::Statement update(db->GetUniqueStatement(sql));
  // The && chain stops early: an invalid statement or a failed bind never reaches Run.
  return update.is_valid() && bind(&update) && update.Run();
}

// The phone branch drops the stored image, so the row leaves the pending set until a new image
// arrives, and flags it for upload. The service branch clears both flags and keeps the image.
bool ImageManager::UpdateImageUrl(int64_t image_id, const std::u16string& url, bool from_server) {
  const char* sql = from_server ? "UPDATE image SET last_update=?, url=?, create_state=0, "
                                  "update_state=0 WHERE image_id=?"
                                : "UPDATE image SET last_update=?, url=?, image=null, "
                                  "update_state=1 WHERE image_id=?";
  return RunUpdate(sql, [&](sql::Statement* update) {
    return update->BindInt64(0, Now()) && update->BindString(1, WideToUTF8(url)) &&
           update->BindInt64(2, image_id);
  });
}

int64_t ImageManager::InsertImageBitmap(const SkBitmap& bitmap, bool from_server) {
  std::vector<unsigned char> jpeg;
  // Encoding comes first, so a bitmap that does not encode (an empty one, for example) returns 0
  // before the database is touched.
  if (!EncodeBitmapAsJpeg(bitmap, &jpeg)) return 0;
  sql::Connection* db = GetDatabase();
  if (!db) return 0;
  sql::Statement insert(db->GetUniqueStatement(kInsertImage));
  // The empty string, not NULL: the url <> '' test in GetPendingImages keeps these rows from ever
  // being pending.
  insert.BindString(0, std::string());
  insert.BindInt64(1, Now());
  insert.BindBlob(2, jpeg.data(), static_cast<int>(jpeg.size()));
  insert.BindInt(3, from_server ? 0 : 1);
  insert.BindInt(4, 0);
  insert.BindInt(5, 0);
  return insert.Run() ? db->GetLastInsertRowId() : 0;
}

// The service branch keeps the URL and clears both flags. The phone branch nulls the URL, which
// also removes the row from the pending set.
bool ImageManager::UpdateImageBitmap(int64_t image_id, const SkBitmap& bitmap, bool from_server) {
  const char* sql = from_server ? "UPDATE image SET last_update=?, image=?, create_state=0, "
                                  "update_state=0 WHERE image_id=?"
                                : "UPDATE image SET last_update=?, image=?, url=null, "
                                  "update_state=1 WHERE image_id=?";
  return RunUpdate(sql, [&](sql::Statement* update) {
    return update->BindInt64(0, Now()) && BindJpegOrNull(update, 1, bitmap) &&
           update->BindInt64(2, image_id);
  });
}

// Setting original_image to a non-NULL value is what takes a row out of GetPendingImages.
bool ImageManager::UpdateOriginalImage(int64_t image_id, const SkBitmap& bitmap) {
  return RunUpdate("UPDATE image SET original_image=? WHERE image_id=?",
                   [&](sql::Statement* update) {
                     return BindJpegOrNull(update, 0, bitmap) && update->BindInt64(1, image_id);
                   });
}

// The row stays in the table and is only flagged for deletion.
bool ImageManager::MarkImageDeleted(int64_t image_id) {
  return RunUpdate("UPDATE image SET update_state=1, delete_state=1 WHERE image_id=?",
                   [&](sql::Statement* update) { return update->BindInt64(0, image_id); });
}

bool ImageManager::LoadImages(const char* sql, std::vector<ImageRecord>* images) {
  // Cleared before any check, so a failed call still leaves `images` empty.
  images->clear();
  sql::Connection* db = GetDatabase();
  if (!db) return false;
  sql::Statement query(db->GetUniqueStatement(sql));
  if (!query.is_valid()) return false;
  // Whenever Step returns false the loop ends, and the call still returns true.
  while (query.Step()) {
    ImageRecord record;
    // Columns are read by name, so `sql` must select image_id, url and image, as SELECT * does.
    record.image_id = query.ColumnInt64ByName("image_id");
    record.url = UTF8ToWide(query.ColumnStringByName("url"));
    std::vector<uint8_t> blob;
    query.ColumnBlobAsVectorByName("image", &blob);
    // A blob that does not decode still yields a record, with an empty bitmap.
    if (!blob.empty() && !SkImageDecoder::DecodeMemory(blob.data(), blob.size(), &record.bitmap))
      LOG(WARNING) << "Decode avatar failed";
    images->push_back(record);
  }
  return true;
}

bool ImageManager::GetPendingImages(std::vector<ImageRecord>* images) {
  return LoadImages(
      "SELECT * FROM image WHERE original_image IS NULL  AND image IS NOT NULL AND url IS NOT "
      "NULL AND url <> ''",
      images);
}

// A row whose download fails is skipped without a progress message and stays pending for the next
// run. Without a database, no transaction is opened and GetPendingImages fails.
void ImageManager::DownloadOriginalImages(HWND window) {
  sql::Connection* db = GetDatabase();
  std::unique_ptr<sql::Transaction> transaction;
  if (db) {
    transaction = std::make_unique<sql::Transaction>(db);
    transaction->Begin();
  }
  std::vector<ImageRecord> pending;
  // This return skips the Commit below.
  if (!GetPendingImages(&pending)) {
    // The watching page waits for the end of the run, so a failure must
    // still end it.
    if (window) PostMessageW(window, contact::kMsgSyncFinished, 0, contact::kSyncErrorAvatarDownload);
    return;
  }
  // Progress is i*100/count, taken before each row is stored: with 4 rows it reads 0, 25, 50 and
  // 75. The division happens only inside the loop, so a count of 0 never divides.
  const size_t count = pending.size();
  for (size_t i = 0; i < count; ++i) {
    SkBitmap bitmap;
    if (!DownloadImage(GetSizeVariantUrl(pending[i].url), nullptr, &bitmap)) {
      LOG(WARNING) << "Download image failed : " << pending[i].url;
      continue;
    }
    // The result is not checked; progress is posted whether or not the write succeeded.
    UpdateOriginalImage(pending[i].image_id, bitmap);
    if (window)
      PostMessageW(window, contact::kMsgSyncProgress, kFullSizeStage,
                   static_cast<LPARAM>(i * 100 / count));
  }
  if (transaction) transaction->Commit();
  if (window) PostMessageW(window, contact::kMsgSyncFinished, 0, 0);
}

bool DownloadImage(const std::u16string& url, HANDLE wake_event, SkBitmap* bitmap) {
  // Only the empty-URL path resets the bitmap; a failed fetch or decode leaves it as it was passed
  // in.
  if (url.empty()) {
    bitmap->reset();
    return false;
  }
  std::vector<uint8_t> body;
  if (!FetchBody(url, wake_event, &body) || body.empty()) return false;
  return SkImageDecoder::DecodeMemory(body.data(), body.size(), bitmap);
}

bool DownloadImageData(const std::u16string& url, HANDLE wake_event, std::vector<uint8_t>* data) {
  if (url.empty()) {
    data->clear();
    return false;
  }
  // Unlike DownloadImage, a 200 reply with an empty body returns true with empty `data`.
  return FetchBody(url, wake_event, data);
}

std::u16string GetSizeVariantUrl(const std::u16string& url) {
  return GetSizeVariantUrlForWidth(url, views::GetScreenWidth());
}

std::u16string GetSizeVariantUrlForWidth(const std::u16string& url, int width) {
  // The first candidate strictly greater than the width, else 1600. Width 240 gives 320, 80 gives
  // 160, 1023 gives 1024, and 1024 or more gives 1600.
  int size = 1600;
  for (int candidate : {80, 160, 320, 480, 780, 1024}) {
    if (candidate > width) {
      size = candidate;
      break;
    }
  }
  // Group 1 is host and path up to a run of digits, group 2 an optional _<n> size suffix, group 3
  // a lowercase extension. Only http URLs match.
  static const std::u16string kPattern = u"^http://(.*/[0-9]+)(_[0-9]+)?\\.(jpg|gif|png)$";
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern.c_str()), kPattern.size(), 0, &error,
                    &error_offset, nullptr);
  // A pattern that does not compile returns the URL unchanged; a negative pcre2_match result (no
  // match) does the same below.
  if (!code) return url;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  std::u16string result = url;
  if (match && pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(url.c_str()), url.size(), 0, 0,
                           match, nullptr) >= 0) {
    PCRE2_SIZE* groups = pcre2_get_ovector_pointer(match);
    // Ovector entries are start and end offsets in UTF-16 code units, the pair for group n at 2n
    // and 2n+1.
    auto group = [&](int n) { return url.substr(groups[2 * n], groups[2 * n + 1] - groups[2 * n]); };
    result = u"http://" + group(1) + u"_" + IntToWString(size) + u"." + group(3);
  }
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  return result;
}

bool EncodeBitmapAsJpeg(const SkBitmap& bitmap, std::vector<unsigned char>* jpeg) {
  // The codec reads 32-bit pixels only.
  if (bitmap.config() != SkBitmap::kARGB_8888_Config) return false;
  // Locked for the duration of the encode and unlocked on every path after the config check; a
  // bitmap with no pixels fails here.
  bitmap.lockPixels();
  // Rows are passed as BGRA with the bitmap's own stride in rowBytes.
  bool encoded =
      bitmap.getPixels() &&
      gfx::JPEGCodec::Encode(static_cast<const unsigned char*>(bitmap.getPixels()),
                             gfx::JPEGCodec::FORMAT_BGRA, bitmap.width(), bitmap.height(),
                             static_cast<int>(bitmap.rowBytes()), 90, jpeg);
  bitmap.unlockPixels();
  return encoded;
}

bool ResizeBitmap(SkBitmap* bitmap, int width, int height) {
  if (!bitmap || bitmap->isNull()) return false;
  // Matching dimensions return early without redrawing or reallocating.
  if (bitmap->width() == width && bitmap->height() == height) return true;
  SkBitmap resized;
  // The target keeps the source's pixel config.
  resized.setConfig(bitmap->config(), width, height);
  if (!resized.allocPixels()) return false;
  {
    SkCanvas canvas(resized);
    // A null source rectangle draws the whole bitmap, stretched to the target rectangle.
    canvas.drawBitmapRect(*bitmap, nullptr,
                          SkRect::MakeXYWH(0, 0, static_cast<SkScalar>(width),
                                           static_cast<SkScalar>(height)));
  }
  *bitmap = resized;
  return true;
}

bool ScaleToAvatarSize(SkBitmap* bitmap) {
  int side = views::ScaleForScreen(kAvatarSide);
  return ResizeBitmap(bitmap, side, side);
}
