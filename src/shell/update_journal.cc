#include "shell/update_journal.h"

#include <memory>
#include <string>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "platform/windows.h"
#include "shell/file_bytes.h"
#include "shell/shell_names.h"
#include "shell/update_folder_changes.h"

namespace shell {

const char16_t kUpdateJournalName[] = u"updater.journal";
const char16_t kUpdateJournalTempName[] = u"updater.journal.tmp";
const char16_t kUpdateBackupName[] = u"updater.old";

namespace {

constexpr DWORD kUpdateLockWaitMs = 60000;

FilePath JournalPath(const FilePath& program_dir) {
  return program_dir.Append(kUpdateJournalName);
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

// Removes what the install added beside the items, and last the journal.
bool RemoveInstallFiles(const FilePath& program_dir, const UpdateJournal& journal,
                        UpdateFolderChanges* changes) {
  bool ok = changes->Delete(program_dir.Append(kUpdateBackupName));
  for (const JournalItem& item : journal.items) {
    if (!item.staged.empty())
      ok = changes->Delete(program_dir.Append(item.staged)) && ok;
  }
  for (const std::u16string& name : {journal.unpack, journal.package}) {
    if (!name.empty())
      ok = changes->Delete(program_dir.Append(name)) && ok;
  }
  ok = changes->Delete(program_dir.Append(kUpdateJournalTempName)) && ok;
  return ok && changes->Delete(JournalPath(program_dir));
}

}  // namespace

bool IsPlainName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(u"/\\") == std::u16string::npos &&
         name.find(u'\0') == std::u16string::npos;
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
    if (IsPresentAt(kept)) {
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

bool RecoverInterruptedUpdate(const FilePath& program_dir, UpdateFolderChanges* changes) {
  UpdateJournal journal;
  switch (ReadUpdateJournal(program_dir, &journal)) {
    case kNoJournal: {
      // A first journal cut short before its rename: nothing was changed.
      // A backup goes before its journal and comes after it, so one
      // without a journal holds nothing any item needs; left, it would
      // stand in the way of every later update.
      const FilePath backup_dir = program_dir.Append(kUpdateBackupName);
      if (IsPresentAt(backup_dir))
        LOG(WARNING) << "removing an update backup that no journal describes: "
                     << PathText(backup_dir);
      return changes->Delete(program_dir.Append(kUpdateJournalTempName)) &&
             changes->Delete(backup_dir);
    }
    case kJournalDamaged:
      LOG(ERROR) << "update journal cannot be read; the folder stays as it is: "
                 << PathText(JournalPath(program_dir));
      return false;
    case kJournalRead:
      break;
  }
  if (journal.complete) {
    LOG(INFO) << "finishing a complete update";
    return FinishUpdateInstall(program_dir, journal, changes);
  }
  LOG(INFO) << "undoing an unfinished update";
  return UndoUpdateInstall(program_dir, journal, changes);
}

bool RecoverInterruptedUpdate(const FilePath& program_dir) {
  ScopedUpdateLock lock;
  if (!lock.held()) {
    LOG(ERROR) << "update lock not had; no recovery";
    return false;
  }
  UpdateFolderChanges changes;
  return RecoverInterruptedUpdate(program_dir, &changes);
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
