// A phone coming online to 2,000 queued messages: the messaging pump takes
// them from the real broker into the real chat store, each acknowledged only
// after its own commit (and after the receipt it owes went out), against the
// limit of a plain rabbitmq-c consumer taking the same bodies from a queue
// of its own, with the same prefetch and an acknowledgement each, storing
// nothing.
//
// It needs the tests' private broker: run it as
//   bash tests/broker/test_broker.sh BUILD BUILD/bench/msg_bench
// Both sides are measured in CPU time of the whole process (every thread:
// the pump's, the user interface's), connection set-up included; queueing
// the bodies is not measured. Their repetitions run interleaved at random;
// the summary gives the smallest, median and largest of each, and of the
// ratio of each pump repetition to the plain consumer's of the same turn.
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <stdlib.h>
#include <sys/time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "bench_support.h"
#include "broker/test_broker.h"
#include "msg/broker_connection.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_test_support.h"
#include "tools/database_install.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;

constexpr int kMessages = 2000;
// The ratio of CPU times the pump is held to.
constexpr double kLimit = 5.0;

std::string Uid(int64_t uid) { return std::to_string(uid); }

// A text message from `sender` as our client writes it.
std::string Body(const BrokerIdentity& sender, const BrokerIdentity& receiver,
                 const std::string& id) {
  return R"({"data":{"client_id":"3","content":{"text":"好的，明天见 )" + id +
         R"("},"id":")" + id + R"(","receiver":[{"avatar":"","id":)" + Uid(receiver.uid) +
         R"(,"name":"Alice"}],"sender":{"avatar":"","id":)" + Uid(sender.uid) +
         R"(,"name":"Bob"}},"kind":"sms"})";
}

// The phone (alice, signed in, her queue made as the service does), the
// sender (bob) and the plain consumer's identity with a queue of its own.
class World {
 public:
  World() {
    std::string why;
    if (!TestBroker::Configured(&why)) {
      error_ = why + "; run it as: bash tests/broker/test_broker.sh BUILD BUILD/bench/msg_bench";
      return;
    }
    setenv("WUZO_PROGRAM_DIR", folder_.Native().c_str(), 1);
    if (!tools::InstallDatabases(folder_.Native(), nullptr)) {
      error_ = "no databases";
      return;
    }
    if (!TestBroker::NewIdentity(&alice_) || !TestBroker::NewIdentity(&bob_) ||
        !TestBroker::NewIdentity(&plain_)) {
      error_ = "the broker's auth service refused an identity";
      return;
    }
    const msg_testing::Owner owner = msg_testing::OwnerOf(alice_, u"Alice");
    BrokerPeer alice_setup, plain_setup;
    if (!msg_testing::SignIn(owner, TestBroker::Host(), TestBroker::Port()) ||
        !alice_setup.Connect(alice_.token, alice_.secret) || !alice_setup.Bind(alice_) ||
        !plain_setup.Connect(plain_.token, plain_.secret) || !plain_setup.Bind(plain_) ||
        !bob_peer_.Connect(bob_.token, bob_.secret) ||
        !bob_peer_.SelectConfirms()) {
      error_ = "the phone or the queues could not be set up";
      return;
    }
    pump_ = MsgPump::GetInstance();
    pump_->SetStepHookForTesting([this](MsgPump::Step step) {
      if (step == MsgPump::STEP_DELIVERY_ARRIVED) ++arrived_;
      if (step == MsgPump::STEP_DELIVERY_STORED) ++stored_;
    });
  }

  const std::string& error() const { return error_; }

  // Queues kMessages new bodies for alice (`to_pump`) or for the plain
  // consumer.
  bool Queue(bool to_pump) {
    std::vector<std::string> bodies;
    for (int i = 0; i < kMessages; ++i)
      bodies.push_back(Body(bob_, alice_, "m" + std::to_string(next_id_++)));
    const BrokerIdentity& receiver = to_pump ? alice_ : plain_;
    return bob_peer_.PublishConfirmed(Uid(bob_.uid) + "." + Uid(receiver.uid), bodies);
  }

  // The pump takes the queued bodies into the store.
  bool PumpTakes() {
    round_start_ = arrived_;
    const int target = stored_ + kMessages;
    return pump_->Start() && msg_testing::RunUntil([&] { return stored_ >= target; }, 120000);
  }

  // The receipts the pump sent come back through its own binding; they are
  // taken before the next round, unmeasured.
  bool PumpSettles() {
    // Each message, then its receipt's echo.
    const int target = round_start_ + 2 * kMessages;
    const bool settled = msg_testing::RunUntil([&] { return arrived_ >= target; }, 120000);
    pump_->Stop();
    return settled;
  }

