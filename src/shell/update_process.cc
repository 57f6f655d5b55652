#include "shell/update_process.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/file_enumerator.h"
#include "base/file_util.h"
#include "base/logging.h"
#include "base/string_util.h"
#include "base/utf_string_conversions.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/windows.h"
#include "shell/binary_patcher.h"
#include "shell/shell_names.h"
#include "utils/zip_extract.h"

namespace shell {

namespace {

constexpr int kWaitRounds = 300;
constexpr DWORD kWaitRoundMs = 100;

// One top-level item of the unpacked package and where it goes.
struct Item {
  FilePath source;   // in the unpack folder
  FilePath target;   // in the program folder
  FilePath staged;   // what is renamed over the target: a patch's output, else `source`
  bool is_patch = false;
  bool moved_aside = false;  // the old target now lies in the backup folder
  bool installed = false;
};

bool IsPatchName(const FilePath& name) {
  std::u16string extension = name.Extension();
  return IsStringASCII(extension) && LowerCaseEqualsASCII(WideToASCII(extension), ".patch");
}

std::string Utf8(const FilePath& path) {
  return WideToUTF8(path.ToWString());
}

// The permission bits of the file at `path`, or false for a missing file or
// a directory.
bool FileModeOf(const FilePath& path, mode_t* mode) {
  std::string native;
  std::u16string wide = path.ToWString();
  struct stat info;
  if (!platform::NativePath(wide.c_str(), &native) || stat(native.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode))
    return false;
  *mode = info.st_mode & 07777;
  return true;
}

bool SetFileMode(const FilePath& path, mode_t mode) {
  std::string native;
  std::u16string wide = path.ToWString();
  return platform::NativePath(wide.c_str(), &native) && chmod(native.c_str(), mode) == 0;
}

// Lists the unpacked items and their targets. False when an item cannot be
// placed: a patch that is a folder, two items for one target, or an item
// that would land on the update's own working files.
bool PlanItems(const FilePath& program_dir, const FilePath& unpack_dir,
               const std::set<std::u16string>& reserved, std::vector<Item>* items) {
  file_util::FileEnumerator walk(
      unpack_dir, false, file_util::FileEnumerator::FILES | file_util::FileEnumerator::DIRECTORIES);
  for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
    Item item;
    item.source = path;
    FilePath name = path.BaseName();
    if (IsPatchName(name)) {
      if (file_util::DirectoryExists(path)) {
        LOG(ERROR) << "patch is a folder: " << Utf8(name);
        return false;
      }
      item.is_patch = true;
      item.target = program_dir.Append(name.RemoveExtension().ToWString());
      item.staged = item.target.Extension().empty()
                        ? FilePath(item.target.ToWString() + u".BAK")
                        : item.target.ReplaceExtension(u".BAK");
    } else {
      item.target = program_dir.Append(name.ToWString());
      item.staged = path;
    }
    items->push_back(item);
  }
  std::sort(items->begin(), items->end(),
            [](const Item& a, const Item& b) { return a.source.ToWString() < b.source.ToWString(); });
  std::set<std::u16string> seen = reserved;
  for (const Item& item : *items) {
    std::u16string target = item.target.ToWString();
    if (!seen.insert(target).second ||
        (item.is_patch && !seen.insert(item.staged.ToWString()).second)) {
      LOG(ERROR) << "update item collides with another: " << Utf8(item.target);
      return false;
    }
  }
  return true;
}

// Puts every installed item back as it was and removes patch outputs.
void RollBack(const FilePath& backup_dir, std::vector<Item>* items) {
  for (auto it = items->rbegin(); it != items->rend(); ++it) {
    if (it->installed)
      file_util::DeleteFilePath(it->target, true);
    if (it->moved_aside &&
        !file_util::Move(backup_dir.Append(it->target.BaseName().ToWString()), it->target))
      LOG(ERROR) << "cannot put back " << Utf8(it->target);
    if (it->is_patch)
      file_util::DeleteFilePath(it->staged, false);
  }
}

// Applies every patch, then renames every item into place. On any failure
// rolls back and returns false.
bool InstallItems(const FilePath& program_dir, const FilePath& unpack_dir,
                  const FilePath& backup_dir, const std::set<std::u16string>& reserved) {
  std::vector<Item> items;
  if (!PlanItems(program_dir, unpack_dir, reserved, &items))
    return false;
  for (Item& item : items) {
    if (!item.is_patch)
      continue;
    std::string error;
    if (!ApplyBinaryPatch(item.target, item.staged, item.source, &error)) {
      LOG(ERROR) << "patch of " << Utf8(item.target) << " failed: " << error;
      std::fputs(error.c_str(), stdout);
      std::fflush(stdout);
      RollBack(backup_dir, &items);
      return false;
    }
  }
  if (!file_util::CreateDirectory(backup_dir)) {
    RollBack(backup_dir, &items);
    return false;
  }
  for (Item& item : items) {
    mode_t mode = 0;
    bool had_file = FileModeOf(item.target, &mode);
    if (file_util::PathExists(item.target)) {
      if (!file_util::Move(item.target, backup_dir.Append(item.target.BaseName().ToWString()))) {
        LOG(ERROR) << "move file failed" << Utf8(item.target);
        RollBack(backup_dir, &items);
        return false;
      }
      item.moved_aside = true;
    }
    // A zip carries no permission bits: a replaced file keeps those of the
    // file it replaces, so a new executable stays executable.
    if (!item.is_patch && had_file)
      SetFileMode(item.staged, mode);
    if (!file_util::Move(item.staged, item.target)) {
      LOG(ERROR) << "move file failed" << Utf8(item.target);
      RollBack(backup_dir, &items);
      return false;
    }
    item.installed = true;
  }
  return true;
}

}  // namespace

