// AudioParameters: how a stream records: format (0 = linear PCM), channel
// layout (an index into the table of ChannelsForLayout), sample rate, bits
// per sample and samples per packet. A plain value.
#ifndef WUZO_MSG_MEDIA_AUDIO_PARAMETERS_H_
#define WUZO_MSG_MEDIA_AUDIO_PARAMETERS_H_

#include <cstdint>

// The channel count of a channel layout; 0 for layout 0 (none), 1
// (unsupported) and anything outside the table.
int32_t ChannelsForLayout(int32_t layout);

struct AudioParameters {
  static constexpr int32_t kLinearPcm = 0;
  // One channel, as the chat screen records: the voice encoder takes one.
  static constexpr int32_t kLayoutMono = 2;
  // Two channels.
  static constexpr int32_t kLayoutStereo = 3;

  AudioParameters(int32_t format, int32_t channel_layout, int32_t sample_rate,
                  int32_t bits_per_sample, int32_t samples_per_packet)
      : format(format),
        channel_layout(channel_layout),
        sample_rate(sample_rate),
        bits_per_sample(bits_per_sample),
        samples_per_packet(samples_per_packet),
        channels(ChannelsForLayout(channel_layout)) {}

  int32_t format;
  int32_t channel_layout;
  int32_t sample_rate;
  int32_t bits_per_sample;
  int32_t samples_per_packet;
  int32_t channels;
};

#endif  // WUZO_MSG_MEDIA_AUDIO_PARAMETERS_H_
