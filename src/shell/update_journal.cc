#include "shell/update_journal.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/string_util.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "platform/windows.h"
#include "shell/file_bytes.h"
#include "shell/shell_names.h"
#include "shell/update_folder_changes.h"
#include "utils/name_for_log.h"
#include "utils/zip_extract.h"

namespace shell {

namespace {

constexpr DWORD kUpdateLockWaitMs = 60000;
// Journals or backups kept side by side under one name before a start
// gives up setting one more aside (and leaves it where it is).
constexpr int kMaxKeptAside = 100;

// True when `name` is one SetAside gives for `kept`: `kept` itself, or it
// followed by "-" and a number from 2 to kMaxKeptAside.
bool IsKeptAsideName(const std::u16string& name, const std::u16string& kept) {
  if (name == kept)
    return true;
  int n = 0;
  return StartsWith(name, kept + u"-", true) &&
         WideStringToInt(name.substr(kept.size() + 1), &n) && n >= 2 && n <= kMaxKeptAside &&
         name == kept + u"-" + IntToWString(n);
}

// The update's own names: its records, and the update page's package with
// its unpack folder.
bool IsUpdateOwnName(const std::u16string& name) {
  return IsUpdateRecordName(name) || name == kUpdatePackageName || name == kUpdateUnpackName;
}

// The names of the program's own files: the installed program, and the
// file this process runs from (the update page's copy, in the update mode).
std::set<std::u16string> ProgramNames(const FilePath& program) {
  std::set<std::u16string> names = {program.BaseName().ToWString()};
  char16_t running[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, running, MAX_PATH + 1);
  if (length > 0 && length <= MAX_PATH)
    names.insert(FilePath(std::u16string(running, length)).BaseName().ToWString());
  return names;
}

FilePath JournalPath(const FilePath& program_dir) {
  return program_dir.Append(kUpdateJournalName);
}

// True when the backup folder of `program_dir` holds an item `name`. A
// backup that is no folder holds nothing an install kept: one that is a
// link is never followed out of the program folder.
bool BackupHolds(const FilePath& program_dir, const std::u16string& name) {
  const FilePath backup_dir = program_dir.Append(kUpdateBackupName);
  return IsFolderAt(backup_dir) && IsPresentAt(backup_dir.Append(name));
}

// Reads the optional plain name `key` of `record` into `out`; false when it
// is there but no plain name.
bool ReadOptionalName(const DictionaryValue& record, const std::u16string& key,
                      std::u16string* out) {
  Value* value = nullptr;
  if (!record.GetByKey(key, &value))
    return true;
  std::string text;
  if (!value->GetAsString(&text))
    return false;
  *out = UTF8ToWide(text);
  return IsPlainName(*out) && WideToUTF8(*out) == text;
}

bool ParseJournal(const std::string& text, UpdateJournal* journal) {
  std::unique_ptr<Value> root(JSONReader::Read(text, false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY))
    return false;
  const DictionaryValue& top = *static_cast<DictionaryValue*>(root.get());
  std::string state;
  if (!top.GetString(u"state", &state) || (state != "installing" && state != "complete"))
    return false;
  journal->complete = state == "complete";
  ListValue* items = nullptr;
  if (!top.GetList(u"items", &items) || !ReadOptionalName(top, u"unpack", &journal->unpack) ||
      !ReadOptionalName(top, u"package", &journal->package))
    return false;
  for (size_t i = 0; i < items->GetSize(); ++i) {
    DictionaryValue* record = nullptr;
    JournalItem item;
    if (!items->GetDictionary(i, &record) || !record->GetBoolean(u"had_old", &item.had_old) ||
        !ReadOptionalName(*record, u"name", &item.name) || item.name.empty() ||
        !ReadOptionalName(*record, u"staged", &item.staged))
      return false;
    journal->items.push_back(item);
  }
  return true;
}

// Renames the item `name` of the program folder to the first free one of
// `kept`, `kept`-2, ...: kept for whoever looks into it, and out of the way
// of every later update. The log line says `what` is set aside, where it
// is kept, and then `after`.
bool SetAside(const FilePath& program_dir, const std::u16string& name, const std::u16string& kept,
              const std::string& what, const std::string& after, UpdateFolderChanges* changes) {
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    const FilePath aside = program_dir.Append(n > 1 ? kept + u"-" + IntToWString(n) : kept);
    if (IsPresentAt(aside))
      continue;
    LOG(ERROR) << what << "; it is kept as " << PathText(aside) << after;
    return changes->Rename(program_dir.Append(name), aside, false);
  }
  LOG(ERROR) << what << ", nor can it be set aside beside " << kMaxKeptAside
             << " others: " << PathText(program_dir.Append(name));
  return false;
}

// Removes the backup folder, first moving back each item of it whose name
// the program folder lacks: an earlier release's install killed half-way,
// or a journal lost or damaged, may have left there the only copy of an
// item. The update's own names are never moved back: no install keeps
// them there, and a journal among them would be read as the folder's own.
// A name this system cannot spell cannot be moved back nor removed with
// certainty: once every other item is back, the backup is set aside whole
// with it, as is a backup that is no folder. False (the backup stays) when an item cannot be moved back or
// the backup cannot be removed or set aside.
bool ClearBackup(const FilePath& program_dir, UpdateFolderChanges* changes) {
  const FilePath backup_dir = program_dir.Append(kUpdateBackupName);
  if (!IsPresentAt(backup_dir))
    return true;
  // No install makes anything but a folder there: what a hand or another
  // program put under the name (a link is never followed) is kept as it is.
  if (!IsFolderAt(backup_dir)) {
    return SetAside(program_dir, kUpdateBackupName, kUpdateKeptBackupName,
                    "update backup is no folder", "; later updates install", changes);
  }
  // Listed natively: a package's long names make paths the file layer
  // refuses, and an item missed here would be lost with the folder.
  std::vector<std::string> names;
  std::string native;
  std::error_code error;
  if (!NativeFilePath(backup_dir, &native))
    return false;
  std::filesystem::directory_iterator entry(native, error), end;
  for (; !error && entry != end; entry.increment(error))
    names.push_back(entry->path().filename().string());
  if (error) {
    LOG(ERROR) << "update backup cannot be listed: " << error.message();
    return false;
  }
  bool ok = true;
  bool unnamed = false;
  for (const std::string& name : names) {
    const std::u16string wide = UTF8ToWide(name);
    if (!IsPlainName(wide) || WideToUTF8(wide) != name) {
      LOG(ERROR) << "update backup item cannot be named: " << utils::NameForLog(name);
      unnamed = true;
      continue;
    }
    const FilePath target = program_dir.Append(wide);
    if (IsPresentAt(target))
      continue;
    if (IsUpdateOwnName(wide)) {
      LOG(WARNING) << "not putting back the update's own " << PathText(target)
                   << " from the update backup";
      continue;
    }
    LOG(WARNING) << "putting back an item only the update backup holds: " << PathText(target);
    ok = changes->Rename(backup_dir.Append(wide), target, false) && ok;
  }
  if (!ok) {
    LOG(ERROR) << "the update backup stays: " << PathText(backup_dir);
    return false;
  }
  if (unnamed) {
    return SetAside(program_dir, kUpdateBackupName, kUpdateKeptBackupName,
                    "update backup holds items whose names cannot be spelled",
                    " with them; every other item of it is back, and later updates install",
                    changes);
  }
  LOG(INFO) << "removing the update backup: " << PathText(backup_dir);
  return changes->Delete(backup_dir);
}

// Removes what the install added beside the items, and last the journal.
bool RemoveInstallFiles(const FilePath& program_dir, const UpdateJournal& journal,
                        UpdateFolderChanges* changes) {
  bool ok = ClearBackup(program_dir, changes);
  for (const JournalItem& item : journal.items) {
    if (!item.staged.empty())
      ok = changes->Delete(program_dir.Append(item.staged)) && ok;
  }
  if (!journal.unpack.empty())
    ok = changes->Delete(program_dir.Append(journal.unpack)) && ok;
  // The package goes once the unpack folder is gone: a start that finds
  // the folder takes the package beside it as the sign that it is the
  // install's (HoldToTheFolder).
  if (ok && !journal.package.empty())
    ok = changes->Delete(program_dir.Append(journal.package));
  ok = changes->Delete(program_dir.Append(kUpdateJournalTempName)) && ok;
  return ok && changes->Delete(JournalPath(program_dir));
}

// The top-level names of the entries of `package`, as unpacking makes
// them; false (logged) when its directory cannot be read.
bool ReadPackageNames(const FilePath& package, std::set<std::u16string>* names) {
  std::vector<std::u16string> paths;
  if (!utils::CheckZipDirectory(package, utils::ZipLimits(), &paths)) {
    LOG(WARNING) << "update package cannot be read: " << PathText(package);
    return false;
  }
  for (const std::u16string& path : paths)
    names->insert(path.substr(0, path.find(u'/')));
  return true;
}

// Holds a journal read from the disk to what the folder bears out, since a
// hand or another release may have written it. The unpack folder and the
// package are removed only as an install leaves them: the update's own
// "updater" folder beside "updater.zip", a zip that reads (the package
// goes last); any other pair (the theme pack's, or a zip beside any folder)
// stays. A new item is removed only when that unpack folder and that
// package show that the install took it from there: the package lists it
// and the folder no longer holds it. A staged file goes only under the
// name an install gives the item's patch output. Items naming the user's
// data or the update's own names, which no install puts in place, are
// left out, the program is never removed as a new item nor replaced by
// what is no file, and an item named twice is one item. Whatever else the journal names stays as it is,
// logged.
void HoldToTheFolder(const FilePath& program, UpdateJournal* journal) {
  const FilePath program_dir = program.DirName();
  const std::set<std::u16string> program_names = ProgramNames(program);
  auto programs_or_data = [&](const std::u16string& name) {
    return program_names.count(name) > 0 || IsProgramDataName(name) || IsUpdateRecordName(name);
  };
  const FilePath unpack_dir = program_dir.Append(journal->unpack);
  const FilePath package = program_dir.Append(journal->package);
  const bool as_left =
      journal->unpack == kUpdateUnpackName && journal->package == kUpdatePackageName &&
      !programs_or_data(journal->unpack) && !programs_or_data(journal->package) &&
      (IsFolderAt(unpack_dir) || !IsPresentAt(unpack_dir));
  std::set<std::u16string> listed;
  bool working_files = false;
  if (as_left && !IsPresentAt(package) && !IsPresentAt(unpack_dir)) {
    // Both gone: the install's clean-up came this far.
  } else if (as_left) {
    working_files = IsRegularFileAt(package) && ReadPackageNames(package, &listed);
    if (!working_files) {
      LOG(WARNING) << "update package " << PathText(package)
                   << " is missing or cannot be read: nothing shows which new items the update"
                      " put in place; they stay, with its unpack folder";
    }
  } else if (!journal->unpack.empty() || !journal->package.empty()) {
    LOG(WARNING) << "update journal names no unpack folder and package as an install leaves"
                    " them; they stay";
  }
  const bool unpacked = working_files && IsFolderAt(unpack_dir);
  const std::u16string unpack_name = journal->unpack, package_name = journal->package;
  if (!working_files) {
    journal->unpack.clear();
    journal->package.clear();
  }
  std::vector<JournalItem> held;
  std::map<std::u16string, size_t> held_at;
  for (JournalItem item : journal->items) {
    const FilePath target = program_dir.Append(item.name);
    if (IsProgramDataName(item.name) || IsUpdateOwnName(item.name) ||
        item.name == unpack_name || item.name == package_name) {
      LOG(WARNING) << "update journal names " << PathText(target)
                   << ", which no install puts in place; it stays";
      continue;
    }
    // The program's file is kept as a file (or as the link it was): what
    // else the backup holds under its name is no old version of it.
    const FilePath kept = program_dir.Append(kUpdateBackupName).Append(item.name);
    if (program_names.count(item.name) > 0 && BackupHolds(program_dir, item.name) &&
        !IsRegularFileAt(kept) && !IsLinkAt(kept)) {
      LOG(WARNING) << "the update backup's " << PathText(kept)
                   << " is no file: the program stays as it is";
      continue;
    }
    // An install takes a new item from the unpack folder in one rename.
    const bool taken = item.staged.empty() && unpacked && listed.count(item.name) > 0 &&
                       !IsPresentAt(unpack_dir.Append(item.name));
    if (!item.had_old && IsPresentAt(target) &&
        (program_names.count(item.name) > 0 ||
         (!BackupHolds(program_dir, item.name) && !taken))) {
      LOG(WARNING) << "nothing shows that the update put " << PathText(target)
                   << " there; it stays";
      // As an item that was there before the install, it is left alone.
      item.had_old = true;
    }
    if (!item.staged.empty() &&
        (item.staged != StagedNameFor(item.name) || programs_or_data(item.staged))) {
      LOG(WARNING) << "update journal names " << PathText(FilePath(item.staged))
                   << " as the patch output for " << PathText(target) << "; it stays";
      item.staged.clear();
    }
    // An install lists an item once. Followed twice, a name's old version
    // put back for one would go as the new one of the other: it is one
    // item, with an old version when either says so.
    auto earlier = held_at.find(item.name);
    if (earlier != held_at.end()) {
      LOG(WARNING) << "update journal names " << PathText(target) << " twice";
      JournalItem& first = held[earlier->second];
      first.had_old = first.had_old || item.had_old;
      if (first.staged.empty())
        first.staged = item.staged;
      continue;
    }
    held_at[item.name] = held.size();
    held.push_back(item);
  }
  journal->items.swap(held);
}

}  // namespace

