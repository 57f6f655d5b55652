/*
 * Exercises the file-backed registry through its Win32-style calls: creating, opening, setting,
 * querying and deleting values under HKEY_LOCAL_MACHINE, matching names regardless of case, and
 * keeping a separate store for each test. Child processes get the test's program folder through
 * WUZO_PROGRAM_DIR, so they write the same store as the parent. The children are used to check
 * sharing between processes, a writer killed partway through a write, and two writers running at
 * once. Every key sits under Software\WuzoTest\<pid>. The helpers WriteDword and ReadDwordAt open,
 * use and close a key on each call.
 */
#include "platform/storage/registry.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/last_error.h"
#include "testing/child_process.h"
#include "testing/registry_folder_test.h"

namespace {

// Each char becomes one UTF-16 unit, so only ASCII text comes through unchanged.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string TestKey(const char* name) {
  // With pid 4321 and "persist" this gives Software\WuzoTest\4321\persist, so test processes
  // running at once never share a key.
  return Widen("Software\\WuzoTest\\" + std::to_string(getpid()) + "\\" + name);
}

// The base fixture supplies program_folder(), which tests pass on to children so they open the
// same store.
class RegistryTest : public wuzo_testing::RegistryFolderTest {};

// The value arrives in a 4-byte buffer. A successful query whose type is not REG_DWORD, or whose
// size is not 4, is turned into ERROR_INVALID_DATA, so callers must check *result before trusting
// the returned number.
DWORD ReadDword(HKEY key, const char16_t* name, LONG* result) {
  DWORD value = 0, type = 0, size = sizeof(value);
  *result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (*result == ERROR_SUCCESS && (type != REG_DWORD || size != 4)) *result = ERROR_INVALID_DATA;
  return value;
}

TEST_F(RegistryTest, CreateOpensAnExistingKeyAndValuesPersist) {
  std::u16string path = TestKey("persist");
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, &disposition));
  // The path is fresh in this store, so the first create must report a new key.
  EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
  DWORD value = 0x12345678;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Switch", 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&value), 4));
  const char16_t text[] = u"\u4e2d\u6587 text";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Name", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text), sizeof(text)));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  // A handle that has been closed is no longer valid, so closing it again fails.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));

  HKEY again = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &again, &disposition));
  // Creating the same path a second time opens the key that is already there.
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
  RegCloseKey(again);

  // Names compare without regard to case; a parent key exists on the way.
  std::u16string upper = path;
  // Upper-cases ASCII by subtracting 32: 'a' (0x61) becomes 'A' (0x41).
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
  HKEY read = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, upper.c_str(), 0, KEY_READ, &read));
  LONG result;
  // The value name is also given in a different case from the one it was written with.
  EXPECT_EQ(0x12345678u, ReadDword(read, u"SWITCH", &result));
  EXPECT_EQ(ERROR_SUCCESS, result);
  char16_t buffer[4];
  DWORD size = sizeof(buffer), type = 0;
  // The text is 7 UTF-16 units plus the NUL, which is 16 bytes. The buffer holds 8 bytes, so the
  // call gives ERROR_MORE_DATA and sets size to the 16 bytes needed.
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(read, u"Name", nullptr, &type,
                                              reinterpret_cast<BYTE*>(buffer), &size));
  EXPECT_EQ(sizeof(text), size);
  char16_t full[16];
  size = sizeof(full);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(read, u"Name", nullptr, &type,
                                            reinterpret_cast<BYTE*>(full), &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(std::u16string(text), std::u16string(full));
  // With every out pointer null, only the value's existence is checked.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(read, u"Missing", nullptr, nullptr, nullptr,
                                                   nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(read, u"Switch"));
  ReadDword(read, u"Switch", &result);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, result);
  RegCloseKey(read);

  HKEY parent = nullptr;
  // Cuts off the last name, leaving ...\<pid>. This key was made along the way when the deeper key
  // was created.
  std::u16string parent_path = path.substr(0, path.rfind(u'\\'));
  EXPECT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent_path.c_str(), 0, KEY_READ, &parent));
  RegCloseKey(parent);
}

