#include "shell/update_process.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/file_enumerator.h"
#include "base/logging.h"
#include "base/string_util.h"
#include "base/utf_string_conversions.h"
#include "platform/windows.h"
#include "shell/binary_patcher.h"
#include "shell/file_bytes.h"
#include "shell/sha256_hex.h"
#include "shell/shell_names.h"
#include "shell/update_folder_changes.h"
#include "shell/update_journal.h"
#include "shell/update_manifest.h"
#include "utils/zip_extract.h"

namespace shell {

namespace {

constexpr int kWaitRounds = 300;
constexpr DWORD kWaitRoundMs = 100;
// No patch or manifest of this program comes near this.
constexpr uint64_t kMaxManifestBytes = 1 << 20;

// One top-level item of the unpacked package and where it goes.
struct Item {
  std::u16string name;          // in the program folder
  FilePath source;              // in the unpack folder
  bool is_patch = false;
  std::u16string staged;        // a patch's output beside its target
  PatchDigests digests;         // a patch's, from the manifest; empty without one
  bool had_old = false;
};

bool IsPatchName(const FilePath& name) {
  std::u16string extension = name.Extension();
  return IsStringASCII(extension) && LowerCaseEqualsASCII(WideToASCII(extension), ".patch");
}

utils::ZipLimits PackageLimits() {
  utils::ZipLimits limits;
  limits.max_entry_bytes = kMaxUpdateEntryBytes;
  limits.max_total_bytes = kMaxUpdatePackageBytes;
  limits.max_entries = kMaxUpdatePackageEntries;
  return limits;
}

// The package's manifest, when it has one. False for a manifest that is
// there but cannot be read, or is no regular file (a folder of that name
// would otherwise go unchecked into the program folder, and the patches
// with it).
bool ReadManifest(const FilePath& unpack_dir, bool* present, UpdateManifest* manifest) {
  const FilePath path = unpack_dir.Append(kUpdateManifestName);
  *present = IsPresentAt(path);
  std::string text;
  if (*present && (!IsRegularFileAt(path) || !ReadFileBytes(path, &text, kMaxManifestBytes) ||
                   !ParseUpdateManifest(text, manifest))) {
    LOG(ERROR) << "update manifest cannot be read";
    return false;
  }
  return true;
}

// Lists the unpacked items and their targets. False when an item cannot be
// placed: a patch that is a folder or that the manifest does not vouch for,
// two items for one target, or an item that would land on the update's own
// files or on the user's data.
bool PlanItems(const FilePath& program_dir, const FilePath& unpack_dir,
               const std::set<std::u16string>& reserved, const UpdateManifest* manifest,
               std::vector<Item>* items) {
  file_util::FileEnumerator walk(
      unpack_dir, false, file_util::FileEnumerator::FILES | file_util::FileEnumerator::DIRECTORIES);
  for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
    Item item;
    item.source = path;
    FilePath name = path.BaseName();
    if (manifest && name.ToWString() == kUpdateManifestName && IsRegularFileAt(path))
      continue;
    if (IsPatchName(name)) {
      if (!IsRegularFileAt(path)) {
        LOG(ERROR) << "patch is no file: " << PathText(name);
        return false;
      }
      item.is_patch = true;
      item.name = name.RemoveExtension().ToWString();
      item.staged = StagedNameFor(item.name);
      if (manifest) {
        auto digests = manifest->find(name.ToWString());
        if (digests == manifest->end()) {
          LOG(ERROR) << "patch not in the manifest: " << PathText(name);
          return false;
        }
        item.digests = digests->second;
      }
    } else {
      item.name = name.ToWString();
    }
    item.had_old = IsPresentAt(program_dir.Append(item.name));
    items->push_back(item);
  }
  std::sort(items->begin(), items->end(),
            [](const Item& a, const Item& b) { return a.source.ToWString() < b.source.ToWString(); });
  std::set<std::u16string> seen = reserved;
  for (const Item& item : *items) {
    if (IsProgramDataName(item.name) || IsUpdateRecordName(item.name)) {
      LOG(ERROR) << "update item would replace the user's data or the update's records: "
                 << PathText(FilePath(item.name));
      return false;
    }
    if (!IsPlainName(item.name) || (item.is_patch && !IsPlainName(item.staged)) ||
        !seen.insert(item.name).second ||
        (item.is_patch && !seen.insert(item.staged).second)) {
      LOG(ERROR) << "update item collides with another: " << PathText(FilePath(item.name));
      return false;
    }
  }
  return true;
}

// Leaves out the patches whose target the manifest shows to be the new
// version already (an earlier run of this update put it there); a target
// that is neither version refuses the package.
bool DropInstalledPatches(const FilePath& program_dir, std::vector<Item>* items) {
  std::vector<Item> left;
  for (const Item& item : *items) {
    if (item.is_patch && !item.digests.new_sha256.empty()) {
      std::string installed;
      const FilePath target = program_dir.Append(item.name);
      if (!ReadFileBytes(target, &installed, std::numeric_limits<int32_t>::max())) {
        LOG(ERROR) << "cannot read " << PathText(target);
        return false;
      }
      const std::string digest = Sha256Hex(installed);
      if (digest == item.digests.new_sha256) {
        LOG(INFO) << "already the new version: " << PathText(target);
        continue;
      }
      if (digest != item.digests.old_sha256) {
        LOG(ERROR) << "not the file the patch was made for: " << PathText(target);
        return false;
      }
    }
    left.push_back(item);
  }
  items->swap(left);
  return true;
}

// Puts one item in place, its old version kept in `backup_dir`. A file
// replaced by a file is swapped in one step, so the name never goes missing
// (the program itself stays startable); anything else is moved aside first.
bool PutInPlace(const FilePath& program_dir, const FilePath& backup_dir, const Item& item,
                UpdateFolderChanges* changes) {
  const FilePath target = program_dir.Append(item.name);
  const FilePath source = item.is_patch ? program_dir.Append(item.staged) : item.source;
  const FilePath kept = backup_dir.Append(item.name);
  if (!item.had_old)
    return changes->Rename(source, target, false);
  unsigned mode = 0;
  if (IsRegularFileAt(target, &mode) && IsRegularFileAt(source)) {
    // A zip carries no permission bits: a replaced file keeps those of the
    // file it replaces, so a new executable stays executable. One that
    // could not keep them might not start: the install fails.
    if (!item.is_patch && !changes->SetMode(source, mode))
      return false;
    return changes->KeepCopy(target, kept) && changes->Rename(source, target, true);
  }
  return changes->Rename(target, kept, false) && changes->Rename(source, target, false);
}

// Installs the unpacked package, `journal` (written, without items yet)
// growing to list them before anything of the installed program changes.
// False when the package is refused or an item cannot be put in place; the
// folder is then as it was.
bool InstallItems(const FilePath& program_dir, const FilePath& unpack_dir,
                  const std::set<std::u16string>& reserved, UpdateJournal* journal,
                  UpdateFolderChanges* changes) {
  bool has_manifest = false;
  UpdateManifest manifest;
  std::vector<Item> items;
  if (!ReadManifest(unpack_dir, &has_manifest, &manifest) ||
      !PlanItems(program_dir, unpack_dir, reserved, has_manifest ? &manifest : nullptr, &items) ||
      !DropInstalledPatches(program_dir, &items))
    return false;
  for (const Item& item : items)
    journal->items.push_back({item.name, item.had_old, item.is_patch ? item.staged : u""});
  if (!WriteUpdateJournal(program_dir, *journal, changes))
    return false;

  const FilePath backup_dir = program_dir.Append(kUpdateBackupName);
  bool ok = changes->MakeFolder(backup_dir);
  for (const Item& item : items) {
    if (!ok || !item.is_patch)
      continue;
    std::string error;
    const FilePath staged = program_dir.Append(item.staged);
    ok = changes->Next("patch into", staged) &&
         ApplyBinaryPatch(program_dir.Append(item.name), staged, item.source, item.digests,
                          &error);
    if (!ok && !error.empty()) {
      LOG(ERROR) << "patch of " << PathText(FilePath(item.name)) << " failed: " << error;
      std::fputs(error.c_str(), stdout);
      std::fflush(stdout);
    }
  }
  for (const Item& item : items)
    ok = ok && PutInPlace(program_dir, backup_dir, item, changes);
  return ok;
}

// The real path of the folder `path` (its spelling, "..", "." and links
// resolved); false when there is none.
bool RealFolderPath(const FilePath& path, std::string* real) {
  std::string native;
  if (!NativeFilePath(path, &native))
    return false;
  char* resolved = realpath(native.c_str(), nullptr);
  if (!resolved)
    return false;
  real->assign(resolved);
  free(resolved);
  return true;
}

// True when the real path `path` lies below the real folder `folder`.
bool IsBelow(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder.back() == '/' || path[folder.size()] == '/');
}