std::u16string StagedNameFor(const std::u16string& name) {
  const FilePath target(name);
  return (target.Extension().empty() ? FilePath(name + u".BAK")
                                     : target.ReplaceExtension(u".BAK"))
      .ToWString();
}

bool IsPlainName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(u"/\\") == std::u16string::npos &&
         name.find(u'\0') == std::u16string::npos;
}

bool IsUpdateRecordName(const std::u16string& name) {
  return name == kUpdateJournalName || name == kUpdateJournalTempName ||
         name == kUpdateBackupName || IsKeptAsideName(name, kUpdateDamagedJournalName) ||
         IsKeptAsideName(name, kUpdateKeptBackupName);
}

bool IsProgramDataName(const std::u16string& name) {
  if (!IsStringASCII(name))
    return false;
  const std::string text = WideToASCII(name);
  if (LowerCaseEqualsASCII(text, "device") || LowerCaseEqualsASCII(text, "debug.log"))
    return true;
  // SQLite keeps a database's rollback journal, write-ahead log and its
  // index beside it: removing one of them loses or damages the database.
  for (const char* database : {"profile.db", "contact.db", "wuzo.db", "phone.db"}) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      if (LowerCaseEqualsASCII(text, (std::string(database) + suffix).c_str()))
        return true;
    }
  }
  return false;
}

