// Voice capture: the waveIn calls the program records with, served by a
// stand-in microphone. The stand-in reads device/mic/input.wav when that
// file exists (its format must be the one opened; after its end it gives
// silence), and otherwise gives a sine tone of device/mic/tone Hz (1000 by
// default). While device/mic/stalled exists it fills no buffer, as a
// microphone that hangs.
//
// Like the phone's driver, a device fills the queued buffers in order, one
// buffer's worth of sound at a time (the wait is on the platform clock, so a
// virtual clock runs it at once), and calls the callback on a thread of its
// own: WIM_OPEN first, WIM_DATA for each filled buffer, WIM_CLOSE last.
// Only 8- and 16-bit PCM with 1 or 2 channels is taken.
#ifndef WUZO_PLATFORM_PHONE_WAVE_IN_H_
#define WUZO_PLATFORM_PHONE_WAVE_IN_H_

#include "platform/win_types.h"

typedef UINT MMRESULT;
typedef struct WaveInDevice* HWAVEIN;
typedef HWAVEIN* LPHWAVEIN;

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u
#define WAVERR_BADFORMAT 32u
#define WAVERR_STILLPLAYING 33u
#define WAVERR_UNPREPARED 34u

#define WAVE_MAPPER static_cast<UINT>(-1)
#define WAVE_FORMAT_PCM 1
#define CALLBACK_FUNCTION 0x00030000u

#define WIM_OPEN 0x3BE
#define WIM_CLOSE 0x3BF
#define WIM_DATA 0x3C0

#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_INQUEUE 0x00000010u

typedef struct {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

typedef struct wavehdr_tag {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  struct wavehdr_tag* lpNext;
  DWORD_PTR reserved;
} WAVEHDR, *LPWAVEHDR;

// Called on the device's thread: `message` is WIM_OPEN, WIM_DATA (param1:
// the filled WAVEHDR*) or WIM_CLOSE.
typedef void(CALLBACK* LPWAVEINPROC)(HWAVEIN device, UINT message, DWORD_PTR instance,
                                     DWORD_PTR param1, DWORD_PTR param2);

// Device 0 (or WAVE_MAPPER) only; `flags` must be CALLBACK_FUNCTION with a
// callback. The format is checked as above.
MMRESULT waveInOpen(LPHWAVEIN device, UINT device_id, LPCWAVEFORMATEX format,
                    DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Returns every queued buffer (WIM_DATA) and ends the device's thread after
// WIM_CLOSE. WAVERR_STILLPLAYING while recording with buffers queued.
MMRESULT waveInClose(HWAVEIN device);
MMRESULT waveInPrepareHeader(HWAVEIN device, LPWAVEHDR header, UINT size);
// WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveInUnprepareHeader(HWAVEIN device, LPWAVEHDR header, UINT size);
// Queues a prepared buffer (WAVERR_UNPREPARED otherwise).
MMRESULT waveInAddBuffer(HWAVEIN device, LPWAVEHDR header, UINT size);
MMRESULT waveInStart(HWAVEIN device);
// Stops recording and returns every queued buffer, marked done, through
// WIM_DATA (the one being filled keeps what it holds).
MMRESULT waveInReset(HWAVEIN device);

#endif  // WUZO_PLATFORM_PHONE_WAVE_IN_H_
