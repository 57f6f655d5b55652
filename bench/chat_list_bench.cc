// Loading the conversation list (MsgManager::GetLastMessages) from a chat
// store of 1,000 messages and from one of 300,000, the same 40
// conversations in both: the list must cost about the same however many
// messages the conversations hold. The limit is the ratio of the large
// store's CPU time to the small one's: at most 2.
//
// Both stores are real wuzo.db files made from the program's schema, their
// messages spread over the conversations at random as a phone receives
// them. The two loads' repetitions run interleaved at random; the summary
// gives the smallest, median and largest of each, and of the ratio of each
// pair of repetitions of the same turn.
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "bench_support.h"
#include "msg/msg_manager.h"
#include "platform/storage/file_test_support.h"
#include "tools/database_install.h"

namespace {

constexpr int kConversations = 40;
constexpr int kSmall = 1000;
constexpr int kLarge = 300000;
constexpr double kLimit = 2.0;

// A store of `messages` messages in kConversations conversations, in a
// folder of its own.
class Store {
 public:
  explicit Store(int messages) {
    if (!tools::InstallDatabases(folder_.Native(), nullptr) ||
        !db_.Open(FilePath(folder_.Wide("wuzo.db"))) || !db_.BeginTransaction())
      return;
    sql::Statement insert(db_.GetUniqueStatement(
        "INSERT INTO chat_message (id, conversation_id, sender_id, receiver_id, time_send, "
        "time_receive, content, client_id, state, file_path, file_type, sent) "
        "VALUES (?,?,?,1,?,?,'好的，明天见',3,2,'',0,0)"));
    std::mt19937 random(messages);
    for (int i = 0; i < messages; ++i) {
      const int conversation = static_cast<int>(random() % kConversations);
      insert.Reset();
      insert.BindString(0, "m" + std::to_string(i));
      insert.BindString(1, std::to_string(10000 + conversation));
      insert.BindInt64(2, 10000 + conversation);
      insert.BindInt64(3, 1700000000 + i);
      insert.BindInt64(4, 1700000000 + i);
      if (!insert.Run())
        return;
    }
    valid_ = db_.CommitTransaction();
    store_ = std::make_unique<MsgManager>(&db_);
  }

  bool valid() const { return valid_; }
  MsgManager* store() { return store_.get(); }

 private:
  platform::ScopedTestFolder folder_;
  sql::Connection db_;
  std::unique_ptr<MsgManager> store_;
  bool valid_ = false;
};

Store* StoreOf(int messages) {
  static base::AtExitManager exit_manager;
  static Store small(kSmall);
  static Store large(kLarge);
  return messages == kSmall ? &small : &large;
}

void BM_LoadConversationList(benchmark::State& state) {
  Store* store = StoreOf(static_cast<int>(state.range(0)));
  if (!store->valid()) {
    state.SkipWithError("the store could not be made");
    return;
  }
  ChatMessageList list;
  for (auto _ : state) {
    if (!store->store()->GetLastMessages(&list) || list.size() != kConversations) {
      state.SkipWithError("wrong conversation list");
      return;
    }
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_LoadConversationList)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

void Summary(const bench::SummaryReporter& report) {
  const std::string small = "BM_LoadConversationList/" + std::to_string(kSmall);
  const std::string large = "BM_LoadConversationList/" + std::to_string(kLarge);
  const bench::Spread small_us = bench::SpreadOf(report.cpu_seconds_each(small));
  const bench::Spread large_us = bench::SpreadOf(report.cpu_seconds_each(large));
  const bench::Spread ratio = bench::SpreadOf(bench::PairedCpuRatios(report, large, small));
  printf("\nconversation list of %d conversations, CPU us (min/median/max): %d messages "
         "%.1f/%.1f/%.1f, %d messages %.1f/%.1f/%.1f\n",
         kConversations, kSmall, small_us.min * 1e6, small_us.median * 1e6, small_us.max * 1e6,
         kLarge, large_us.min * 1e6, large_us.median * 1e6, large_us.max * 1e6);
  printf("%d to %d messages, ratio of interleaved pairs (min/median/max): %.2f/%.2f/%.2f "
         "(limit %.1f): %s\n",
         kLarge, kSmall, ratio.min, ratio.median, ratio.max, kLimit,
         ratio.median > 0 && ratio.median <= kLimit ? "within" : "OVER");
  bench::PrintRatioLine({{"conversation_list", ratio.median}});
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunInterleavedBenchmarks(argc, argv, 10, Summary);
}
