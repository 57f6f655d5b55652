/*
 * Validates the request, maps lpFile to a native path and checks that the file is there, then
 * appends the verb and that path to the shell's log file; success means only that the log line was
 * flushed and the file closed.
 */
#include "platform/shell/shell_execute.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info || !info->lpFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string native;
  // A path that cannot be mapped returns FALSE without setting a last error here; whatever
  // NativePath left stands.
  if (!platform::NativePath(info->lpFile, &native))
    return FALSE;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::u16string verb_wide = info->lpVerb ? info->lpVerb : u"open";
  std::string verb;
  // The verb is logged as UTF-8 beside the native path, so a null lpVerb is written as "open".
  platform::Utf16ToUtf8(verb_wide.data(), verb_wide.size(), &verb);
  std::string log = platform::DeviceFolder("shell") + "/executed.txt";
  FILE* out = std::fopen(log.c_str(), "a");
  if (!out) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::fprintf(out, "%s %s\n", verb.c_str(), native.c_str());
  // A buffered write can fail only when it is flushed, so the result of fclose, not of fprintf,
  // decides success.
  bool written = std::fclose(out) == 0;
  if (!written)
    SetLastError(ERROR_GEN_FAILURE);
  return written ? TRUE : FALSE;
}
