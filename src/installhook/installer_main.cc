// wuzo_installer: a stand-in for the phone's package installer.
//
//   wuzo_installer install <folder> <file>...    copies the files into the folder
//   wuzo_installer uninstall <folder> <file>...  removes them (by name) again
//
// It loads the installer hook from its own folder and calls it around the
// copying and removal as the phone's installer does: an installation the
// hook refuses is removed again, a removal the hook cancels keeps the files.
// Exit code 0 when the installation or removal was done, 1 when not, 2 on
// bad use.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "installhook/install_hook.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"

namespace {

namespace fs = std::filesystem;

struct Hook {
  InstallInitFunction install_init = nullptr;
  InstallExitFunction install_exit = nullptr;
  UninstallInitFunction uninstall_init = nullptr;
  UninstallExitFunction uninstall_exit = nullptr;
};

bool LoadHook(Hook* hook) {
  const std::string path =
      fs::path(platform::ExecutablePath()).parent_path() / WUZO_INSTALL_HOOK_NAME;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::cerr << "wuzo_installer: " << dlerror() << "\n";
    return false;
  }
  hook->install_init = reinterpret_cast<InstallInitFunction>(dlsym(library, "Install_Init"));
  hook->install_exit = reinterpret_cast<InstallExitFunction>(dlsym(library, "Install_Exit"));
  hook->uninstall_init = reinterpret_cast<UninstallInitFunction>(dlsym(library, "Uninstall_Init"));
  hook->uninstall_exit = reinterpret_cast<UninstallExitFunction>(dlsym(library, "Uninstall_Exit"));
  if (hook->install_init && hook->install_exit && hook->uninstall_init && hook->uninstall_exit)
    return true;
  std::cerr << "wuzo_installer: " << path << " lacks an entry point\n";
  return false;
}

// Removes the installed copies of `files` from `folder`.
void RemoveFiles(const fs::path& folder, const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    std::error_code ignored;
    fs::remove(folder / file.filename(), ignored);
  }
}

int Install(const Hook& hook, const fs::path& folder, const std::u16string& dir,
            const std::vector<fs::path>& files) {
  if (hook.install_init(nullptr, TRUE, FALSE, dir.c_str()) != kInstallInitContinue) return 1;
  std::error_code error;
  fs::create_directories(folder, error);
  WORD failed_files = 0;
  for (const fs::path& file : files) {
    if (!fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing,
                       error)) {
      std::cerr << "wuzo_installer: " << file << ": " << error.message() << "\n";
      ++failed_files;
    }
  }
  if (failed_files != 0 ||
      hook.install_exit(nullptr, dir.c_str(), 0, failed_files, 0, 0, 0) != kInstallExitDone) {
    RemoveFiles(folder, files);
    std::cerr << "wuzo_installer: the installation failed and was removed\n";
    return 1;
  }
  return 0;
}

int Uninstall(const Hook& hook, const fs::path& folder, const std::u16string& dir,
              const std::vector<fs::path>& files) {
  if (hook.uninstall_init(nullptr, dir.c_str()) != kUninstallInitContinue) {
    std::cerr << "wuzo_installer: the removal was cancelled\n";
    return 1;
  }
  RemoveFiles(folder, files);
  hook.uninstall_exit(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string action = argc > 2 ? argv[1] : "";
  if (action != "install" && action != "uninstall") {
    std::cerr << "usage: wuzo_installer install|uninstall <folder> <file>...\n";
    return 2;
  }
  std::string native = fs::absolute(argv[2]).lexically_normal().string();
  if (native.size() > 1 && native.back() == '/') native.pop_back();
  const fs::path folder = native;
  const std::u16string dir = platform::PlatformPath(native);
  std::vector<fs::path> files(argv + 3, argv + argc);
  // The installation folder is the phone's program folder: the hook finds
  // the companion service there, and the programs it starts run there.
  setenv("WUZO_PROGRAM_DIR", native.c_str(), 1);
  Hook hook;
  if (!LoadHook(&hook)) return 1;
  return action == "install" ? Install(hook, folder, dir, files)
                             : Uninstall(hook, folder, dir, files);
}
