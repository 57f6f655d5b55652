// The service steps of the contact store: updates, creates and deletes go
// up, then the changes on the service come down.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/transaction.h"
#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/profile.h"
#include "contact/contact_json.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/rest_json.h"
#include "contact/sync_messages.h"
#include "http/oauth_http.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"

namespace contact {

namespace {

const size_t kCreateBatchSize = 32;
const size_t kDestroyBatchSize = 100;
const size_t kDownloadBatchSize = 16;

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

void LogFailure(const char* what, int status) {
  LOG_WIN32_ERROR(INFO, GetLastError()) << what << " failed with status_code " << status;
}

}  // namespace

bool ContactManagerSqlite::SyncWithServer(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> creates, updates, deletes;
  if (!GetSyncList(SYNC_LIST_TO_CREATE, &creates) ||
      !GetSyncList(SYNC_LIST_TO_UPDATE, &updates) ||
      !GetSyncList(SYNC_LIST_TO_DELETE, &deletes))
    return false;
  progress_total_ = static_cast<int64_t>(creates.size() + updates.size() + deletes.size());
  progress_done_ = 0;
  return SendUpdates(window, result) && SendCreates(window, result) &&
         SendDeletes(window, result) && DownloadChanges(window, result);
}

void ContactManagerSqlite::ReportProgress(HWND window) {
  ++progress_done_;
  if (window && progress_total_ != 0) {
    SendMessageW(window, kMsgSyncProgress, kStageUpload,
                 static_cast<LPARAM>(progress_done_ * 100 / progress_total_));
  }
}

bool ContactManagerSqlite::SendModifiedContact(ContactWithData* contact, int* status) {
  DictionaryValue body;
  BuildContactJson(contact, &body);
  body.SetInteger64(u"modified_at", contact->server_mdate_);
  const std::u16string path =
      u"contact/update/" + UTF8ToWide(std::to_string(contact->server_cid_)) + u".json";
  std::string response;
  if (!PostSignedJson(path, body, &response, status)) {
    LogFailure("SendModifiedContact", *status);
    return false;
  }
  std::unique_ptr<DictionaryValue> reply = ReadJsonObject(response);
  if (!reply) return false;
  reply->GetInteger64(u"modified_at", &contact->server_mdate_);
  return true;
}

bool ContactManagerSqlite::SendUpdates(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> records;
  if (!GetSyncList(SYNC_LIST_TO_UPDATE, &records)) return false;
  for (const SyncRecord& record : records) {
    if (record.server_cid == 0) {
      // Changed here but never uploaded: send it as a new contact rather
      // than throw the user's contact away.
      MarkForCreate(record.contact_id);
      ++progress_total_;
      ReportProgress(window);
      continue;
    }
    ContactWithData contact;
    int status = 0;
    if (!GetContactById(record.contact_id, &contact) || !SendModifiedContact(&contact, &status))
      continue;
    if (status == 200 || status == 303) {
      SaveServerContact(&contact);
      MarkSynced(record.contact_id);
      ++result->updated;
      ReportProgress(window);
    } else if (status == 409) {
      MarkForCreate(record.contact_id);
      ++progress_total_;
      ReportProgress(window);
    } else {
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
  if (!PostSignedJson(u"contact/create_batch.json", body, &response, &status) || status != 200) {
    LogFailure("CreateBatch", status);
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (!reply) return false;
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
  sql::Transaction transaction(Db());
  transaction.Begin();
  std::vector<ContactWithData> batch;
  auto take = [&](size_t i) {
    ContactWithData contact;
    if (GetContactById(records[i].contact_id, &contact)) batch.push_back(contact);
  };
  auto send = [&]() {
    std::vector<int> answers;
    if (!CreateBatch(&batch, &answers)) return false;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (answers[i] == 1) {
        SaveServerContact(&batch[i]);
        MarkSynced(batch[i].contact_id_);
        ++result->created;
      } else {
        // Refused or unanswered: the row stays marked for create and goes
        // again with the next run; the phone keeps its contact.
        ++result->failed;
      }
      ReportProgress(window);
    }
    batch.clear();
    return true;
  };
  const bool ok = InBatches(records.size(), kCreateBatchSize, &batch, take, send);
  transaction.Commit();
  return ok;
}

bool ContactManagerSqlite::DestroyBatch(const std::vector<int64_t>& server_cids,
                                        std::vector<int>* statuses) {
  DictionaryValue body;
  body.SetString(u"ids", JoinIds(server_cids));
  std::string response;
  int status = 0;
  if (!PostSignedJson(u"contact/destroy_batch.json", body, &response, &status) || status != 200) {
    LogFailure("DestroyBatch", status);
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (!reply) return false;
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
  sql::Transaction transaction(Db());
  transaction.Begin();
  std::vector<int64_t> batch;
  auto take = [&](size_t i) {
    const SyncRecord& record = records[i];
    if (record.server_cid == 0 || record.server_cid == 1) {
      // Never on the service, or the assistant's contact: nothing to send.
      MarkSynced(record.contact_id);
      RemoveContact(record.contact_id, true);
    } else {
      batch.push_back(record.server_cid);
    }
  };
  auto send = [&]() {
    std::vector<int> statuses;
    if (!DestroyBatch(batch, &statuses)) return false;
    for (size_t i = 0; i < batch.size(); ++i) {
      // An id the reply does not reach stays soft-deleted for the next run.
      const int status = i < statuses.size() ? statuses[i] : 0;
      if (status == 200 || status == 404) {
        DeleteByServerCid(batch[i]);
        ++result->deleted;
        ReportProgress(window);
      } else {
        ++result->failed;
      }
    }
    batch.clear();
    return true;
  };
  const bool ok = InBatches(records.size(), kDestroyBatchSize, &batch, take, send);
  transaction.Commit();
  return ok;
}

bool ContactManagerSqlite::GetRemoteSidList(std::vector<SyncRecord>* records) {
  OAuthHttp http(
      Profile::GetInstance()->BuildRestUrl(u"contact.json?contact_group_id=all&info=0"), nullptr);
  std::string response;
  int status = 0;
  if (!http.GetSigned(&response, &status)) {
    LogFailure("GetRemoteSidList", status);
    return false;
  }
  if (status != 200) return false;
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (!reply) return false;
  for (size_t i = 0; i < reply->GetSize(); ++i) {
    DictionaryValue* item = nullptr;
    SyncRecord record;
    // An element without its id or stamp makes the list unreadable: taken
    // as it is, it would remove local contacts the service still has.
    if (!reply->GetDictionary(i, &item) || !item->GetInteger64(u"id", &record.server_cid) ||
        !item->GetInteger64(u"modified_at", &record.server_mdate) || record.server_cid == 0)
      return false;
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
  if (!PostSignedJson(u"contact/show_batch.json", body, &response, &status) || status != 200) {
    LogFailure("DownloadContact", status);
    return false;
  }
  std::unique_ptr<ListValue> reply = ReadJsonList(response);
  if (!reply) return false;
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

bool ContactManagerSqlite::DownloadChanges(HWND window, SyncResultRecord* result) {
  std::vector<SyncRecord> local, remote;
  if (!GetSyncList(SYNC_LIST_ON_SERVICE, &local) || !GetRemoteSidList(&remote)) return false;
  std::sort(remote.begin(), remote.end(),
            [](const SyncRecord& a, const SyncRecord& b) { return a.server_cid < b.server_cid; });
  sql::Transaction transaction(Db());
  transaction.Begin();

  std::vector<SyncRecord> fetch;
  auto remove_local = [&](const SyncRecord& record) {
    MarkSynced(record.contact_id);
    RemoveContact(record.contact_id, true);
    ++result->removed_locally;
  };
  size_t l = 0, r = 0;
  while (l < local.size() || r < remote.size()) {
    if (r == remote.size() || (l < local.size() && local[l].server_cid < remote[r].server_cid)) {
      remove_local(local[l++]);
    } else if (l == local.size() || remote[r].server_cid < local[l].server_cid) {
      fetch.push_back(remote[r++]);
      ++result->fetched_new;
    } else {
      if (local[l].server_mdate != remote[r].server_mdate) {
        SyncRecord changed = remote[r];
        changed.contact_id = local[l].contact_id;
        fetch.push_back(changed);
        ++result->fetched_changed;
      }
      ++l;
      ++r;
    }
  }

  std::vector<ContactWithData> batch;
  size_t position = 0;
  auto take = [&](size_t i) {
    ContactWithData contact;
    contact.contact_id_ = fetch[i].contact_id;
    contact.server_cid_ = fetch[i].server_cid;
    contact.server_mdate_ = fetch[i].server_mdate;
    batch.push_back(contact);
  };
  auto send = [&]() {
    std::vector<bool> filled;
    if (!DownloadContact(&batch, &filled)) return false;
    for (size_t j = 0; j < batch.size(); ++j, ++position) {
      // A contact the reply left out is fetched again next run; storing it
      // would overwrite the local copy with empty fields.
      if (!filled[j]) continue;
      ContactWithData& downloaded = batch[j];
      if (downloaded.contact_id_ == 0)
        InsertContact(&downloaded, true, false);
      else
        SaveServerContact(&downloaded);
      if (window) {
        SendMessageW(window, kMsgSyncProgress, kStageDownload,
                     static_cast<LPARAM>(position * 100 / fetch.size()));
      }
    }
    batch.clear();
    return true;
  };
  const bool ok = InBatches(fetch.size(), kDownloadBatchSize, &batch, take, send);
  transaction.Commit();
  return ok;
}

}  // namespace contact
