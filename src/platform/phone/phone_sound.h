// Playing WAV files. The stand-in plays nothing: it checks that the file is
// a RIFF/WAVE file and records "play <path>" or "stop" in
// device/sound/events.
#ifndef WUZO_PLATFORM_PHONE_SOUND_H_
#define WUZO_PLATFORM_PHONE_SOUND_H_

#include "platform/win_types.h"

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_FILENAME 0x00020000u

// With SND_FILENAME plays the WAV file `sound` (always asynchronously
// here), replacing the sound playing; a null `sound` stops it. FALSE when
// the file is missing or not a WAV file, or without SND_FILENAME.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

#endif  // WUZO_PLATFORM_PHONE_SOUND_H_
