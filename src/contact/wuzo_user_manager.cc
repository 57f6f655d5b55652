/*
 * Keeps service users' names, avatar URLs and JPEG avatars in the main database's user_info table.
 * Each method takes the connection from the profile and returns false when there is none or a
 * statement does not prepare. SaveUser asks HasUser whether to UPDATE or INSERT. GetUser reads
 * through GetStoredUser and ReadUserRow and, on a miss, asks the contact manager and saves what it
 * finds. SetAvatarForUrl writes one encoded image into every row with that URL.
 */
#include "contact/wuzo_user_manager.h"

#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/contact_manager.h"
#include "contact/image_manager.h"
#include "gfx_kit/sk_image_decoder.h"

namespace {

sql::Connection* Db() {
  return Profile::GetInstance()->GetMainDatabase();
}

// The avatar as stored: scaled, JPEG. False when it does not encode.
bool EncodeAvatar(const SkBitmap& bitmap, std::vector<unsigned char>* bytes) {
  SkBitmap scaled = bitmap;
  ScaleToAvatarSize(&scaled);
  // An empty byte vector counts as failure, so no row gets an empty blob from here.
  return EncodeBitmapAsJpeg(scaled, bytes) && !bytes->empty();
}

}  // namespace

bool WuzoUserManager::HasUser(int64_t uid) {
  sql::Connection* db = Db();
  if (!db) return false;
  sql::Statement count(db->GetUniqueStatement("SELECT count(0) FROM user_info WHERE uid=?;"));
  if (!count.is_valid()) return false;
  count.BindInt64(0, uid);
  return count.Step() && count.ColumnInt64(0) != 0;
}

bool WuzoUserManager::HasUserNamed(const std::u16string& realname) {
  sql::Connection* db = Db();
  if (!db) return false;
  sql::Statement count(
      db->GetUniqueStatement("SELECT count(0) FROM user_info WHERE realname=?;"));
  if (!count.is_valid()) return false;
  count.BindString(0, WideToUTF8(realname));
  return count.Step() && count.ColumnInt64(0) != 0;
}

bool WuzoUserManager::SaveUser(WuzoUser& user) {
  std::vector<unsigned char> image;
  // A null avatar skips encoding and leaves image empty, so the statement chosen below leaves the
  // avatar column out and an existing image stays.
  if (!user.avatar.isNull() && !EncodeAvatar(user.avatar, &image)) return false;
  sql::Connection* db = Db();
  if (!db) return false;
  const bool exists = HasUser(user.uid);
  const bool with_image = !image.empty();
  // Update or insert, each with or without the avatar; uid is the last placeholder in all four, so
  // one binding sequence serves them all.
  const char* sql =
      exists ? (with_image ? "UPDATE user_info SET realname=?, avatar_url=?, avatar=? WHERE uid=?;"
                           : "UPDATE user_info SET realname=?, avatar_url=? WHERE uid=?;")
             : (with_image ? "INSERT INTO user_info (realname, avatar_url, avatar, uid) VALUES "
                             "(?,?,?,?)"
                           : "INSERT INTO user_info (realname, avatar_url, uid) VALUES (?,?,?)");
  sql::Statement save(db->GetUniqueStatement(sql));
  if (!save.is_valid()) return false;
  // Binding follows placeholder order: realname, avatar_url, avatar only when with_image, then
  // uid; an imageless update thus binds uid at index 2.
  int column = 0;
  save.BindString(column++, WideToUTF8(user.realname));
  save.BindString(column++, WideToUTF8(user.avatar_url));
  if (with_image) save.BindBlob(column++, image.data(), static_cast<int>(image.size()));
  save.BindInt64(column, user.uid);
  return save.Run();
}

bool WuzoUserManager::SetAvatarForUrl(const std::u16string& url, const SkBitmap& bitmap) {
  std::vector<unsigned char> image;
  // A bitmap without pixels is refused before the database is touched.
  if (bitmap.isNull() || !EncodeAvatar(bitmap, &image)) return false;
  sql::Connection* db = Db();
  if (!db) return false;
  sql::Statement update(db->GetUniqueStatement("UPDATE user_info SET avatar=? WHERE avatar_url=?;"));
  if (!update.is_valid()) return false;
  update.BindBlob(0, image.data(), static_cast<int>(image.size()));
  update.BindString(1, WideToUTF8(url));
  // Run succeeds even when no row has this URL, so true does not mean a row changed.
  return update.Run();
}

bool WuzoUserManager::GetStoredUser(int64_t uid, WuzoUser* user) {
  DCHECK(user) << "wuzo_user";
  if (!user) return false;
  sql::Connection* db = Db();
  if (!db) return false;
  sql::Statement row(db->GetUniqueStatement("SELECT * FROM user_info WHERE uid=?"));
  if (!row.is_valid()) return false;
  row.BindInt64(0, uid);
  // No row: `user` is left as it was.
  if (!row.Step()) return false;
  ReadUserRow(&row, user);
  return true;
}

bool WuzoUserManager::GetUser(int64_t uid, WuzoUser* user) {
  DCHECK(user) << "wuzo_user";
  if (!user) return false;
  // The contact manager is asked only on a miss.
  if (GetStoredUser(uid, user)) return true;
  WuzoUser found;
  if (!contact::ContactManager().GetWuzoUserByUid(uid, &found)) return false;
  *user = found;
  // The save's result is ignored: true comes back even when the row is not written.
  SaveUser(found);
  return true;
}

void WuzoUserManager::ReadUserRow(sql::Statement* statement, WuzoUser* user) {
  // Columns are read by name, so the SELECT * in GetStoredUser does not depend on column order.
  user->uid = statement->ColumnInt64ByName("uid");
  user->realname = UTF8ToWide(statement->ColumnStringByName("realname"));
  user->avatar_url = UTF8ToWide(statement->ColumnStringByName("avatar_url"));
  // Cleared first, so a row without an avatar, or with one that does not decode, leaves no avatar
  // from the caller's earlier user.
  user->avatar.reset();
  std::vector<uint8_t> image;
  statement->ColumnBlobAsVectorByName("avatar", &image);
  if (!image.empty() &&
      !SkImageDecoder::DecodeMemory(image.data(), image.size(), &user->avatar)) {
    LOG(WARNING) << "Decode avatar failed";
    user->avatar.reset();
  }
}