bool WriteUpdateJournal(const FilePath& program_dir, const UpdateJournal& journal,
                        UpdateFolderChanges* changes) {
  DictionaryValue top;
  top.SetString(u"state", journal.complete ? "complete" : "installing");
  ListValue* items = new ListValue;
  top.Set(u"items", items);
  for (const JournalItem& item : journal.items) {
    DictionaryValue* record = new DictionaryValue;
    record->SetWideString(u"name", item.name);
    record->SetByKey(u"had_old", Value::CreateBooleanValue(item.had_old));
    if (!item.staged.empty())
      record->SetWideString(u"staged", item.staged);
    items->Append(record);
  }
  if (!journal.unpack.empty())
    top.SetWideString(u"unpack", journal.unpack);
  if (!journal.package.empty())
    top.SetWideString(u"package", journal.package);
  std::string text;
  JSONWriter::Write(&top, false, &text);
  // Written, it could not be read back: the next start would find a damaged
  // journal. The install stops before its first change instead.
  if (text.size() > kMaxUpdateJournalBytes) {
    LOG(ERROR) << "update journal of " << text.size() << " bytes, more than "
               << kMaxUpdateJournalBytes;
    return false;
  }
  return changes->ReplaceFile(JournalPath(program_dir), text);
}

JournalState ReadUpdateJournal(const FilePath& program_dir, UpdateJournal* journal) {
  const FilePath path = JournalPath(program_dir);
  if (!IsPresentAt(path))
    return kNoJournal;
  std::string text;
  *journal = UpdateJournal();
  if (!ReadFileBytes(path, &text, kMaxUpdateJournalBytes) || !ParseJournal(text, journal)) {
    *journal = UpdateJournal();
    return kJournalDamaged;
  }
  return kJournalRead;
}

