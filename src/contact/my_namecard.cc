/*
 * Keeps the phone owner's card in three places: the service, two tables of the main database, and
 * one process-wide copy behind a mutex. GetCard ties them together. It serves the in-memory copy,
 * falls back to LoadCard on first use, and with fetch runs GetCardFromWEB and then StoreCard,
 * copying the result into memory only when both succeed. GetCardFromWEB fills the card from a
 * signed "user/show.json" reply with the contact_json parsers. StoreCard and LoadCard map each
 * field to a column of mynamecard_contact and each list item to a row of mynamecard_data.
 */
#include "contact/my_namecard.h"

#include <mutex>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/json/json_reader.h"
#include "base/logging.h"
#include "base/time_ticker.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "contact/contact_json.h"
#include "contact/image_manager.h"
#include "gfx_kit/sk_image_decoder.h"
#include "http/oauth_http.h"
#include "client/login_service.h"
#include "platform/kernel/last_error.h"
#include "client/profile.h"

namespace contact {

namespace {

// The process-wide copy of the card, shared by the login worker and the UI.
struct CardMemory {
  // Guards both card and loaded; each read or write of them below holds it.
  std::mutex lock;
  ContactWithData card;
  // Stays false until a card has been read or settled on; GetCard without fetch sets it even when
  // nothing is stored, so later calls skip the database.
  bool loaded = false;
};

CardMemory& Memory() {
  // Allocated once and never deleted, so the copy stays usable until the process ends.
  static CardMemory* memory = new CardMemory;
  return *memory;
}

// The lookup's result is dropped, like in the two helpers below: an absent or mistyped key is not
// an error and the fetch goes on.
void ReadString(const DictionaryValue& reply, const char16_t* key, std::u16string* out) {
  reply.GetWideString(key, out);
}

void ReadInt(const DictionaryValue& reply, const char16_t* key, int32_t* out) {
  reply.GetInteger(key, out);
}

void ReadBool(const DictionaryValue& reply, const char16_t* key, bool* out) {
  reply.GetBoolean(key, out);
}

sql::Connection* MainDatabase() {
  return Profile::GetInstance()->GetMainDatabase();
}

}  // namespace

// Set first so that a card which is neither in memory nor stored still comes back with id -1.
bool MyNamecard::GetCard(ContactWithData* card, bool fetch) {
  card->contact_id_ = -1;
  CardMemory& memory = Memory();
  bool loaded;
  {
    std::lock_guard<std::mutex> hold(memory.lock);
    loaded = memory.loaded;
    if (loaded) *card = memory.card;
  }
  // The stored card is read only on first use, and once read it becomes the in-memory copy even if
  // the fetch below fails.
  if (!loaded && LoadCard(card)) {
    std::lock_guard<std::mutex> hold(memory.lock);
    memory.card = *card;
    memory.loaded = true;
  }
  // The fetch starts from the card just handed out, so its avatar_url_ lets GetCardFromWEB skip
  // downloading an unchanged avatar.
  if (fetch) {
    TimeTicker::Start();
    bool fetched = GetCardFromWEB(card) && StoreCard(card);
    TimeTicker::Stop(__FILE__, __LINE__, "contact::MyNamecard::GetCard");
    // On failure the in-memory copy keeps its last value, even though `card` may already be partly
    // overwritten by the fetch.
    if (!fetched) return false;
    std::lock_guard<std::mutex> hold(memory.lock);
    memory.card = *card;
    memory.loaded = true;
    return true;
  }
  std::lock_guard<std::mutex> hold(memory.lock);
  // No stored card and no fetch: an empty card is memorized so the next call does not query the
  // database, while `card` itself keeps what the caller put in it.
  if (!memory.loaded) {
    memory.card = ContactWithData();
    memory.loaded = true;
  }
  return true;
}

bool MyNamecard::SendCard(int64_t uid) {
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(u"user/send_card.json"), nullptr);
  std::string response;
  int status = 0;
  // The uid goes into the JSON as a quoted decimal string, e.g. 5000000001 becomes
  // {"to":"5000000001"}.
  if (!http.PostSigned("{\"to\":\"" + std::to_string(uid) + "\"}", &response, &status)) {
    // Only a request that did not complete is logged; a completed one with another status just
    // gives false.
    LOG_WIN32_ERROR(INFO, GetLastError()) << "send card failed with status_code " << status;
    return false;
  }
  return status == 200;
}

