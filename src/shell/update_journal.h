// The journal of an update's install, and the recovery that every start of
// the program and of the update mode runs before anything else.
//
// Before its first change to the program folder, an install writes
// "updater.journal" there: each item it will put in place, whether an item
// of that name was there before, and its working files. An old item is
// kept in "updater.old" (a second name of the file, or the moved folder)
// until the journal says the install is complete. A start that finds an
// unfinished journal puts every old item back and removes the new ones; a
// complete one only lacks its clean-up, which the start finishes. Either
// way the folder holds one version whole, and the journal goes last.
//
// The folder may also hold what this release's writer never leaves: a
// backup without a journal (an earlier release's install killed half-way,
// a journal removed by hand), a journal damaged from outside, or one that
// names what no install made. A start never removes the backup without
// first moving back every item of it whose name the folder lacks (but the
// update's own names, which no install keeps there); it sets a journal it
// cannot read, and a backup holding a name it cannot spell, aside (kept,
// renamed) so that later updates can install over the folder, as it does
// a backup that is no folder (a link is never followed); and it follows a
// journal it can read only as far as the backup, the install's unpack
// folder ("updater"), the package beside it ("updater.zip") and its staged
// names bear it out.
// Whatever a journal says, a start never removes the program, the user's
// data (IsProgramDataName) nor the update's own files as an item of it.
//
// Recovery and installs take the update lock (a named mutex of the program
// folder), so a start never undoes an install that is still running.
#ifndef WUZO_SHELL_UPDATE_JOURNAL_H_
#define WUZO_SHELL_UPDATE_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_path.h"
#include "platform/win_types.h"

namespace shell {

class UpdateFolderChanges;

// Names in the program folder.
inline constexpr char16_t kUpdateJournalName[] = u"updater.journal";
// The journal is written under this name first.
inline constexpr char16_t kUpdateJournalTempName[] = u"updater.journal.tmp";
inline constexpr char16_t kUpdateBackupName[] = u"updater.old";
// A journal that cannot be read is kept under this name, or under it with
// "-2", "-3", ... when taken.
inline constexpr char16_t kUpdateDamagedJournalName[] = u"updater.journal.damaged";
// So is a backup holding a name this system cannot spell, which could not
// be emptied.
inline constexpr char16_t kUpdateKeptBackupName[] = u"updater.old.kept";
// The package the update page downloads beside the program, and the folder
// an install of it unpacks into.
inline constexpr char16_t kUpdatePackageName[] = u"updater.zip";
inline constexpr char16_t kUpdateUnpackName[] = u"updater";

// One top-level item of the program folder that the install puts in place.
struct JournalItem {
  std::u16string name;
  bool had_old = false;    // an item of that name was there before
  std::u16string staged;   // a patch's output beside it ("wuzo.BAK"), or empty
};

struct UpdateJournal {
  bool complete = false;
  std::vector<JournalItem> items;
  // The unpack folder and the package, kUpdateUnpackName and
  // kUpdatePackageName when the package is the program folder's own (empty
  // otherwise): removed with the rest of the install's files.
  std::u16string unpack;
  std::u16string package;
};

// The largest journal read or written. Packages are limited so that theirs
// stays far below it (update_process.h); the writer refuses anything
// larger, so that every journal written can be read back.
inline constexpr uint64_t kMaxUpdateJournalBytes = 16 << 20;

// The name a patch of the item `name` is written to before it replaces the
// item: its extension replaced by ".BAK", or ".BAK" appended without one.
std::u16string StagedNameFor(const std::u16string& name);

// True when `name` can only name an entry of the program folder itself:
// not empty, not "." or "..", without separators.
bool IsPlainName(const std::u16string& name);

// True for the names that record an update in the program folder: its
// journal (and what it is written as first), its backup, and the journals
// and backups set aside. No install puts an item there under these names.
bool IsUpdateRecordName(const std::u16string& name);

// True for the names of the program folder that hold the user's data and
// the phone's (ASCII case ignored): the databases with the files SQLite
// keeps beside them, "device" and "debug.log". No update replaces or
// removes them.
bool IsProgramDataName(const std::u16string& name);

// Writes the journal into `program_dir`, replacing the one there in one
// step. False, with nothing written, for a journal over
// kMaxUpdateJournalBytes.
bool WriteUpdateJournal(const FilePath& program_dir, const UpdateJournal& journal,
                        UpdateFolderChanges* changes);

enum JournalState { kNoJournal, kJournalRead, kJournalDamaged };

// Reads the journal of `program_dir`. A journal that cannot be read whole
// or names anything but plain names is damaged, and nothing is done by it.
JournalState ReadUpdateJournal(const FilePath& program_dir, UpdateJournal* journal);

// Puts every item back as it was before the install, then removes the
// install's files and last the journal. False (the journal stays, for the
// next start to try again) when an item could not be put back or a file
// could not be removed.
bool UndoUpdateInstall(const FilePath& program_dir, const UpdateJournal& journal,
                       UpdateFolderChanges* changes);

// Removes the kept old items and the install's other files, then the
// journal. A kept item whose name the program folder lacks is moved back
// first. False (the journal stays) when one of them could not be removed.
bool FinishUpdateInstall(const FilePath& program_dir, const UpdateJournal& journal,
                         UpdateFolderChanges* changes);

// Undoes an unfinished install of the folder of `program` (the installed
// program) or finishes a complete one, as far as the folder bears its
// journal out; sets a damaged journal aside; and removes a backup folder
// left without a journal once every item of it that the folder lacks is
// back, or sets it aside when it holds a name that cannot be spelled or is
// no folder (each step logged). REQUIRES: the update lock is held. True when no install is
// left half done (there was none, or it was undone, finished or its
// journal or backup set aside); false for a recovery that failed (the
// journal and backup stay for the next start), when no new install may
// begin.
bool RecoverInterruptedUpdate(const FilePath& program, UpdateFolderChanges* changes);

// Takes the update lock (waiting at most a minute for an install in
// another process) and recovers. A start goes on whatever this returns.
bool RecoverInterruptedUpdate(const FilePath& program);

// The update lock, held for the object's life when `held()`.
class ScopedUpdateLock {
 public:
  ScopedUpdateLock();
  ~ScopedUpdateLock();
  ScopedUpdateLock(const ScopedUpdateLock&) = delete;
  ScopedUpdateLock& operator=(const ScopedUpdateLock&) = delete;

  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_JOURNAL_H_
