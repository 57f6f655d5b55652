// The contact store over tables contact and data of contact.db, with the
// avatar rows of table image. Every statement runs on the shared contact
// database connection of Profile, fetched anew for each statement, and
// binds every value. Holds no contact data; objects are short-lived and
// used by one thread at a time.
//
// Writes made with the phone store go to the phone's contact store first
// and stop when it fails. Unless the lock probe is skipped, adds, updates
// and deletes first check that no synchronisation holds the database and
// change nothing when one does. Every row written, updated or deleted is
// reported to the store's observers on the calling thread.
#ifndef WUZO_CONTACT_CONTACT_MANAGER_SQLITE_H_
#define WUZO_CONTACT_CONTACT_MANAGER_SQLITE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "base/scoped_refptr.h"
#include "contact/contact_store.h"
#include "contact/sync_result_record.h"
#include "platform/win_types.h"

class ImageManager;
class PoomManager;

namespace sql {
class Statement;
}  // namespace sql

namespace contact {

// A live contact's link to its phone item.
struct PhoneLink {
  int64_t contact_id = 0;
  int64_t phone_cid = 0;
  int64_t phone_crc = 0;
};

// A contact as the service steps compare it.
struct SyncRecord {
  int64_t server_cid = 0;
  int64_t contact_id = 0;
  int64_t server_mdate = 0;
};

// What the synchronisation state columns of a contact row mean; every
// query and mark of the service steps and the local run reads them so:
//   create_state  0: the service has the contact (or it never goes there);
//                 1: to be created there;
//                 2: sent for creation, its answer not stored: matched
//                    against the service's contacts before it goes again.
//   update_state  0: in step;
//                 1: changed here, to be sent (a deletion, with
//                    delete_state 1, to be sent);
//                 2: its phone item being rewritten by a download whose
//                    row has not landed (see MarkPhoneRewrites).
//   delete_state  0: live; 1: deleted here, kept until the service has it
//                 deleted too.
// The lists GetSyncList reads.
enum SyncListKind {
  SYNC_LIST_ON_SERVICE = 0,  // live and known to the service, by server id
  SYNC_LIST_TO_CREATE = 1,
  SYNC_LIST_TO_UPDATE = 2,
  SYNC_LIST_TO_DELETE = 3,
};

class ContactManagerSqlite : public ContactStore {
 public:
  // `with_phone_store`: writes are mirrored into the phone's contact store.
  // `skip_lock_probe`: adds, updates and deletes do not first probe for a
  // running synchronisation.
  ContactManagerSqlite(bool with_phone_store, bool skip_lock_probe);
  ~ContactManagerSqlite() override;

  ContactManagerSqlite(const ContactManagerSqlite&) = delete;
  ContactManagerSqlite& operator=(const ContactManagerSqlite&) = delete;

  // ContactStore. AddContact inserts as made on the phone, UpdateContact
  // updates likewise, DeleteContact deletes softly.
  int64_t AddContact(ContactWithData* contact) override;
  bool UpdateContact(ContactWithData* contact) override;
  bool DeleteContact(int64_t contact_id) override;
  // Set or clear the star and mark the contact changed on the phone.
  bool StarContact(int64_t contact_id) override;
  bool UnstarContact(int64_t contact_id) override;
  bool IncreaseVisitCount(int64_t contact_id, int32_t step) override;
  // A TEL item equal to `number`, character for character.
  bool FindContactByPhone(const std::u16string& number, ContactWithData* contact) override;
  // Last name then first name equal to `name`, and a TEL item equal to
  // `number`.
  bool FindContactByNameAndPhone(const std::u16string& name, const std::u16string& number,
                                 ContactWithData* contact) override;
  // Live contacts only.
  bool GetContactById(int64_t contact_id, ContactWithData* contact) override;
  int64_t GetContactCount() override;
  // With `end` not above `start`, every contact.
  bool GetContactRange(uint32_t start, uint32_t end, std::vector<Contact>* list) override;
  bool BeginEnumeration(ContactWithData* contact) override;
  bool EnumerateNext(ContactWithData* contact) override;
  bool GetStarredContacts(std::vector<Contact>* list) override;
  // Unstarred contacts, most visited first.
  bool GetFrequentContacts(std::vector<Contact>* list, int32_t limit) override;
  // The user's labels live in the setting CUSTOMIZED_LABEL, ";"-separated.
  // A label that is empty or holds ";" is refused (false, nothing stored).
  bool AddCustomizedLabel(const std::u16string& label) override;
  bool GetCustomizedLabels(std::vector<std::u16string>* labels) override;
  // Also gives every item with that label its property's default label.
  bool RemoveCustomizedLabel(const std::u16string& label) override;

