#include "contact/local_sync.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "app/sql/transaction.h"
#include "base/at_exit.h"
#include "base/logging.h"
#include "base/time_ticker.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_change_notifier.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/poom_manager.h"
#include "contact/sync_fault_point.h"
#include "contact/sync_messages.h"
#include "contact/sync_process.h"
#include "platform/kernel/format_message.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "platform/phone/contact_database.h"
#include "platform/storage/file_io.h"
#include "platform/user/message.h"
#include "utils/memory_diagnostics.h"
#include "views/screen_metrics.h"
#include "views/window/window.h"

namespace contact {

namespace {

// Shares of the bar: the local list, the phone's records, the deletions.
const double kListShare = 5.0;
const double kRecordShare = 80.0;
const double kDeleteShare = 15.0;
// Leaves the user-interface thread room between two contacts.
const DWORD kPauseMs = 10;

void Post(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (window) PostMessageW(window, message, w_param, l_param);
}

void PostProgress(HWND window, double progress) {
  Post(window, kMsgLocalSyncProgress, static_cast<WPARAM>(progress), 0);
}

bool SameKind(const ContactData& a, const ContactData& b) {
  return a.property == b.property || (IsImProperty(a.property) && IsImProperty(b.property));
}

// `stored` with what the phone now holds in place of its phone-held parts:
// `phone` as read, `slots` the phone property each of its items came from.
// An item the phone has no slot for stays as it is. An item the phone
// holds in the slot it was written to, or with the value it was written
// with, keeps the stored property, label and number: the phone reports
// every account as one protocol and knows no "other" label, so only the
// value it shows is news. The phone's picture replaces the avatar; a phone
// without one leaves the avatar as it is.
void TakePhoneChange(const ContactWithData& phone, const std::vector<CEPROPID>& slots,
                     ContactWithData* stored) {
  stored->first_name_ = phone.first_name_;
  stored->middle_name_ = phone.middle_name_;
  stored->last_name_ = phone.last_name_;
  stored->nick_name_ = phone.nick_name_;
  stored->ringtone_ = phone.ringtone_;
  stored->organization_ = phone.organization_;
  stored->department_ = phone.department_;
  stored->job_title_ = phone.job_title_;
  stored->note_ = phone.note_;
  stored->birthday_ = phone.birthday_;
  stored->phone_crc_ = phone.phone_crc_;
  stored->avatar_changed_ = phone.avatar_changed_ && !phone.avatar_.isNull();
  if (stored->avatar_changed_) stored->avatar_ = phone.avatar_;
  stored->avatar_url_changed_ = false;
  stored->original_avatar_changed_ = false;

  std::vector<CEPROPID> stored_slots;
  PoomManager::PhoneSlotsOf(*stored, &stored_slots);
  ContactWithData taken;
  std::vector<std::pair<CEPROPID, ContactData>> written;
  for (size_t i = 0; i < stored->data_.size(); ++i) {
    ContactData item = stored->data_[i];
    if (stored_slots[i]) {
      written.emplace_back(stored_slots[i], item);
    } else {
      item.poom_related = 0;
      taken.data_.push_back(item);
    }
  }
  // The written item each phone item stands for: the one of its slot with
  // its value, else one with its value (an entry moved to another slot on
  // the phone), else the one of its slot (a value edited there).
  std::vector<const ContactData*> matches(phone.data_.size(), nullptr);
  std::vector<bool> used(written.size(), false);
  auto match = [&](bool by_slot, bool by_value) {
    for (size_t i = 0; i < phone.data_.size(); ++i) {
      for (size_t j = 0; j < written.size() && !matches[i]; ++j) {
        const ContactData& old = written[j].second;
        if (used[j] || !SameKind(old, phone.data_[i])) continue;
        if (by_slot && written[j].first != slots[i]) continue;
        if (by_value && old.value != phone.data_[i].value) continue;
        matches[i] = &old;
        used[j] = true;
      }
    }
  };
  match(true, true);
  match(false, true);
  match(true, false);
  std::vector<ContactData> added;
  for (size_t i = 0; i < phone.data_.size(); ++i) {
    ContactData item = phone.data_[i];
    item.poom_related = 1;
    if (!matches[i]) {
      added.push_back(item);
      continue;
    }
    item.property = matches[i]->property;
    item.label = matches[i]->label;
    item.identifier = matches[i]->identifier;
    taken.data_.push_back(item);
  }
  for (const ContactData& item : added) taken.AddData(item);
  stored->data_ = taken.data_;
}

// One pass over the phone's records inside the caller's transaction.
// False when a record cannot be read.
class LocalPass {
 public:
  LocalPass(HWND window, std::vector<PhoneLink> links, std::map<int64_t, int64_t> rewriting)
      : window_(window),
        links_(std::move(links)),
        rewriting_(std::move(rewriting)),
        store_(true, true),
        skipped_(store_.GetSkippedRewrites()) {}

