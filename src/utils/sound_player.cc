/*
 * Plays clips through PlayWaveFile and stops them by calling PlaySoundW with null arguments.
 */
#include "utils/sound_player.h"

#include "platform/phone/phone_sound.h"
#include "utils/device_services.h"

namespace utils {

bool SoundPlayer::Play(const std::string& path) {
  return PlayWaveFile(path);
}

bool SoundPlayer::Stop() {
  PlaySoundW(nullptr, nullptr, 0);
  return true;
}

}  // namespace utils