  // Writes with the probe and the phone store. The phone_crc stored is the
  // checksum of what the phone holds for the contact when it has a phone
  // item, else of the contact itself.
  int64_t InsertContact(ContactWithData* contact, bool from_server, bool replace);
  bool ModifyContact(ContactWithData* contact, bool from_server);
  // True without change for a contact that is missing or already deleted.
  bool RemoveContact(int64_t contact_id, bool hard);
  // Stores a contact that came from the service: updates its row when it
  // has one (keeping the stored phone link), else inserts it under its id.
  // A phone item the user changed since its row last took it is not
  // rewritten: the row takes the copy and keeps the checksum it took, so
  // that the local synchronisation takes the edit up, and the rewrite left
  // undone is kept with that checksum for FinishSkippedRewrites. False,
  // storing nothing, when it cannot be kept.
  bool SaveServerContact(ContactWithData* contact);
  // Finishes the phone rewrites SaveServerContact left undone, each while
  // its row still keeps the checksum it kept then: an item found as the
  // row first took it (the user undid the edit) is rewritten from the row,
  // which then keeps the item's new checksum; an item that already holds
  // what the row would write keeps it, and the row takes its checksum; an
  // item still edited, unreadable or gone is left to the local
  // synchronisation. Rows in step or pending keep their state. Asks the
  // service nothing; a write that fails is logged, and its rewrite stays
  // for a later pass.
  void FinishSkippedRewrites();
  // The rewrites SaveServerContact left undone, by contact_id, each with
  // the checksum its row kept (the item as the row first took it).
  std::map<int64_t, int64_t> GetSkippedRewrites();

  // Row writes, without the probe and the phone store. `from_server`
  // writes leave the contact in step with the service; others mark it new
  // or changed on the phone. The id of an insert is returned whatever its
  // items and avatar gave.
  int64_t InsertContactRow(ContactWithData* contact, bool from_server, bool replace);
  bool UpdateContactRow(ContactWithData* contact, bool from_server, bool phone_rows_only);
  // Marks the avatar row deleted, removes the items, and removes (hard) or
  // marks deleted (soft) the row.
  bool DeleteContactRow(ContactWithData* contact, bool hard);
  bool WriteDataRows(ContactWithData* contact, bool phone_rows_only);
  bool DeleteDataRows(int64_t contact_id, bool phone_rows_only);
  // Writes the avatar or its URL when marked changed, and then the
  // full-size avatar when marked; false when neither was marked.
  bool SaveAvatar(ContactWithData* contact, bool from_server);
  bool SetAvatarId(int64_t contact_id, int64_t image_id);

  bool SetUid(int64_t contact_id, int64_t uid);
  bool MarkSynced(int64_t contact_id);
  bool MarkForCreate(int64_t contact_id);
  // Marks a contact sent for creation before its answer is stored
  // (create_state 2): the next run matches it against the service's
  // contacts before it sends it again.
  bool MarkCreateUncertain(int64_t contact_id);
  // Marks contacts whose phone items a download rewrites before their rows
  // (update_state 2), each with the checksum its phone item will have
  // (`crcs`, by contact_id): the local synchronisation takes a phone item
  // that holds neither that nor the stored copy as the user's edit, the
  // update step does not send a marked contact, and the next download of
  // it (its stamp still the old one) clears the mark. False, marking
  // nothing, when the checksums could not be stored.
  bool MarkPhoneRewrites(const std::map<int64_t, int64_t>& crcs);
  // The service no longer has the contact: server id and stamp 0, to be
  // created there anew.
  bool ForgetServerCopy(int64_t contact_id);
  // Whether the contact's row is live and holds no change of its own
  // waiting to go up: what a download may overwrite or remove. The screens
  // and a local synchronisation may change a row while a request is on its
  // way, so this is read again right before a download stores or removes.
  bool IsInStep(int64_t contact_id);
  // What became of a contact's row since `sent` was read from it and went
  // up to the service: it still holds it (the fields that go up and the
  // phone item's checksum), it moved on (changed or deleted here since), or
  // it is gone.
  enum SentCopyState { SENT_COPY_HELD, SENT_COPY_MOVED_ON, SENT_COPY_GONE };
  SentCopyState CheckSentCopy(const ContactWithData& sent);
  // For a row that moved on while `sent` went up: the row takes the
  // service's id and stamp of `sent` and keeps its own change to go up
  // next, an edit as an update and a deletion as a deletion.
  bool KeepChangeOverSentCopy(const ContactWithData& sent);
  // Leaves the items in place.
  bool DeleteByServerCid(int64_t server_cid);
  // Makes every row, soft-deleted ones included, new on the phone: never
  // uploaded (server id and stamp 0), to be created on the service.
  bool ResetSyncState();