bool LaunchProgram(const FilePath& program) {
  std::u16string path = program.ToWString();
  std::u16string command_line;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

int ApplyUpdatePackage(const FilePath& program, const FilePath& package,
                       const ProgramLauncher& launch) {
  FilePath program_dir = program.DirName();
  FilePath unpack_dir = package.RemoveExtension();
  FilePath backup_dir(unpack_dir.ToWString() + u".old");
  int result = 1;
  // Items left by an earlier, interrupted update must never be applied.
  file_util::DeleteFilePath(unpack_dir, true);
  file_util::DeleteFilePath(backup_dir, true);
  if (unpack_dir == package || unpack_dir.empty()) {
    LOG(ERROR) << "update package without extension: " << Utf8(package);
  } else if (!utils::UnzipToDirectory(package, unpack_dir)) {
    LOG(INFO) << "unzip updater.zip failed!";
    file_util::DeleteFilePath(unpack_dir, true);
  } else {
    std::set<std::u16string> reserved = {package.ToWString(), unpack_dir.ToWString(),
                                         backup_dir.ToWString()};
    if (InstallItems(program_dir, unpack_dir, backup_dir, reserved))
      result = 0;
    file_util::DeleteFilePath(package, false);
    file_util::DeleteFilePath(unpack_dir, true);
    file_util::DeleteFilePath(backup_dir, true);
  }
  if (!launch(program))
    LOG(ERROR) << "create wuzo.exe process fail";
  return result;
}

int ApplyUpdatePackage(const FilePath& program, const FilePath& package) {
  return ApplyUpdatePackage(program, package, LaunchProgram);
}

int UpdateProcessMain(int argc, const char16_t* const* argv) {
  if (argc != 3)
    return 1;
  for (int round = 0; round < kWaitRounds; ++round) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
    bool running = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex)
      CloseHandle(mutex);
    if (!running)
      break;
    Sleep(kWaitRoundMs);
  }
  return ApplyUpdatePackage(FilePath(argv[1]), FilePath(argv[2]));
}

}  // namespace shell
