// The changes an update makes to the program folder, each one on the disk
// before the next begins (files flushed, renames flushed into their folder),
// so that a power cut between any two leaves the folder as the update's
// journal describes it.
//
// Every change first passes a fault point that tests arm through the
// environment: WUZO_UPDATE_FAULT="exit N" ends the process with
// kUpdateFaultExitCode just before the N-th change of an object (as a power
// cut would), "fail N" makes the N-th change fail as a full disk would, and
// "fail N M ..." each of the changes listed.
// Changes that find nothing to do are no change and pass no fault point.
// Each change is logged with its number before it is made, so debug.log
// tells how far an install or a recovery came. One object per install or
// recovery, on one thread.
#ifndef WUZO_SHELL_UPDATE_FOLDER_CHANGES_H_
#define WUZO_SHELL_UPDATE_FOLDER_CHANGES_H_

#include <set>
#include <string>
#include <string_view>

#include "base/file_path.h"

namespace shell {

inline constexpr int kUpdateFaultExitCode = 86;

// What a path names, seen without following a symbolic link: anything, a
// regular file (whose permission bits go to `mode` when given), a folder,
// or a symbolic link.
bool IsPresentAt(const FilePath& path);
bool IsRegularFileAt(const FilePath& path, unsigned* mode = nullptr);
bool IsFolderAt(const FilePath& path);
bool IsLinkAt(const FilePath& path);

// A path as the update's log lines show it.
std::string PathText(const FilePath& path);

class UpdateFolderChanges {
 public:
  UpdateFolderChanges();
  UpdateFolderChanges(const UpdateFolderChanges&) = delete;
  UpdateFolderChanges& operator=(const UpdateFolderChanges&) = delete;

  // Logs a change the caller makes itself, as `what` and the path it
  // makes, and passes its fault point; false when that change is to fail.
  bool Next(const std::string& what, const FilePath& path);

  // Creates the folder `path`, whose parent exists.
  bool MakeFolder(const FilePath& path);

  // Renames `from` to `to`. With `replace` a file at `to` is replaced in
  // one step; without it, anything at `to` fails the rename.
  bool Rename(const FilePath& from, const FilePath& to, bool replace);

  // Makes `to` a second name of the file `from`; where the file system has
  // no such names, a flushed copy that appears under `to` only when whole.
  bool KeepCopy(const FilePath& from, const FilePath& to);

  // Writes `data` to `path` under a temporary name beside it and renames it
  // over `path`: `path` holds the old content or the new one, whole.
  bool ReplaceFile(const FilePath& path, std::string_view data);

  // Gives the file `path` the permission bits `mode`; no change when it
  // has them already.
  bool SetMode(const FilePath& path, unsigned mode);

  // Deletes a file, or a folder with everything in it. No change when
  // nothing is there, nor when the name is longer than any its folder
  // holds.
  bool Delete(const FilePath& path);

 private:
  int changes_ = 0;
  std::set<int> fault_at_;
  bool fault_exits_ = false;
};

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_FOLDER_CHANGES_H_
