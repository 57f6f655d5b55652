// The update check and download behind the update page: the unsigned
// "upgrade.json" request, the download of the package it names, the check of
// that package against the size and SHA-256 digest the reply carries, and the
// hand-over to the update mode.
//
// A package is used only after it matched its digest and size: one that does
// not, or a reply without a digest, is deleted and counts as a failed
// download. Each function runs on the calling thread (the page's workers).
#ifndef WUZO_SHELL_UPDATE_CHECK_H_
#define WUZO_SHELL_UPDATE_CHECK_H_

#include <cstdint>
#include <string>

#include "base/file_path.h"
#include "platform/win_types.h"

class Profile;

namespace shell {

// What the service said about the newest version.
struct UpdateOffer {
  bool transport_ok = true;     // the request reached the service
  bool check_succeeded = false; // a newer version exists (reply 200 with an object)
  bool patch_available = false; // the offer is a patch package, not a full one
  std::u16string newest_version;
  std::u16string download_url;
  std::u16string remark;
  int64_t size = -1;            // the package's announced size, -1 when missing
  std::string sha256;           // lower-case hex, empty when missing
};

// Reads a 200 reply: each of size, URL, remark and digest from the "patch_"
// field when "patch_file_size" is there, else from the plain one. False when
// the body is no JSON object.
bool ParseUpdateReply(const std::string& body, UpdateOffer* offer);

// Posts {"source": "3", "version": <file version>} to the service's
// "upgrade.json" and fills `offer`. `wake_event` (may be null) ends the
// request early when signalled.
void CheckForUpdate(Profile* profile, HANDLE wake_event, UpdateOffer* offer);

// True when the file at `path` has exactly `size` bytes and the SHA-256
// digest `sha256` (hex, either case).
bool PackageMatches(const FilePath& path, int64_t size, const std::string& sha256);

// Downloads the offer's package to `target` (progress posted to
// `progress_window`, may be null) and checks it. True only for a 200 reply
// whose bytes match the offer; otherwise `target` is deleted.
bool DownloadUpdatePackage(const UpdateOffer& offer, const FilePath& target, HANDLE wake_event,
                           HWND progress_window);

// The package path for an offer: "updater.zip" (patch) or "wuzo.cab" in the
// program's folder.
FilePath UpdatePackagePath(const FilePath& program, bool patch);

// Copies `program` to "clone" + its name beside it and starts the copy with
// "update", the program and "updater.zip" beside it. False (logged) when
// either step fails.
bool StartPatchUpdate(const FilePath& program);

// Hands "wuzo.cab" beside `program` to the shell to install. There is no
// package installer here: the request is recorded under the device folder
// (platform/shell/shell_execute.h), and true means it was recorded.
bool InstallFullPackage(const FilePath& program);

// Deletes what an update leaves beside `program`: the clone and "wuzo.cab".
// Each is deleted on its own, and a missing one counts as deleted. True when
// both are gone.
bool CleanupUpdateLeftovers(const FilePath& program);

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_CHECK_H_
