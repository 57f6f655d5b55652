/*
 * Provides the open-file dialog and camera capture, driven by files in the device folders.
 * GetOpenFileNameW answers with the path written in files/choice. SHCameraCapture copies
 * camera/view.jpg into the requested folder, named from camera/save_as or else the caller's
 * default name; a camera/cancel file makes it cancel instead. Each outcome is appended to the
 * device's events record, and CommDlgExtendedError reports the calling thread's last
 * GetOpenFileNameW error.
 */
#include "platform/shell/picture_dialogs.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "platform/phone/phone_record.h"
#include "platform/storage/file_name_mapping.h"

namespace {

// Kept per thread and cleared at the start of each GetOpenFileNameW, so a later success reports 0.
thread_local DWORD g_dialog_error = 0;

// The first line of DeviceFolder(sub)/file; empty when there is none.
std::string FirstLine(const std::string& sub, const char* file) {
  std::ifstream in(platform::DeviceFolder(sub) + "/" + file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

bool Exists(const std::string& path) {
  std::error_code error;
  // The error_code form returns false instead of throwing when the path cannot be checked.
  return std::filesystem::exists(path, error);
}

size_t WideLength(LPCWSTR text) {
  // Counts UTF-16 units up to the terminator; `text` must not be null.
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  g_dialog_error = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW) || !ofn->lpstrFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string chosen = FirstLine("files", "choice");
  // A missing or empty choice file counts as a cancel: FALSE, with the extended error left at 0.
  if (chosen.empty()) {
    platform::AppendPhoneRecord("files", "events", "open cancelled");
    return FALSE;
  }
  const std::u16string path = platform::PlatformPath(chosen);
  // nMaxFile counts the terminator, so a 10-unit path needs nMaxFile of at least 11.
  if (path.size() + 1 > ofn->nMaxFile) {
    g_dialog_error = FNERR_BUFFERTOOSMALL;
    platform::AppendPhoneRecord("files", "events", "open too long " + chosen);
    return FALSE;
  }
  // Copies the path without a terminator; the next line adds it.
  path.copy(ofn->lpstrFile, path.size());
  ofn->lpstrFile[path.size()] = 0;
  platform::AppendPhoneRecord("files", "events", "open " + chosen);
  return TRUE;
}

DWORD CommDlgExtendedError() {
  return g_dialog_error;
}

HRESULT SHCameraCapture(PSHCAMERACAPTURE capture) {
  if (!capture || capture->cbSize != sizeof(SHCAMERACAPTURE) ||
      capture->Mode != CAMERACAPTURE_MODE_STILL || !capture->pszInitialDir) {
    return E_INVALIDARG;
  }
  std::string folder;
  // Refused when the folder cannot be mapped to a native path.
  if (!platform::NativePath(capture->pszInitialDir, &folder)) return E_INVALIDARG;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string camera = platform::DeviceFolder("camera");
  if (Exists(camera + "/cancel")) {
    platform::AppendPhoneRecord("camera", "events", "cancelled");
    return S_FALSE;
  }
  std::string name = FirstLine("camera", "save_as");
  // A name in save_as wins over pszDefaultFileName.
  if (name.empty() && capture->pszDefaultFileName) {
    const size_t length = WideLength(capture->pszDefaultFileName);
    platform::Utf16ToUtf8(capture->pszDefaultFileName, length, &name);
  }
  // A name is a name: anything that would leave the folder is refused.
  if (name.empty() || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name == "." || name == "..") {
    // For example, "../x.jpg", "a\\b" or ".." all become photo.jpg.
    name = "photo.jpg";
  }
  const std::string target = folder + "/" + name;
  std::error_code error;
  // A missing view and a failed copy both give E_FAIL; overwrite_existing lets the same name be
  // captured twice.
  if (!Exists(camera + "/view.jpg") ||
      !std::filesystem::copy_file(camera + "/view.jpg", target,
                                  std::filesystem::copy_options::overwrite_existing, error)) {
    platform::AppendPhoneRecord("camera", "events", "failed " + target);
    return E_FAIL;
  }
  const std::u16string path = platform::PlatformPath(target);
  // szFile holds MAX_PATH units including the terminator; a longer path gives E_FAIL after the
  // file has already been copied.
  if (path.size() + 1 > MAX_PATH) return E_FAIL;
  path.copy(capture->szFile, path.size());
  capture->szFile[path.size()] = 0;
  platform::AppendPhoneRecord("camera", "events", "captured " + target);
  return S_OK;
}