bool UndoUpdateInstall(const FilePath& program_dir, const UpdateJournal& journal,
                       UpdateFolderChanges* changes) {
  const FilePath backup_dir = program_dir.Append(kUpdateBackupName);
  bool whole = true;
  for (auto it = journal.items.rbegin(); it != journal.items.rend(); ++it) {
    const FilePath target = program_dir.Append(it->name);
    const FilePath kept = backup_dir.Append(it->name);
    bool ok = true;
    if (BackupHolds(program_dir, it->name)) {
      // A kept file goes back over the new one in one step (when the new
      // one is not in place yet, both are names of the old file and nothing
      // changes); anything else first makes room.
      if (!IsRegularFileAt(kept) || (IsPresentAt(target) && !IsRegularFileAt(target)))
        ok = changes->Delete(target);
      ok = ok && changes->Rename(kept, target, true);
    } else if (!it->had_old) {
      ok = changes->Delete(target);
    }
    // An old item that was not kept yet was never touched.
    if (!ok)
      LOG(ERROR) << "cannot put back " << PathText(target);
    whole = whole && ok;
  }
  return whole && RemoveInstallFiles(program_dir, journal, changes);
}

bool FinishUpdateInstall(const FilePath& program_dir, const UpdateJournal& journal,
                         UpdateFolderChanges* changes) {
  return RemoveInstallFiles(program_dir, journal, changes);
}