bool MyNamecard::GetCardFromWEB(ContactWithData* card) {
  // Checked before the request is built, so nothing is sent while logged out.
  if (LoginService::GetInstance()->login_state() == LoginService::LOGOUT) return false;
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(u"user/show.json"), nullptr);
  std::string response;
  int status = 0;
  if (!http.GetSigned(&response, &status)) {
    LOG_WIN32_ERROR(INFO, GetLastError())
        << "contact::MyNamecard::GetCardFromWEB failed with status_code " << status;
    return false;
  }
  if (status != 200) return false;
  // The items are cleared only once a 200 reply has arrived, so the failures above leave them; the
  // list parsers below rebuild them in reply order.
  card->data_.clear();
  std::unique_ptr<Value> root(JSONReader::Read(response.c_str(), false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY)) return false;
  const DictionaryValue& reply = static_cast<const DictionaryValue&>(*root);

  reply.GetInteger64(u"user_id", &card->uid_);
  ReadString(reply, u"name", &card->first_name_);
  ReadInt(reply, u"gender", &card->gender_);
  ReadString(reply, u"animal_sign", &card->animal_sign_);
  ReadString(reply, u"zodiac", &card->zodiac_);
  ReadString(reply, u"residence", &card->residence_);
  ReadString(reply, u"note", &card->note_);
  ReadString(reply, u"organization", &card->organization_);
  ReadInt(reply, u"user_link", &card->user_link_);
  ReadBool(reply, u"in_my_contact", &card->in_my_contact_);
  ReadString(reply, u"lunar_bday", &card->lunar_bday_);
  ReadBool(reply, u"is_hide_year", &card->is_hide_year_);
  ReadBool(reply, u"is_lunar", &card->is_lunar_);
  ReadInt(reply, u"user_status", &card->user_status_);
  ReadInt(reply, u"completed", &card->completed_);
  ReadInt(reply, u"send_card_count", &card->send_card_count_);

  std::u16string avatar;
  // Downloads only for a non-empty address that differs from the one the card already holds;
  // avatar_changed_ records that a new image came in.
  if (reply.GetWideString(u"avatar", &avatar) && !avatar.empty() &&
      avatar != card->avatar_url_) {
    card->avatar_url_ = avatar;
    DownloadImage(avatar, nullptr, &card->avatar_);
    card->avatar_changed_ = true;
  }
  std::u16string birthday;
  // A string that ParseBirthday rejects leaves birthday_ as it was.
  if (reply.GetWideString(u"birthday", &birthday)) ParseBirthday(birthday, &card->birthday_);

  ParseItemList(reply, u"tels", ContactData::TEL, card);
  ParseItemList(reply, u"emails", ContactData::EMAIL, card);
  ParseItemList(reply, u"urls", ContactData::URL, card);
  ParseImList(reply, card);
  ParseAddressList(reply, card);
  return true;
}

bool MyNamecard::StoreCard(ContactWithData* card) {
  std::vector<unsigned char> avatar;
  // A card without an image stores a NULL avatar; otherwise the image is scaled in place and kept
  // as JPEG, and a failed encode stores nothing.
  if (!card->avatar_.isNull()) {
    ScaleToAvatarSize(&card->avatar_);
    if (!EncodeBitmapAsJpeg(card->avatar_, &avatar)) return false;
  }
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  sql::Statement row(db->GetUniqueStatement(
      "REPLACE INTO mynamecard_contact (uid, avatar, avatar_url, first_name, middle_name, "
      "last_name, organization, department, note, birthday, job_title, nick_name, modify_date, "
      "signature, gender, animal_sign, zodiac, lunar_bday, is_hide_year, is_lunar, completed, "
      "send_card_count, residence) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"));
  if (!row.is_valid()) return false;
  // Every bind advances column, so the bind order below must follow the statement's column list:
  // 23 columns, from uid at 0 to residence at 22.
  int column = 0;
  auto text = [&row, &column](const std::u16string& value) {
    row.BindString(column++, WideToUTF8(value));
  };
  row.BindInt64(column++, card->uid_);
  if (avatar.empty())
    row.BindNull(column++);
  else
    row.BindBlob(column++, avatar.data(), static_cast<int>(avatar.size()));
  // Cleared once the avatar has been encoded, before the row is run.
  card->avatar_changed_ = false;
  text(card->avatar_url_);
  text(card->first_name_);
  text(card->middle_name_);
  text(card->last_name_);
  text(card->organization_);
  text(card->department_);
  text(card->note_);
  row.BindInt64(column++, card->birthday_.ToInternalValue());
  text(card->job_title_);
  text(card->nick_name_);
  // modify_date is the time of storing, not a field of the card.
  row.BindInt64(column++, base::Time::Now().ToInternalValue());
  text(card->signature_);
  row.BindInt(column++, card->gender_);
  text(card->animal_sign_);
  text(card->zodiac_);
  text(card->lunar_bday_);
  row.BindInt(column++, card->is_hide_year_ ? 1 : 0);
  row.BindInt(column++, card->is_lunar_ ? 1 : 0);
  row.BindInt(column++, card->completed_);
  row.BindInt(column++, card->send_card_count_);
  text(card->residence_);
  if (!row.Run()) return false;

  // The row is already written, so from here the result is true. The items are deleted and
  // rewritten one statement each, stopping at the first that cannot be prepared or run.
  if (!db->Execute("DELETE FROM mynamecard_data;")) return true;
  for (const ContactData& item : card->data_) {
    sql::Statement insert(db->GetUniqueStatement(
        "INSERT INTO mynamecard_data (property, identifier, label, value) VALUES (?,?,?,?)"));
    if (!insert.is_valid()) break;
    insert.BindInt64(0, item.property);
    insert.BindInt64(1, item.identifier);
    insert.BindString(2, WideToUTF8(item.label));
    insert.BindString(3, WideToUTF8(item.value));
    if (!insert.Run()) break;
  }
  return true;
}