  // The live contacts' phone links, by phone_cid.
  bool GetPhoneLinks(std::vector<PhoneLink>* links);
  // The contacts marked by MarkPhoneRewrites, each with the checksum its
  // phone item holds once rewritten (0 when it is not known).
  bool GetPhoneRewrites(std::map<int64_t, int64_t>* crcs);
  bool GetSyncList(SyncListKind kind, std::vector<SyncRecord>* records);

  // Tell every observer, in the list's order, on the calling thread.
  static void NotifyContactAdded(int64_t contact_id);
  static void NotifyContactUpdated(int64_t contact_id);
  static void NotifyContactDeleted(int64_t contact_id);
  static void NotifyContactVisited(int64_t contact_id);

  // False at once when another connection holds a lock on contact.db or a
  // transaction is open on this process's connection.
  bool CanLockDatabase();

  // The live contacts whose pictures, set here, have not gone up to the
  // service (an image row marked new or changed that holds a picture), by
  // contact_id; their items are not read.
  bool GetContactsWithPicturesToUpload(std::vector<Contact>* contacts);
  // The contacts whose change made here (new, edited or deleted) has not
  // gone up to the service: what the next run's creates, updates and
  // deletes send, deleted rows included, by contact_id; their items are not
  // read.
  bool GetContactsWithChangesToSend(std::vector<Contact>* contacts);

  // One two-way run with the service: the creates whose answers were lost
  // looked for there, updates, creates, deletes, then the download of what
  // changed there, stopping at the first step that fails.
  // `window` (may be null) is sent kMsgSyncProgress with stage 2 while
  // uploading and stage 3 while downloading; `result` is counted up.
  // A contact the service refuses or leaves unanswered stays to be sent
  // again; nothing is removed on a missing answer. A contact with a change
  // of its own waiting to go up is neither removed nor overwritten by the
  // download: its update goes first (the next run) and takes the service's
  // stamp. A phone item the user changed since the local synchronisation
  // last took it is neither rewritten nor removed: its row stays for the
  // local synchronisation to take the edit up, and a rewrite so left is
  // finished by a later pass should the user undo the edit (each run
  // begins with FinishSkippedRewrites). A row changed or deleted here while
  // a request about it is on its way (by the screens, or by a local
  // synchronisation beside a run on a thread) keeps its change, which goes
  // up next: no answer or download writes over it or brings it back.
  // The steps commit batch by batch (the download a unit of request pages
  // at a time), each batch's rows together with the phone items they
  // claim, so a process that dies anywhere loses at most the batch in
  // hand, and the next run finishes it: a create batch that
  // went out unanswered is matched against the service's contacts before
  // it is sent again, and phone items a lost download wrote are adopted.
  bool SyncWithServer(HWND window, SyncResultRecord* result);
  // The steps SyncWithServer runs, each false when its list or one of its
  // requests failed (what was done before stays). When the service's list
  // is empty or lacks more than half of the contacts it had, the download
  // holds back its removals (counted in `held_back`) and stores the rest;
  // a later download whose list lacks the same contacts (each under the
  // same server id) removes them.
  bool SendUpdates(HWND window, SyncResultRecord* result);
  bool SendCreates(HWND window, SyncResultRecord* result);
  bool SendDeletes(HWND window, SyncResultRecord* result);
  bool DownloadChanges(HWND window, SyncResultRecord* result);

