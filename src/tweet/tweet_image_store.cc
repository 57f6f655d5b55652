/*
 * Reads and writes the pictures of feed items in the image table of the profile's main database.
 * LoadBitmap chains LoadRecord, a download when the asked variant has no stored bitmap, and
 * StoreBitmap, so a second load of the same picture finds the blob and needs no network.
 * DownloadBitmap does only the download, in memory.
 */
#include "tweet/tweet_image_store.h"

#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/image_manager.h"
#include "gfx_kit/sk_image_decoder.h"

namespace {

// May be null; every caller then gives false or does nothing.
sql::Connection* MainDatabase() { return Profile::GetInstance()->GetMainDatabase(); }

}  // namespace

bool TweetImageStore::LoadRecord(int32_t image_id, bool original, TweetImage* out) {
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  // Columns are then read by name, so their order in the table does not matter.
  sql::Statement row(db->GetUniqueStatement("SELECT * FROM image WHERE image_id=?"));
  if (!row.is_valid()) return false;
  row.BindInt(0, image_id);
  if (!row.Step()) return false;
  out->id = row.ColumnIntByName("image_id");
  out->server_id = row.ColumnInt64ByName("server_id");
  // Only the asked variant's URL and bitmap are written; the other variant's fields in out keep
  // whatever they held.
  const char* url_column = original ? "original_url" : "url";
  const char* blob_column = original ? "original_image" : "image";
  (original ? out->original_url : out->url) = UTF8ToWide(row.ColumnStringByName(url_column));
  std::vector<uint8_t> blob;
  row.ColumnBlobAsVectorByName(blob_column, &blob);
  // A NULL or empty blob, or one that does not decode, leaves the bitmap as it was, so with a
  // fresh record LoadBitmap sees it empty and downloads.
  if (!blob.empty()) {
    SkBitmap decoded;
    if (SkImageDecoder::DecodeMemory(blob.data(), blob.size(), &decoded))
      (original ? out->original_image : out->image) = decoded;
  }
  return true;
}

bool TweetImageStore::StoreBitmap(bool original, const TweetImage& record) {
  std::vector<unsigned char> jpeg;
  if (!EncodeBitmapAsJpeg(original ? record.original_image : record.image, &jpeg)) return false;
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  sql::Statement update(db->GetUniqueStatement(
      original ? "UPDATE image SET original_image=? WHERE image_id=?;"
               : "UPDATE image SET image=? WHERE image_id=?;"));
  if (!update.is_valid()) return false;
  update.BindBlob(0, jpeg.data(), static_cast<int>(jpeg.size()));
  update.BindInt(1, record.id);
  return update.Run();
}

bool TweetImageStore::LoadBitmap(int32_t image_id, TweetImage* out, bool original) {
  if (!LoadRecord(image_id, original, out)) return false;
  SkBitmap* image = original ? &out->original_image : &out->image;
  if (!image->empty()) return true;
  const std::u16string& url = original ? out->original_url : out->url;
  if (url.empty() || !DownloadImage(url, nullptr, image)) return false;
  // A downloaded bitmap stays in out even when the store fails and false is returned.
  return StoreBitmap(original, *out);
}

void TweetImageStore::DownloadBitmap(TweetImage* record, bool original) {
  SkBitmap* image = original ? &record->original_image : &record->image;
  const std::u16string& url = original ? record->original_url : record->url;
  if (image->empty() && !url.empty()) DownloadImage(url, nullptr, image);
}

bool ClearMainDatabase() {
  sql::Connection* db = MainDatabase();
  return db && db->Execute(
                   "DELETE FROM tweet;DELETE FROM comment;DELETE FROM image;DELETE FROM draft;"
                   "DELETE FROM draft_image;DELETE FROM about;DELETE FROM chat_conversation;"
                   "DELETE FROM chat_message;");
}
