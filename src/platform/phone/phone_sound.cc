/*
 * Checks a WAV file's 12-byte RIFF/WAVE header and records a play or stop event in place of
 * producing sound.
 */
#include "platform/phone/phone_sound.h"

#include <cstring>
#include <fstream>
#include <string>

#include "platform/storage/file_name_mapping.h"
#include "platform/phone/phone_record.h"

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
  // A null sound records a stop whatever the flags are.
  if (!sound) return platform::AppendPhoneRecord("sound", "events", "stop");
  if (!(flags & SND_FILENAME)) return FALSE;
  std::string path;
  if (!platform::NativePath(sound, &path)) return FALSE;
  char header[12];
  std::ifstream in(path, std::ios::binary);
  // A missing file, or one shorter than 12 bytes, fails the read.
  if (!in.read(header, sizeof(header)) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    return FALSE;
  }
  return platform::AppendPhoneRecord("sound", "events", "play " + path);
}
