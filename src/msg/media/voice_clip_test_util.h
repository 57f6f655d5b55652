// For tests that need a voice clip as the service serves one: a second of a
// square wave, encoded as AMR.
#ifndef WUZO_MSG_MEDIA_VOICE_CLIP_TEST_UTIL_H_
#define WUZO_MSG_MEDIA_VOICE_CLIP_TEST_UTIL_H_

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "msg/media/amr_wav.h"
#include "msg/media/wav_writer.h"
#include "platform/storage/file_test_support.h"

namespace msg_testing {

// Writes the clip's AMR bytes to `*amr`, by way of files in `scratch`.
inline testing::AssertionResult MakeVoiceClip(const platform::ScopedTestFolder& scratch,
                                              std::string* amr) {
  WavWriter* writer = WavWriter::Open(scratch.Native("in.wav"), 8000, 16, 1);
  if (!writer) return testing::AssertionFailure() << "no wav writer";
  for (int i = 0; i < 8000; ++i) {
    const int16_t sample = static_cast<int16_t>((i % 8 < 4) ? 6000 : -6000);
    writer->Write(&sample, 2);
  }
  if (!WavWriter::Close(writer)) return testing::AssertionFailure() << "wav not closed";
  if (WavToAmr(scratch.Native("in.wav"), scratch.Native("clip.amr")) != 0)
    return testing::AssertionFailure() << "not encoded";
  *amr = scratch.Read("clip.amr");
  return testing::AssertionSuccess();
}

}  // namespace msg_testing

#endif  // WUZO_MSG_MEDIA_VOICE_CLIP_TEST_UTIL_H_
