// The first download of 10,000 contacts from the service into an empty
// contact.db, against the limit of writing the very same rows with raw
// SQLite prepared statements in one transaction.
//
// The service is our fake on loopback, in this process; the store writes
// without the phone's contact store, so what is timed is the requests, the
// JSON and the contact store's own writes. Both sides start from a fresh
// copy of an empty contact.db. Wall-clock time is compared, since the sync
// waits on its requests, and CPU time of this thread (the client's alone:
// the service answers on threads of its own) beside it.
//
// The client's CPU time of the download is also held against a limit: half
// of what it cost when every request opened a connection of its own. The
// requests and the connections they used are counted at the service.
//
// The same download as the synchronisation really makes it, writing every
// contact to the phone's contact store as well, is held against the
// download alone: the CPU time of this thread, repetitions of the two
// interleaved at random, as the ratio of each pair of repetitions (smallest,
// median, largest). A real phone's store costs next to nothing; the stand-in
// must not make the first synchronisation of a large address book slow.
//
// The first synchronisation through the program itself, its "sync" process
// with everything that process does besides the download (the traffic
// counter, the phone's store, the settings it reads), is held against the
// download alone the same way: the process's CPU time (user and system, of
// the whole process) over the CPU time of the download of the same turn.
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "bench_support.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_manager_sqlite.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/fake_service.h"
#include "http/oauth.h"
#include "platform/phone/contact_store.h"
#include "platform/storage/file_test_support.h"
#include "testing/client_setup.h"
#include "tools/database_install.h"

namespace {

extern "C" char** environ;

const int kContacts = 10000;
const int64_t kOwner = 42;

// One stored value of a row, as SQLite hands it out.
struct Cell {
  int type = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;
};

struct Table {
  std::string insert;  // "INSERT INTO t VALUES (?,...)"
  std::vector<std::vector<Cell>> rows;
};

// A phone folder, the fake service holding the owner's 10,000 contacts, and
// the rows one download writes.
class World {
 public:
  // The service checks the signatures of the consumer the program is built
  // with, which its "sync" process signs with.
  World() : consumer_(GetOAuthConsumer()) {
    setenv("WUZO_PROGRAM_DIR", folder_.Native().c_str(), 1);
    ok_ = tools::InstallDatabases(folder_.Native(), nullptr) &&
          tools::InstallDatabases(empty_.Native(), nullptr);
    fake_service::FakeServiceOptions options;
    options.consumer_key = consumer_.key;
    options.consumer_secret = consumer_.secret;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ok_ = ok_ && service_->Start();
    fake_service::Account owner;
    owner.mobile = "13800000001";
    owner.uid = kOwner;
    owner.token = "bench-token";
    owner.token_secret = "bench-secret";
    service_->AddAccount(owner);
    endpoints_.Install(service_.get());
    for (int i = 0; i < kContacts; ++i) {
      const std::string n = std::to_string(i);
      endpoints_.AddContact(
          kOwner, {{"family_name", "张"},
                   {"given_name", "联系人" + n},
                   {"organization", "公司" + n},
                   {"tels", {{{"type", "CELL"}, {"value", "1380000" + n}}}},
                   {"emails", {{{"type", "WORK"}, {"value", "p" + n + "@example.com"}}}}});
    }
  }

  bool ok() const { return ok_; }

  // Replaces contact.db by an empty one, empties the phone's contact store
  // and starts the singletons afresh, logged in as the owner.
  void FreshPhone() {
    at_exit_.reset();
    std::error_code error;
    std::filesystem::copy_file(empty_.Native() + "/contact.db", folder_.Native() + "/contact.db",
                               std::filesystem::copy_options::overwrite_existing, error);
    ok_ = ok_ && !error;
    std::filesystem::remove(platform::PhoneContactStorePath(), error);
    ok_ = ok_ && !error;
    at_exit_ = std::make_unique<base::AtExitManager>();
    wuzo_testing::ConfigureClient(consumer_.key.c_str(), consumer_.secret.c_str(),
                                  service_->ServerUrl(), "");
    wuzo_testing::SaveLogin(u"bench-token", u"bench-secret");
    ok_ = ok_ && LoginService::GetInstance()->login_state() == LoginService::LOGIN_RESTORED;
  }

