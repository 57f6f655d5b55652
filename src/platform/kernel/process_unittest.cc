/*
 * Tests CreateProcessW and the process-handle functions by running argv_probe, a helper program in
 * the test binary's folder. RunProbe starts the probe and waits for its end. It then reads and
 * deletes argv_probe.<pid>.out, splitting that file at zero bytes into the arguments the probe
 * received. The tests expect the probe to exit with 1 when given one argument and 0 when given
 * none, and to keep running on "pause" until it is killed.
 */
#include "platform/kernel/process.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace {

// The folder of the running test binary: its path up to the last slash.
std::string ProbeFolder() {
  const std::string& exe = platform::ExecutablePath();
  return exe.substr(0, exe.rfind('/'));
}

// Runs the probe through CreateProcessW; returns its exit code and the
// arguments it received.
DWORD RunProbe(LPCWSTR application, std::u16string command_line, std::vector<std::string>* args) {
  PROCESS_INFORMATION info = {};
  // Copied into a writable, zero-terminated buffer because the command_line parameter is an
  // LPWSTR.
  std::vector<char16_t> line(command_line.begin(), command_line.end());
  line.push_back(0);
  if (!CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      nullptr, &info)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    // A failed start returns ~0u, which matches none of the exit codes the tests expect.
    return ~0u;
  }
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, INFINITE));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  // The output file is keyed by dwProcessId, which is the child's pid.
  std::string out = ProbeFolder() + "/argv_probe." + std::to_string(info.dwProcessId) + ".out";
  std::ifstream file(out, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  unlink(out.c_str());
  std::string all = content.str();
  args->clear();
  // Each argument ends with a zero byte, so an empty file gives no arguments.
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    args->push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return code;
}

TEST(ProcessTest, CommandLineArrivesAsOneArgumentWithSpacesAndQuotes) {
  // The file behind this path is found only because CreateProcessW retries a missing path without
  // its .exe.
  const std::u16string probe = platform::PlatformPath(ProbeFolder() + "/argv_probe.exe");
  // Blanks, quotes, a backslash, $HOME and non-ASCII text must all arrive unchanged as one
  // argument, which shows there is no shell and no splitting.
  const std::u16string line = u"[12/14 101010:ERROR_REPORT:x.cc(3)] it's \"quoted\"  \\ and $HOME 中文";
  std::vector<std::string> args;
  EXPECT_EQ(1u, RunProbe(probe.c_str(), line, &args));
  ASSERT_EQ(1u, args.size());
  std::string expected;
  ASSERT_TRUE(platform::Utf16ToUtf8(line.data(), line.size(), &expected));
  EXPECT_EQ(expected, args[0]);

  // An empty command line gives argv {program}, so the probe receives no arguments.
  EXPECT_EQ(0u, RunProbe(probe.c_str(), u"", &args));
  EXPECT_TRUE(args.empty());
}

TEST(ProcessTest, WithoutApplicationTheFirstWordIsTheProgram) {
  const std::u16string probe = platform::PlatformPath(ProbeFolder() + "/argv_probe");
  std::vector<std::string> args;
  // The program path is quoted and followed by three blanks. SplitProgram drops the quotes and
  // those blanks, and the argument keeps its own inner spaces and the word a.exe.
  EXPECT_EQ(1u, RunProbe(nullptr, u"\"" + probe + u"\"   update a.exe b.zip", &args));
  ASSERT_EQ(1u, args.size());
  EXPECT_EQ("update a.exe b.zip", args[0]);
}

TEST(ProcessTest, MissingProgramFails) {
  PROCESS_INFORMATION info = {};
  std::u16string line = u"x";
  SetLastError(0);
  // Neither this path nor its form without .exe exists, and the expected error is
  // ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(CreateProcessW(u"\\nonexistent\\debug_message.exe", line.data(), nullptr, nullptr,
                              FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(ProcessTest, TerminatedProcessSignalsWithTheGivenCode) {
  const std::u16string probe = platform::PlatformPath(ProbeFolder() + "/argv_probe");
  std::u16string line = u"pause";
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(probe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, nullptr, &info));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // The code stays STILL_ACTIVE until the reaper records an end.
  EXPECT_EQ(STILL_ACTIVE, code);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(info.hProcess, 0));
  EXPECT_TRUE(TerminateProcess(info.hProcess, 9));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, INFINITE));
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // The 9 comes from TerminateProcess, not the 128 + SIGKILL status that a plain kill would give.
  EXPECT_EQ(9u, code);
  // A second terminate is refused because the process has ended.
  EXPECT_FALSE(TerminateProcess(info.hProcess, 1));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}

TEST(ProcessTest, AProcessOpenedByIdSignalsWhenItEnds) {
  const std::u16string probe = platform::PlatformPath(ProbeFolder() + "/argv_probe");
  std::u16string line = u"pause";
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(probe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, nullptr, &info));
  // Opens a pidfd-backed handle that is separate from the ProcessObject behind info.hProcess.
  HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, info.dwProcessId);
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(opened, 0));
  EXPECT_TRUE(TerminateProcess(info.hProcess, 9));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(opened, INFINITE));
  // A second wait still succeeds because the opened handle stays signalled once the process has
  // ended.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(opened, 0));
  CloseHandle(opened);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}

TEST(ProcessTest, OpeningAnIdThatNamesNoProcessFails) {
  // 0 is refused before any syscall, and 0xFFFFFFFF lies above the pid_t range, so both give
  // ERROR_INVALID_PARAMETER.
  for (DWORD id : {0u, 0xFFFFFFFFu}) {
    SetLastError(0);
    EXPECT_EQ(nullptr, OpenProcess(SYNCHRONIZE, FALSE, id)) << id;
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError()) << id;
  }
}

}  // namespace
