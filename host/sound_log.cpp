// The sound library's own log: kept off standard error through the platform while the device
// opens, unless the user asks for it.
#include "host/sound_log.h"

#include "host/platform.h"

#include <cstdlib>
#include <cstring>

bool SoundLogWanted(const char* hurlbaneSoundLog, const char* alsoftLogLevel) {
  if (alsoftLogLevel != nullptr)
    return true;
  return hurlbaneSoundLog != nullptr && hurlbaneSoundLog[0] != '\0' &&
         std::strcmp(hurlbaneSoundLog, "0") != 0;
}

gxtkSoundLogMute::gxtkSoundLogMute() {
  if (SoundLogWanted(std::getenv("HURLBANE_SOUND_LOG"), std::getenv("ALSOFT_LOGLEVEL")))
    return;
  savedStandardError = MutePlatformSoundLog();
}

gxtkSoundLogMute::~gxtkSoundLogMute() {
  RestorePlatformSoundLog(savedStandardError);
}
