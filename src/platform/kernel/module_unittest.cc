/*
 * Tests the module file name in the test process and in a child started with WUZO_PROGRAM_DIR,
 * truncation into a short buffer, rejection of any other module name, and the command line
 * GetCommandLineW reports before and after arguments are recorded.
 */
#include "platform/kernel/module.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/command_line_source.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "testing/child_process.h"

namespace {

// The child exits 0 only when its module file name, as UTF-8, equals the expected text passed in
// argv[1].
WUZO_CHILD_MAIN(print_module_name) {
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::string utf8;
  platform::Utf16ToUtf8(buf, n, &utf8);
  return utf8 == argv[1] ? 0 : 1;
}

TEST(ModuleTest, FileNameIsTheProgramFolderAndExecutableName) {
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(GetModuleHandleW(nullptr), buf, MAX_PATH);
  std::u16string path(buf, n);
  const std::string& exe = platform::ExecutablePath();
  std::string name = exe.substr(exe.rfind('/') + 1);
  EXPECT_EQ(platform::PlatformPath(platform::ProgramFolder() + "/" + name), path);
  // The platform form starts with a backslash, not a slash.
  EXPECT_EQ(u'\\', path[0]);
}

TEST(ModuleTest, ProgramFolderVariableMovesTheFileName) {
  const std::string& exe = platform::ExecutablePath();
  // The folder "/tmp" in platform form, followed by the executable's own name.
  std::string expected = "\\tmp\\" + exe.substr(exe.rfind('/') + 1);
  EXPECT_EQ(0, wuzo_testing::RunChild("print_module_name", {expected},
                                      {{"WUZO_PROGRAM_DIR", "/tmp"}}));
}

TEST(ModuleTest, ShortBufferIsCutAndTerminated) {
  WCHAR buf[4] = {1, 1, 1, 1};
  EXPECT_EQ(4u, GetModuleFileNameW(nullptr, buf, 4));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // The fourth unit holds the terminator after the cut.
  EXPECT_EQ(0, buf[3]);
  EXPECT_EQ(nullptr, GetModuleHandleW(u"other.dll"));
}

TEST(CommandLineSourceTest, ReportsArgumentsJoinedBySpaces) {
  // Before anything is recorded, the kernel's arguments: this test program.
  std::u16string line = GetCommandLineW();
  // Before SetProcessArguments the line comes from the kernel, so it names this test binary.
  EXPECT_NE(std::u16string::npos, line.find(u"platform_unittests"));

  const char* argv[] = {"/opt/wuzo/wuzo", "--lang=zh", "\xe4\xb8\xad"};
  // Once recorded, the arguments are joined by single spaces and converted from UTF-8 to UTF-16.
  platform::SetProcessArguments(3, argv);
  EXPECT_EQ(u"/opt/wuzo/wuzo --lang=zh \u4e2d", std::u16string(GetCommandLineW()));
}

}  // namespace