  // One download into the fresh phone, into its contact store too when
  // `to_phone`; the number of contacts it fetched.
  int Sync(bool to_phone = false) {
    contact::SyncResultRecord result;
    contact::ContactManagerSqlite store(to_phone, true);
    if (!store.SyncWithServer(nullptr, &result)) return -1;
    if (to_phone) {
      std::vector<int64_t> items;
      if (!platform::PhoneContactIds(&items) || items.size() != kContacts) return -1;
    }
    return result.fetched_new;
  }

  // Runs the program's "sync" process, with no window to report to, on the
  // fresh phone; its CPU time in seconds, or -1 when it failed or did not
  // store every contact in the table and on the phone.
  double SyncProcess() {
    // The process opens the files itself: this one lets go of them first.
    at_exit_.reset();
    const char* argv[] = {WUZO_PROGRAM, "sync", "0", nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, WUZO_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      return -1;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    std::vector<int64_t> items;
    if (StoredContacts() != kContacts || !platform::PhoneContactIds(&items) ||
        items.size() != kContacts)
      return -1;
    return cpu;
  }

  // Keeps the rows of every table the download wrote.
  void CaptureRows() {
    sqlite3* db = nullptr;
    if (sqlite3_open((folder_.Native() + "/contact.db").c_str(), &db) != SQLITE_OK) ok_ = false;
    for (const char* name : {"contact", "data", "image"}) {
      Table table;
      sqlite3_stmt* select = nullptr;
      sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + name).c_str(), -1, &select, nullptr);
      const int columns = sqlite3_column_count(select);
      table.insert = std::string("INSERT INTO ") + name + " VALUES (";
      for (int c = 0; c < columns; ++c) table.insert += c ? ",?" : "?";
      table.insert += ")";
      while (sqlite3_step(select) == SQLITE_ROW) {
        std::vector<Cell> row(columns);
        for (int c = 0; c < columns; ++c) {
          Cell& cell = row[c];
          cell.type = sqlite3_column_type(select, c);
          if (cell.type == SQLITE_INTEGER) cell.integer = sqlite3_column_int64(select, c);
          if (cell.type == SQLITE_FLOAT) cell.real = sqlite3_column_double(select, c);
          if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
            const void* bytes = sqlite3_column_blob(select, c);
            cell.bytes.assign(static_cast<const char*>(bytes), sqlite3_column_bytes(select, c));
          }
        }
        table.rows.push_back(std::move(row));
      }
      sqlite3_finalize(select);
      rows_ += table.rows.size();
      tables_.push_back(std::move(table));
    }
    sqlite3_close(db);
  }

  // A fresh empty contact.db for RawInsert.
  bool FreshRawFile() {
    std::error_code error;
    std::filesystem::copy_file(empty_.Native() + "/contact.db", RawPath(),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
  }

  // Writes the captured rows into the fresh file with raw prepared
  // statements in one transaction; false on any error.
  bool RawInsert() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(RawPath().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Table& table : tables_) {
      sqlite3_stmt* insert = nullptr;
      ok = ok && sqlite3_prepare_v2(db, table.insert.c_str(), -1, &insert, nullptr) == SQLITE_OK;
      for (size_t r = 0; ok && r < table.rows.size(); ++r) {
        const std::vector<Cell>& row = table.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
          const Cell& cell = row[c];
          const int i = static_cast<int>(c) + 1;
          if (cell.type == SQLITE_INTEGER) sqlite3_bind_int64(insert, i, cell.integer);
          if (cell.type == SQLITE_FLOAT) sqlite3_bind_double(insert, i, cell.real);
          if (cell.type == SQLITE_TEXT)
            sqlite3_bind_text(insert, i, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                              SQLITE_STATIC);
          if (cell.type == SQLITE_BLOB)
            sqlite3_bind_blob(insert, i, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                              SQLITE_STATIC);
          if (cell.type == SQLITE_NULL) sqlite3_bind_null(insert, i);
        }
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
      }
      sqlite3_finalize(insert);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  }

  size_t rows() const { return rows_; }
  size_t requests() const { return service_->Requests().size(); }
  int connections() const { return service_->ConnectionsAccepted(); }

 private:
  std::string RawPath() const { return folder_.Native() + "/raw.db"; }

  // Rows of the contact table with a service id.
  int StoredContacts() const {
    sqlite3* db = nullptr;
    sqlite3_stmt* count = nullptr;
    int rows = -1;
    if (sqlite3_open((folder_.Native() + "/contact.db").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM contact WHERE server_cid > 0", -1, &count,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
  }

  const OAuthConsumer consumer_;

  platform::ScopedTestFolder folder_;
  platform::ScopedTestFolder empty_;
  std::unique_ptr<fake_service::FakeService> service_;
  fake_service::ContactEndpoints endpoints_;
  std::unique_ptr<base::AtExitManager> at_exit_;
  std::vector<Table> tables_;
  size_t rows_ = 0;
  bool ok_ = false;
};

World& TheWorld() {
  static World* world = [] {
    World* made = new World;
    // One download first, for the rows the limit writes.
    made->FreshPhone();
    if (made->Sync() != kContacts) return made;
    made->CaptureRows();
    return made;
  }();
  return *world;
}

void Download(benchmark::State& state, bool to_phone) {
  World& world = TheWorld();
  const size_t requests = world.requests();
  const int connections = world.connections();
  for (auto _ : state) {
    state.PauseTiming();
    world.FreshPhone();
    state.ResumeTiming();
    if (world.Sync(to_phone) != kContacts)
      state.SkipWithError("the download did not store every contact");
  }
  if (!world.ok()) state.SkipWithError("the phone or the service could not be set up");
  state.counters["requests"] = static_cast<double>(world.requests() - requests);
  state.counters["connections"] = world.connections() - connections;
}

void FirstDownload(benchmark::State& state) { Download(state, false); }
void FirstDownloadToPhone(benchmark::State& state) { Download(state, true); }

// The CPU time of the process goes into a counter: the time this thread
// spends waiting for it is not the process's.
void FirstSyncProcess(benchmark::State& state) {
  World& world = TheWorld();
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.FreshPhone();
    state.ResumeTiming();
    cpu = world.SyncProcess();
    if (cpu < 0) state.SkipWithError("the sync process did not store every contact");
  }
  if (!world.ok()) state.SkipWithError("the phone or the service could not be set up");
  state.counters["process_cpu_ms"] = cpu * 1e3;
}

