// The sound library's own log: the lines that OpenAL and the ALSA library under it write on
// standard error while the sound device opens ("ALSA lib ...", "AL lib: (EE) ..." when there is no
// sound card) are kept off it, unless the user asks for them.
//
// Use: around the opening of the device, in program entry:
//   gxtkSoundLogMute mute;   // standard error goes nowhere until mute is destroyed
//   ALCdevice* device = alcOpenDevice(nullptr);
//
// The user asks for the lines by setting HURLBANE_SOUND_LOG to anything but "" or "0", or by
// setting the library's own ALSOFT_LOGLEVEL; then nothing is muted. While muted, whatever any
// thread of the process writes on standard error is lost: keep the muted stretch to the library's
// calls. Nothing is muted when standard error cannot be saved and restored, or where the
// platform's sound library writes no such lines (the web: MutePlatformSoundLog, host/platform.h).
#pragma once

class gxtkSoundLogMute {
 public:
  gxtkSoundLogMute();
  ~gxtkSoundLogMute();
  gxtkSoundLogMute(const gxtkSoundLogMute&) = delete;
  gxtkSoundLogMute& operator=(const gxtkSoundLogMute&) = delete;

 private:
  int savedStandardError = -1;  // MutePlatformSoundLog's result: -1 when nothing was muted
};

// Whether the user asked for the sound library's log (see above), from the two settings' values
// (null: not set).
bool SoundLogWanted(const char* hurlbaneSoundLog, const char* alsoftLogLevel);
