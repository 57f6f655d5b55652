/*
 * Opens a web address in a browser program that is looked up again on every call. That program is
 * $WUZO_BROWSER when set, else the first executable xdg-open along $PATH. StartBrowser either
 * starts that program with the address as its command line or, when there is none, appends the
 * address to a request file.
 */
#include "shell/browser.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"

namespace shell {

namespace {

// The browser program's native path; empty when requests are only logged.
std::string BrowserProgram() {
  // When the variable is set but empty, this returns an empty path, so the request is only logged.
  if (const char* chosen = std::getenv("WUZO_BROWSER")) return chosen;
  const char* path = std::getenv("PATH");
  // Without $PATH the search covers /usr/bin and /bin. Empty entries, as in "a::b", are skipped.
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/xdg-open";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

bool LogRequest(const std::u16string& url) {
  static std::mutex lock;
  // The static mutex stops appends from several threads from interleaving. The stream's state
  // after the flush tells whether both the open and the write worked.
  std::lock_guard<std::mutex> hold(lock);
  std::ofstream requests(platform::DeviceFolder("browser") + "/requests", std::ios::app);
  requests << WideToUTF8(url) << '\n';
  return static_cast<bool>(requests.flush());
}

}  // namespace

bool StartBrowser(const std::u16string& url) {
  const std::string program = BrowserProgram();
  bool started = false;
  if (program.empty()) {
    started = LogRequest(url);
  } else {
    // CreateProcessW may write into its command-line buffer, so the const address is copied.
    std::u16string command_line = url;
    PROCESS_INFORMATION info = {};
    const std::u16string application = platform::PlatformPath(program);
    started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, nullptr, &info) != FALSE;
    if (started) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  }
  if (!started) LOG(ERROR) << "create ie process fail";
  return started;
}

}  // namespace shell
