/*
 * Tests the AMR and WAV conversions against WAV files assembled byte by byte in a scratch folder.
 * Helpers build little-endian fields and canonical 44-byte headers around generated tones, read
 * decoded samples back after the header and measure the strength of one frequency with a Goertzel
 * filter. The tests check round trips, where decoding stops, which inputs are refused, how
 * duration follows the header and the data present, and the lengths WavWriter writes on close. The
 * last test feeds randomly damaged files to all three functions and only requires that they
 * finish.
 */
#include "msg/media/amr_wav.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "msg/media/wav_reader.h"
#include "msg/media/wav_writer.h"
#include "platform/storage/file_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Le(uint32_t value, int bytes) {
  std::string out;
  // Lowest byte first, as WAV fields are stored: Le(16, 4) gives the bytes 0x10, 0, 0, 0.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A canonical PCM WAV file around `data`.
std::string Wav(const std::string& data, int channels, int rate, int bits) {
  // Bytes per sample frame: 16-bit stereo gives 2 x 2 = 4, and the byte rate is rate x align, e.g.
  // 32000 at 8000 Hz.
  const int align = bits / 8 * channels;
  // The RIFF length counts everything after its own field: "WAVE" (4) + the fmt chunk (24) + the
  // data chunk header (8) = 36, plus the data.
  return "RIFF" + Le(data.size() + 36, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(channels, 2) +
         Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2) + "data" +
         Le(data.size(), 4) + data;
}

// `frames` samples per channel of 16-bit PCM; channel 0 holds a tone of
// `frequency` Hz, the others silence.
std::string Tone(int frames, int channels, int rate, double frequency) {
  std::string data;
  for (int i = 0; i < frames; ++i) {
    int16_t value = static_cast<int16_t>(8000 * std::sin(2 * kPi * frequency * i / rate));
    // The cast to uint16_t keeps the two's-complement bits of negative samples for Le.
    data += Le(static_cast<uint16_t>(value), 2);
    for (int c = 1; c < channels; ++c) data += Le(0, 2);
  }
  return data;
}

std::vector<int16_t> Samples(const std::string& wav_bytes) {
  std::vector<int16_t> samples;
  // Starts at byte 44, which assumes the canonical header with no extra chunks; the loop condition
  // drops a trailing odd byte.
  for (size_t i = 44; i + 1 < wav_bytes.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(uint8_t(wav_bytes[i]) | (uint8_t(wav_bytes[i + 1]) << 8)));
  }
  return samples;
}

// The strength of `frequency` in the samples (Goertzel), per sample.
double Strength(const std::vector<int16_t>& samples, double frequency, int rate) {
  const double coefficient = 2 * std::cos(2 * kPi * frequency / rate);
  double s1 = 0, s2 = 0;
  for (int16_t sample : samples) {
    double s0 = sample + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Dividing by the sample count makes strengths of inputs of different lengths comparable.
  return std::sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2) / samples.size();
}

class AmrWavTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Native(name); }
  platform::ScopedTestFolder folder_;
};

TEST_F(AmrWavTest, ToneKeepsItsFrequencyAndLengthThroughTheRoundTrip) {
  // One second of a 1 kHz tone; stereo as the chat screen records, so the
  // second channel (silence) must not reach the clip.
  struct Case {
    int channels;
    double frequency;
  } cases[] = {{1, 1000.0}, {2, 1000.0}, {1, 440.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frequency << " Hz");
    folder_.Write("in.wav", Wav(Tone(8000, c.channels, 8000, c.frequency), c.channels, 8000, 16));
    ASSERT_EQ(0, WavToAmr(Path("in.wav"), Path("clip.amr")));
    std::string amr = folder_.Read("clip.amr");
    ASSERT_EQ("#!AMR\n", amr.substr(0, 6));
    // 50 frames of 12.2 kbit/s: a header byte and 31 bytes each.
    EXPECT_EQ(6u + 50 * 32, amr.size());
    ASSERT_EQ(0, AmrToWav(Path("clip.amr"), Path("out.wav")));
    // 20 ms is one frame of tolerance.
    EXPECT_NEAR(1000, GetWavDurationMs(Path("out.wav")), 20);

    std::vector<int16_t> samples = Samples(folder_.Read("out.wav"));
    // Exactly 8000 samples back means all 50 frames decoded and nothing was added.
    ASSERT_EQ(8000u, samples.size());
    // Skip the codec's first frames while it settles.
    std::vector<int16_t> steady(samples.begin() + 800, samples.end());
    const double wanted = Strength(steady, c.frequency, 8000);
    EXPECT_GT(wanted, 1000.0);
    // The tone must beat its half, one and a half and double frequencies by ten times, so the
    // codec kept the pitch.
    for (double other : {c.frequency / 2, c.frequency * 1.5, c.frequency * 2})
      EXPECT_GT(wanted, 10 * Strength(steady, other, 8000)) << other << " Hz";
  }
}

