// The user cache: for each service user met in messages, the display
// name, avatar URL and a small avatar image, kept in table user_info of
// the main database so names and faces show without asking the service.
// A uid the table lacks is looked up in the contact cache, and what is
// found there is kept. Lives beside the contact cache, which falls back on
// it in turn, so neither calls up into the feed or messaging layers.
//
// Holds no state: construct one wherever needed, on any thread. Every
// statement runs on the shared main-database connection and binds its
// values.
#ifndef WUZO_CONTACT_WUZO_USER_MANAGER_H_
#define WUZO_CONTACT_WUZO_USER_MANAGER_H_

#include <cstdint>
#include <string>

#include "contact/contact.h"

namespace sql {
class Statement;
}

class WuzoUserManager {
 public:
  WuzoUserManager() = default;
  WuzoUserManager(const WuzoUserManager&) = delete;
  WuzoUserManager& operator=(const WuzoUserManager&) = delete;

  bool HasUser(int64_t uid);
  // Whether some row has exactly this name.
  bool HasUserNamed(const std::u16string& realname);
  // Inserts or updates the row of `user.uid`. An avatar is stored scaled
  // to the avatar size as JPEG; without one an existing row keeps its
  // image. False when the image does not encode (nothing is written).
  bool SaveUser(WuzoUser& user);
  // Stores `bitmap` in every row with this avatar URL. False for an empty
  // bitmap or one that does not encode.
  bool SetAvatarForUrl(const std::u16string& url, const SkBitmap& bitmap);
  // The row of `uid`, else the contact cache's contact with that uid (then
  // kept as a row). False when neither knows it; `user` is then unchanged.
  // The contact cache is the UI thread's: other threads use GetStoredUser.
  bool GetUser(int64_t uid, WuzoUser* user);
  // The row of `uid` only. False when there is none; `user` is then
  // unchanged. Any thread.
  bool GetStoredUser(int64_t uid, WuzoUser* user);

  // Fills `user` from the row `statement` stands on. An avatar that does
  // not decode is logged and left empty.
  static void ReadUserRow(sql::Statement* statement, WuzoUser* user);
};

#endif  // WUZO_CONTACT_WUZO_USER_MANAGER_H_