TEST_F(RegistryTest, OpeningAMissingKeyFails) {
  // Starts non-null so the test can see that a failed open sets the handle to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, TestKey("never").c_str(), 0, KEY_READ, &key));
  EXPECT_EQ(nullptr, key);
  // A handle the registry never gave out is refused, even though the data pointer is null.
  EXPECT_EQ(ERROR_INVALID_HANDLE,
            RegSetValueExW(reinterpret_cast<HKEY>(0x999), u"x", 0, REG_DWORD, nullptr, 0));
}

// argv[1]: the key path. Writes 77 as "FromChild".
WUZO_CHILD_MAIN(registry_writer) {
  // Each failing step has its own exit code (10, 11, 12); the parent only accepts 0.
  if (argc < 2) return 10;
  std::u16string path = Widen(argv[1]);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 11;
  }
  DWORD value = 77;
  LONG result = RegSetValueExW(key, u"FromChild", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? 0 : 12;
}

TEST_F(RegistryTest, AnotherProcessOfTheProgramFolderSeesTheSameStore) {
  std::u16string path = TestKey("shared");
  // The path is pure ASCII, so narrowing it back unit by unit gives the same text to the child.
  ASSERT_EQ(0, wuzo_testing::RunChild("registry_writer", {std::string(path.begin(), path.end())},
                                      {{"WUZO_PROGRAM_DIR", program_folder()}}));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key));
  LONG result;
  EXPECT_EQ(77u, ReadDword(key, u"FromChild", &result));
  RegCloseKey(key);
}

TEST_F(RegistryTest, EachTestHasAStoreOfItsOwn) {
  // Keys written by earlier tests or runs are not seen.
  HKEY key = nullptr;
  // A fresh store does not even hold the Software key.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key));
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, TestKey("own").c_str(), 0, nullptr,
                                           0, KEY_WRITE, nullptr, &key, nullptr));
  RegCloseKey(key);
  // Creating a key writes device/registry.txt inside this test's own program folder.
  EXPECT_EQ(0, access((program_folder() + "/device/registry.txt").c_str(), F_OK));
}

// Creates or opens the key, sets one DWORD, then closes the key. Returns the first error it meets.
LONG WriteDword(const std::u16string& path, const std::u16string& name, DWORD value) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
  RegCloseKey(key);
  return result;
}

// The value, or `missing` when the key or value cannot be read.
DWORD ReadDwordAt(const std::u16string& path, const std::u16string& name, DWORD missing) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return missing;
  }
  LONG result;
  DWORD value = ReadDword(key, name.c_str(), &result);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? value : missing;
}

