// A program folder that cannot be written, met by the program's real
// processes: every start that needs its lock there (the user interface,
// "sync" and "local_sync") ends with the exit code it always had and says
// on the standard error which folder cannot be written; the "sync" run
// tells its window that it failed, not that another run is busy.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "contact/remote_sync.h"
#include "contact/sync_messages.h"
#include "contact/sync_window_recorder.h"
#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/program_folder_test.h"
#include "testing/test_time.h"
#include "tools/database_install.h"

namespace shell {
namespace {

const int kProcessLimitMs = static_cast<int>(wuzo_testing::StretchedMs(60000));

// Runs `argv` (program first, found on PATH) to its end with its output
// dropped; its exit status, or -1.
int RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool CanCreateIn(const std::string& folder) {
  const std::string probe = folder + "/probe";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// Keeps a folder from being written while it lives: a plain user loses the
// right to write in it, as in a folder of another user; root, whom rights do
// not stop, meets an immutable folder.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::string& path) : path_(path) {
    if (as_root_)
      RunTool({"chattr", "+i", path_});
    else
      chmod(path_.c_str(), 0555);
    made_ = !CanCreateIn(path_);
  }
  ~UnwritableFolder() {
    if (as_root_)
      RunTool({"chattr", "-i", path_});
    else
      chmod(path_.c_str(), 0755);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  bool made() const { return made_; }

 private:
  const std::string path_;
  const bool as_root_ = geteuid() == 0;
  bool made_ = false;
};

class UnwritableFolderTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(ResetFolder()); }

  // Runs the program with `arguments` on the program folder `phone`, from
  // this suite's folder; its standard error goes to `errors`. The exit
  // code, or -1.
  static int RunProgram(const std::string& phone, const std::vector<std::string>& arguments,
                        const std::string& errors) {
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
      if (std::string(*v).rfind("WUZO_PROGRAM_DIR=", 0) != 0) variables.push_back(*v);
    }
    variables.push_back("WUZO_PROGRAM_DIR=" + phone);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = {WUZO_PROGRAM};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A log line the folder cannot take goes to the working folder.
    posix_spawn_file_actions_addchdir_np(&actions, Folder().c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, WUZO_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    // A start that wrongly goes on would keep the folder locked past the
    // test: it is ended when it outlasts the limit.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd waiting = {ended, POLLIN, 0};
    if (ended < 0 || poll(&waiting, 1, kProcessLimitMs) != 1) kill(pid, SIGKILL);
    if (ended >= 0) close(ended);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// The ways a user meets a program folder that cannot be written.
enum Way {
  kBelowAFile,       // its path runs through a file: nothing can be made in it
  kFolderLocked,     // the folder, with its databases, belongs to someone else
  kLockFolderLocked  // so does its lock folder, made by the owner's runs
};
const char* const kWayNames[] = {"below a file", "folder locked", "lock folder locked"};

// Makes the program folder of `way` under `base`; its path.
std::string MakePhone(const std::string& base, Way way) {
  if (way == kBelowAFile) {
    std::ofstream(base + "/afile") << "not a folder";
    return base + "/afile/phone";
  }
  const std::string phone = base + "/phone";
  mkdir(phone.c_str(), 0755);
  tools::InstallDatabases(phone, nullptr);
  if (way == kLockFolderLocked) {
    mkdir((phone + "/device").c_str(), 0755);
    mkdir((phone + "/device/run").c_str(), 0755);
  }
  return phone;
}

TEST_F(UnwritableFolderTest, EveryStartThatNeedsTheFolderSaysWhichCannotBeWritten) {
  const struct {
    std::vector<std::string> arguments;
    bool needs_folder;
  } modes[] = {
      {{}, true},
      {{"sync", "0"}, true},
      {{"local_sync", "0"}, true},
      // Starts nothing: it neither needs the folder nor says anything.
      {{"install"}, false},
  };
  for (Way way : {kBelowAFile, kFolderLocked, kLockFolderLocked}) {
    SCOPED_TRACE(kWayNames[way]);
    ASSERT_TRUE(ResetFolder());
    const std::string phone = MakePhone(Folder(), way);
    std::unique_ptr<UnwritableFolder> locked;
    if (way == kFolderLocked) locked = std::make_unique<UnwritableFolder>(phone);
    if (way == kLockFolderLocked)
      locked = std::make_unique<UnwritableFolder>(phone + "/device/run");
    if (locked && !locked->made()) {
      // Neither rights nor chattr hold here; the first way still runs.
      std::cout << "no folder could be locked here: \"" << kWayNames[way] << "\" left out\n";
      continue;
    }
    const std::string told = "wuzo: the program folder " + phone + " cannot be written";
    for (const auto& mode : modes) {
      const std::string name = mode.arguments.empty() ? "(none)" : mode.arguments[0];
      SCOPED_TRACE(name);
      const std::string errors = Folder() + "/errors.txt";
      EXPECT_EQ(0, RunProgram(phone, mode.arguments, errors));
      const std::string said = Read(errors);
      if (mode.needs_folder)
        EXPECT_NE(std::string::npos, said.find(told)) << said;
      else
        EXPECT_EQ("", said);
    }
  }
}

// argv: the program folder. Runs the "sync" process's entry for a window of
// its own; what the window was told is the exit code (255: nothing, 254:
// more than the end).
WUZO_CHILD_MAIN(sync_without_lock) {
  contact_testing::SyncWindowRecorder recorder;
  const std::u16string window =
      UTF8ToWide(std::to_string(reinterpret_cast<intptr_t>(recorder.window())));
  const char16_t* const args[] = {u"sync", window.c_str(), nullptr};
  contact::RemoteSyncProcessMain(2, args);
  contact_testing::SyncWindowRecorder::Pump();
  const std::vector<std::string> seen = recorder.Reports();
  if (seen.empty()) return 255;
  if (seen.size() > 1 || seen[0].rfind("end ", 0) != 0) return 254;
  return std::stoi(seen[0].substr(4));
}

// Retrying cannot help, so the page must not be told to try again later.
TEST_F(UnwritableFolderTest, ASyncWithoutItsLockTellsItsWindowItFailed) {
  const std::string phone = MakePhone(Folder(), kBelowAFile);
  EXPECT_EQ(contact::kSyncErrorContacts,
            wuzo_testing::RunChild("sync_without_lock", {}, {{"WUZO_PROGRAM_DIR", phone}}));
}

}  // namespace
}  // namespace shell