  bool ReadRecords(HANDLE database, int count, double* progress);
  void MarkMissingDeleted(double* progress);
  // Gives the items a sync left as the user had edited them, and that the
  // user has since undone, their rows' copies: the one write of this run
  // to the phone.
  void FinishSkippedRewrites() { store_.FinishSkippedRewrites(); }

  int CountPhoneContacts() { return poom_.CountContacts(); }
  int added() const { return added_; }
  int updated() const { return updated_; }
  int deleted() const { return deleted_; }

 private:
  void Apply(ContactWithData* phone, const std::vector<CEPROPID>& slots);

  const HWND window_;
  const std::vector<PhoneLink> links_;
  // Contacts whose phone items a download was rewriting when it died, with
  // the checksum each item holds once rewritten: an item holding that came
  // from the service, not from the user.
  const std::map<int64_t, int64_t> rewriting_;
  ContactManagerSqlite store_;
  // The rewrites a sync left undone, with the checksums their rows kept.
  const std::map<int64_t, int64_t> skipped_;
  PoomManager poom_;
  std::set<int64_t> seen_;
  int added_ = 0;
  int updated_ = 0;
  int deleted_ = 0;
};

bool LocalPass::ReadRecords(HANDLE database, int count, double* progress) {
  // The phone's count can be wrong (0 with records present): the bar then
  // stops short of the records' share rather than dividing by it.
  const double step = count > 0 ? kRecordShare / count : 0.0;
  const double ceiling = kListShare + kRecordShare;
  for (;;) {
    WORD properties = 0;
    LPBYTE buffer = nullptr;
    if (!CeReadRecordPropsEx(database, CEDB_ALLOWREALLOC, &properties, nullptr, &buffer, nullptr,
                             nullptr)) {
      if (buffer) LocalFree(buffer);
      return GetLastError() == ERROR_NO_MORE_ITEMS;
    }
    ContactWithData phone;
    std::vector<CEPROPID> slots;
    poom_.ReadContactFromRecord(reinterpret_cast<const CEPROPVAL*>(buffer), properties, &phone,
                                &slots);
    LocalFree(buffer);
    Apply(&phone, slots);
    SyncFaultPoint(kPointLocalRecord);
    *progress = std::min(*progress + step, ceiling);
    PostProgress(window_, *progress);
    Sleep(kPauseMs);
  }
}

void LocalPass::Apply(ContactWithData* phone, const std::vector<CEPROPID>& slots) {
  {
    // The checksum sorts the items it reads; `slots` follows them as read.
    ContactWithData sorted = *phone;
    sorted.ComputePhoneCrc();
    phone->phone_crc_ = sorted.phone_crc_;
  }
  seen_.insert(phone->phone_cid_);
  auto link = std::lower_bound(
      links_.begin(), links_.end(), phone->phone_cid_,
      [](const PhoneLink& entry, int64_t phone_cid) { return entry.phone_cid < phone_cid; });
  if (link == links_.end() || link->phone_cid != phone->phone_cid_) {
    if (store_.InsertContactRow(phone, false, false)) ++added_;
    return;
  }
  if (link->phone_crc == phone->phone_crc_) return;
  auto rewrite = rewriting_.find(link->contact_id);
  // A mark without its checksum cannot tell the two apart: the item is
  // left alone, as the download that comes next writes it again.
  if (rewrite != rewriting_.end() &&
      (rewrite->second == 0 || rewrite->second == phone->phone_crc_))
    return;
  ContactWithData stored;
  if (!store_.GetContactById(link->contact_id, &stored)) return;
  auto skipped = skipped_.find(link->contact_id);
  if (skipped != skipped_.end() && skipped->second == link->phone_crc) {
    // The item holds the row's copy already: a rewrite whose row did not
    // land, which is no edit of the user's.
    ContactWithData written = stored;
    PoomManager::OrderItems(&written);
    if (PoomManager::PhoneCrcOf(written) == phone->phone_crc_) return;
  }
  TakePhoneChange(*phone, slots, &stored);
  if (store_.UpdateContactRow(&stored, false, false)) ++updated_;
}

void LocalPass::MarkMissingDeleted(double* progress) {
  const double step = links_.empty() ? 0.0 : kDeleteShare / links_.size();
  for (const PhoneLink& link : links_) {
    if (!seen_.count(link.phone_cid)) {
      ContactWithData gone;
      if (store_.GetContactById(link.contact_id, &gone) && store_.DeleteContactRow(&gone, false))
        ++deleted_;
    }
    *progress += step;
    PostProgress(window_, *progress);
    Sleep(kPauseMs);
  }
}

// The run up to its end's message: false when it failed, else true with
// the number of contacts changed.
bool RunLocalSync(HWND window, int* changed) {
  double progress = 0.0;
  Post(window, kMsgLocalSyncStarted, 0, 0);
  PostProgress(window, progress);
  if (window) utils::LogMemoryStatus();

  std::vector<PhoneLink> links;
  std::map<int64_t, int64_t> rewriting;
  TimeTicker::Start();
  ContactManagerSqlite lists(false, true);
  const bool listed = lists.GetPhoneLinks(&links) && lists.GetPhoneRewrites(&rewriting);
  TimeTicker::Stop(__FILE__, __LINE__, "Refresh - GetContactListForRefresh");
  if (!listed) {
    return false;
  }
  progress = kListShare;
  PostProgress(window, progress);

  TimeTicker::Start();
  CEGUID volume;
  if (!CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING)) {
    TimeTicker::Stop(__FILE__, __LINE__, "refresh edb()");
    return false;
  }
  HANDLE database = CeOpenDatabaseInDB(&volume, nullptr, nullptr, u"Contacts DataBase", nullptr,
                                       CEDB_AUTOINCREMENT, nullptr);
  if (database == INVALID_HANDLE_VALUE) {
    CeUnmountDBVol(&volume);
    TimeTicker::Stop(__FILE__, __LINE__, "refresh edb()");
    return false;
  }

