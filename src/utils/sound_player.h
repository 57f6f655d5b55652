// A sound player that can be stopped: plays one voice clip at a time.
#ifndef WUZO_UTILS_SOUND_PLAYER_H_
#define WUZO_UTILS_SOUND_PLAYER_H_

#include <string>

namespace utils {

class SoundPlayer {
 public:
  SoundPlayer() = default;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Starts playing `path` + ".wav" (UTF-8 path without its extension),
  // replacing what played before. True as PlayWaveFile.
  bool Play(const std::string& path);

  // Stops the sound. Always true.
  bool Stop();
};

}  // namespace utils

#endif  // WUZO_UTILS_SOUND_PLAYER_H_
