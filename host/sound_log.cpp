// The sound library's own log: descriptor 2 pointed at /dev/null while the device opens.
#include "host/sound_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kNowhere[] = "/dev/null";

}  // namespace

bool SoundLogWanted(const char* hurlbaneSoundLog, const char* alsoftLogLevel) {
  if (alsoftLogLevel != nullptr)
    return true;
  return hurlbaneSoundLog != nullptr && hurlbaneSoundLog[0] != '\0' &&
         std::strcmp(hurlbaneSoundLog, "0") != 0;
}

gxtkSoundLogMute::gxtkSoundLogMute() {
  if (SoundLogWanted(std::getenv("HURLBANE_SOUND_LOG"), std::getenv("ALSOFT_LOGLEVEL")))
    return;
  int nowhere = open(kNowhere, O_WRONLY | O_CLOEXEC);
  if (nowhere < 0)
    return;
  std::fflush(stderr);
  savedStandardError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (savedStandardError >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(savedStandardError);
    savedStandardError = -1;
  }
  close(nowhere);
}

gxtkSoundLogMute::~gxtkSoundLogMute() {
  if (savedStandardError < 0)
    return;
  std::fflush(stderr);
  dup2(savedStandardError, STDERR_FILENO);
  close(savedStandardError);
}