  LocalPass pass(window, std::move(links), std::move(rewriting));
  const int count = pass.CountPhoneContacts();
  DWORD index = 0;
  CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, 0, &index);
  bool done = false;
  {
    sql::Transaction transaction(Profile::GetInstance()->GetContactDatabase());
    transaction.Begin();
    ScopedChangeNotifier notifier(window);
    // A failed read leaves the transaction to roll back with the guard.
    if (pass.ReadRecords(database, count, &progress)) {
      pass.MarkMissingDeleted(&progress);
      pass.FinishSkippedRewrites();
      done = transaction.Commit();
    }
  }
  CloseHandle(database);
  CeUnmountDBVol(&volume);
  TimeTicker::Stop(__FILE__, __LINE__, "refresh edb()");
  if (!done) return false;
  LOG(INFO) << "add_poom=" << 0 << " add_wuzo=" << pass.added() << " del_wuzo=" << pass.deleted()
            << " update_wuzo=" << pass.updated();
  if (window) utils::LogMemoryStatus();
  *changed = pass.added() + pass.updated() + pass.deleted();
  return true;
}

DWORD WINAPI LocalSyncThreadProc(LPVOID parameter) {
  LocalSyncMain(static_cast<HWND>(parameter));
  return 0;
}

}  // namespace

void LocalSyncMain(HWND window) {
  int changed = 0;
  const bool synced = RunLocalSync(window, &changed);
  // The bit is clear and nothing is left to do once the window hears of the
  // end, so its handler may start the next run at once.
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, false);
  if (synced) PostProgress(window, 100);
  Post(window, kMsgLocalSyncFinished, synced ? 0 : 1, changed);
}

bool StartLocalSyncThread() {
  LoginService* login = LoginService::GetInstance();
  login->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
  views::Window* top = views::GetCurrentTopWindow();
  HWND window = top ? top->GetNativeWindow() : nullptr;
  HANDLE thread = CreateThread(nullptr, 0, LocalSyncThreadProc, window, 0, nullptr);
  if (!thread) {
    login->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, false);
    return false;
  }
  CloseHandle(thread);
  return true;
}

int LocalSyncProcessMain(int argc, const char16_t* const* argv) {
  if (TakeSyncProcessLock() != SyncLock::kTaken) return 0;
  // This system has no COM to initialise: the phone store needs nothing set
  // up in the process.
  base::AtExitManager exit_manager;
  app::RegisterAppPathProvider();
  if (argc >= 2) LocalSyncMain(WindowFromArgument(argv[1]));
  return 0;
}

}  // namespace contact