// Only the first row of mynamecard_contact is read. Items are appended to card->data_ in
// identifier order, without clearing it first.
bool MyNamecard::LoadCard(ContactWithData* card) {
  sql::Connection* db = MainDatabase();
  if (!db) return false;
  sql::Statement row(db->GetUniqueStatement("SELECT * FROM mynamecard_contact;"));
  if (!row.is_valid() || !row.Step()) return false;
  auto text = [&row](const char* name) { return UTF8ToWide(row.ColumnStringByName(name)); };
  card->uid_ = row.ColumnInt64ByName("uid");
  std::vector<uint8_t> avatar;
  row.ColumnBlobAsVectorByName("avatar", &avatar);
  // A blob that fails to decode is logged, and the rest of the card still loads.
  if (!avatar.empty() &&
      !SkImageDecoder::DecodeMemory(avatar.data(), avatar.size(), &card->avatar_)) {
    LOG(WARNING) << "Decode avatar failed";
  }
  card->avatar_url_ = text("avatar_url");
  card->first_name_ = text("first_name");
  card->middle_name_ = text("middle_name");
  card->last_name_ = text("last_name");
  card->organization_ = text("organization");
  card->department_ = text("department");
  card->note_ = text("note");
  // Reverses the internal value that StoreCard bound for the birthday.
  card->birthday_ = base::Time::FromInternalValue(row.ColumnInt64ByName("birthday"));
  card->job_title_ = text("job_title");
  card->nick_name_ = text("nick_name");
  card->signature_ = text("signature");
  card->gender_ = row.ColumnIntByName("gender");
  card->animal_sign_ = text("animal_sign");
  card->zodiac_ = text("zodiac");
  card->lunar_bday_ = text("lunar_bday");
  // Stored by StoreCard as 0 or 1.
  card->is_hide_year_ = row.ColumnBoolByName("is_hide_year");
  card->is_lunar_ = row.ColumnBoolByName("is_lunar");
  card->completed_ = row.ColumnIntByName("completed");
  card->send_card_count_ = row.ColumnIntByName("send_card_count");
  card->residence_ = text("residence");

  sql::Statement items(db->GetUniqueStatement("SELECT * FROM mynamecard_data ORDER BY identifier"));
  while (items.is_valid() && items.Step()) {
    ContactData item;
    item.property = items.ColumnInt64ByName("property");
    item.identifier = items.ColumnInt64ByName("identifier");
    item.label = UTF8ToWide(items.ColumnStringByName("label"));
    item.value = UTF8ToWide(items.ColumnStringByName("value"));
    card->data_.push_back(item);
  }
  return true;
}

bool MyNamecard::ClearCard() {
  {
    // Reset with loaded false so that the next GetCard reads the now empty tables again.
    CardMemory& memory = Memory();
    std::lock_guard<std::mutex> hold(memory.lock);
    memory.card = ContactWithData();
    memory.loaded = false;
  }
  sql::Connection* db = MainDatabase();
  // Both deletes run in one Execute; false when there is no database or Execute reports failure.
  return db && db->Execute("DELETE FROM mynamecard_contact;DELETE FROM mynamecard_data;");
}

}  // namespace contact