// Retries reads cut short by signals. Returns false at end of file, which comes once every write
// end is closed, and on any other error.
bool ReadByte(int fd) {
  char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// argv[1]: key path, argv[2]: first value, argv[3]: the write end of a pipe.
// Writes "Counter" = first, first + 1, ... for ever, telling the pipe after
// each write has returned.
WUZO_CHILD_MAIN(registry_endless_writer) {
  if (argc < 4) return 10;
  std::u16string path = Widen(argv[1]);
  DWORD value = static_cast<DWORD>(std::stoul(argv[2]));
  int report = std::stoi(argv[3]);
  for (;; ++value) {
    if (WriteDword(path, u"Counter", value) != ERROR_SUCCESS) return 11;
    // One byte is sent after each write has returned, so the parent can count the writes that are
    // known to be finished.
    if (write(report, "w", 1) != 1) return 12;
  }
}

// Kills a writer at a random point within one write cycle, for each of 15 rounds. It then checks
// that the counter is at least the last confirmed value and that another key's ten values come
// through every round unharmed.
TEST_F(RegistryTest, AProcessKilledWhileWritingLosesNoValue) {
  // Values of another part of the program.
  std::u16string other = TestKey("other");
  const DWORD kValues = 10;
  for (DWORD i = 0; i < kValues; ++i) {
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(other, Widen("v" + std::to_string(i)), i));
  }
  std::u16string path = TestKey("killed");
  std::string path8(path.begin(), path.end());
  // A fixed seed gives the same sequence of kill fractions on every run.
  std::mt19937 random(12345);
  const int kRounds = 15;
  for (int round = 0; round < kRounds; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(0, pipe(pipe_fds));
    // Each round starts a million above the one before (round 3 starts at 3000000), so a counter
    // left over from an earlier round can never meet this round's lower bound.
    DWORD first = static_cast<DWORD>(round) * 1000000;
    int pid = wuzo_testing::SpawnChild(
        "registry_endless_writer", {path8, std::to_string(first), std::to_string(pipe_fds[1])},
        {{"WUZO_PROGRAM_DIR", program_folder()}});
    // With the parent's write end closed, the child's copy is the only one left, so the reads
    // below reach end of file once the child is dead.
    close(pipe_fds[1]);
    ASSERT_GT(pid, 0);
    // Two finished writes measure one write's length; the kill then falls at
    // a different point of the next write in each round.
    ASSERT_TRUE(ReadByte(pipe_fds[0]));
    auto start = std::chrono::steady_clock::now();
    // The first byte means value `first` was written, the second means first + 1 was; the time
    // between them is one cycle.
    ASSERT_TRUE(ReadByte(pipe_fds[0]));
    auto cycle = std::chrono::steady_clock::now() - start;
    auto kill_at = std::chrono::steady_clock::now() +
                   cycle * std::uniform_real_distribution<double>(0, 1)(random);
    while (std::chrono::steady_clock::now() < kill_at) {
    }
    kill(pid, SIGKILL);
    // WaitChild is expected to report a process killed by a signal as 128 plus the signal number.
    EXPECT_EQ(128 + SIGKILL, wuzo_testing::WaitChild(pid));
    int confirmed = 0;
    while (ReadByte(pipe_fds[0])) ++confirmed;
    close(pipe_fds[0]);

    DWORD counter = ReadDwordAt(path, u"Counter", 0);
    // With first 0 and 3 confirmed writes, the last confirmed value is 0 + 1 + 3 = 4. The store
    // may also hold 5 if the killed write finished but its byte was never sent, which is why the
    // check is "at least".
    EXPECT_GE(counter, first + 1 + static_cast<DWORD>(confirmed)) << "round " << round;
    for (DWORD i = 0; i < kValues; ++i) {
      // The sentinel 0xFFFFFFFF cannot be mistaken for any of the values 0 to 9.
      ASSERT_EQ(i, ReadDwordAt(other, Widen("v" + std::to_string(i)), 0xFFFFFFFF))
          << "round " << round;
    }
  }
}

// argv[1]: key path, argv[2]: value name prefix, argv[3]: the read end of a
// pipe that closes when all writers may start. Writes 60 values.
WUZO_CHILD_MAIN(registry_parallel_writer) {
  if (argc < 4) return 10;
  std::u16string path = Widen(argv[1]);
  int start = std::stoi(argv[3]);
  char c;
  // Blocks until every write end of the start pipe is closed, then all children go at once.
  while (read(start, &c, 1) > 0) {
  }
  // Writes values named prefix0 to prefix59, each holding its own index.
  for (DWORD i = 0; i < 60; ++i) {
    if (WriteDword(path, Widen(argv[2] + std::to_string(i)), i) != ERROR_SUCCESS) return 11;
  }
  return 0;
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepEachOthersValues) {
  std::u16string path = TestKey("parallel");
  std::string path8(path.begin(), path.end());
  // Only the read end reaches the children, so closing ours starts them.
  int start[2];
  // Both ends are made close-on-exec, then the flag is cleared on the read end only. If a child
  // inherited the write end, it would hold the pipe open itself, never see end of file, and never
  // start.
  ASSERT_EQ(0, pipe2(start, O_CLOEXEC));
  ASSERT_EQ(0, fcntl(start[0], F_SETFD, 0));
  std::vector<int> pids;
  for (const char* prefix : {"first", "second"}) {
    pids.push_back(wuzo_testing::SpawnChild("registry_parallel_writer",
                                            {path8, prefix, std::to_string(start[0])},
                                            {{"WUZO_PROGRAM_DIR", program_folder()}}));
    ASSERT_GT(pids.back(), 0);
  }
  // The parent never reads the start pipe, so its copy of the read end is not needed.
  close(start[0]);
  close(start[1]);  // both start together
  for (int pid : pids) EXPECT_EQ(0, wuzo_testing::WaitChild(pid));
  for (const char* prefix : {"first", "second"}) {
    for (DWORD i = 0; i < 60; ++i) {
      // All 120 values must be there, so neither process's whole-file replacement dropped the
      // values the other had written.
      EXPECT_EQ(i, ReadDwordAt(path, Widen(prefix + std::to_string(i)), 0xFFFFFFFF))
          << prefix << i;
    }
  }
}

}  // namespace