bool RecoverInterruptedUpdate(const FilePath& program, UpdateFolderChanges* changes) {
  const FilePath program_dir = program.DirName();
  UpdateJournal journal;
  switch (ReadUpdateJournal(program_dir, &journal)) {
    case kJournalDamaged:
      // Nothing can be undone by it; left, it would stop every later
      // update. What the backup alone holds goes back below.
      if (!SetAside(program_dir, kUpdateJournalName, kUpdateDamagedJournalName,
                    "update journal cannot be read",
                    ", what the update backup alone holds is put back, and items of two"
                    " versions may stay side by side until the next update",
                    changes))
        return false;
      [[fallthrough]];
    case kNoJournal: {
      // A first journal cut short before its rename: nothing was changed.
      // A backup without a journal comes from an earlier release's install
      // killed half-way, or from a journal removed or damaged: it may hold
      // the only copy of an item, which goes back before the backup goes.
      const FilePath backup_dir = program_dir.Append(kUpdateBackupName);
      if (IsFolderAt(backup_dir))
        LOG(WARNING) << "removing an update backup that no journal describes: "
                     << PathText(backup_dir);
      return changes->Delete(program_dir.Append(kUpdateJournalTempName)) &&
             ClearBackup(program_dir, changes);
    }
    case kJournalRead:
      break;
  }
  HoldToTheFolder(program, &journal);
  if (journal.complete) {
    LOG(INFO) << "finishing a complete update";
    return FinishUpdateInstall(program_dir, journal, changes);
  }
  LOG(INFO) << "undoing an unfinished update";
  return UndoUpdateInstall(program_dir, journal, changes);
}

bool RecoverInterruptedUpdate(const FilePath& program) {
  ScopedUpdateLock lock;
  if (!lock.held()) {
    LOG(ERROR) << "update lock not had; no recovery";
    return false;
  }
  UpdateFolderChanges changes;
  return RecoverInterruptedUpdate(program, &changes);
}

ScopedUpdateLock::ScopedUpdateLock() {
  mutex_ = CreateMutexW(nullptr, FALSE, kUpdateMutexName);
  if (!mutex_)
    return;
  DWORD waited = WaitForSingleObject(mutex_, kUpdateLockWaitMs);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

ScopedUpdateLock::~ScopedUpdateLock() {
  if (held_)
    ReleaseMutex(mutex_);
  if (mutex_)
    CloseHandle(mutex_);
}

}  // namespace shell
