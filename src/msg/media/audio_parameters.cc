/*
 * Maps a channel layout index to its channel count by a table lookup, giving 0 outside the table.
 */
#include "msg/media/audio_parameters.h"

int32_t ChannelsForLayout(int32_t layout) {
  static const int32_t kChannels[] = {0, 0, 1, 2, 3, 3, 4, 4, 4, 5, 6, 5, 6, 7, 8, 8, 2};
  if (layout < 0 || layout >= static_cast<int32_t>(sizeof(kChannels) / sizeof(kChannels[0])))
    return 0;
  return kChannels[layout];
}