// Whether `package` may be installed into `program_dir`. The install
// empties its unpack folder `unpack_dir` first and removes it last, so
// that folder may not be the program folder, a folder above it, or one in
// it, but for the update's own: "updater", beside the update page's
// "updater.zip". Judged on the real paths, so that no spelling of them
// changes it. Sets `in_folder` for the program folder's own package.
// False (logged) for a package refused.
bool PackagePlaceAllowed(const FilePath& program_dir, const FilePath& package,
                         const FilePath& unpack_dir, bool* in_folder) {
  *in_folder = false;
  std::string program_real, package_dir_real, unpack_name;
  if (!RealFolderPath(package.DirName(), &package_dir_real))
    return true;  // No package there: the install finds none to read.
  const std::u16string unpack_base = unpack_dir.BaseName().ToWString();
  bool allowed = RealFolderPath(program_dir, &program_real) && IsPlainName(unpack_base) &&
                 NativeFilePath(FilePath(unpack_base), &unpack_name);
  if (allowed && package_dir_real == program_real) {
    *in_folder = true;
    allowed = package.BaseName().ToWString() == kUpdatePackageName;
  } else if (allowed) {
    const std::string unpack_real = package_dir_real + "/" + unpack_name;
    allowed = unpack_real != program_real && !IsBelow(program_real, unpack_real) &&
              !IsBelow(unpack_real, program_real);
  }
  if (!allowed) {
    LOG(ERROR) << "update package " << PathText(package) << " is refused: its unpack folder "
               << PathText(unpack_dir)
               << " would be the program folder, a folder above it or one in it; in the"
                  " program folder only "
               << PathText(FilePath(kUpdatePackageName)) << " is installed";
  }
  return allowed;
}