TEST_F(AmrWavTest, AmrToWavStopsAtTheFirstFrameItCannotTake) {
  folder_.Write("in.wav", Wav(Tone(160 * 3, 1, 8000, 1000), 1, 8000, 16));
  ASSERT_EQ(0, WavToAmr(Path("in.wav"), Path("three.amr")));
  const std::string three = folder_.Read("three.amr");
  // The first whole frame: its header byte at offset 6 and 31 payload bytes.
  const std::string frame = three.substr(6, 32);
  struct Case {
    const char* name;
    std::string amr;
    int result;
    // -1 marks the cases where no WAV file may be created.
    int data_length;
  } cases[] = {
      {"header only", "#!AMR\n", 0, 0},
      {"three frames", three, 0, 3 * 320},
      {"type 15 after the first frame", "#!AMR\n" + frame + "\x7C" + frame, 0, 320},
      {"cut inside the second frame", three.substr(0, 6 + 32 + 10), 0, 320},
      {"bad header", "#!AMX\n" + frame, 1, -1},
      {"empty file", "", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("in.amr", c.amr);
    // Removing the old output lets the existence check refer to this call alone.
    std::remove(Path("out.wav").c_str());
    EXPECT_EQ(c.result, AmrToWav(Path("in.amr"), Path("out.wav")));
    if (c.data_length < 0) {
      EXPECT_FALSE(folder_.Exists("out.wav"));
      continue;
    }
    WavReader* reader = WavReader::Open(Path("out.wav"));
    ASSERT_NE(nullptr, reader);
    int32_t format = 0, channels = 0, rate = 0, bits = 0, length = -1;
    EXPECT_TRUE(reader->GetHeader(&format, &channels, &rate, &bits, &length));
    WavReader::Close(reader);
    EXPECT_EQ(1, format);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(8000, rate);
    EXPECT_EQ(16, bits);
    EXPECT_EQ(c.data_length, length);
  }
  EXPECT_EQ(1, AmrToWav(Path("missing.amr"), Path("out.wav")));
}

TEST_F(AmrWavTest, WavToAmrRefusesWhatItCannotEncode) {
  struct Case {
    const char* name;
    std::string wav;
    int result;
    // Checked only when the conversion returns 0.
    size_t amr_size;  // when converted
  } cases[] = {
      {"159 samples: no whole frame", Wav(Tone(159, 1, 8000, 1000), 1, 8000, 16), 0, 6},
      {"44.1 kHz: warned, not resampled", Wav(Tone(441, 1, 44100, 1000), 1, 44100, 16), 0,
       6 + 2 * 32},
      {"8-bit", Wav(std::string(800, '\x80'), 1, 8000, 8), 1, 0},
      {"not PCM", "RIFF" + Le(36, 4) + "WAVEfmt " + Le(16, 4) + Le(3, 2) + Le(1, 2) +
                      Le(8000, 4) + Le(32000, 4) + Le(4, 2) + Le(32, 2) + "data" + Le(0, 4),
       1, 0},
      {"no fmt chunk", "RIFF" + Le(12, 4) + "WAVEdata" + Le(0, 4), 1, 0},
      {"no channels", Wav(std::string(640, '\0'), 0, 8000, 16), 1, 0},
      {"not a WAV file", "hello", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("in.wav", c.wav);
    std::remove(Path("out.amr").c_str());
    // ASSERT stops the loop at the first wrong result, since later cases share the same file
    // names.
    ASSERT_EQ(c.result, WavToAmr(Path("in.wav"), Path("out.amr")));
    if (c.result == 0) {
      EXPECT_EQ(c.amr_size, folder_.Read("out.amr").size());
    }
  }
  EXPECT_EQ(1, WavToAmr(Path("missing.wav"), Path("out.amr")));
}

TEST_F(AmrWavTest, DurationComesFromTheHeaderAndTheDataPresent) {
  // The RIFF length 28 covers "WAVE" and the fmt chunk only: a format with no data chunk.
  std::string fmt_only = "RIFF" + Le(28, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
                         Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
  // A data chunk that claims more bytes than the file holds.
  std::string short_data = Wav(std::string(1600, '\0'), 1, 8000, 16);
  // Offset 40 is the data size field of the canonical header; it now claims 32000 bytes while 1600
  // follow, and the RIFF length still says 1636, giving 0.
  short_data.replace(40, 4, Le(32000, 4));
  // The same with the RIFF length agreeing with it: the file ends early.
  std::string cut_file = short_data;
  // With the RIFF length agreeing, the duration follows the 1600 bytes present: 1600 x 1000 /
  // 16000 = 100 ms.
  cut_file.replace(4, 4, Le(32036, 4));
  // Chunks before and after the format, as other recorders write them.
  std::string extra_chunks = "RIFF" + Le(4 + 12 + 24 + 8 + 16000, 4) + "WAVE" + "LIST" +
                             Le(4, 4) + "INFO" + "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
                             Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2) + "data" +
                             Le(16000, 4) + std::string(16000, '\0');
  struct Case {
    const char* name;
    std::string wav;
    int duration;
  } cases[] = {
      {"16-bit mono 8000 Hz, 32000 bytes", Wav(std::string(32000, '\0'), 1, 8000, 16), 2000},
      {"stereo 8000 Hz, 32000 bytes", Wav(std::string(32000, '\0'), 2, 8000, 16), 1000},
      {"other chunks around", extra_chunks, 1000},
      {"data longer than its RIFF chunk", short_data, 0},
      {"file cut inside the data", cut_file, 100},
      {"format but no data", fmt_only, 0},
      {"zero rate", Wav(std::string(320, '\0'), 1, 0, 16), 0},
      {"no format", "RIFF" + Le(12, 4) + "WAVEdata" + Le(0, 4), 0},
      {"not RIFF", "garbage that is no wave file at all", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("d.wav", c.wav);
    EXPECT_EQ(c.duration, GetWavDurationMs(Path("d.wav")));
  }
  EXPECT_EQ(0, GetWavDurationMs(Path("missing.wav")));
}

TEST_F(AmrWavTest, WriterFixesTheLengthsOnClose) {
  WavWriter* writer = WavWriter::Open(Path("w.wav"), 8000, 16, 2);
  ASSERT_NE(nullptr, writer);
  // Two writes with no length given in advance: the file must match a canonical header around all
  // 2000 bytes once closed.
  writer->Write(std::string(1600, 'x').data(), 1600);
  writer->Write(std::string(400, 'y').data(), 400);
  ASSERT_TRUE(WavWriter::Close(writer));
  EXPECT_EQ(Wav(std::string(1600, 'x') + std::string(400, 'y'), 2, 8000, 16),
            folder_.Read("w.wav"));
  // Open returns null when the file cannot be created in a missing folder.
  EXPECT_EQ(nullptr, WavWriter::Open(Path("no/such/folder/w.wav"), 8000, 16, 1));
}

// Voice files come from peers: whatever their bytes, reading them ends
// without a crash and never reads past the file.
TEST_F(AmrWavTest, DamagedFilesAreReadSafely) {
  folder_.Write("in.wav", Wav(Tone(1600, 1, 8000, 1000), 1, 8000, 16));
  ASSERT_EQ(0, WavToAmr(Path("in.wav"), Path("good.amr")));
  const std::string seeds[] = {folder_.Read("in.wav"), folder_.Read("good.amr")};
  // A fixed seed makes every run damage the files the same way.
  std::mt19937 random(29);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = seeds[round % 2];
    const int flips = 1 + random() % 8;
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
    // Every fifth round also cuts the bytes to a random shorter length, possibly to nothing.
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    folder_.Write("fuzz", bytes);
    // Each damaged file goes to both converters whatever its kind; only finishing and a
    // non-negative duration are checked.
    AmrToWav(Path("fuzz"), Path("fuzz.wav"));
    WavToAmr(Path("fuzz"), Path("fuzz.amr"));
    EXPECT_GE(GetWavDurationMs(Path("fuzz")), 0);
  }
}

}  // namespace