void RawInsert(benchmark::State& state) {
  World& world = TheWorld();
  if (world.rows() == 0) state.SkipWithError("no rows were captured");
  for (auto _ : state) {
    state.PauseTiming();
    const bool fresh = world.FreshRawFile();
    state.ResumeTiming();
    if (!fresh || !world.RawInsert()) state.SkipWithError("the raw insert failed");
  }
  state.counters["rows"] = static_cast<double>(world.rows());
}

BENCHMARK(FirstDownload)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstDownloadToPhone)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstSyncProcess)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawInsert)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The phone's store may cost the download this much more CPU time at most.
const double kPhoneLimit = 3.0;
// The "sync" process may cost the download alone this much CPU time at most.
const double kProcessLimit = 3.0;
// The client's CPU time of the download (ms) when every request opened a
// connection of its own: the median of 15 repetitions on the loaded 8-core
// build machine, taking turns with the kept-connection build. The download
// may cost half of it at most.
const double kConnectionPerRequestCpuMs = 3308;
const double kDownloadCpuLimitMs = kConnectionPerRequestCpuMs / 2;

void PrintRatio(const bench::SummaryReporter& report) {
  std::vector<std::pair<std::string, double>> ratios;
  const double sync = report.seconds("FirstDownload");
  const double raw = report.seconds("RawInsert");
  const std::vector<double> alone = report.cpu_seconds_each("FirstDownload");
  if (sync > 0 && raw > 0) {
    printf("%d contacts (%.0f rows), median wall-clock time: first download %.0f ms, raw insert "
           "of the same rows in one transaction %.0f ms, ratio %.1f\n",
           kContacts, report.counter("RawInsert", "rows"), sync * 1e3, raw * 1e3, sync / raw);
    ratios.emplace_back("download_vs_raw_insert", sync / raw);
    const std::vector<double> raw_each = report.cpu_seconds_each("RawInsert");
    const bench::Spread download_cpu = bench::SpreadOf(alone);
    const bench::Spread raw_cpu = bench::SpreadOf(raw_each);
    const bench::Spread cpu = bench::SpreadOf(bench::PairRatios(alone, raw_each));
    printf("%d contacts, CPU time of this thread in ms (min/median/max): first download "
           "%.0f/%.0f/%.0f, raw insert %.0f/%.0f/%.0f; ratio of interleaved pairs "
           "%.1f/%.1f/%.1f\n",
           kContacts, download_cpu.min * 1e3, download_cpu.median * 1e3, download_cpu.max * 1e3,
           raw_cpu.min * 1e3, raw_cpu.median * 1e3, raw_cpu.max * 1e3, cpu.min, cpu.median,
           cpu.max);
    ratios.emplace_back("download_vs_raw_insert_cpu", cpu.median);
  }
  if (!alone.empty()) {
    const bench::Spread download_cpu = bench::SpreadOf(alone);
    printf("%d contacts, client CPU time of the first download in ms (min/median/max) "
           "%.0f/%.0f/%.0f over %zu repetitions; %.0f requests and %.0f new connections each; "
           "limit %.0f ms (half of %.0f ms with a connection per request)\n",
           kContacts, download_cpu.min * 1e3, download_cpu.median * 1e3, download_cpu.max * 1e3,
           alone.size(), report.counter("FirstDownload", "requests"),
           report.counter("FirstDownload", "connections"), kDownloadCpuLimitMs,
           kConnectionPerRequestCpuMs);
    ratios.emplace_back("download_cpu_vs_limit", download_cpu.median * 1e3 / kDownloadCpuLimitMs);
  }
  // Each repetition with the phone's store against the download alone of
  // the same turn.
  const std::vector<double> to_phone = report.cpu_seconds_each("FirstDownloadToPhone");
  const std::vector<double> pairs = bench::PairRatios(to_phone, alone);
  if (!pairs.empty()) {
    const bench::Spread phone = bench::SpreadOf(pairs);
    printf("%d contacts, CPU time of the download with the phone's store over the download "
           "alone, %zu interleaved pairs: %.2f/%.2f/%.2f (min/median/max; limit %.1f)\n",
           kContacts, pairs.size(), phone.min, phone.median, phone.max, kPhoneLimit);
    ratios.emplace_back("phone_vs_download_cpu", phone.median);
  }
  // The process of each turn against the download alone of the same turn.
  std::vector<double> process_cpu = report.counter_each("FirstSyncProcess", "process_cpu_ms");
  for (double& ms : process_cpu) ms /= 1e3;
  const std::vector<double> process_pairs = bench::PairRatios(process_cpu, alone);
  if (!process_pairs.empty()) {
    const bench::Spread process = bench::SpreadOf(process_pairs);
    const bench::Spread process_ms = bench::SpreadOf(process_cpu);
    printf("%d contacts, CPU time of the \"sync\" process %.0f/%.0f/%.0f ms; over the download "
           "alone, %zu interleaved pairs: %.2f/%.2f/%.2f (min/median/max; limit %.1f)\n",
           kContacts, process_ms.min * 1e3, process_ms.median * 1e3, process_ms.max * 1e3,
           process_pairs.size(), process.min, process.median, process.max, kProcessLimit);
    ratios.emplace_back("process_vs_download_cpu", process.median);
  }
  if (!ratios.empty()) bench::PrintRatioLine(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  // Repetitions one by one, the two downloads taking turns at random, so
  // that each pair of runs shares the machine's state of the moment.
  return bench::RunInterleavedBenchmarks(argc, argv, 5, PrintRatio);
}