// Recovers what an earlier install left, then unpacks and installs
// `package` under a journal. REQUIRES: the update lock is held.
int InstallPackage(const FilePath& program, const FilePath& package) {
  const FilePath program_dir = program.DirName();
  const FilePath unpack_dir = package.RemoveExtension();
  UpdateFolderChanges changes;
  if (!RecoverInterruptedUpdate(program, &changes)) {
    LOG(ERROR) << "an earlier update is left half done; this one waits";
    return 1;
  }
  if (unpack_dir == package || unpack_dir.empty()) {
    LOG(ERROR) << "update package without extension: " << PathText(package);
    return 1;
  }
  bool in_folder = false;
  if (!PackagePlaceAllowed(program_dir, package, unpack_dir, &in_folder))
    return 1;
  if (!utils::CheckZipDirectory(package, PackageLimits())) {
    LOG(INFO) << "unzip updater.zip failed!";
    changes.Delete(package);
    return 1;
  }
  // The journal is there from the first change on, so that whatever this
  // run leaves, the next start removes.
  UpdateJournal journal;
  if (in_folder) {
    journal.unpack = kUpdateUnpackName;
    journal.package = kUpdatePackageName;
  }
  if (!WriteUpdateJournal(program_dir, journal, &changes)) {
    changes.Delete(package);
    return 1;
  }
  // Items left by an earlier, interrupted unpacking must never be applied.
  bool ok = changes.Delete(unpack_dir);
  if (ok && !utils::UnzipToDirectory(package, unpack_dir, PackageLimits())) {
    LOG(INFO) << "unzip updater.zip failed!";
    ok = false;
  }
  const std::set<std::u16string> reserved = {unpack_dir.BaseName().ToWString(),
                                             package.BaseName().ToWString()};
  ok = ok && InstallItems(program_dir, unpack_dir, reserved, &journal, &changes);
  journal.complete = ok;
  if (ok && WriteUpdateJournal(program_dir, journal, &changes)) {
    if (!FinishUpdateInstall(program_dir, journal, &changes))
      LOG(ERROR) << "update installed; its files go at the next start";
    return 0;
  }
  journal.complete = false;
  if (!UndoUpdateInstall(program_dir, journal, &changes)) {
    // The unpack folder and the package stay: they show the next start
    // which items the install put in place.
    LOG(ERROR) << "update could not be undone; the next start tries again";
    return 1;
  }
  // Undoing removed these where they lie in the program folder.
  changes.Delete(package);
  changes.Delete(unpack_dir);
  return 1;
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
  int result = 1;
  {
    ScopedUpdateLock lock;
    if (lock.held())
      result = InstallPackage(program, package);
    else
      LOG(ERROR) << "update lock not had; nothing installed";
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
