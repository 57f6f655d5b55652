// Conversion between voice clips as they travel (AMR-NB files: "#!AMR\n"
// and 12.2 kbit/s frames) and as they are recorded and played (16-bit PCM
// WAV files), and the length of a WAV clip. Every function works
// synchronously on the calling thread, streams one 20 ms frame at a time,
// takes Linux paths and closes every file it opened on every path. The only
// messages go to the standard error stream.
#ifndef WUZO_MSG_MEDIA_AMR_WAV_H_
#define WUZO_MSG_MEDIA_AMR_WAV_H_

#include <cstdint>
#include <string>

// Samples of one AMR-NB frame (20 ms at 8000 Hz).
constexpr int kAmrFrameSamples = 160;

// Payload bytes after the header byte of an AMR-NB frame of `frame_type`
// (bits 3-6 of the header byte); 0 for the types that end a file.
int AmrPayloadSize(int frame_type);

// Decodes `amr_path` into an 8000 Hz, 16-bit, mono WAV at `wav_path`,
// frame by frame until a frame that is missing, cut short or of a type
// without payload. 0 on success; 1 when the AMR file cannot be read or does
// not start with "#!AMR\n", or the WAV cannot be written.
int32_t AmrToWav(const std::string& amr_path, const std::string& wav_path);

// Encodes the first channel of a 16-bit PCM WAV at `wav_path` into AMR-NB
// at 12.2 kbit/s without DTX; a partial last frame is dropped and nothing
// is resampled (another rate or more channels only warn). 0 on success, 1
// on failure.
int32_t WavToAmr(const std::string& wav_path, const std::string& amr_path);

// The length of the WAV clip in milliseconds: data length x 1000 / byte
// rate; 0 when the file cannot be read or its header gives no byte rate.
int32_t GetWavDurationMs(const std::string& wav_path);

#endif  // WUZO_MSG_MEDIA_AMR_WAV_H_
