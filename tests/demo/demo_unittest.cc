// The demo as scripts/run.sh starts it, with real processes: a folder made
// ready for the demo service logs in with the demo account's password; the
// demo service registers its accounts with the test broker, a folder made
// ready for the second demo account runs the scripted phone, and a message
// from the first demo account to it is answered.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "broker/test_broker.h"
#include "gtest/gtest.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_test_support.h"
#include "testing/test_source_dir.h"

extern char** environ;

namespace {

constexpr int kStartMs = 30000;
constexpr int kAnswerMs = 60000;
constexpr int64_t kDemoUid = 20001;
constexpr int64_t kPeerUid = 20002;

// A demo tool process with its standard output on a pipe; killed (SIGTERM)
// and reaped when it goes.
class DemoProcess {
 public:
  explicit DemoProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> all = {WUZO_DEMO_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, WUZO_DEMO_TOOL, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~DemoProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // The first line it writes within `timeout_ms`; empty when none came.
  std::string ReadLine(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    while (line.empty() || line.back() != '\n') {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{out_, POLLIN, 0};
      char c;
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
          read(out_, &c, 1) != 1) {
        return std::string();
      }
      line.push_back(c);
    }
    return line;
  }

  // Its exit code once it ended by itself.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

std::string SeedPath() { return wuzo_testing::TestSourceDir() + "/tests/demo/demo_seed.json"; }

class Collector : public MsgPumpObserver {
 public:
  void OnMessage(const ChatMessage& message) override {
    if (message.sender_id == kPeerUid && message.is_new) answers.push_back(message.content);
  }
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override {}
  void OnSendTimeout(const std::u16string&) override {}
  std::vector<std::u16string> answers;
};

class DemoTest : public msg_testing::LoggedInPhoneTest {
 protected:
  // Starts the demo service; its URL, or empty.
  static std::string StartService(DemoProcess* service) {
    const std::string ready = service->ReadLine(kStartMs);
    const size_t at = ready.find("\"server_url\":\"");
    if (at == std::string::npos) return std::string();
    return ready.substr(at + 14, ready.find('"', at + 14) - at - 14);
  }
};

TEST_F(DemoTest, APreparedFolderLogsInWithTheDemoPassword) {
  DemoProcess service({"service", "--seed=" + SeedPath()});
  const std::string server_url = StartService(&service);
  ASSERT_FALSE(server_url.empty());
  ASSERT_TRUE(ResetFolder());
  DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + server_url});
  ASSERT_EQ(0, prepare.Wait());
  base::AtExitManager at_exit;
  LoginService* login = LoginService::GetInstance();
  EXPECT_EQ(LoginService::LOGOUT, login->login_state());
  std::u16string error;
  EXPECT_FALSE(login->Login(u"13800000001", u"wrong", &error));
  EXPECT_TRUE(login->Login(u"13800000001", u"demo1234", &error)) << WideToUTF8(error);
  EXPECT_EQ(LoginService::LOGIN_ONLINE, login->login_state());
  EXPECT_EQ(kDemoUid, login->user_id());
}

TEST_F(DemoTest, TheScriptedPhoneAnswersTheDemoAccount) {
  REQUIRE_TEST_BROKER();
  DemoProcess service({"service", "--seed=" + SeedPath()});
  const std::string server_url = StartService(&service);
  ASSERT_FALSE(server_url.empty());

  const std::string host = broker_testing::TestBroker::Host();
  const std::string port = std::to_string(broker_testing::TestBroker::Port());
  platform::ScopedTestFolder peer_folder;
  DemoProcess prepare({"folder", "--folder=" + peer_folder.Native(), "--server=" + server_url,
                       "--mq-host=" + host, "--mq-port=" + port, "--seed=" + SeedPath(),
                       "--sign-in=13800000002"});
  ASSERT_EQ(0, prepare.Wait());
  DemoProcess peer({"peer", "--folder=" + peer_folder.Native()});
  ASSERT_NE(std::string::npos, peer.ReadLine(kStartMs).find("answers"));

  msg_testing::Owner demo;
  demo.uid = kDemoUid;
  demo.token = "demo-token-20001";
  demo.secret = "demo-secret-20001";
  demo.qname = "demo-queue-20001";
  demo.real_name = u"演示用户";
  ASSERT_NO_FATAL_FAILURE(LogIn(demo, host, broker_testing::TestBroker::Port()));
  base::MessageLoopForUI loop;
  Collector collector;
  MsgPump* pump = MsgPump::GetInstance();
  pump->AddObserver(&collector);
  ASSERT_TRUE(pump->Start());
  std::u16string id;
  MsgPump::NewMessageId(&id);
  pump->SendMessage(u"20002", u"你好", CHAT_FILE_TEXT, u"", id);
  EXPECT_TRUE(msg_testing::RunLoopUntil(&loop, [&] { return !collector.answers.empty(); },
                                        kAnswerMs));
  ASSERT_FALSE(collector.answers.empty());
  EXPECT_EQ(u"收到：你好", collector.answers.front());
  pump->RemoveObserver(&collector);
  pump->Stop();
}

}  // namespace
