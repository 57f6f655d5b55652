/*
 * Stores contacts in the SQLite contact database that Profile owns. When asked for, every write is
 * also mirrored onto the phone's own contact store (PoomManager), and avatars are kept through
 * ImageManager. A write runs the lock probe, then the phone store, then the checksum, then the row
 * (InsertContactRow, UpdateContactRow or DeleteContactRow) with its data rows and avatar, and
 * finally notifies the store's observers. The phone_crc column holds the checksum of the phone
 * item as the row last took it; CheckPhoneItem compares it with the phone to tell a user's edit
 * from a download's rewrite, helped by update_state 2 marks and by two id:checksum lists kept as
 * Profile strings. Reads build Contact objects from contact rows joined with their image row,
 * through Prepare, which may reuse compiled statements held in statements_.
 */
#include "contact/contact_manager_sqlite.h"

#include <sqlite3.h>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/string_util.h"
#include "base/time.h"
#include "base/time_ticker.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/profile.h"
#include "contact/contact_json.h"
#include "contact/image_manager.h"
#include "contact/poom_manager.h"
#include "contact/sync_fault_point.h"
#include "gfx_kit/sk_image_decoder.h"
#include "utils/pinyin.h"

namespace contact {

namespace {

// What each contact's phone item holds once a download has rewritten it,
// for the contacts marked update_state 2. Kept beside contact.db: the
// table has no column for it, and a stale entry is never read, as only
// marked rows are looked up.
const char16_t kPhoneRewritesKey[] = u"CONTACT_PHONE_REWRITES";

// The phone rewrites a service copy left undone because the user had
// edited the item, each with the checksum its row kept: the item as the row
// first took it. An entry counts only while its row still keeps that
// checksum, so one whose rewrite was done, or whose edit the local
// synchronisation took, is never acted on again.
const char16_t kSkippedRewritesKey[] = u"CONTACT_SKIPPED_REWRITES";

// Profile opens contact.db with this time-out when BUSY_TIMEOUT is missing.
const int64_t kDefaultBusyTimeoutMs = 25000;

// Every live row (delete_state 0) joined with its image row. The LEFT JOIN keeps contacts that
// have no avatar; their image columns read as null. Callers add conditions with " AND ...", so
// this text must keep ending inside its WHERE clause.
const char kContactQuery[] =
    "SELECT a.*,b.* FROM contact a LEFT JOIN image b ON (a.avatar = b.image_id) WHERE "
    "a.delete_state=0";
// Appended after every filter. name_phonetic is the pinyin of the display name, written at each
// insert and update, so lists come out in that order.
const char kByName[] = " ORDER BY a.name_phonetic ASC";

// Gives one result row per matching data row, so a contact that holds the number twice comes back
// twice; ReadFirstContact takes only the first. Its single parameter is the number;
// FindContactByNameAndPhone binds the name as the second one.
const char kFindByPhone[] =
    "SELECT a.*,c.* FROM contact a LEFT JOIN data b ON (a.contact_id = b.contact_id) LEFT JOIN "
    "image c ON (a.avatar = c.image_id) WHERE a.delete_state=0 AND b.property=1 AND b.value=?";

// The connection Profile holds may be null. Prepare, CanLockDatabase and ResetSyncState check for
// that before use.
sql::Connection* Db() {
  return Profile::GetInstance()->GetContactDatabase();
}

// Columns are read by name as UTF-8 and handed out as UTF-16.
std::u16string Text(sql::Statement* statement, const char* column) {
  return UTF8ToWide(statement->ColumnStringByName(column));
}

// Stored dates use base::Time's internal value, the same representation that birthday uses.
int64_t Now() {
  return base::Time::Now().ToInternalValue();
}

void SetBusyTimeout(int64_t ms) {
  sql::Connection* db = Db();
  // sqlite3_busy_timeout takes an int, so larger values are clamped: a profile value of
  // 3,000,000,000 ms becomes 2,147,483,647. Nothing happens while no database is open.
  if (db && db->db()) sqlite3_busy_timeout(db->db(), static_cast<int>(ms > INT32_MAX ? INT32_MAX : ms));
}

}  // namespace

// with_phone_store decides whether writes also go to the phone store. Without poom_,
// CheckPhoneItem always answers PHONE_ITEM_AS_TAKEN and FinishSkippedRewrites returns at once.
// skip_lock_probe_ drops the CanLockDatabase check before insert, modify and remove.
ContactManagerSqlite::ContactManagerSqlite(bool with_phone_store, bool skip_lock_probe)
    : skip_lock_probe_(skip_lock_probe), image_manager_(std::make_unique<ImageManager>()) {
  if (with_phone_store) poom_ = std::make_unique<PoomManager>();
}

ContactManagerSqlite::~ContactManagerSqlite() = default;

// Without a connection this returns an empty Statement whose is_valid is false. When statements_
// is absent, each call compiles anew; otherwise compiled statements are kept per SQL text.
std::unique_ptr<sql::Statement> ContactManagerSqlite::Prepare(const std::string& sql) {
  sql::Connection* db = Db();
  if (!db) return std::make_unique<sql::Statement>();
  if (!statements_) return std::make_unique<sql::Statement>(db->GetUniqueStatement(sql.c_str()));
  // The map's operator[] creates an empty entry for new SQL text, which the test below then fills.
  scoped_refptr<sql::Connection::StatementRef>& kept = (*statements_)[sql];
  // Compiled anew when the connection has closed since; one still in use
  // (rows of it being read while another read runs) is not shared.
  if (!kept || !kept->is_valid() || kept->connection() != db)
    kept = db->GetUniqueStatement(sql.c_str());
  else if (!kept->HasOneRef())
    return std::make_unique<sql::Statement>(db->GetUniqueStatement(sql.c_str()));
  // The returned Statement shares the kept reference, so HasOneRef stays false while it lives;
  // that is how a later Prepare of the same text sees the statement in use.
  return std::make_unique<sql::Statement>(kept);
}

// bind gets the prepared statement and returns false to stop. Short-circuiting means nothing runs
// when preparing or binding fails; otherwise the result is Run's.
template <typename Bind>
bool ContactManagerSqlite::RunStatement(const char* sql, Bind bind) {
  std::unique_ptr<sql::Statement> statement = Prepare(sql);
  return statement->is_valid() && bind(statement.get()) && statement->Run();
}

// Writes ---------------------------------------------------------------------

int64_t ContactManagerSqlite::AddContact(ContactWithData* contact) {
  // A local add uses plain INSERT, so the database picks the id, and create_state 1 puts it on the
  // create list.
  return InsertContact(contact, false, false);
}

bool ContactManagerSqlite::UpdateContact(ContactWithData* contact) {
  return ModifyContact(contact, false);
}

bool ContactManagerSqlite::DeleteContact(int64_t contact_id) {
  // Soft delete: the row stays with delete_state 1 so that the sync can send the deletion.
  return RemoveContact(contact_id, false);
}

// Starts from the contact's own phone checksum. When the contact is linked to a phone item the
// phone store can read, that item's stored checksum replaces it.
void ContactManagerSqlite::ComputeStoredCrc(ContactWithData* contact) {
  contact->ComputePhoneCrc();
  // The local synchronisation compares this with the checksum of the phone's
  // record, which holds only what the phone's slots can take; the crc of the
  // whole contact would make every such contact look changed on the phone.
  int64_t crc = 0;
  // phone_cid_ 0 means the contact has no phone item, and the contact's own checksum stays.
  if (poom_ && contact->phone_cid_ && poom_->ComputeStoredCrc(contact->phone_cid_, &crc))
    contact->phone_crc_ = crc;
}

// Order: lock probe, phone store, checksum, row. A failure before the row is written leaves no row
// behind, and 0 is returned for every failure.
int64_t ContactManagerSqlite::InsertContact(ContactWithData* contact, bool from_server,
                                            bool replace) {
  if (!contact) return 0;
  if (!skip_lock_probe_ && !CanLockDatabase()) return 0;
  if (poom_) {
    // Items are ordered before the phone write and before the checksum, so that both see the same
    // item order.
    PoomManager::OrderItems(contact);
    if (!poom_->AddContact(contact)) return 0;
  }
  ComputeStoredCrc(contact);
  return InsertContactRow(contact, from_server, replace);
}

// Only a service copy (from_server) is checked against edits made on the phone; a local change
// always goes to the phone store.
bool ContactManagerSqlite::ModifyContact(ContactWithData* contact, bool from_server) {
  if (!contact) return false;
  if (!skip_lock_probe_ && !CanLockDatabase()) return false;
  if (poom_) {
    PoomManager::OrderItems(contact);
    int64_t taken_crc = 0;
    const PhoneItemState item = from_server ? CheckPhoneItem(contact->contact_id_, &taken_crc)
                                            : PHONE_ITEM_AS_TAKEN;
    if (item == PHONE_ITEM_EDITED) {
      // The user changed the phone item since the local sync last took it:
      // the service's copy goes into the row only, and the row keeps the
      // checksum it took, so that the next local sync takes the edit up
      // (over this copy) and sends it.
      LOG(INFO) << "contact " << contact->contact_id_
                << ": its phone item was edited since it was last taken; the phone keeps the "
                   "edit";
      contact->phone_crc_ = taken_crc;
      // Kept before the row lands: should the user undo the edit, nothing
      // else would ever bring this copy to the phone.
      std::map<int64_t, int64_t> skipped = ReadIdPairs(kSkippedRewritesKey);
      // Keyed by contact id, so this replaces any earlier skipped entry for the same contact. It
      // keeps the checksum the row goes on holding.
      skipped[contact->contact_id_] = taken_crc;
      if (!WriteIdPairs(kSkippedRewritesKey, skipped)) {
        LOG(WARNING) << "contact " << contact->contact_id_
                     << ": the phone rewrite left undone could not be kept; the copy is not "
                        "stored";
        return false;
      }
      // ComputeStoredCrc is skipped here, so the row keeps taken_crc rather than the copy's
      // checksum.
      return UpdateContactRow(contact, from_server, false);
    }
    // A service copy whose phone item the user deleted since the last local
    // sync is kept in the row only: writing the item again would bring the
    // contact back, and failing would hold back the whole sync for good.
    // The next local sync takes the deletion to the service.
    if (item != PHONE_ITEM_GONE && !poom_->UpdateContact(contact)) return false;
  }
  // Runs after the phone write, so the row takes the checksum of the item just written.
  ComputeStoredCrc(contact);
  return UpdateContactRow(contact, from_server, false);
}

// Example: the row keeps 10 and the phone reads 12. Without a mark the answer is EDITED. With
// update_state 2 and a kept checksum of 12 it is AS_TAKEN; a kept 11 gives EDITED; a kept 0 or no
// entry gives AS_TAKEN. item_crc is set only when the phone item could be read.
ContactManagerSqlite::PhoneItemState ContactManagerSqlite::CheckPhoneItem(int64_t contact_id,
                                                                          int64_t* taken_crc,
                                                                          int64_t* item_crc) {
  if (!poom_) return PHONE_ITEM_AS_TAKEN;
  int64_t phone_cid = 0, taken = 0;
  bool rewriting = false;
  {
    std::unique_ptr<sql::Statement> row =
        Prepare("SELECT phone_cid, phone_crc, update_state FROM contact WHERE contact_id=?");
    row->BindInt64(0, contact_id);
    // The query does not filter on delete_state, so a soft-deleted row still counts as present
    // here.
    if (!row->Step()) return PHONE_ITEM_GONE;
    phone_cid = row->ColumnInt64(0);
    taken = row->ColumnInt64(1);
    rewriting = row->ColumnInt(2) == 2;
  }
  if (taken_crc) *taken_crc = taken;
  int64_t now = 0;
  if (!poom_->ComputeStoredCrc(phone_cid, &now)) {
    // An item that is there but cannot be read may hold anything.
    return poom_->HasContact(phone_cid) ? PHONE_ITEM_EDITED : PHONE_ITEM_GONE;
  }
  if (item_crc) *item_crc = now;
  if (now == taken) return PHONE_ITEM_AS_TAKEN;
  if (!rewriting) return PHONE_ITEM_EDITED;
  // A download wrote the item and died before its row landed: the item
  // holds what that download wrote, kept beside the mark. A mark without
  // its checksum (an older release's, or one whose checksum was lost)
  // cannot tell that from an edit; it is taken as the download's, which
  // the download now writes again.
  const std::map<int64_t, int64_t> kept = ReadIdPairs(kPhoneRewritesKey);
  auto written = kept.find(contact_id);
  return written == kept.end() || written->second == 0 || written->second == now
             ? PHONE_ITEM_AS_TAKEN
             : PHONE_ITEM_EDITED;
}

// Contact id mapped to the checksum its row kept when the service copy skipped the phone item.
std::map<int64_t, int64_t> ContactManagerSqlite::GetSkippedRewrites() {
  return ReadIdPairs(kSkippedRewritesKey);
}

// First prunes the list, then writes the service copy to the phone for rows whose item again holds
// what the row kept, which happens when the user undid the edit.
void ContactManagerSqlite::FinishSkippedRewrites() {
  const std::map<int64_t, int64_t> skipped = ReadIdPairs(kSkippedRewritesKey);
  if (skipped.empty() || !poom_) return;
  // A row that no longer keeps the checksum has had its rewrite, or its
  // edit taken; one whose copy reads on the phone as the item did has
  // nothing to write. Both are forgotten. Those acted on below stay listed
  // until a later pass finds them done, so that a pass whose rows roll
  // back loses none.
  std::vector<ContactWithData> rows;
  std::map<int64_t, int64_t> kept = skipped;
  for (const auto& entry : skipped) {
    ContactWithData row;
    // GetContactById skips deleted rows. Example: entry 7:500 with a row keeping 500 and a copy
    // whose phone checksum is 640 stays listed and is acted on; if the row now keeps 520, the
    // entry is dropped.
    if (GetContactById(entry.first, &row) && row.phone_crc_ == entry.second) {
      PoomManager::OrderItems(&row);
      if (PoomManager::PhoneCrcOf(row) != entry.second) {
        rows.push_back(std::move(row));
        continue;
      }
    }
    kept.erase(entry.first);
  }
  // WriteIdPairs writes nothing when the text is unchanged, so calling it with nothing pruned
  // costs only a read.
  if (!WriteIdPairs(kSkippedRewritesKey, kept))
    LOG(WARNING) << "FinishSkippedRewrites: the finished rewrites could not be forgotten";
  // A download that died before its rows landed rewrites those again.
  std::map<int64_t, int64_t> downloading;
  // When the marks cannot be read, nothing is rewritten in this pass and the list stays for the
  // next one.
  if (!GetPhoneRewrites(&downloading)) return;
  int rewritten = 0;
  for (ContactWithData& row : rows) {
    // Contacts marked update_state 2 are left to their own download.
    if (downloading.count(row.contact_id_)) continue;
    int64_t now = 0;
    // Unreadable or gone: the local synchronisation tells which.
    if (!poom_->ComputeStoredCrc(row.phone_cid_, &now)) continue;
    // Three cases. The phone already holds the copy: only the checksum is taken. The phone holds
    // what the row kept: the copy is written. Anything else is still the user's edit.
    if (now != PoomManager::PhoneCrcOf(row)) {
      // Still the user's edit: the local synchronisation takes it up.
      if (now != row.phone_crc_) continue;
      if (!poom_->UpdateContact(&row)) {
        LOG(WARNING) << "FinishSkippedRewrites: the phone item of contact " << row.contact_id_
                     << " could not be rewritten; a later pass tries again";
        continue;
      }
      SyncFaultPoint(kPointRewriteWritten);
      ++rewritten;
      // The checksum is read again after the write, so the row takes what the phone actually
      // stored. If it cannot be read, the row keeps its old checksum, the entry stays listed, and
      // a later pass finds the copy in place and takes the checksum then.
      if (!poom_->ComputeStoredCrc(row.phone_cid_, &now)) continue;
    }
    // The row's content is unchanged: only the checksum of its item moves,
    // and its other states (an edit waiting to go up) stay.
    const int64_t contact_id = row.contact_id_;
    // Once phone_crc moves away from the listed checksum, the next pass drops the entry.
    if (!RunStatement("UPDATE contact SET phone_crc=? WHERE contact_id=?",
                      [&](sql::Statement* s) {
                        return s->BindInt64(0, now) && s->BindInt64(1, contact_id);
                      }))
      LOG(WARNING) << "FinishSkippedRewrites: contact " << contact_id
                   << " did not take its item's checksum; a later pass does";
  }
  if (rewritten) LOG(INFO) << "FinishSkippedRewrites: " << rewritten << " phone items rewritten";
}

// A contact not found, including a soft-deleted one, counts as removed and returns true. The phone
// item goes first; if that fails the row is left as it was. hard chooses between deleting the row
// and marking it.
bool ContactManagerSqlite::RemoveContact(int64_t contact_id, bool hard) {
  if (!skip_lock_probe_ && !CanLockDatabase()) return false;
  ContactWithData contact;
  if (!GetContactById(contact_id, &contact)) return true;
  if (poom_ && !poom_->DeleteContact(contact.phone_cid_)) return false;
  return DeleteContactRow(&contact, hard);
}

// An existing row is updated and keeps its own phone link. Otherwise the copy is written with
// REPLACE under the service's contact_id. With from_server, the create and update states come out
// 0.
bool ContactManagerSqlite::SaveServerContact(ContactWithData* contact) {
  ContactWithData stored;
  if (GetContactById(contact->contact_id_, &stored)) {
    contact->phone_cid_ = stored.phone_cid_;
    // An unchanged URL is not written to the image store again.
    if (contact->avatar_url_ == stored.avatar_url_) contact->avatar_url_changed_ = false;
    return ModifyContact(contact, true);
  }
  return InsertContact(contact, true, true) != 0;
}

// avatar_id_ is cleared so that SaveAvatar inserts a fresh image instead of updating another row's
// image. The avatar column is written as 0, then set through SetAvatarId.
int64_t ContactManagerSqlite::InsertContactRow(ContactWithData* contact, bool from_server,
                                               bool replace) {
  contact->avatar_id_ = 0;
  const char* columns =
      "phone_cid, uid, server_cid, avatar, first_name, middle_name, last_name, name_phonetic, "
      "name_abbr, organization, department, job_title, note, birthday, starred, nick_name, "
      "ringtone, name_sort, server_mdate, create_date, modify_date, phone_crc, create_state, "
      "update_state, delete_state, gender, animal_sign, zodiac, residence, user_link, "
      "in_my_contact, lunar_bday, is_hide_year, is_lunar, user_status, completed, "
      "send_card_count";
  const char* values = "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?";
  std::string sql = replace ? std::string("REPLACE INTO contact (contact_id, ") + columns +
                                  ") VALUES (?," + values + ")"
                            : std::string("INSERT INTO contact (") + columns + ") VALUES (" +
                                  values + ")";
  std::unique_ptr<sql::Statement> insert = Prepare(sql);
  if (!insert->is_valid()) return 0;
  // i is shared with the text lambda, so the binds must follow the column list one for one. With
  // REPLACE the contact_id bind comes first.
  int i = 0;
  auto text = [&](const std::u16string& value) { insert->BindString(i++, WideToUTF8(value)); };
  const std::u16string name = contact->GetDisplayName();
  if (replace) insert->BindInt64(i++, contact->contact_id_);
  insert->BindInt64(i++, contact->phone_cid_);
  insert->BindInt64(i++, contact->uid_);
  insert->BindInt64(i++, contact->server_cid_);
  insert->BindInt64(i++, 0);
  text(contact->first_name_);
  text(contact->middle_name_);
  text(contact->last_name_);
  // Both are derived from GetDisplayName; kByName orders on name_phonetic.
  insert->BindString(i++, utils::ToPinyin(name));
  insert->BindString(i++, utils::ToPinyinInitials(name));
  text(contact->organization_);
  text(contact->department_);
  text(contact->job_title_);
  text(contact->note_);
  insert->BindInt64(i++, contact->birthday_.ToInternalValue());
  insert->BindBool(i++, contact->starred_);
  text(contact->nick_name_);
  text(contact->ringtone_);
  insert->BindString(i++, std::string());
  insert->BindInt64(i++, contact->server_mdate_);
  insert->BindInt64(i++, Now());
  insert->BindInt64(i++, Now());
  insert->BindInt64(i++, contact->phone_crc_);
  // create_state 1 puts a local contact on SYNC_LIST_TO_CREATE; a service copy already exists
  // there and gets 0.
  insert->BindInt(i++, from_server ? 0 : 1);
  insert->BindInt(i++, 0);
  insert->BindInt(i++, 0);
  insert->BindInt(i++, contact->gender_);
  text(contact->animal_sign_);
  text(contact->zodiac_);
  text(contact->residence_);
  insert->BindInt(i++, contact->user_link_);
  insert->BindBool(i++, contact->in_my_contact_);
  text(contact->lunar_bday_);
  insert->BindBool(i++, contact->is_hide_year_);
  insert->BindBool(i++, contact->is_lunar_);
  insert->BindInt(i++, contact->user_status_);
  insert->BindInt(i++, contact->completed_);
  insert->BindInt(i++, contact->send_card_count_);
  if (!insert->Run()) return 0;
  // With REPLACE this is the given id. Data rows, avatar and the notice come only after a
  // successful Run, and their results do not change the returned id.
  contact->contact_id_ = Db()->GetLastInsertRowId();
  WriteDataRows(contact, false);
  SaveAvatar(contact, from_server);
  NotifyContactAdded(contact->contact_id_);
  return contact->contact_id_;
}

// update_state is 1 for a local change, which puts the row on SYNC_LIST_TO_UPDATE, and 0 for a
// service copy, which also clears a rewrite mark of 2. create_state, delete_state and create_date
// are left alone.
bool ContactManagerSqlite::UpdateContactRow(ContactWithData* contact, bool from_server,
                                            bool phone_rows_only) {
  std::unique_ptr<sql::Statement> update = Prepare(
      "UPDATE contact SET phone_cid=?, uid=?, first_name=?, middle_name=?, last_name=?, "
      "name_phonetic=?, name_abbr=?, organization=?, department=?, job_title=?, note=?, "
      "birthday=?, starred=?, nick_name=?, ringtone=?, name_sort=?, modify_date=?, phone_crc=?, "
      "server_cid=?, server_mdate=?, update_state=?, gender=?, animal_sign=?, zodiac=?, "
      "residence=?, user_link=?, in_my_contact=?, lunar_bday=?, is_hide_year=?, is_lunar=?, "
      "user_status=?, completed=?, send_card_count=? WHERE contact_id=?");
  if (!update->is_valid()) return false;
  int i = 0;
  auto text = [&](const std::u16string& value) { update->BindString(i++, WideToUTF8(value)); };
  const std::u16string name = contact->GetDisplayName();
  update->BindInt64(i++, contact->phone_cid_);
  update->BindInt64(i++, contact->uid_);
  text(contact->first_name_);
  text(contact->middle_name_);
  text(contact->last_name_);
  update->BindString(i++, utils::ToPinyin(name));
  update->BindString(i++, utils::ToPinyinInitials(name));
  text(contact->organization_);
  text(contact->department_);
  text(contact->job_title_);
  text(contact->note_);
  update->BindInt64(i++, contact->birthday_.ToInternalValue());
  update->BindBool(i++, contact->starred_);
  text(contact->nick_name_);
  text(contact->ringtone_);
  update->BindString(i++, std::string());
  update->BindInt64(i++, Now());
  update->BindInt64(i++, contact->phone_crc_);
  update->BindInt64(i++, contact->server_cid_);
  update->BindInt64(i++, contact->server_mdate_);
  update->BindInt(i++, from_server ? 0 : 1);
  update->BindInt(i++, contact->gender_);
  text(contact->animal_sign_);
  text(contact->zodiac_);
  text(contact->residence_);
  update->BindInt(i++, contact->user_link_);
  update->BindBool(i++, contact->in_my_contact_);
  text(contact->lunar_bday_);
  update->BindBool(i++, contact->is_hide_year_);
  update->BindBool(i++, contact->is_lunar_);
  update->BindInt(i++, contact->user_status_);
  update->BindInt(i++, contact->completed_);
  update->BindInt(i++, contact->send_card_count_);
  update->BindInt64(i++, contact->contact_id_);
  if (!update->Run()) return false;
  // phone_rows_only deletes only the rows with poom_related 1 before every item is inserted.
  WriteDataRows(contact, phone_rows_only);
  SaveAvatar(contact, from_server);
  NotifyContactUpdated(contact->contact_id_);
  return true;
}

// The soft form sets update_state 1 and delete_state 1, which SYNC_LIST_TO_DELETE selects when
// create_state is 0. Data rows are deleted in both forms. The notice goes out even if that
// deletion fails, and the result is that deletion's.
bool ContactManagerSqlite::DeleteContactRow(ContactWithData* contact, bool hard) {
  image_manager_->MarkImageDeleted(contact->avatar_id_);
  const char* sql = hard ? "DELETE FROM contact WHERE contact_id=?"
                         : "UPDATE contact SET update_state=1, delete_state=1 WHERE contact_id=?";
  const int64_t id = contact->contact_id_;
  if (!RunStatement(sql, [id](sql::Statement* s) { return s->BindInt64(0, id); })) return false;
  bool items_deleted = DeleteDataRows(id, false);
  NotifyContactDeleted(id);
  return items_deleted;
}

// Stops at the first failed insert; the items written before it stay.
bool ContactManagerSqlite::WriteDataRows(ContactWithData* contact, bool phone_rows_only) {
  if (!DeleteDataRows(contact->contact_id_, phone_rows_only)) return false;
  for (const ContactData& item : contact->data_) {
    std::unique_ptr<sql::Statement> insert = Prepare(
        "INSERT INTO data (contact_id, property, identifier, poom_related, label, value) VALUES "
        "(?,?,?,?,?,?)");
    if (!insert->is_valid()) return false;
    insert->BindInt64(0, contact->contact_id_);
    insert->BindInt64(1, item.property);
    insert->BindInt64(2, item.identifier);
    insert->BindInt(3, item.poom_related);
    insert->BindString(4, WideToUTF8(item.label));
    insert->BindString(5, WideToUTF8(item.value));
    if (!insert->Run()) return false;
  }
  return true;
}

bool ContactManagerSqlite::DeleteDataRows(int64_t contact_id, bool phone_rows_only) {
  const char* sql = phone_rows_only ? "DELETE FROM data WHERE contact_id=? and poom_related = 1"
                                    : "DELETE FROM data WHERE contact_id=?";
  return RunStatement(sql, [contact_id](sql::Statement* s) { return s->BindInt64(0, contact_id); });
}

// A new bitmap takes precedence over a new URL. With neither changed, nothing is written and the
// result is false. Each changed flag is cleared only after its store succeeds, so a failure leaves
// it set for the next save. The original image is stored only after one of the two.
bool ContactManagerSqlite::SaveAvatar(ContactWithData* contact, bool from_server) {
  if (contact->avatar_changed_) {
    if (contact->avatar_id_ == 0) {
      int64_t image_id = image_manager_->InsertImageBitmap(contact->avatar_, from_server);
      if (image_id == 0) return false;
      contact->avatar_id_ = image_id;
      SetAvatarId(contact->contact_id_, image_id);
    } else if (!image_manager_->UpdateImageBitmap(contact->avatar_id_, contact->avatar_,
                                                  from_server)) {
      return false;
    }
    // The held bitmap is scaled after the image is stored, matching how ReadContactRow scales
    // avatars it decodes.
    ScaleToAvatarSize(&contact->avatar_);
    contact->avatar_changed_ = false;
  } else if (contact->avatar_url_changed_) {
    if (contact->avatar_id_ == 0) {
      int64_t image_id = image_manager_->InsertImageUrl(contact->avatar_url_, from_server);
      if (image_id == 0) return false;
      contact->avatar_id_ = image_id;
      SetAvatarId(contact->contact_id_, image_id);
    } else if (!image_manager_->UpdateImageUrl(contact->avatar_id_, contact->avatar_url_,
                                               from_server)) {
      return false;
    }
    contact->avatar_url_changed_ = false;
  } else {
    return false;
  }
  if (!contact->original_avatar_changed_) return true;
  if (!image_manager_->UpdateOriginalImage(contact->avatar_id_, contact->original_avatar_))
    return false;
  contact->original_avatar_changed_ = false;
  return true;
}

// Sets the column only; no notice is sent.
bool ContactManagerSqlite::SetAvatarId(int64_t contact_id, int64_t image_id) {
  return RunStatement("UPDATE contact SET avatar=? WHERE contact_id=?", [&](sql::Statement* s) {
    return s->BindInt64(0, image_id) && s->BindInt64(1, contact_id);
  });
}

// update_state 1 makes the change go up; modify_date moves to now. Starring and unstarring share
// one SQL text, so Prepare can reuse a single compiled statement.
bool ContactManagerSqlite::StarContact(int64_t contact_id) {
  return RunStatement(
      "UPDATE contact SET starred=?, modify_date=?, update_state=? WHERE contact_id=?",
      [&](sql::Statement* s) {
        return s->BindInt(0, 1) && s->BindInt64(1, Now()) && s->BindInt(2, 1) &&
               s->BindInt64(3, contact_id);
      });
}

bool ContactManagerSqlite::UnstarContact(int64_t contact_id) {
  return RunStatement(
      "UPDATE contact SET starred=?, modify_date=?, update_state=? WHERE contact_id=?",
      [&](sql::Statement* s) {
        return s->BindInt(0, 0) && s->BindInt64(1, Now()) && s->BindInt(2, 1) &&
               s->BindInt64(3, contact_id);
      });
}

// step is added as given, so a negative step lowers the count. An UPDATE that matches no row still
// succeeds in SQLite, so the visit notice goes out for any id.
bool ContactManagerSqlite::IncreaseVisitCount(int64_t contact_id, int32_t step) {
  if (!RunStatement("UPDATE contact SET visit_count=visit_count+? WHERE contact_id=?",
                    [&](sql::Statement* s) {
                      return s->BindInt(0, step) && s->BindInt64(1, contact_id);
                    }))
    return false;
  NotifyContactVisited(contact_id);
  return true;
}

// Unlike the star calls, this sends an update notice.
bool ContactManagerSqlite::SetUid(int64_t contact_id, int64_t uid) {
  if (!RunStatement("UPDATE contact SET uid=? WHERE contact_id=?", [&](sql::Statement* s) {
        return s->BindInt64(0, uid) && s->BindInt64(1, contact_id);
      }))
    return false;
  NotifyContactUpdated(contact_id);
  return true;
}

// Clearing all three states takes the contact off every pending sync list.
bool ContactManagerSqlite::MarkSynced(int64_t contact_id) {
  return RunStatement(
      "UPDATE contact SET delete_state=0, update_state=0, create_state=0 WHERE contact_id=?",
      [&](sql::Statement* s) { return s->BindInt64(0, contact_id); });
}

// create_state 1 and 2 are both selected by SYNC_LIST_TO_CREATE, which asks for create_state <> 0.
bool ContactManagerSqlite::MarkForCreate(int64_t contact_id) {
  return RunStatement("UPDATE contact SET create_state=1 WHERE contact_id=?",
                      [&](sql::Statement* s) { return s->BindInt64(0, contact_id); });
}

bool ContactManagerSqlite::MarkCreateUncertain(int64_t contact_id) {
  return RunStatement("UPDATE contact SET create_state=2 WHERE contact_id=?",
                      [&](sql::Statement* s) { return s->BindInt64(0, contact_id); });
}

// crcs maps a contact id to the checksum its phone item will hold once the download writes it.
// Steps: read the current marks, adopt items earlier downloads left, store the checksums, then set
// the marks in one transaction.
bool ContactManagerSqlite::MarkPhoneRewrites(const std::map<int64_t, int64_t>& crcs) {
  if (crcs.empty()) return true;
  // Written before the marks, and no mark without them: a mark without its
  // checksum cannot tell the download's write from the user's edit, and is
  // taken as the download's.
  std::map<int64_t, int64_t> kept;
  // Current marks are the rows with update_state 2, each with its kept checksum, or 0 where none
  // was kept.
  if (!GetPhoneRewrites(&kept)) return false;
  // Marked already, by a download that died: an item that holds what that
  // one wrote holds no edit of the user's, and the row takes its checksum
  // before the new mark's replaces the old, which the service may have
  // changed since. Committed first, so that the row never loses the
  // checksum of what its item may hold.
  if (poom_) {
    sql::Transaction adopted(Db());
    if (!adopted.Begin()) return false;
    for (const auto& entry : crcs) {
      const int64_t contact_id = entry.first;
      int64_t now = 0;
      // Only contacts that are already marked, and whose item still holds what that earlier
      // download wrote.
      if (!kept.count(contact_id) ||
          CheckPhoneItem(contact_id, nullptr, &now) != PHONE_ITEM_AS_TAKEN)
        continue;
      if (!RunStatement("UPDATE contact SET phone_crc=? WHERE contact_id=?",
                        [&](sql::Statement* s) {
                          return s->BindInt64(0, now) && s->BindInt64(1, contact_id);
                        }))
        return false;
    }
    if (!adopted.Commit()) return false;
  }
  // New checksums replace earlier ones for the same contact; entries for other contacts stay.
  for (const auto& entry : crcs) kept[entry.first] = entry.second;
  if (!WriteIdPairs(kPhoneRewritesKey, kept)) {
    LOG(WARNING) << "MarkPhoneRewrites: the checksums of the items to rewrite were not stored; "
                    "nothing is rewritten";
    return false;
  }
  sql::Transaction marks(Db());
  if (!marks.Begin()) return false;
  // The conditions match IsInStep, so only rows in step with the service are marked.
  for (const auto& entry : crcs) {
    const int64_t contact_id = entry.first;
    // A row that took a change of its own since the download was planned
    // is not marked: the download leaves it (IsInStep).
    if (!RunStatement("UPDATE contact SET update_state=2 WHERE contact_id=? AND create_state=0 "
                      "AND delete_state=0 AND update_state<>1",
                      [&](sql::Statement* s) { return s->BindInt64(0, contact_id); }))
      return false;
  }
  return marks.Commit();
}

// The stored text has the form "id:crc,id:crc". Example: "7:500,9:0" gives {7→500, 9→0}. Items
// without a colon are skipped, and a repeated id keeps its last value.
std::map<int64_t, int64_t> ContactManagerSqlite::ReadIdPairs(const char16_t* key) {
  std::map<int64_t, int64_t> pairs;
  std::vector<std::u16string> items;
  const std::u16string text = Profile::GetInstance()->GetString(key);
  if (!text.empty()) SplitString(text, u',', &items);
  for (const std::u16string& item : items) {
    const size_t colon = item.find(u':');
    if (colon == std::u16string::npos) continue;
    pairs[WideStringToInt64Value(item.substr(0, colon))] =
        WideStringToInt64Value(item.substr(colon + 1));
  }
  return pairs;
}

// The map order writes ids ascending, and an empty map writes an empty string. A value equal to
// the stored one is not written again.
bool ContactManagerSqlite::WriteIdPairs(const char16_t* key,
                                        const std::map<int64_t, int64_t>& pairs) {
  std::u16string text;
  for (const auto& entry : pairs) {
    if (!text.empty()) text += u',';
    text += Int64ToWString(entry.first) + u":" + Int64ToWString(entry.second);
  }
  Profile* profile = Profile::GetInstance();
  if (text == profile->GetString(key)) return true;
  // The store does not say whether a write took: read back.
  profile->SetString(key, text);
  return profile->GetString(key) == text;
}

// True only for a live row with no pending create or local update; a row marked 2 still counts as
// in step.
bool ContactManagerSqlite::IsInStep(int64_t contact_id) {
  std::unique_ptr<sql::Statement> row = Prepare(
      "SELECT 1 FROM contact WHERE contact_id=? AND delete_state=0 AND create_state=0 AND "
      "update_state<>1");
  row->BindInt64(0, contact_id);
  return row->Step();
}

// GONE when no row exists; MOVED_ON when the row is deleted or differs; HELD only when both the
// checksum and the JSON built from each side are equal.
ContactManagerSqlite::SentCopyState ContactManagerSqlite::CheckSentCopy(
    const ContactWithData& sent) {
  int64_t deleted = 0;
  {
    std::unique_ptr<sql::Statement> row =
        Prepare("SELECT delete_state FROM contact WHERE contact_id=?");
    row->BindInt64(0, sent.contact_id_);
    if (!row->Step()) return SENT_COPY_GONE;
    deleted = row->ColumnInt64(0);
  }
  ContactWithData held;
  if (deleted != 0 || !GetContactById(sent.contact_id_, &held)) return SENT_COPY_MOVED_ON;
  // What went up, and what the phone item held when it did: an edit taken
  // from the phone since changes the checksum even where nothing of it
  // goes up (a ring tone).
  ContactWithData copy = sent;
  DictionaryValue sent_json, held_json;
  BuildContactJson(&copy, &sent_json);
  BuildContactJson(&held, &held_json);
  return held.phone_crc_ == sent.phone_crc_ && held_json.Equals(&sent_json) ? SENT_COPY_HELD
                                                                           : SENT_COPY_MOVED_ON;
}

// The row takes the sent copy's server identity and becomes update_state 1, so SYNC_LIST_TO_UPDATE
// sends the local change next.
bool ContactManagerSqlite::KeepChangeOverSentCopy(const ContactWithData& sent) {
  LOG(INFO) << "contact " << sent.contact_id_
            << " changed here while its copy went up; its change goes up next";
  return RunStatement(
      "UPDATE contact SET server_cid=?, server_mdate=?, create_state=0, update_state=1 WHERE "
      "contact_id=?",
      [&](sql::Statement* s) {
        return s->BindInt64(0, sent.server_cid_) && s->BindInt64(1, sent.server_mdate_) &&
               s->BindInt64(2, sent.contact_id_);
      });
}

// With the service identity cleared and create_state 1, the contact is created on the service
// again.
bool ContactManagerSqlite::ForgetServerCopy(int64_t contact_id) {
  return RunStatement(
      "UPDATE contact SET server_cid=0, server_mdate=0, create_state=1 WHERE contact_id=?",
      [&](sql::Statement* s) { return s->BindInt64(0, contact_id); });
}

// Deletes contact rows only; data rows, images and observers are not touched.
bool ContactManagerSqlite::DeleteByServerCid(int64_t server_cid) {
  return RunStatement("DELETE FROM contact WHERE server_cid=?",
                      [&](sql::Statement* s) { return s->BindInt64(0, server_cid); });
}

// Applies to every row, soft-deleted ones included. create_state 1 puts each contact on the create
// list for the next sync.
bool ContactManagerSqlite::ResetSyncState() {
  sql::Connection* db = Db();
  return db && db->Execute(
                   "UPDATE contact SET server_cid=0, server_mdate=0, create_state=1, "
                   "update_state=0, delete_state=0;");
}

// The observer lock is held for the whole pass. It is recursive, so the same thread can take it
// again from inside an observer.
void ContactManagerSqlite::NotifyContactAdded(int64_t contact_id) {
  std::lock_guard<std::recursive_mutex> hold(observer_lock());
  FOR_EACH_OBSERVER(ContactStoreObserver, observers(), OnContactAdded(contact_id));
}

void ContactManagerSqlite::NotifyContactUpdated(int64_t contact_id) {
  std::lock_guard<std::recursive_mutex> hold(observer_lock());
  FOR_EACH_OBSERVER(ContactStoreObserver, observers(), OnContactUpdated(contact_id));
}

void ContactManagerSqlite::NotifyContactDeleted(int64_t contact_id) {
  std::lock_guard<std::recursive_mutex> hold(observer_lock());
  FOR_EACH_OBSERVER(ContactStoreObserver, observers(), OnContactDeleted(contact_id));
}

void ContactManagerSqlite::NotifyContactVisited(int64_t contact_id) {
  std::lock_guard<std::recursive_mutex> hold(observer_lock());
  FOR_EACH_OBSERVER(ContactStoreObserver, observers(), OnContactVisited(contact_id));
}

// With a busy time-out of 0, "begin exclusive" fails at once while another connection holds a
// lock. The time-out is then restored from the profile, or set to 25000 ms when the profile value
// is 0 or less.
bool ContactManagerSqlite::CanLockDatabase() {
  sql::Connection* db = Db();
  if (!db) return false;
  int64_t timeout = Profile::GetInstance()->GetInt64(profile_key::BUSY_TIMEOUT);
  if (timeout <= 0) timeout = kDefaultBusyTimeoutMs;
  // The probe must not wait for the lock it asks about.
  SetBusyTimeout(0);
  bool locked = db->Execute("begin exclusive;");
  // The probe rolls back at once, so it never holds the lock.
  if (locked) db->Execute("rollback");
  SetBusyTimeout(timeout);
  return locked;
}

// Reads ----------------------------------------------------------------------

void ContactManagerSqlite::ReadContactRow(sql::Statement* statement, Contact* contact) {
  // Reads each field by column name from one row joined with its image. Image columns are read
  // only when the avatar id is not 0.
  if (!contact) return;
  contact->contact_id_ = statement->ColumnInt64ByName("contact_id");
  contact->phone_cid_ = statement->ColumnInt64ByName("phone_cid");
  contact->uid_ = statement->ColumnInt64ByName("uid");
  contact->server_cid_ = statement->ColumnInt64ByName("server_cid");
  contact->server_mdate_ = statement->ColumnInt64ByName("server_mdate");
  contact->avatar_id_ = statement->ColumnInt64ByName("avatar");
  // A row whose server_cid is 1 takes Profile::GetAssistantUid, whatever its uid column holds.
  if (contact->server_cid_ == 1) contact->uid_ = Profile::GetAssistantUid();

  // Both are cleared first so that a Contact reused for several rows does not keep an earlier
  // row's avatar.
  contact->avatar_.reset();
  contact->avatar_url_.clear();
  if (contact->avatar_id_ != 0) {
    std::vector<uint8_t> blob;
    statement->ColumnBlobAsVectorByName("image", &blob);
    // An empty blob is not decoded; a decode that fails is logged.
    if (!blob.empty() && !SkImageDecoder::DecodeMemory(blob.data(), blob.size(), &contact->avatar_))
      LOG(WARNING) << "Decode avatar failed";
    // The service's 1-pixel placeholder means no avatar.
    if (contact->avatar_.width() == 1)
      contact->avatar_.reset();
    else if (!contact->avatar_.isNull())
      ScaleToAvatarSize(&contact->avatar_);
    contact->avatar_url_ = Text(statement, "url");
  }

  contact->first_name_ = Text(statement, "first_name");
  contact->middle_name_ = Text(statement, "middle_name");
  contact->last_name_ = Text(statement, "last_name");
  contact->organization_ = Text(statement, "organization");
  contact->department_ = Text(statement, "department");
  contact->note_ = Text(statement, "note");
  contact->job_title_ = Text(statement, "job_title");
  contact->nick_name_ = Text(statement, "nick_name");
  contact->ringtone_ = Text(statement, "ringtone");
  contact->animal_sign_ = Text(statement, "animal_sign");
  contact->zodiac_ = Text(statement, "zodiac");
  contact->residence_ = Text(statement, "residence");
  contact->lunar_bday_ = Text(statement, "lunar_bday");
  contact->birthday_ = base::Time::FromInternalValue(statement->ColumnInt64ByName("birthday"));
  contact->phone_crc_ = statement->ColumnInt64ByName("phone_crc");
  contact->starred_ = statement->ColumnInt64ByName("starred") != 0;
  contact->gender_ = statement->ColumnIntByName("gender");
  contact->user_link_ = statement->ColumnIntByName("user_link");
  contact->user_status_ = statement->ColumnIntByName("user_status");
  contact->completed_ = statement->ColumnIntByName("completed");
  contact->send_card_count_ = statement->ColumnIntByName("send_card_count");
  contact->in_my_contact_ = statement->ColumnBoolByName("in_my_contact");
  contact->is_hide_year_ = statement->ColumnBoolByName("is_hide_year");
  contact->is_lunar_ = statement->ColumnBoolByName("is_lunar");
}

// Appends the items to data_ in identifier order.
void ContactManagerSqlite::LoadDataRows(ContactWithData* contact) {
  std::unique_ptr<sql::Statement> query =
      Prepare("SELECT * FROM data WHERE contact_id=? ORDER BY identifier");
  query->BindInt64(0, contact->contact_id_);
  while (query->Step()) {
    ContactData item;
    item.property = query->ColumnInt64ByName("property");
    item.identifier = query->ColumnInt64ByName("identifier");
    item.poom_related = query->ColumnIntByName("poom_related") ? 1 : 0;
    item.label = Text(query.get(), "label");
    item.value = Text(query.get(), "value");
    contact->data_.push_back(item);
  }
}

// Appends one Contact per remaining row, without items.
void ContactManagerSqlite::ReadContactRows(sql::Statement* statement, std::vector<Contact>* list) {
  while (statement->Step()) {
    list->emplace_back();
    ReadContactRow(statement, &list->back());
  }
}

bool ContactManagerSqlite::ReadContactsOf(const char* sql, std::vector<Contact>* list) {
  list->clear();
  std::unique_ptr<sql::Statement> query = Prepare(sql);
  if (!query->is_valid()) return false;
  ReadContactRows(query.get(), list);
  return true;
}

// Only the first row is read, and its items are loaded with it.
bool ContactManagerSqlite::ReadFirstContact(sql::Statement* statement, ContactWithData* contact) {
  if (!statement->is_valid() || !statement->Step()) return false;
  ReadContactRow(statement, contact);
  LoadDataRows(contact);
  return true;
}

// An exact text match against the item value; kByName makes the first contact by name win.
bool ContactManagerSqlite::FindContactByPhone(const std::u16string& number,
                                              ContactWithData* contact) {
  if (!contact) return false;
  std::unique_ptr<sql::Statement> query = Prepare(std::string(kFindByPhone) + kByName);
  query->BindString(0, WideToUTF8(number));
  return ReadFirstContact(query.get(), contact);
}

bool ContactManagerSqlite::FindContactByNameAndPhone(const std::u16string& name,
                                                     const std::u16string& number,
                                                     ContactWithData* contact) {
  if (!contact) return false;
  std::unique_ptr<sql::Statement> query =
      Prepare(std::string(kFindByPhone) + " AND (a.last_name || a.first_name)=?" + kByName);
  query->BindString(0, WideToUTF8(number));
  query->BindString(1, WideToUTF8(name));
  return ReadFirstContact(query.get(), contact);
}

bool ContactManagerSqlite::GetContactById(int64_t contact_id, ContactWithData* contact) {
  if (!contact) return false;
  std::unique_ptr<sql::Statement> query =
      Prepare(std::string(kContactQuery) + " AND a.contact_id=?");
  query->BindInt64(0, contact_id);
  return ReadFirstContact(query.get(), contact);
}

// The count covers every row that is not soft-deleted, timed through TimeTicker.
int64_t ContactManagerSqlite::GetContactCount() {
  TimeTicker::Start();
  std::unique_ptr<sql::Statement> query =
      Prepare("SELECT count(0) FROM contact WHERE delete_state=0;");
  int64_t count = query->Step() ? query->ColumnInt64(0) : 0;
  TimeTicker::Stop(__FILE__, __LINE__, "contact::ContactManagerSqlite::GetContactCount");
  return count;
}

// Example: start 20 and end 50 give LIMIT 20, 30. When end is not above start, no LIMIT is added
// and every live contact is returned.
bool ContactManagerSqlite::GetContactRange(uint32_t start, uint32_t end,
                                           std::vector<Contact>* list) {
  list->clear();
  std::string sql = std::string(kContactQuery) + kByName;
  if (end > start) sql += " LIMIT ?, ?";
  std::unique_ptr<sql::Statement> query = Prepare(sql);
  if (!query->is_valid()) return false;
  if (end > start) {
    query->BindInt64(0, start);
    query->BindInt64(1, static_cast<int64_t>(end) - start);
  }
  ReadContactRows(query.get(), list);
  return true;
}

// The statement is held in enum_statement_ between calls, and a new BeginEnumeration replaces it.
// The trailing space gives it SQL text, and so a statements_ entry, distinct from
// GetContactRange's.
bool ContactManagerSqlite::BeginEnumeration(ContactWithData* contact) {
  enum_statement_ = Prepare(std::string(kContactQuery) + kByName + " ");
  if (!enum_statement_->is_valid()) {
    enum_statement_.reset();
    return false;
  }
  return EnumerateNext(contact);
}

// At the end the statement is dropped, and every later call returns false until BeginEnumeration
// runs again.
bool ContactManagerSqlite::EnumerateNext(ContactWithData* contact) {
  if (!enum_statement_ || !contact) return false;
  if (!enum_statement_->Step()) {
    enum_statement_.reset();
    return false;
  }
  ReadContactRow(enum_statement_.get(), contact);
  LoadDataRows(contact);
  return true;
}

bool ContactManagerSqlite::GetStarredContacts(std::vector<Contact>* list) {
  list->clear();
  std::unique_ptr<sql::Statement> query =
      Prepare(std::string(kContactQuery) + " AND a.starred=1" + kByName + " ");
  if (!query->is_valid()) return false;
  ReadContactRows(query.get(), list);
  return true;
}

// Only unstarred contacts, by visit count. A negative limit means no upper bound in SQLite.
bool ContactManagerSqlite::GetFrequentContacts(std::vector<Contact>* list, int32_t limit) {
  list->clear();
  std::unique_ptr<sql::Statement> query = Prepare(
      std::string(kContactQuery) + " AND a.starred=0 ORDER BY a.visit_count DESC LIMIT ?");
  if (!query->is_valid()) return false;
  query->BindInt(0, limit);
  ReadContactRows(query.get(), list);
  return true;
}

// Each live row gives one link, built from contact_id, phone_cid and phone_crc in that order,
// ascending by phone_cid.
bool ContactManagerSqlite::GetPhoneLinks(std::vector<PhoneLink>* links) {
  links->clear();
  std::unique_ptr<sql::Statement> query = Prepare(
      "SELECT contact_id, phone_cid, phone_crc FROM contact WHERE delete_state=0 ORDER BY "
      "phone_cid ASC");
  if (!query->is_valid()) return false;
  while (query->Step())
    links->push_back({query->ColumnInt64(0), query->ColumnInt64(1), query->ColumnInt64(2)});
  return true;
}

// A checksum of 0 stands for "none kept", which CheckPhoneItem takes as the download's own write.
bool ContactManagerSqlite::GetPhoneRewrites(std::map<int64_t, int64_t>* crcs) {
  crcs->clear();
  std::unique_ptr<sql::Statement> query =
      Prepare("SELECT contact_id FROM contact WHERE update_state=2");
  if (!query->is_valid()) return false;
  const std::map<int64_t, int64_t> written = ReadIdPairs(kPhoneRewritesKey);
  while (query->Step()) {
    auto crc = written.find(query->ColumnInt64(0));
    (*crcs)[query->ColumnInt64(0)] = crc == written.end() ? 0 : crc->second;
  }
  return true;
}

// Records are built from server_cid, contact_id and server_mdate, in that order, which differs
// from the column order of the SELECT.
bool ContactManagerSqlite::GetSyncList(SyncListKind kind, std::vector<SyncRecord>* records) {
  records->clear();
  std::string sql = "SELECT contact_id, server_cid, server_mdate FROM contact ";
  switch (kind) {
    case SYNC_LIST_ON_SERVICE:
      sql += " WHERE delete_state = 0 AND server_cid <> 0 ORDER BY server_cid ASC;";
      break;
    case SYNC_LIST_TO_CREATE:
      // 2: sent before, its answer lost.
      sql += " WHERE create_state <> 0 AND delete_state = 0;";
      break;
    case SYNC_LIST_TO_UPDATE:
      sql += " WHERE update_state = 1 AND create_state = 0 AND delete_state = 0;";
      break;
    case SYNC_LIST_TO_DELETE:
      // Only contacts the service already has (create_state 0) are sent for deletion.
      sql += " WHERE delete_state = 1 AND update_state = 1 AND create_state = 0;";
      break;
  }
  std::unique_ptr<sql::Statement> query = Prepare(sql);
  if (!query->is_valid()) return false;
  while (query->Step())
    records->push_back({query->ColumnInt64(1), query->ColumnInt64(0), query->ColumnInt64(2)});
  return true;
}

// Labels ---------------------------------------------------------------------

bool ContactManagerSqlite::AddCustomizedLabel(const std::u16string& label) {
  // The labels are kept separated by ";": one holding it would come back
  // as several, none of them the one added.
  if (label.empty() || label.find(u';') != std::u16string::npos) return false;
  // Duplicates are not checked, so adding a label twice stores it twice.
  Profile* profile = Profile::GetInstance();
  std::u16string labels = profile->GetString(profile_key::CUSTOMIZED_LABEL);
  profile->SetString(profile_key::CUSTOMIZED_LABEL,
                     labels.empty() ? label : labels + u";" + label);
  return true;
}

// Returns true even when nothing is stored.
bool ContactManagerSqlite::GetCustomizedLabels(std::vector<std::u16string>* labels) {
  std::u16string stored = Profile::GetInstance()->GetString(profile_key::CUSTOMIZED_LABEL);
  if (!stored.empty()) SplitString(stored, u';', labels);
  return true;
}

// Only the first matching label is removed. Items that used it get default_label(property), a
// function the connection provides. The result is true only when the label was found and the
// update ran.
bool ContactManagerSqlite::RemoveCustomizedLabel(const std::u16string& label) {
  std::vector<std::u16string> labels;
  GetCustomizedLabels(&labels);
  bool reset = false;
  for (auto it = labels.begin(); it != labels.end(); ++it) {
    if (*it == label) {
      labels.erase(it);
      reset = RunStatement("UPDATE data SET label=default_label(property) WHERE label=?",
                           [&](sql::Statement* s) { return s->BindString(0, WideToUTF8(label)); });
      break;
    }
  }
  // The list is written back even when the label was not found.
  Profile::GetInstance()->SetString(profile_key::CUSTOMIZED_LABEL, JoinString(labels, u';'));
  return reset;
}

}  // namespace contact