  // Uploads every avatar made or changed on the phone of a live contact
  // (an image row marked new or changed that holds a picture) as a photo,
  // and stores the service's address of it in the row, which is then in
  // step; a contact in step with the service is marked changed, so that
  // the update step sends the new address. `window` (may be null) is sent
  // kMsgSyncProgress with stage 1 after each upload but the last. A picture
  // that does not go up keeps its mark for the next run and is logged with
  // its contact's name; the others go on. False when one did not go up.
  bool UploadAvatars(HWND window);

  // Signed POST "contact/create_batch.json". On true, `answers` holds one
  // entry per contact: 1 created (its server id and stamp are set), 0
  // refused, -1 not answered by a reply shorter than the batch.
  bool CreateBatch(std::vector<ContactWithData>* batch, std::vector<int>* answers);
  // Signed POST "contact/destroy_batch.json"; the statuses in reply order,
  // 0 for an element that holds none.
  bool DestroyBatch(const std::vector<int64_t>& server_cids, std::vector<int>* statuses);

  // Reads the contact columns of the row `statement` stands on (with its
  // avatar from the joined image columns); the items are not read.
  void ReadContactRow(sql::Statement* statement, Contact* contact);
  // Appends the contact's items, by identifier.
  void LoadDataRows(ContactWithData* contact);

 private:
  // A statement of `sql` on contact.db; inactive without the database.
  // While a synchronisation runs, each text is compiled once and handed
  // out again (reset) to the next caller.
  std::unique_ptr<sql::Statement> Prepare(const std::string& sql);
  // Steps `statement` once: the first row's contact with its items.
  bool ReadFirstContact(sql::Statement* statement, ContactWithData* contact);
  void ReadContactRows(sql::Statement* statement, std::vector<Contact>* list);
  // `list` made anew of the contacts of every row `sql` selects (contact
  // columns, then the joined image's); false when it cannot run.
  bool ReadContactsOf(const char* sql, std::vector<Contact>* list);
  // The checksum the row keeps for `contact`.
  void ComputeStoredCrc(ContactWithData* contact);
  // Runs an UPDATE or DELETE bound by `bind`.
  template <typename Bind>
  bool RunStatement(const char* sql, Bind bind);

