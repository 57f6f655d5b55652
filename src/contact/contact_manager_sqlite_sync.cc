// The service steps of the contact store: updates, creates and deletes go
// up, then the changes on the service come down.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "base/logging.h"
#include "base/string_util.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/profile.h"
#include "contact/contact_json.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/image_manager.h"
#include "contact/media_upload.h"
#include "contact/poom_manager.h"
#include "contact/rest_json.h"
#include "contact/sync_fault_point.h"
#include "contact/sync_messages.h"
#include "http/oauth_http.h"
#include "platform/phone/contact_store.h"
#include "platform/user/message.h"

namespace contact {

namespace {

const size_t kCreateBatchSize = 32;
const size_t kDestroyBatchSize = 100;
const size_t kDownloadBatchSize = 16;

const WPARAM kStageAvatarUpload = 1;
const WPARAM kStageUpload = 2;
const WPARAM kStageDownload = 3;

sql::Connection* Db() {
  return Profile::GetInstance()->GetContactDatabase();
}

// "5,9,12": the form the service takes ids in.
std::string JoinIds(const std::vector<int64_t>& ids) {
  std::string text;
  for (int64_t id : ids) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

// The contacts a download stores and commits together: a page for a
// short download, and about a kDownloadUnits-th of a long one (in whole
// pages, at most kDownloadUnitMaxPages of them). Each commit costs the
// database and the phone's store their disk syncs, which a commit per page
// made most of a large first download's time; a process that dies loses
// at most the unit in hand, which the next run fetches again.
const size_t kDownloadUnits = 16;
const size_t kDownloadUnitMaxPages = 32;

size_t DownloadUnitSize(size_t contacts) {
  const size_t pages = (contacts + kDownloadBatchSize - 1) / kDownloadBatchSize;
  const size_t unit_pages = (pages + kDownloadUnits - 1) / kDownloadUnits;
  return std::clamp<size_t>(unit_pages, 1, kDownloadUnitMaxPages) * kDownloadBatchSize;
}

// Walks `count` records: `take` (index) may add to `batch`, and `send`
// gets the batch whenever it holds `size` items and once more after the
// last record when it is not empty; `send` empties it. False as soon as a
// send fails.
template <typename Item, typename Take, typename Send>
bool InBatches(size_t count, size_t size, std::vector<Item>* batch, Take take, Send send) {
  for (size_t i = 0; i < count; ++i) {
    take(i);
    if ((batch->size() == size || (i + 1 == count && !batch->empty())) && !send()) return false;
  }
  return true;
}

// The removals the last download held back, by contact_id with the server
// id the row had: the pair, so that a row of another account never
// matches.
const char16_t kHeldRemovalsKey[] = u"CONTACT_HELD_REMOVALS";

// The rows deleted here while their create was unanswered, with the
// checksum of the phone item they had.
const char kDeletedUnansweredQuery[] =
    "SELECT contact_id, phone_crc FROM contact WHERE create_state=2 AND delete_state<>0";

// The rows whose create went up and whose answer has not been stored.
const char kUncertainCreatesQuery[] = "SELECT contact_id FROM contact WHERE create_state=2";

// What each create whose answer is not stored yet sent up, by contact_id,
// as LooseCrcOf gives it: the row may change or go before the next run
// looks for the service's copy.
const char16_t kCreatesSentKey[] = u"CONTACT_CREATES_SENT";

// `text` without a unit of `marks`.
void Squeeze(std::u16string* text, const std::u16string& marks) {
  text->erase(std::remove_if(text->begin(), text->end(),
                             [&marks](char16_t c) { return marks.find(c) != std::u16string::npos; }),
              text->end());
}

// A request of the step `what` whose transfer failed, with why.
void LogFailure(const char* what, int status, const std::string& failure) {
  LOG(INFO) << what << " failed with status_code " << status << ": " << failure;
}

// An edit the service did not take (refused, or its answer unusable) stays
// with its row: the phone keeps its copy, the edit goes again with every
// run until the service takes it, and the box that ends the run names the
// contact.
void LogEditNotTaken(const ContactWithData& contact, int status) {
  LOG(WARNING) << "SendUpdates: the edit of \"" << WideToUTF8(contact.GetDisplayName())
               << "\" (contact " << contact.contact_id_ << ") did not go up, status_code "
               << status << "; it is sent again next run";
}

// The contact_id (or other id) column 0 of every row of `sql`.
bool ReadIds(const char* sql, std::vector<int64_t>* ids) {
  sql::Connection* db = Db();
  if (!db) return false;
  sql::Statement query(db->GetUniqueStatement(sql));
  if (!query.is_valid()) return false;
  while (query.Step()) ids->push_back(query.ColumnInt64(0));
  return true;
}

// One unit of a step that must land whole: its rows of contact.db and the
// phone items they claim. The phone's items are committed first: a process
// that dies between the two commits leaves phone items no row claims,
// which the next download adopts, and never rows that claim missing items.
// Other threads' phone calls wait while a unit is open, so nothing waits
// on the window (the user-interface thread) inside one.
class StepUnit {
 public:
  StepUnit() : rows_(Db()) { ok_ = rows_.Begin(); }

  // Takes the result of one of the unit's writes: a unit with a failed
  // write does not commit its rows.
  bool Check(bool written) {
    ok_ = ok_ && written;
    return written;
  }

  // False when a write or either commit failed; the rows are then rolled
  // back. A process told to end at `between` ends after the phone's commit.
  bool Commit(const char* between = nullptr) {
    if (!phone_.Commit() || !ok_) return false;
    if (between) SyncFaultPoint(between);
    return rows_.Commit();
  }

 private:
  bool ok_ = false;
  // Declared first, so that the rows roll back after the phone's items
  // have gone out when Commit was not reached.
  sql::Transaction rows_;
  platform::PhoneContactBatch phone_;
};

}  // namespace

bool ContactManagerSqlite::GetContactsWithPicturesToUpload(std::vector<Contact>* contacts) {
  return ReadContactsOf(
      "SELECT a.*, b.* FROM contact a JOIN image b ON (a.avatar = b.image_id) WHERE "
      "a.delete_state=0 AND b.delete_state=0 AND b.image IS NOT NULL AND "
      "(b.create_state<>0 OR b.update_state<>0) ORDER BY a.contact_id",
      contacts);
}

bool ContactManagerSqlite::GetContactsWithChangesToSend(std::vector<Contact>* contacts) {
  // The rows GetSyncList gives the create, update and delete steps.
  return ReadContactsOf(
      "SELECT a.*, b.* FROM contact a LEFT JOIN image b ON (a.avatar = b.image_id) WHERE "
      "(a.delete_state=0 AND (a.create_state<>0 OR a.update_state=1)) OR "
      "(a.delete_state=1 AND a.update_state=1 AND a.create_state=0) ORDER BY a.contact_id",
      contacts);
}

bool ContactManagerSqlite::UploadAvatars(HWND window) {
  std::vector<Contact> pending;
  if (!GetContactsWithPicturesToUpload(&pending)) return false;
  bool all_uploaded = true;
  for (size_t i = 0; i < pending.size(); ++i) {
    const Contact& contact = pending[i];
    // A picture that does not go up keeps only its own mark: the others,
    // and every contact step after this, go on without it.
    if (!UploadAvatar(contact.contact_id_, contact.avatar_id_)) {
      LOG(WARNING) << "UploadAvatars: the picture of \"" << WideToUTF8(contact.GetDisplayName())
                   << "\" (contact " << contact.contact_id_
                   << ") did not go up; it is sent again next run";
      all_uploaded = false;
    }
    if (window && i + 1 < pending.size()) {
      SendMessageW(window, kMsgSyncProgress, kStageAvatarUpload,
                   static_cast<LPARAM>((i + 1) * 100 / pending.size()));
    }
  }
  return all_uploaded;
}

bool ContactManagerSqlite::UploadAvatar(int64_t contact_id, int64_t image_id) {
  std::vector<uint8_t> jpeg;
  {
    sql::Statement image(Db()->GetUniqueStatement("SELECT image FROM image WHERE image_id=?"));
    image.BindInt64(0, image_id);
    if (!image.Step()) return false;
    image.ColumnBlobAsVector(0, &jpeg);
  }
  int64_t photo_id = 0;
  std::u16string url;
  if (!UploadPhoto(jpeg, 0, &photo_id, &url)) return false;
  // The address and the contact's mark land together: a contact that
  // loses its mark would never send it.
  sql::Transaction unit(Db());
  unit.Begin();
  sql::Statement mark(Db()->GetUniqueStatement(
      "UPDATE contact SET update_state=1 WHERE contact_id=? AND create_state=0 AND "
      "update_state=0"));
  mark.BindInt64(0, contact_id);
  return image_manager_->UpdateImageUrl(image_id, url, true) && mark.Run() && unit.Commit();
}

bool ContactManagerSqlite::SyncWithServer(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> creates, updates, deletes;
  if (!GetSyncList(SYNC_LIST_TO_CREATE, &creates) ||
      !GetSyncList(SYNC_LIST_TO_UPDATE, &updates) ||
      !GetSyncList(SYNC_LIST_TO_DELETE, &deletes))
    return false;
  progress_total_ = static_cast<int64_t>(creates.size() + updates.size() + deletes.size());
  progress_done_ = 0;
  prefetched_.clear();
  orphans_.reset();
  statements_ = std::make_unique<StatementCache>();
  // First, so that it is done whatever the steps meet.
  FinishSkippedRewrites();
  const char* failed_step = nullptr;
  // What a killed or unanswered run may already have created is taken
  // from the service rather than sent again; before the updates, which
  // send what the user changed in such a contact since.
  if (!MatchCreatesOnService(window, result))
    failed_step = "matching creates";
  else if (!SendUpdates(window, result))
    failed_step = "sending updates";
  else if (!SendCreates(window, result))
    failed_step = "sending creates";
  else if (!SendDeletes(window, result))
    failed_step = "sending deletes";
  else if (!DownloadChanges(window, result))
    failed_step = "downloading changes";
  // Every failing step says why before it returns; this names the step that
  // ended the run.
  if (failed_step) LOG(WARNING) << "contact sync ended at " << failed_step;
  const bool synced = failed_step == nullptr;
  prefetched_.clear();
  orphans_.reset();
  statements_.reset();
  return synced;
}

void ContactManagerSqlite::ReportProgress(HWND window, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    ++progress_done_;
    if (window && progress_total_ != 0) {
      SendMessageW(window, kMsgSyncProgress, kStageUpload,
                   static_cast<LPARAM>(progress_done_ * 100 / progress_total_));
    }
  }
}

bool ContactManagerSqlite::SendModifiedContact(ContactWithData* contact, int* status) {
  DictionaryValue body;
  BuildContactJson(contact, &body);
  body.SetInteger64(u"modified_at", contact->server_mdate_);
  const std::u16string path =
      u"contact/update/" + UTF8ToWide(std::to_string(contact->server_cid_)) + u".json";
  std::string response;
  std::string failure;
  if (!PostSignedJson(path, body, &response, status, &failure)) {
    LogFailure("SendModifiedContact", *status, failure);
    return false;
  }
  std::unique_ptr<DictionaryValue> reply = ReadJsonObject(response);
  int64_t stamp = 0;
  const bool stored = reply && reply->GetInteger64(u"modified_at", &stamp);
  // A taken update is answered with the stamp it was stored under; a reply
  // without it stored nothing, and the edit stays to go again.
  if (!reply || ((*status == 200 || *status == 303) && !stored)) {
    LogUnusableReply("SendModifiedContact", *status, response);
    return false;
  }
  // A refusal ("error" with a 400) or a failure status: the service took
  // nothing, and says why in its body.
  if (*status != 200 && *status != 303 && *status != 409)
    LogUnusableReply("SendModifiedContact", *status, response);
  if (stored) contact->server_mdate_ = stamp;
  return true;
}

bool ContactManagerSqlite::TakeAnsweredCopy(ContactWithData* sent) {
  switch (CheckSentCopy(*sent)) {
    case SENT_COPY_HELD:
      return SaveServerContact(sent) && MarkSynced(sent->contact_id_);
    case SENT_COPY_MOVED_ON:
      return KeepChangeOverSentCopy(*sent);
    case SENT_COPY_GONE:
      break;
  }
  return true;
}

bool ContactManagerSqlite::SendUpdates(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> records;
  if (!GetSyncList(SYNC_LIST_TO_UPDATE, &records)) return false;
  for (const SyncRecord& record : records) {
    if (record.server_cid == 0) {
      // Changed here but never uploaded: send it as a new contact rather
      // than throw the user's contact away.
      if (!MarkForCreate(record.contact_id)) return false;
      ++progress_total_;
      ReportProgress(window);
      continue;
    }
    ContactWithData contact;
    int status = 0;
    if (!GetContactById(record.contact_id, &contact)) continue;
    if (!SendModifiedContact(&contact, &status)) {
      LogEditNotTaken(contact, status);
      continue;
    }
    SyncFaultPoint(kPointUpdateAnswered);
    if (status == 200 || status == 303) {
      StepUnit unit;
      unit.Check(TakeAnsweredCopy(&contact));
      if (!unit.Commit()) return false;
      ++result->updated;
      ReportProgress(window);
    } else if (status == 409) {
      // The service no longer has it: the old id and stamp are gone for
      // good, and the contact goes up as a new one.
      if (!ForgetServerCopy(record.contact_id)) return false;
      ++progress_total_;
      ReportProgress(window);
    } else {
      LogEditNotTaken(contact, status);
      ++result->failed;
    }
  }
  return true;
}

bool ContactManagerSqlite::CreateBatch(std::vector<ContactWithData>* batch,
                                       std::vector<int>* answers) {
  DictionaryValue body;
  ListValue* data = new ListValue;
  body.Set(u"data", data);
  for (ContactWithData& contact : *batch) {
    DictionaryValue* json = new DictionaryValue;
    BuildContactJson(&contact, json);
    data->Append(json);
  }
  std::string response;
  int status = 0;
  std::string failure;
  if (!PostSignedJson(u"contact/create_batch.json", body, &response, &status, &failure)) {
    LogFailure("CreateBatch", status, failure);
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (status != 200 || !reply) {
    LogUnusableReply("CreateBatch", status, response);
    return false;
  }
  answers->assign(batch->size(), -1);
  for (size_t i = 0; i < batch->size() && i < reply->GetSize(); ++i) {
    ContactWithData& contact = (*batch)[i];
    DictionaryValue* answer = nullptr;
    int32_t item_status = 0;
    int64_t id = 0, stamp = 0;
    bool created = reply->GetDictionary(i, &answer) &&
                   answer->GetInteger(u"status", &item_status) &&
                   (item_status == 200 || item_status == 201) &&
                   answer->GetInteger64(u"id", &id) && id != 0 &&
                   answer->GetInteger64(u"modified_at", &stamp);
    contact.server_cid_ = created ? id : 0;
    contact.server_mdate_ = created ? stamp : 0;
    (*answers)[i] = created ? 1 : 0;
  }
  return true;
}

bool ContactManagerSqlite::SendCreates(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> records;
  if (!GetSyncList(SYNC_LIST_TO_CREATE, &records)) return false;
  std::vector<ContactWithData> batch;
  auto take = [&](size_t i) {
    ContactWithData contact;
    if (GetContactById(records[i].contact_id, &contact)) batch.push_back(contact);
  };
  auto send = [&]() {
    // Marked before it goes, so that a batch whose answer is lost with the
    // process is matched against the service before it is sent again.
    if (!KeepCreatesSent(batch)) return false;
    {
      StepUnit mark;
      for (const ContactWithData& contact : batch)
        mark.Check(MarkCreateUncertain(contact.contact_id_));
      if (!mark.Commit()) return false;
    }
    SyncFaultPoint(kPointCreatesMarked);
    std::vector<int> answers;
    if (!CreateBatch(&batch, &answers)) return false;
    SyncFaultPoint(kPointCreatesAnswered);
    {
      StepUnit unit;
      for (size_t i = 0; i < batch.size(); ++i) {
        if (answers[i] == 1) {
          unit.Check(TakeAnsweredCopy(&batch[i]));
          ++result->created;
        } else {
          // Refused: certainly not on the service, so it goes again with
          // the next run and the phone keeps its contact. Unanswered: it
          // stays uncertain.
          if (answers[i] == 0) unit.Check(MarkForCreate(batch[i].contact_id_));
          ++result->failed;
        }
      }
      if (!unit.Commit()) return false;
    }
    ReportProgress(window, batch.size());
    batch.clear();
    return true;
  };
  return InBatches(records.size(), kCreateBatchSize, &batch, take, send);
}

int64_t ContactManagerSqlite::LooseCrcOf(ContactWithData contact) {
  // A service may keep its own form of what it takes, and say nothing of
  // it in its answer: its blanks, and the marks that group a number's
  // digits, are left out.
  const std::u16string blanks = kWhitespaceWide;
  for (std::u16string* text :
       {&contact.first_name_, &contact.middle_name_, &contact.last_name_, &contact.organization_,
        &contact.department_, &contact.job_title_, &contact.note_, &contact.nick_name_})
    Squeeze(text, blanks);
  for (ContactData& item : contact.data_)
    Squeeze(&item.value, item.property == ContactData::TEL ? blanks + u"-()." : blanks);
  PoomManager::OrderItems(&contact);
  return PoomManager::PhoneCrcOf(contact);
}

bool ContactManagerSqlite::KeepCreatesSent(const std::vector<ContactWithData>& batch) {
  // Only the rows still waiting for an answer need theirs.
  std::vector<int64_t> uncertain;
  if (!ReadIds(kUncertainCreatesQuery, &uncertain)) return false;
  const std::map<int64_t, int64_t> before = ReadIdPairs(kCreatesSentKey);
  std::map<int64_t, int64_t> kept;
  for (int64_t contact_id : uncertain) {
    auto entry = before.find(contact_id);
    if (entry != before.end()) kept.insert(*entry);
  }
  for (const ContactWithData& contact : batch) kept[contact.contact_id_] = LooseCrcOf(contact);
  if (WriteIdPairs(kCreatesSentKey, kept)) return true;
  LOG(WARNING) << "SendCreates: what the batch sends could not be kept; it is not sent";
  return false;
}

bool ContactManagerSqlite::MatchCreatesOnService(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> records;
  std::vector<int64_t> deleted_unanswered, uncertain;
  if (!GetSyncList(SYNC_LIST_TO_CREATE, &records) ||
      !ReadIds(kDeletedUnansweredQuery, &deleted_unanswered) ||
      !ReadIds(kUncertainCreatesQuery, &uncertain))
    return false;
  if (records.empty() && deleted_unanswered.empty()) return true;
  std::vector<SyncRecord> remote;
  std::vector<int64_t> known_ids;
  if (!GetRemoteSidList(&remote) ||
      !ReadIds("SELECT server_cid FROM contact WHERE server_cid<>0", &known_ids))
    return false;
  const std::set<int64_t> known(known_ids.begin(), known_ids.end());
  std::vector<ContactWithData> unknown;
  for (const SyncRecord& record : remote) {
    if (known.count(record.server_cid)) continue;
    unknown.emplace_back();
    unknown.back().server_cid_ = record.server_cid;
    unknown.back().server_mdate_ = record.server_mdate;
  }
  // The service's contacts that no row holds, downloaded once: those left
  // unmatched are stored by the download step without asking again.
  std::vector<ContactWithData> fetched;
  for (size_t start = 0; start < unknown.size(); start += kDownloadBatchSize) {
    std::vector<ContactWithData> batch(
        unknown.begin() + start,
        unknown.begin() + std::min(unknown.size(), start + kDownloadBatchSize));
    std::vector<bool> filled;
    if (!DownloadContact(&batch, &filled)) return false;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (filled[i]) fetched.push_back(batch[i]);
    }
  }
  // Matched by what the phone would hold of each, which is all a contact
  // taken in from the phone has, with the items in the order the store
  // writes them to the phone; a create whose answer was lost also by what
  // it sent, blanks aside (LooseCrcOf).
  std::multimap<int64_t, size_t> by_crc, by_sent;
  for (size_t i = 0; i < fetched.size(); ++i) {
    PoomManager::OrderItems(&fetched[i]);
    by_crc.emplace(PoomManager::PhoneCrcOf(fetched[i]), i);
    by_sent.emplace(LooseCrcOf(fetched[i]), i);
  }
  std::map<int64_t, int64_t> sent;
  const std::map<int64_t, int64_t> kept = ReadIdPairs(kCreatesSentKey);
  for (int64_t contact_id : uncertain) {
    auto entry = kept.find(contact_id);
    if (entry != kept.end()) sent.insert(*entry);
  }
  std::vector<bool> taken(fetched.size(), false);
  // The first service contact of `index` under `key` that no row has taken
  // yet, now taken; -1 when there is none.
  auto claim = [&taken](const std::multimap<int64_t, size_t>& index, int64_t key) {
    for (auto range = index.equal_range(key); range.first != range.second; ++range.first) {
      const size_t i = range.first->second;
      if (taken[i]) continue;
      taken[i] = true;
      return static_cast<long>(i);
    }
    return -1L;
  };
  size_t adopted = 0;

  StepUnit unit;
  for (const SyncRecord& record : records) {
    ContactWithData contact;
    if (fetched.empty() || !GetContactById(record.contact_id, &contact)) continue;
    PoomManager::OrderItems(&contact);
    long match = claim(by_crc, PoomManager::PhoneCrcOf(contact));
    bool changed_since = false;
    auto went_up = sent.find(record.contact_id);
    if (match < 0 && went_up != sent.end()) {
      match = claim(by_sent, went_up->second);
      changed_since = LooseCrcOf(contact) != went_up->second;
    }
    if (match < 0) continue;
    // Already on the service: the row takes the service's copy and id, or,
    // changed here since it went up, the id only, and its change goes up
    // with this run's updates.
    ContactWithData& copy = fetched[match];
    copy.contact_id_ = record.contact_id;
    if (changed_since) {
      unit.Check(KeepChangeOverSentCopy(copy));
    } else {
      unit.Check(SaveServerContact(&copy));
      unit.Check(MarkSynced(record.contact_id));
    }
    ++result->created;
    ++adopted;
  }
  // Deleted here while their create was unanswered: the service's copy,
  // when it made one, takes the row's id so that the delete step removes
  // it there (it would come back as a new contact otherwise); without one
  // there is nothing to delete anywhere. The phone item is gone, so the
  // checksum the row kept of it stands for the contact, and what it sent.
  {
    sql::Statement rows(Db()->GetUniqueStatement(kDeletedUnansweredQuery));
    std::vector<std::pair<int64_t, int64_t>> deleted;
    while (rows.Step()) deleted.emplace_back(rows.ColumnInt64(0), rows.ColumnInt64(1));
    unit.Check(rows.is_valid());
    for (const auto& row : deleted) {
      long match = claim(by_crc, row.second);
      auto went_up = sent.find(row.first);
      if (match < 0 && went_up != sent.end()) match = claim(by_sent, went_up->second);
      if (match < 0) {
        sql::Statement drop(Db()->GetUniqueStatement("DELETE FROM contact WHERE contact_id=?"));
        drop.BindInt64(0, row.first);
        unit.Check(drop.Run());
        continue;
      }
      const ContactWithData& copy = fetched[match];
      sql::Statement adopt(Db()->GetUniqueStatement(
          "UPDATE contact SET server_cid=?, server_mdate=?, create_state=0 WHERE contact_id=?"));
      adopt.BindInt64(0, copy.server_cid_);
      adopt.BindInt64(1, copy.server_mdate_);
      adopt.BindInt64(2, row.first);
      unit.Check(adopt.Run());
    }
  }
  // The rest is certainly missing there.
  unit.Check(
      Db()->Execute("UPDATE contact SET create_state=1 WHERE create_state=2 AND delete_state=0"));
  if (!unit.Commit()) return false;
  ReportProgress(window, adopted);
  for (size_t i = 0; i < fetched.size(); ++i) {
    if (!taken[i]) prefetched_[fetched[i].server_cid_] = fetched[i];
  }
  return true;
}

bool ContactManagerSqlite::DestroyBatch(const std::vector<int64_t>& server_cids,
                                        std::vector<int>* statuses) {
  DictionaryValue body;
  body.SetString(u"ids", JoinIds(server_cids));
  std::string response;
  int status = 0;
  std::string failure;
  if (!PostSignedJson(u"contact/destroy_batch.json", body, &response, &status, &failure)) {
    LogFailure("DestroyBatch", status, failure);
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (status != 200 || !reply) {
    LogUnusableReply("DestroyBatch", status, response);
    return false;
  }
  for (size_t i = 0; i < reply->GetSize(); ++i) {
    DictionaryValue* answer = nullptr;
    int32_t item_status = 0;
    if (!reply->GetDictionary(i, &answer) || !answer->GetInteger(u"status", &item_status))
      item_status = 0;
    statuses->push_back(item_status);
  }
  return true;
}

bool ContactManagerSqlite::SendDeletes(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> records;
  if (!GetSyncList(SYNC_LIST_TO_DELETE, &records)) return false;
  std::vector<int64_t> to_send;
  {
    StepUnit unit;
    for (const SyncRecord& record : records) {
      if (record.server_cid == 0 || record.server_cid == 1) {
        // Never on the service, or the assistant's contact: nothing to send.
        unit.Check(MarkSynced(record.contact_id));
        unit.Check(RemoveContact(record.contact_id, true));
      } else {
        to_send.push_back(record.server_cid);
      }
    }
    if (!unit.Commit()) return false;
  }
  std::vector<int64_t> batch;
  auto take = [&](size_t i) { batch.push_back(to_send[i]); };
  auto send = [&]() {
    std::vector<int> statuses;
    if (!DestroyBatch(batch, &statuses)) return false;
    SyncFaultPoint(kPointDeletesAnswered);
    size_t deleted = 0;
    {
      StepUnit unit;
      for (size_t i = 0; i < batch.size(); ++i) {
        // An id the reply does not reach stays soft-deleted for the next run.
        const int status = i < statuses.size() ? statuses[i] : 0;
        if (status == 200 || status == 404) {
          unit.Check(DeleteByServerCid(batch[i]));
          ++deleted;
        } else {
          ++result->failed;
        }
      }
      if (!unit.Commit()) return false;
    }
    result->deleted += static_cast<int>(deleted);
    ReportProgress(window, deleted);
    batch.clear();
    return true;
  };
  return InBatches(to_send.size(), kDestroyBatchSize, &batch, take, send);
}

bool ContactManagerSqlite::GetRemoteSidList(std::vector<SyncRecord>* records) {
  OAuthHttp http(
      Profile::GetInstance()->BuildRestUrl(u"contact.json?contact_group_id=all&info=0"), nullptr);
  std::string response;
  int status = 0;
  if (!http.GetSigned(&response, &status)) {
    LogFailure("GetRemoteSidList", status, DescribeTransferFailure(http, status));
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (status != 200 || !reply) {
    LogUnusableReply("GetRemoteSidList", status, response);
    return false;
  }
  for (size_t i = 0; i < reply->GetSize(); ++i) {
    DictionaryValue* item = nullptr;
    SyncRecord record;
    // An element without its id or stamp makes the list unreadable: taken
    // as it is, it would remove local contacts the service still has.
    if (!reply->GetDictionary(i, &item) || !item->GetInteger64(u"id", &record.server_cid) ||
        !item->GetInteger64(u"modified_at", &record.server_mdate) || record.server_cid == 0) {
      LogUnusableReply("GetRemoteSidList", status, response);
      return false;
    }
    records->push_back(record);
  }
  return true;
}

bool ContactManagerSqlite::DownloadContact(std::vector<ContactWithData>* batch,
                                           std::vector<bool>* filled) {
  std::vector<int64_t> ids;
  for (const ContactWithData& contact : *batch) ids.push_back(contact.server_cid_);
  DictionaryValue body;
  body.SetString(u"ids", JoinIds(ids));
  std::string response;
  int status = 0;
  std::string failure;
  if (!PostSignedJson(u"contact/show_batch.json", body, &response, &status, &failure)) {
    LogFailure("DownloadContact", status, failure);
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (status != 200 || !reply) {
    LogUnusableReply("DownloadContact", status, response);
    return false;
  }
  filled->assign(batch->size(), false);
  for (size_t i = 0; i < reply->GetSize(); ++i) {
    DictionaryValue* item = nullptr;
    int64_t id = 0;
    if (!reply->GetDictionary(i, &item) || !item->GetInteger64(u"id", &id) || id == 0) continue;
    for (size_t j = 0; j < batch->size(); ++j) {
      if ((*batch)[j].server_cid_ != id || (*filled)[j]) continue;
      ParseContactJson(*item, &(*batch)[j]);
      (*filled)[j] = true;
      break;
    }
  }
  return true;
}

void ContactManagerSqlite::HoldDoubtfulRemovals(const std::map<int64_t, int64_t>& missing_before,
                                                size_t local_count, size_t remote_count,
                                                std::vector<SyncRecord>* removals,
                                                std::vector<SyncRecord>* held) {
  // An empty list, or one without most of the contacts the service had,
  // is as likely a fault of the service as the user's doing: taken as it
  // is it would wipe the address book, phone included. Its removals wait
  // for a later list that lacks the same contacts again; a contact missing
  // from two lists in a row is gone from the service.
  const bool doubtful =
      local_count != 0 && (remote_count == 0 || removals->size() * 2 > local_count);
  // Missing before under the same server id: a contact that was held and
  // has since gone up again as a new contact of the service is not gone
  // from the service because its old id was.
  std::vector<SyncRecord> confirmed;
  for (const SyncRecord& record : *removals) {
    auto before = missing_before.find(record.contact_id);
    if (!doubtful || (before != missing_before.end() && before->second == record.server_cid))
      confirmed.push_back(record);
    else
      held->push_back(record);
  }
  if (!held->empty()) {
    LOG(WARNING) << "DownloadChanges: the service lists " << remote_count
                 << " contacts and would remove " << removals->size() << " of the "
                 << local_count << " it had; " << held->size()
                 << " removals are held back until a later list lacks them again";
  }
  std::map<int64_t, int64_t> now_held;
  for (const SyncRecord& record : *held) now_held[record.contact_id] = record.server_cid;
  // Not written down, they are held again by the next download.
  if (!WriteIdPairs(kHeldRemovalsKey, now_held))
    LOG(WARNING) << "DownloadChanges: the held removals could not be stored";
  removals->swap(confirmed);
}

bool ContactManagerSqlite::DownloadChanges(HWND window, SyncResultRecord* result) {
  DownloadPlan plan;
  if (!PlanDownload(&plan)) return false;
  result->held_back += plan.held_back;
  result->fetched_new += plan.fetched_new;
  result->fetched_changed += plan.fetched_changed;
  if (!plan.removals.empty()) {
    int removed = 0;
    StepUnit unit;
    for (const SyncRecord& record : plan.removals) {
      // The user changed its phone item since the local run last took it,
      // or the row took a change since the plan: the item and the row stay,
      // and once the edit is in the row the update step finds the contact
      // gone and sends it anew.
      const bool row_changed = !IsInStep(record.contact_id);
      if (row_changed || CheckPhoneItem(record.contact_id) == PHONE_ITEM_EDITED) {
        LOG(INFO) << "DownloadChanges: contact " << record.contact_id
                  << " is gone from the service, but "
                  << (row_changed ? "its row changed here since the download was planned"
                                  : "its phone item was edited since it was last taken")
                  << "; it stays";
        continue;
      }
      unit.Check(MarkSynced(record.contact_id));
      unit.Check(RemoveContact(record.contact_id, true));
      ++removed;
    }
    if (!unit.Commit()) return false;
    result->removed_locally += removed;
  }
  return FetchAndStore(plan.fetch, window);
}

bool ContactManagerSqlite::PlanDownload(DownloadPlan* plan) {
  std::vector<SyncRecord> local, remote;
  std::vector<int64_t> pending_ids, deleting_ids;
  if (!GetSyncList(SYNC_LIST_ON_SERVICE, &local) ||
      !ReadIds("SELECT contact_id FROM contact WHERE delete_state=0 AND server_cid<>0 AND "
               "(create_state<>0 OR update_state=1)",
               &pending_ids) ||
      !ReadIds("SELECT server_cid FROM contact WHERE delete_state<>0 AND server_cid<>0",
               &deleting_ids))
    return false;
  // What the last download held back is taken out of the store before the
  // service's list is read: a list read now is never compared, by a later
  // download, with one older than itself, whatever write fails or kill
  // comes after. Unless it is, the list is not read; when the list cannot
  // be read, it goes back.
  const std::map<int64_t, int64_t> missing_before = ReadIdPairs(kHeldRemovalsKey);
  if (!WriteIdPairs(kHeldRemovalsKey, {})) {
    LOG(WARNING) << "DownloadChanges: the removals held back last time could not be taken out";
    return false;
  }
  if (!GetRemoteSidList(&remote)) {
    WriteIdPairs(kHeldRemovalsKey, missing_before);
    return false;
  }
  // A change of its own waiting to go up: the update step of a later run
  // sends it (the service's copy then gives way, or the contact goes up
  // anew), so the download neither removes nor overwrites it.
  const std::set<int64_t> pending(pending_ids.begin(), pending_ids.end());
  // Deleted here, and the service has not confirmed it yet: the deletion
  // goes again next run, so the contact must not come back as a new one.
  const std::set<int64_t> deleting(deleting_ids.begin(), deleting_ids.end());
  std::sort(remote.begin(), remote.end(),
            [](const SyncRecord& a, const SyncRecord& b) { return a.server_cid < b.server_cid; });

  size_t l = 0, r = 0;
  while (l < local.size() || r < remote.size()) {
    if (r == remote.size() || (l < local.size() && local[l].server_cid < remote[r].server_cid)) {
      if (!pending.count(local[l].contact_id)) plan->removals.push_back(local[l]);
      ++l;
    } else if (l == local.size() || remote[r].server_cid < local[l].server_cid) {
      if (!deleting.count(remote[r].server_cid)) {
        plan->fetch.push_back(remote[r]);
        ++plan->fetched_new;
      }
      ++r;
    } else {
      if (local[l].server_mdate != remote[r].server_mdate && !pending.count(local[l].contact_id)) {
        SyncRecord changed = remote[r];
        changed.contact_id = local[l].contact_id;
        plan->fetch.push_back(changed);
        ++plan->fetched_changed;
      }
      ++l;
      ++r;
    }
  }
  std::vector<SyncRecord> held;
  HoldDoubtfulRemovals(missing_before, local.size(), remote.size(), &plan->removals, &held);
  plan->held_back = static_cast<int>(held.size());
  return true;
}

bool ContactManagerSqlite::FetchAndStore(const std::vector<SyncRecord>& fetch, HWND window) {
  // Fetched a page per request and stored a unit of pages at a time.
  const size_t unit_size = DownloadUnitSize(fetch.size());
  for (size_t start = 0; start < fetch.size(); start += unit_size) {
    const size_t end = std::min(fetch.size(), start + unit_size);
    std::vector<ContactWithData> unit;
    std::vector<bool> filled;
    for (size_t page = start; page < end; page += kDownloadBatchSize) {
      std::vector<ContactWithData> batch;
      for (size_t i = page; i < std::min(end, page + kDownloadBatchSize); ++i) {
        batch.emplace_back();
        batch.back().contact_id_ = fetch[i].contact_id;
        batch.back().server_cid_ = fetch[i].server_cid;
        batch.back().server_mdate_ = fetch[i].server_mdate;
      }
      std::vector<bool> page_filled;
      if (!DownloadMissing(&batch, &page_filled)) {
        // The pages that did come stay, as if each had been stored alone.
        if (!unit.empty()) StoreDownloadUnit(&unit, filled, start, fetch.size(), window);
        return false;
      }
      for (size_t j = 0; j < batch.size(); ++j) {
        unit.push_back(std::move(batch[j]));
        filled.push_back(page_filled[j]);
      }
    }
    if (!StoreDownloadUnit(&unit, filled, start, fetch.size(), window)) return false;
  }
  return true;
}

bool ContactManagerSqlite::StoreDownloadUnit(std::vector<ContactWithData>* unit,
                                             const std::vector<bool>& filled, size_t first,
                                             size_t total, HWND window) {
  // Their phone items are rewritten before their rows: until the rows land,
  // the local run must not take the new items for the user's edits (which
  // would send the old fields the phone does not hold back up).
  std::map<int64_t, int64_t> rewrites;
  for (size_t j = 0; j < unit->size(); ++j) {
    ContactWithData& contact = (*unit)[j];
    if (!filled[j] || contact.contact_id_ == 0) continue;
    PoomManager::OrderItems(&contact);
    rewrites[contact.contact_id_] = PoomManager::PhoneCrcOf(contact);
  }
  if (!MarkPhoneRewrites(rewrites)) return false;
  std::vector<LPARAM> stored;
  {
    StepUnit step;
    for (size_t j = 0; j < unit->size(); ++j) {
      // A contact the reply left out is fetched again next run; storing it
      // would overwrite the local copy with empty fields.
      if (!filled[j]) continue;
      ContactWithData& downloaded = (*unit)[j];
      bool adopted = false;
      // A row changed or deleted here since the plan keeps its change,
      // which goes up next (the service's copy then gives way).
      if (downloaded.contact_id_ != 0 && !IsInStep(downloaded.contact_id_))
        LOG(INFO) << "DownloadChanges: contact " << downloaded.contact_id_
                  << " changed here while its copy came down; its change goes up next";
      else if (downloaded.contact_id_ != 0)
        step.Check(SaveServerContact(&downloaded));
      else if (step.Check(AdoptPhoneItem(&downloaded, &adopted)) && !adopted)
        step.Check(InsertContact(&downloaded, true, false) != 0);
      SyncFaultPoint(kPointDownloadStoring);
      stored.push_back(static_cast<LPARAM>((first + j) * 100 / total));
    }
    if (!step.Commit(kPointDownloadPhoneDone)) return false;
  }
  SyncFaultPoint(kPointDownloadBatchDone);
  for (LPARAM percent : stored) {
    if (window) SendMessageW(window, kMsgSyncProgress, kStageDownload, percent);
  }
  return true;
}

bool ContactManagerSqlite::DownloadMissing(std::vector<ContactWithData>* batch,
                                           std::vector<bool>* filled) {
  std::vector<ContactWithData> asked;
  std::vector<size_t> positions;
  filled->assign(batch->size(), false);
  for (size_t i = 0; i < batch->size(); ++i) {
    ContactWithData& contact = (*batch)[i];
    // The create step fetched the service's new contacts already.
    auto prefetched = prefetched_.find(contact.server_cid_);
    if (contact.contact_id_ == 0 && prefetched != prefetched_.end() &&
        prefetched->second.server_mdate_ == contact.server_mdate_) {
      contact = prefetched->second;
      (*filled)[i] = true;
      continue;
    }
    asked.push_back(contact);
    positions.push_back(i);
  }
  if (asked.empty()) return true;
  std::vector<bool> answered;
  if (!DownloadContact(&asked, &answered)) return false;
  for (size_t i = 0; i < asked.size(); ++i) {
    (*batch)[positions[i]] = asked[i];
    (*filled)[positions[i]] = answered[i];
  }
  return true;
}

bool ContactManagerSqlite::AdoptPhoneItem(ContactWithData* contact, bool* adopted) {
  *adopted = false;
  if (!poom_) return true;
  if (!orphans_) {
    // Phone items no row claims: those of a download whose rows were lost
    // with its process, or contacts made on the phone since the last local
    // run. Read once per run, when the first new contact comes down.
    orphans_ = std::make_unique<std::multimap<int64_t, int64_t>>();
    std::vector<int64_t> claimed;
    if (!ReadIds("SELECT phone_cid FROM contact WHERE phone_cid<>0", &claimed) ||
        !poom_->ChecksumsOfItems(std::set<int64_t>(claimed.begin(), claimed.end()),
                                 orphans_.get()))
      orphans_->clear();
  }
  if (orphans_->empty()) return true;
  PoomManager::OrderItems(contact);
  auto orphan = orphans_->find(PoomManager::PhoneCrcOf(*contact));
  if (orphan == orphans_->end()) return true;
  const int64_t phone_cid = orphan->second;
  orphans_->erase(orphan);
  // The item holds what this contact would put there; writing it anew
  // makes it hold the rest (nickname, ring tone) as well.
  contact->phone_cid_ = phone_cid;
  if (!poom_->UpdateContact(contact)) return false;
  ComputeStoredCrc(contact);
  *adopted = true;
  return InsertContactRow(contact, true, false) != 0;
}

}  // namespace contact