  // A plain consumer takes the queued bodies, acknowledging each.
  bool PlainTakes() {
    amqp_connection_state_t connection = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(connection);
    bool ok = socket &&
              amqp_socket_open(socket, TestBroker::Host().c_str(), TestBroker::Port()) ==
                  AMQP_STATUS_OK &&
              amqp_login(connection, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN,
                         plain_.token.c_str(), plain_.secret.c_str())
                      .reply_type == AMQP_RESPONSE_NORMAL;
    if (ok) {
      amqp_channel_open(connection, 1);
      amqp_basic_qos(connection, 1, 0, BrokerConnection::kPrefetch, 0);
      amqp_basic_consume(connection, 1, amqp_cstring_bytes(plain_.qname.c_str()),
                         amqp_empty_bytes, 0, 0, 0, amqp_empty_table);
      ok = amqp_get_rpc_reply(connection).reply_type == AMQP_RESPONSE_NORMAL;
    }
    for (int taken = 0; ok && taken < kMessages; ++taken) {
      amqp_maybe_release_buffers(connection);
      amqp_envelope_t envelope;
      struct timeval timeout = {10, 0};
      ok = amqp_consume_message(connection, &envelope, &timeout, 0).reply_type ==
               AMQP_RESPONSE_NORMAL &&
           amqp_basic_ack(connection, 1, envelope.delivery_tag, 0) == AMQP_STATUS_OK;
      if (ok) amqp_destroy_envelope(&envelope);
    }
    amqp_channel_close(connection, 1, AMQP_REPLY_SUCCESS);
    amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
    amqp_destroy_connection(connection);
    return ok;
  }

 private:
  base::AtExitManager at_exit_;
  platform::ScopedTestFolder folder_;
  BrokerIdentity alice_, bob_, plain_;
  BrokerPeer bob_peer_;
  MsgPump* pump_ = nullptr;
  int arrived_ = 0;
  int round_start_ = 0;
  int stored_ = 0;
  int next_id_ = 0;
  std::string error_;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

void PumpIntoStore(benchmark::State& state) {
  World& world = TheWorld();
  if (!world.error().empty()) {
    state.SkipWithError(world.error().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool queued = world.Queue(true);
    state.ResumeTiming();
    const bool taken = queued && world.PumpTakes();
    state.PauseTiming();
    const bool settled = taken && world.PumpSettles();
    state.ResumeTiming();
    if (!settled) {
      state.SkipWithError(queued ? "the pump did not take every message" : "queueing failed");
      break;
    }
  }
  state.counters["messages"] = kMessages;
}

void PlainConsume(benchmark::State& state) {
  World& world = TheWorld();
  if (!world.error().empty()) {
    state.SkipWithError(world.error().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool queued = world.Queue(false);
    state.ResumeTiming();
    if (!queued || !world.PlainTakes()) {
      state.SkipWithError("the plain consumer did not take every message");
      break;
    }
  }
  state.counters["messages"] = kMessages;
}

BENCHMARK(PumpIntoStore)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainConsume)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void PrintRatio(const bench::SummaryReporter& report) {
  const std::vector<double> pump_each = report.cpu_seconds_each("PumpIntoStore");
  const std::vector<double> plain_each = report.cpu_seconds_each("PlainConsume");
  // Each repetition of the pump against the plain consumer's of the same
  // turn.
  const std::vector<double> pairs = bench::PairRatios(pump_each, plain_each);
  if (pairs.empty()) return;
  const bench::Spread pump = bench::SpreadOf(pump_each);
  const bench::Spread plain = bench::SpreadOf(plain_each);
  const bench::Spread ratio = bench::SpreadOf(pairs);
  printf("%d queued messages, process CPU time in ms (min/median/max):\n"
         "  pump into the chat store  %.0f/%.0f/%.0f\n"
         "  plain consume             %.0f/%.0f/%.0f\n"
         "ratio of %zu interleaved pairs %.2f/%.2f/%.2f (min/median/max; limit %.1f); "
         "wall-clock medians %.0f ms and %.0f ms\n",
         kMessages, pump.min * 1e3, pump.median * 1e3, pump.max * 1e3, plain.min * 1e3,
         plain.median * 1e3, plain.max * 1e3, pairs.size(), ratio.min, ratio.median, ratio.max,
         kLimit, report.seconds("PumpIntoStore") * 1e3, report.seconds("PlainConsume") * 1e3);
  bench::PrintRatioLine({{"pump_vs_plain_consume_cpu", ratio.median}});
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunInterleavedBenchmarks(argc, argv, 7, PrintRatio);
}
