/*
 * Holds the update page's steps: posting the version to "upgrade.json", reading the reply into an
 * UpdateOffer, downloading and verifying the named package, and handing it over. The patch path
 * runs DownloadUpdatePackage to UpdatePackagePath(program, true), and then StartPatchUpdate
 * launches a copy of the program with "update". The full path installs "wuzo.cab" through the
 * shell. CleanupUpdateLeftovers removes the clone and cab on a later start. The functions share no
 * state: each passes what it needs through the offer and fixed file names beside the program.
 */
#include "shell/update_check.h"

#include <memory>
#include <string>

#include "base/file_util.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/string_util.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/profile.h"
#include "http/async_http.h"
#include "platform/shell/shell_execute.h"
#include "platform/windows.h"
#include "shell/file_bytes.h"
#include "shell/program_arguments.h"
#include "shell/sha256_hex.h"
#include "shell/update_journal.h"

namespace shell {

namespace {

// A package larger than this is refused without reading it.
constexpr uint64_t kMaxPackageBytes = 256ull << 20;

// For a program named "wuzo" this gives "clonewuzo", the name the clean-up later deletes.
std::u16string CloneName(const FilePath& program) {
  return u"clone" + program.BaseName().ToWString();
}

// Only web URLs may name a package: anything else (a local file, another
// protocol) is no download.
bool IsWebUrl(const std::u16string& url) {
  return StartsWith(url, u"http://", false) || StartsWith(url, u"https://", false);
}

}  // namespace

bool ParseUpdateReply(const std::string& body, UpdateOffer* offer) {
  std::unique_ptr<Value> root(JSONReader::Read(body, false));
  // A non-object body leaves `offer` untouched, so check_succeeded stays false.
  if (!root || !root->IsType(Value::TYPE_DICTIONARY))
    return false;
  const DictionaryValue* reply = static_cast<DictionaryValue*>(root.get());
  // Only the patch size decides the patch case; patch URL or digest fields without it are ignored,
  // and the plain fields are read.
  offer->patch_available = reply->HasKey(u"patch_file_size");
  const std::u16string prefix = offer->patch_available ? u"patch_" : u"";
  // The version is always read from the unprefixed field, even for a patch.
  reply->GetWideString(u"current_version", &offer->newest_version);
  reply->GetWideString(prefix + u"download_url", &offer->download_url);
  reply->GetWideString(prefix + u"remark", &offer->remark);
  reply->GetString(prefix + u"sha256", &offer->sha256);
  int64_t size = -1;
  std::u16string size_text;
  // A size may arrive as a JSON integer or as digit text. "99" gives 99, while "99x", " 99", an
  // overflowing number, 99.5 or true leave size at -1, because `size` is copied only when a
  // conversion succeeds.
  if (reply->GetInteger64(prefix + u"file_size", &size) ||
      (reply->GetWideString(prefix + u"file_size", &size_text) &&
       WideStringToInt64(size_text, &size)))
    offer->size = size;
  // Set for any object, even one with no version or URL, so callers must still check the URL, size
  // and digest.
  offer->check_succeeded = true;
  return true;
}

void CheckForUpdate(Profile* profile, HANDLE wake_event, UpdateOffer* offer) {
  DictionaryValue request;
  request.SetString(u"source", "3");
  request.SetWideString(u"version", Profile::GetFileVersion());
  std::string json;
  JSONWriter::Write(&request, false, &json);
  AsyncHttp http(profile->BuildRestUrl(u"upgrade.json"), wake_event);
  std::string response;
  int status = 0;
  // Only a transport failure clears transport_ok; check_succeeded keeps its default false.
  if (!http.PostWithRetry(json, &response, &status)) {
    LOG(INFO) << "upgrade failed with status_code " << status;
    offer->transport_ok = false;
    return;
  }
  // Statuses other than 200 leave the offer at its defaults with transport_ok true.
  // ParseUpdateReply's result is not needed here because it sets check_succeeded only on success.
  if (status == 200)
    ParseUpdateReply(response, offer);
}

bool PackageMatches(const FilePath& path, int64_t size, const std::string& sha256) {
  std::string data;
  // A missing size or digest fails before the file is read. Reading stops at 256 << 20 =
  // 268,435,456 bytes, so a larger file fails too.
  if (size < 0 || sha256.empty() || !ReadFileBytes(path, &data, kMaxPackageBytes))
    return false;
  // The size must match exactly before the digest is computed and compared.
  return static_cast<int64_t>(data.size()) == size && Sha256Matches(data, sha256);
}

bool DownloadUpdatePackage(const UpdateOffer& offer, const FilePath& target, HANDLE wake_event,
                           HWND progress_window) {
  // These checks come before any request, so a bad offer never reaches the network. The target is
  // deleted, so an earlier download at that path cannot be taken for this one.
  if (!IsWebUrl(offer.download_url) || offer.sha256.empty() || offer.size < 0) {
    LOG(ERROR) << "update offer without a web URL, size or digest";
    file_util::DeleteFilePath(target, false);
    return false;
  }
  AsyncHttp http(offer.download_url, wake_event);
  // Starting at 500 means a download that never reports a status cannot pass as 200.
  int status = 500;
  bool ok = http.DownloadFileWithRetry(target.ToWString(), &status, progress_window) &&
            status == 200;
  if (ok && !PackageMatches(target, offer.size, offer.sha256)) {
    LOG(ERROR) << "update package does not match its digest";
    ok = false;
  }
  // Any failure, whether transport, status or mismatch, removes the file, so a present target
  // always matched its offer.
  if (!ok)
    file_util::DeleteFilePath(target, false);
  return ok;
}

FilePath UpdatePackagePath(const FilePath& program, bool patch) {
  return program.DirName().Append(patch ? kUpdatePackageName : u"wuzo.cab");
}

bool StartPatchUpdate(const FilePath& program) {
  FilePath package = UpdatePackagePath(program, true);
  FilePath clone = program.DirName().Append(CloneName(program));
  std::string bytes;
  unsigned mode = 0755;
  // The clone keeps the program's file mode when ReadFileBytes reports one; otherwise it gets
  // 0755.
  if (!ReadFileBytes(program, &bytes, kMaxPackageBytes, &mode) ||
      !WriteFileBytes(clone, bytes, mode)) {
    LOG(ERROR) << "Copy clone wuzo failed!";
    return false;
  }
  std::u16string clone_path = clone.ToWString();
  // CreateProcessW may write into its command-line buffer, so a modifiable string is passed
  // through data().
  std::u16string command_line =
      QuoteProgramArguments({u"update", program.ToWString(), package.ToWString()});
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(clone_path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &info)) {
    LOG(ERROR) << "create process fail";
    return false;
  }
  // Both handles are closed at once; the clone is not waited for, and true only means it started.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

bool InstallFullPackage(const FilePath& program) {
  std::u16string cab = UpdatePackagePath(program, false).ToWString();
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.lpFile = cab.c_str();
  info.nShow = SW_SHOWNORMAL;
  // No verb is set, so the shell performs its default action on the file. False when the cab
  // cannot be handed over, for example when it does not exist.
  if (!ShellExecuteExW(&info)) {
    LOG(ERROR) << "create process fail";
    return false;
  }
  return true;
}

bool CleanupUpdateLeftovers(const FilePath& program) {
  // Both deletes run before their results are combined, so a failure on the clone still lets the
  // cab be deleted.
  bool clone_gone = file_util::DeleteFilePath(program.DirName().Append(CloneName(program)), false);
  bool cab_gone = file_util::DeleteFilePath(UpdatePackagePath(program, false), false);
  return clone_gone && cab_gone;
}

}  // namespace shell
