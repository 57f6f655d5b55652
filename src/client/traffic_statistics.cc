#include "client/traffic_statistics.h"

#include <memory>
#include <mutex>
#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "platform/kernel/clock.h"

namespace {

// How long counted bytes may wait in memory: a commit per request costs a
// large synchronisation more than its download.
constexpr DWORD kFlushIntervalMs = 1000;

// What this process has counted and not yet added to the table.
struct Pending {
  std::mutex lock;
  int64_t sent = 0;
  int64_t received = 0;
  int day = 0;      // the local day they were counted on, as Today()
  DWORD since = 0;  // tick count when the first of them was counted
  bool flush_at_exit = false;

  bool empty() const { return sent == 0 && received == 0; }
};

// Never deleted: exit callbacks and late requests may still reach it.
Pending& ThePending() {
  static Pending* pending = new Pending;
  return *pending;
}

// The local date as yyyymmdd.
int Today() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

void Read(const char16_t* sent_key, const char16_t* received_key, double* sent, double* received) {
  Profile* profile = Profile::GetInstance();
  if (sent) *sent = profile->GetDouble(sent_key);
  if (received) *received = profile->GetDouble(received_key);
}

// Adds `bytes` to the counter `key`, which a missing row holds as 0.
bool AddToRow(sql::Connection* db, const char16_t* key, int64_t bytes) {
  sql::Statement add(db->GetUniqueStatement(
      "INSERT INTO profile (key, value) VALUES (?, ?) "
      "ON CONFLICT (key) DO UPDATE SET value = IFNULL(value, 0) + excluded.value"));
  add.BindString(0, WideToUTF8(key));
  add.BindInt64(1, bytes);
  return add.Run();
}

bool SetRow(sql::Connection* db, const char16_t* key, const std::string& value) {
  sql::Statement set(
      db->GetUniqueStatement("INSERT OR REPLACE INTO profile (key, value) VALUES (?, ?)"));
  set.BindString(0, WideToUTF8(key));
  set.BindString(1, value);
  return set.Run();
}

// Adds `pending` to the table in one transaction, `today` being the local
// day now. Today's counters start again when they hold an earlier day than
// the bytes', or a later one than `today` (the clock was set back); bytes
// of a day the counters have left count in the totals only.
bool Store(const Pending& pending, int today) {
  std::unique_ptr<sql::Connection> db = Profile::GetInstance()->OpenProfileDatabase();
  // The write lock from the start: no other process writes between the
  // day's read and the additions.
  if (!db || !db->Execute("BEGIN IMMEDIATE")) return false;
  int64_t stored_day = 0;
  {
    sql::Statement date(db->GetUniqueStatement("SELECT value FROM profile WHERE key = ?"));
    date.BindString(0, WideToUTF8(profile_key::TRAFFIC_TODAY_DATE));
    if (date.Step()) stored_day = date.ColumnInt64(0);
  }
  bool ok = true;
  if (stored_day < pending.day || stored_day > today) {
    ok = SetRow(db.get(), profile_key::TRAFFIC_TODAY_SENT, "0") &&
         SetRow(db.get(), profile_key::TRAFFIC_TODAY_RECEIVED, "0") &&
         SetRow(db.get(), profile_key::TRAFFIC_TODAY_DATE, std::to_string(pending.day));
    stored_day = pending.day;
  }
  if (ok && stored_day == pending.day) {
    ok = AddToRow(db.get(), profile_key::TRAFFIC_TODAY_SENT, pending.sent) &&
         AddToRow(db.get(), profile_key::TRAFFIC_TODAY_RECEIVED, pending.received);
  }
  ok = ok && AddToRow(db.get(), profile_key::TRAFFIC_TOTAL_SENT, pending.sent) &&
       AddToRow(db.get(), profile_key::TRAFFIC_TOTAL_RECEIVED, pending.received) &&
       db->Execute("COMMIT");
  if (!ok) db->Execute("ROLLBACK");
  return ok;
}

// REQUIRES: pending.lock held.
bool FlushLocked(Pending* pending) {
  if (pending->empty()) return true;
  if (!Store(*pending, Today())) return false;
  pending->sent = 0;
  pending->received = 0;
  return true;
}

void FlushAtExit(void*) {
  Pending& pending = ThePending();
  std::lock_guard<std::mutex> hold(pending.lock);
  pending.flush_at_exit = false;
  FlushLocked(&pending);
}

}  // namespace

void TrafficStatistics::GetTotal(double* sent, double* received) {
  Flush();
  Read(profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED, sent, received);
}

void TrafficStatistics::GetToday(double* sent, double* received) {
  Flush();
  // Counters of an earlier day are not today's, even before the first
  // request of today starts them again.
  const std::u16string date = Profile::GetInstance()->GetString(profile_key::TRAFFIC_TODAY_DATE);
  if (!date.empty() && date != UTF8ToWide(std::to_string(Today()))) {
    if (sent) *sent = 0;
    if (received) *received = 0;
    return;
  }
  Read(profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED, sent, received);
}

void TrafficStatistics::Reset() {
  Pending& pending = ThePending();
  std::lock_guard<std::mutex> hold(pending.lock);
  pending.sent = 0;
  pending.received = 0;
  Profile* profile = Profile::GetInstance();
  for (const char16_t* key : {profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED,
                              profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED})
    profile->SetInt(key, 0);
}

void TrafficStatistics::Add(int64_t sent, int64_t received) {
  Pending& pending = ThePending();
  std::lock_guard<std::mutex> hold(pending.lock);
  if (!pending.flush_at_exit) {
    // The profile first, so that its exit callback runs after this one.
    Profile::GetInstance();
    base::AtExitManager::RegisterCallback(FlushAtExit, nullptr);
    pending.flush_at_exit = true;
  }
  const int today = Today();
  const DWORD now = GetTickCount();
  // Bytes of another day are added under that day before today's are counted.
  if (!pending.empty() && pending.day != today) FlushLocked(&pending);
  if (pending.empty()) {
    pending.day = today;
    pending.since = now;
  }
  pending.sent += sent;
  pending.received += received;
  if (now - pending.since >= kFlushIntervalMs) FlushLocked(&pending);
}

bool TrafficStatistics::Flush() {
  Pending& pending = ThePending();
  std::lock_guard<std::mutex> hold(pending.lock);
  return FlushLocked(&pending);
}