  // Uploads one contact's picture and stores its address; false when it
  // did not go up (the picture stays marked).
  bool UploadAvatar(int64_t contact_id, int64_t image_id);
  // Counts `count` uploaded contacts and tells `window` the percent done
  // after each.
  void ReportProgress(HWND window, size_t count = 1);
  // Stores the service's answer to `sent` (an update or a create that
  // went up, its server id and stamp set): the row in step with its copy
  // when it still holds it; else the row keeps its own change
  // (KeepChangeOverSentCopy), and a row gone stays gone.
  bool TakeAnsweredCopy(ContactWithData* sent);
  // Signed POST "contact/update/<server id>.json"; false when the transfer
  // failed or the reply is not a JSON object.
  bool SendModifiedContact(ContactWithData* contact, int* status);
  // Signed GET of the service's ids and stamps, in reply order.
  bool GetRemoteSidList(std::vector<SyncRecord>* records);
  // Signed POST "contact/show_batch.json" for the batch's server ids; fills
  // each contact the reply holds and marks it in `filled`.
  bool DownloadContact(std::vector<ContactWithData>* batch, std::vector<bool>* filled);
  // What a download does, decided from the lists before anything is
  // fetched: the service's contacts to fetch (new ones with contact_id 0),
  // and the rows to remove, less those the guard holds back.
  struct DownloadPlan {
    std::vector<SyncRecord> fetch;
    std::vector<SyncRecord> removals;
    int fetched_new = 0;
    int fetched_changed = 0;
    int held_back = 0;
  };
  // Reads the local and the service's lists and walks them together in
  // server id order. False when a list could not be read.
  bool PlanDownload(DownloadPlan* plan);
  // Fetches `fetch` a page per request and stores it a unit of pages at a
  // time, each unit committed whole; the pages of a unit cut short by a
  // failed request are stored before the false return.
  bool FetchAndStore(const std::vector<SyncRecord>& fetch, HWND window);
  // Stores the `filled` contacts of `unit`, whose first is number `first`
  // of the `total` fetched, and reports their progress to `window`.
  bool StoreDownloadUnit(std::vector<ContactWithData>* unit, const std::vector<bool>& filled,
                         size_t first, size_t total, HWND window);
  // DownloadContact for the contacts of `batch` the create step has not
  // fetched already.
  bool DownloadMissing(std::vector<ContactWithData>* batch, std::vector<bool>* filled);
  // Before the creates go up (and the updates): each contact to create
  // that the service already holds (a contact of the service no row holds,
  // with what the phone would hold of it equal, or for a create whose
  // answer was lost, with what it sent equal blanks aside) takes the
  // service's copy and id instead, or only the id when it changed here
  // since it went up; the others are certainly missing there. A deleted
  // contact whose create was unanswered takes the id of its copy there, if
  // any, to be deleted there. False when the service could not be asked.
  bool MatchCreatesOnService(HWND window, SyncResultRecord* result);
  // Keeps LooseCrcOf of each contact of `batch`, a create batch about to go
  // up, with its row until its answer is stored. False, and nothing is to
  // be sent, when it could not be kept.
  bool KeepCreatesSent(const std::vector<ContactWithData>& batch);
  // The checksum of what the phone would hold of `contact` with every blank
  // left out of its texts, and in numbers the marks that group digits too:
  // equal for a contact and a service's copy of it in the service's own
  // form.
  static int64_t LooseCrcOf(ContactWithData contact);
  // Takes out of `removals` (a download's contacts that the service's list
  // lacks) into `held` those to keep for now: when the list is empty or
  // lacks more than half of the `local_count` contacts the service had,
  // every removal but those the last download held back too
  // (`missing_before`, contact_id to server id), under the same server id.
  // Remembers what it held for the next download.
  void HoldDoubtfulRemovals(const std::map<int64_t, int64_t>& missing_before, size_t local_count,
                            size_t remote_count, std::vector<SyncRecord>* removals,
                            std::vector<SyncRecord>* held);
  // Stores a new contact from the service on a phone item no row claims
  // that holds what the contact would put there, instead of writing
  // another. `adopted` says whether there was one; false when a write
  // failed.
  bool AdoptPhoneItem(ContactWithData* contact, bool* adopted);

  // What became of a contact's phone item since its row last took it (the
  // checksum the row keeps, or for a row marked by MarkPhoneRewrites also
  // the one kept with the mark): as taken (or no phone store here), edited
  // by the user (or there but unreadable), or gone (no row, no item).
  // `taken_crc` and `item_crc` (each may be null) receive the row's
  // checksum and, when the item was read, the item's.
  enum PhoneItemState { PHONE_ITEM_AS_TAKEN, PHONE_ITEM_EDITED, PHONE_ITEM_GONE };
  PhoneItemState CheckPhoneItem(int64_t contact_id, int64_t* taken_crc = nullptr,
                                int64_t* item_crc = nullptr);

  // Pairs of ids kept in the profile setting `key`, as "a:b" separated by
  // ",". The write is false when the setting does not hold them after it.
  static std::map<int64_t, int64_t> ReadIdPairs(const char16_t* key);
  static bool WriteIdPairs(const char16_t* key, const std::map<int64_t, int64_t>& pairs);

  std::unique_ptr<sql::Statement> enum_statement_;
  int64_t progress_total_ = 0;
  int64_t progress_done_ = 0;
  const bool skip_lock_probe_;
  std::unique_ptr<PoomManager> poom_;
  std::unique_ptr<ImageManager> image_manager_;
  // For one run: the service's contacts the create step fetched and left
  // for the download step, by server id; the phone items no row claimed
  // when the download began (object ids by checksum), read when needed.
  std::map<int64_t, ContactWithData> prefetched_;
  std::unique_ptr<std::multimap<int64_t, int64_t>> orphans_;
  // For one synchronisation run: the statements it compiled, by text. A
  // run makes the same few writes for every contact, and compiling them
  // anew each time cost it more than running them. Only this object's
  // thread uses them, and never one of them twice at once.
  using StatementCache = std::map<std::string, scoped_refptr<sql::Connection::StatementRef>>;
  std::unique_ptr<StatementCache> statements_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_MANAGER_SQLITE_H_
