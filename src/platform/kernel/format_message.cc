/*
 * Serves FormatMessageW from a fixed table of texts for the error codes this layer sets, and
 * provides LocalAlloc and LocalFree over malloc and free. A message is looked up by a linear scan,
 * gets CR LF appended, and is then copied either into the caller's buffer or into a LocalAlloc'ed
 * block whose address goes back through the buffer argument.
 */
#include "platform/kernel/format_message.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/last_error.h"

namespace {

struct MessageText {
  DWORD code;
  const char16_t* text;
};

// Our own wording, for the codes that the platform layer sets.
const MessageText kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The file was not found."},
    {ERROR_PATH_NOT_FOUND, u"The path was not found."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory to complete the operation."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Out of memory."},
    {ERROR_NOT_SAME_DEVICE, u"The file cannot be moved to a different disk."},
    {ERROR_NO_MORE_FILES, u"There are no more files."},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, u"The file is in use by another open handle."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed is too small."},
    {ERROR_INVALID_NAME, u"The file name, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_NEGATIVE_SEEK, u"The file pointer cannot be moved before the start of the file."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_BUSY, u"The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, u"The file or object already exists."},
    {ERROR_FILENAME_EXCED_RANGE, u"The file name is too long."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_MR_MID_NOT_FOUND, u"There is no message text for this code."},
    {ERROR_NO_UNICODE_TRANSLATION, u"The text has no mapping in the target code page."},
    {ERROR_TIMEOUT, u"The wait timed out."},
};

// Linear scan returning the first entry whose code matches, or null for a code the table lacks.
const char16_t* FindMessage(DWORD code) {
  for (const MessageText& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return nullptr;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD message_id, DWORD, LPWSTR buffer, DWORD size,
                     va_list*) {
  // Every source other than the system table is refused, and so is a null buffer even with
  // ALLOCATE_BUFFER, because the allocated address is stored there.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* found = FindMessage(message_id);
  if (!found) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Example: "Access is denied." is 17 units, so the text becomes 19 units, the call needs size of
  // at least 20 for the NUL, and it returns 19.
  std::u16string text = std::u16string(found) + u"\r\n";
  WCHAR* target = buffer;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // With ALLOCATE_BUFFER, `size` is not checked; the block is sized to the text plus its NUL.
    target = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (!target) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    *reinterpret_cast<LPWSTR*>(buffer) = target;
  } else if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(target, text.size());
  target[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  // A request for zero bytes is turned into one byte, so success always returns a non-null block;
  // LMEM_ZEROINIT selects calloc.
  void* memory = (flags & LMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
  if (!memory) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return memory;
}

HLOCAL LocalFree(HLOCAL memory) {
  // free accepts null, and null is always returned as the success value.
  free(memory);
  return nullptr;
}
