// The run a newcomer makes on the demo, as scripts/run.sh starts it: the
// demo service, the test broker and the scripted phone 小明; the program
// itself (its real entry, in a child process with a fresh program folder
// made ready for the demo) shows its login page, the demo account logs in on
// it, the sync page brings in the account's address book, and the message
// list follows. The child saves each screen on the way.
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "broker/test_broker.h"
#include "client/login_service.h"
#include "contact/ui/sync_view.h"
#include "demo/demo_driver.h"
#include "demo/demo_process.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "msg/msg_test_support.h"
#include "msg/ui/message_view.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "shell/app_entry.h"
#include "shell/login_view.h"
#include "testing/child_process.h"
#include "testing/test_source_dir.h"
#include "tools/database_install.h"
#include "views/controls/textfield/textfield.h"

namespace {

using demo::Driver;
using Result = demo::Driver::Result;

constexpr int kStartMs = 30000;
constexpr int kRunMs = 60000;
constexpr char16_t kMobile[] = u"13800000001";
constexpr char16_t kPassword[] = u"demo1234";
constexpr char16_t kPeerUid[] = u"20002";

// The shown text fields of `page`, in layout order.
std::vector<views::Textfield*> ShownTextfields(views::View* view) {
  std::vector<views::Textfield*> found;
  if (!view || !view->IsVisible()) return found;
  if (auto* field = dynamic_cast<views::Textfield*>(view)) {
    if (Driver::Shown(field)) found.push_back(field);
    return found;
  }
  for (int i = 0; i < view->GetChildViewCount(); ++i) {
    std::vector<views::Textfield*> more = ShownTextfields(view->GetChildViewAt(i));
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

views::Button* ShownButton(views::View* view, const std::u16string& id) {
  if (!view || !view->IsVisible()) return nullptr;
  if (auto* button = dynamic_cast<views::Button*>(view))
    if (button->GetStringId() == id) return Driver::Shown(button) ? button : nullptr;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Button* found = ShownButton(view->GetChildViewAt(i), id)) return found;
  return nullptr;
}

// Types `text` into the `index`th text field of the login form: a tap gives
// it the focus, the keys follow once it has it.
void AddTyping(Driver* driver, const std::string& name, size_t index, const char16_t* text) {
  driver->Add(name + " tapped", [index] {
    std::vector<views::Textfield*> fields = ShownTextfields(Driver::ForegroundRoot());
    if (fields.size() <= index) return Result::kWait;
    Driver::Tap(fields[index]);
    return Result::kDone;
  });
  driver->Add(name + " typed", [index, text] {
    std::vector<views::Textfield*> fields = ShownTextfields(Driver::ForegroundRoot());
    if (fields.size() <= index || !fields[index]->HasFocus()) return Result::kWait;
    platform::InjectText(text);
    return Result::kDone;
  });
  driver->Add(name + " shown", [index, text] {
    std::vector<views::Textfield*> fields = ShownTextfields(Driver::ForegroundRoot());
    return fields.size() > index && fields[index]->text() == text ? Result::kDone : Result::kWait;
  });
}

void AddNewcomerSteps(Driver* driver) {
  // The login page, as a logged-out program opens it.
  driver->Add("login page", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!demo::FindShown<shell::LoginView>(root)) return Result::kWait;
    views::Button* show_login = ShownButton(root, u"show_login");
    if (!show_login) return Result::kWait;
    if (!driver->Save("login")) return driver->Fail("cannot save");
    Driver::Tap(show_login);
    return Result::kDone;
  });
  AddTyping(driver, "mobile number", 0, kMobile);
  AddTyping(driver, "password", 1, kPassword);
  // On a small screen the keyboard covers the login button: a tap on the
  // page's title takes the focus from the field and puts the keyboard away.
  driver->Add("keyboard put away", [] {
    views::Button* login = ShownButton(Driver::ForegroundRoot(), u"login");
    if (!login) return Result::kWait;
    if (!Driver::CoveredByKeyboard(login)) return Result::kDone;
    views::Button* back = ShownButton(Driver::ForegroundRoot(), u"back");
    if (!back) return Result::kWait;
    gfx::Point title(back->GetParent()->width() / 2, back->GetParent()->height() / 2);
    views::View::ConvertPointToScreen(back->GetParent(), &title);
    Driver::TapAt(title.x(), title.y());
    return Result::kWait;
  });
  driver->Add("login form sent", [driver] {
    views::Button* login = ShownButton(Driver::ForegroundRoot(), u"login");
    if (!login || Driver::CoveredByKeyboard(login)) return Result::kWait;
    if (!driver->Save("login_form")) return driver->Fail("cannot save");
    Driver::Tap(login);
    return Result::kDone;
  });
  // The demo account is new to the phone: the sync page follows the login.
  // It refuses while the phone's own contacts are read in, as a newcomer
  // would find; the run waits for that first.
  driver->Add("sync page", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!demo::FindShown<contact::SyncView>(root)) return Result::kWait;
    if (LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC)
      return Result::kWait;
    views::Button* sync = ShownButton(root, u"sync");
    if (!sync) return Result::kWait;
    if (!driver->Save("sync")) return driver->Fail("cannot save");
    Driver::Tap(sync);
    return Result::kDone;
  });
  driver->Add("sync result", [driver] {
    const std::u16string text = Driver::MessageBoxText();
    if (text.empty()) return Result::kWait;
    if (!driver->Save("sync_result")) return driver->Fail("cannot save");
    if (text != u"同步成功") return driver->Fail("the sync ended with " + WideToUTF8(text));
    Driver::AnswerMessageBox();
    return Result::kDone;
  });
  driver->Add("message list", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!Driver::MessageBoxText().empty() || demo::FindShown<contact::SyncView>(root))
      return Result::kWait;
    auto* list = demo::FindShown<MessageView>(root);
    if (!list || !list->loaded()) return Result::kWait;
    if (!driver->Save("message_list")) return driver->Fail("cannot save");
    return Result::kDone;
  });
  // 小明 has said hello: his conversation is on the list, marked unread.
  driver->Add("greeting", [driver] {
    auto* list = demo::FindShown<MessageView>(Driver::ForegroundRoot());
    if (!list || !list->IsUnread(kPeerUid)) return Result::kWait;
    const ConversationRow* row = nullptr;
    for (const ConversationRow& each : list->rows())
      if (each.conversation_id == kPeerUid) row = &each;
    if (!row) return Result::kWait;
    if (!driver->Save("greeting")) return driver->Fail("cannot save");
    if (row->title != u"小明") return driver->Fail("the row is titled " + WideToUTF8(row->title));
    return Result::kDone;
  });
}

WUZO_CHILD_MAIN(newcomer_phone) {
  if (argc != 2) return 2;
  Driver driver(argv[1]);
  AddNewcomerSteps(&driver);
  driver.Start([](const std::string& failure) {
    if (!failure.empty()) fprintf(stderr, "the newcomer's run stopped at %s\n", failure.c_str());
    fflush(stderr);
    _exit(failure.empty() ? 0 : 3);
  });
  const char16_t* const args[] = {u"wuzo", nullptr};
  shell::WuzoMain(1, args);
  fprintf(stderr, "the program ended before the run did\n");
  return 4;
}

std::string SeedPath() { return wuzo_testing::TestSourceDir() + "/tests/demo/demo_seed.json"; }

// A fresh program folder as scripts/run.sh makes it: databases, theme pack.
void MakeProgramFolder(const platform::ScopedTestFolder& folder) {
  ASSERT_TRUE(folder.valid());
  ASSERT_TRUE(tools::InstallDatabases(folder.Native(), nullptr));
  std::error_code error;
  std::filesystem::copy_file(WUZO_THEME_PACK_PATH, folder.Native("theme.zip"), error);
  ASSERT_FALSE(error) << error.message();
}

int64_t CountContacts(const platform::ScopedTestFolder& folder) {
  sql::Connection db;
  if (!db.Open(FilePath(folder.Wide("contact.db")))) return -1;
  sql::Statement count(db.GetUniqueStatement("SELECT count(*) FROM contact"));
  return count.Step() ? count.ColumnInt64(0) : -1;
}

// Waits for the child `pid`, killing it after the run's time.
int WaitRun(int pid) {
  if (pid < 0) return -1;
  int status = 0;
  const bool ended =
      msg_testing::RunUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kRunMs);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NewcomerRunTest, TheDemoAccountLogsInOnTheLoginPageAndSynchronisesItsContacts) {
  REQUIRE_TEST_BROKER();
  demo::DemoProcess service({"service", "--seed=" + SeedPath()});
  const std::string server_url = service.ServerUrl(kStartMs);
  ASSERT_FALSE(server_url.empty());
  const std::string host = broker_testing::TestBroker::Host();
  const std::string port = std::to_string(broker_testing::TestBroker::Port());

  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    SCOPED_TRACE(screen.screen);
    platform::ScopedTestFolder phone, out;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(phone));
    demo::DemoProcess prepare({"folder", "--folder=" + phone.Native(), "--server=" + server_url,
                               "--mq-host=" + host, "--mq-port=" + port});
    ASSERT_EQ(0, prepare.Wait());
    // 小明, a fresh start for each run: he says hello once.
    platform::ScopedTestFolder peer_folder;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(peer_folder));
    demo::DemoProcess prepare_peer({"folder", "--folder=" + peer_folder.Native(),
                                    "--server=" + server_url, "--mq-host=" + host,
                                    "--mq-port=" + port, "--seed=" + SeedPath(),
                                    "--sign-in=13800000002"});
    ASSERT_EQ(0, prepare_peer.Wait());
    demo::DemoProcess peer({"peer", "--folder=" + peer_folder.Native(), "--greet=20001"});
    ASSERT_NE(std::string::npos, peer.ReadLine(kStartMs).find("answers"));
    const int pid = wuzo_testing::SpawnChild(
        "newcomer_phone", {out.Native()},
        {{"WUZO_PROGRAM_DIR", phone.Native()}, {"WUZO_SCREEN", screen.screen}});
    EXPECT_EQ(0, WaitRun(pid));
    EXPECT_EQ(4, CountContacts(phone));
    for (const char* name : {"login", "login_form", "sync", "sync_result", "message_list", "greeting"}) {
      const std::string file = std::string(name) + "-" + screen.screen + ".png";
      SkBitmap shot;
      EXPECT_TRUE(layout::ReadSavedScreen(out, file, "demo_" + file, &shot)) << file;
    }
  }
}

}  // namespace
