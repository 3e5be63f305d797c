// Sound forwarding: each function checks that the app device exists and calls the host audio
// device through the audioDevice root; sound channels are kept off the music channel.
#include "framework/audio.h"

#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "host/audio.h"
#include "runtime/runtime_error.h"

#include <cstdio>

namespace {

// Channel 32 belongs to the music functions; a sound played there would be cut off by the music.
void checkSoundChannel(int channel) {
  // With 32 sound channels, 0 and 31 pass, while 32 raises "Sound channel 32 is outside 0 to 31"
  // and a negative number fails the same way.
  if (channel >= 0 && channel < kAudioSoundChannels) return;
  // The longest text, with an 11-character channel number, takes 45 bytes including its
  // terminator. Longer wording must still fit, or snprintf cuts it short.
  char message[80];
  std::snprintf(message, sizeof message, "Sound channel %d is outside 0 to %d", channel,
                kAudioSoundChannels - 1);
  RaiseError(String::FromChars(message));
}

}  // namespace

// The device's result is handed back unchanged, null included, so a caller may pass it straight on
// to qv_audio_PlaySound.
qv_audio_Sound* qv_audio_LoadSound(String path) {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->LoadSample(path);
}

int qv_audio_PlaySound(qv_audio_Sound* sound, int channel, int flags) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  // Tested last, so a bad channel number raises its error even when the sound failed to load. A
  // null sound returns before the device is asked to play, so this call does not disturb what the
  // channel is playing.
  if (sound == nullptr) return 0;
  return audioDevice->PlaySample(sound, channel, flags);
}

int qv_audio_StopChannel(int channel) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->StopChannel(channel);
}

int qv_audio_PauseChannel(int channel) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->PauseChannel(channel);
}

int qv_audio_ResumeChannel(int channel) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->ResumeChannel(channel);
}

int qv_audio_ChannelState(int channel) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->ChannelState(channel);
}

// Only the channel is checked here; the volume reaches the device as given, even outside 0 to 1.
// Pan and rate are forwarded the same way.
int qv_audio_SetVolume(int channel, float volume) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->SetVolume(channel, volume);
}

int qv_audio_SetPan(int channel, float pan) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->SetPan(channel, pan);
}

int qv_audio_SetRate(int channel, float rate) {
  qv_app_RequireDevice(audioDevice);
  checkSoundChannel(channel);
  return audioDevice->SetRate(channel, rate);
}

// The music functions take no channel number, so the device check is the only one made before
// forwarding.
int qv_audio_PlayMusic(String path, int flags) {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->PlayMusic(path, flags);
}

int qv_audio_StopMusic() {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->StopMusic();
}

int qv_audio_PauseMusic() {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->PauseMusic();
}

int qv_audio_ResumeMusic() {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->ResumeMusic();
}

int qv_audio_MusicState() {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->MusicState();
}

int qv_audio_SetMusicVolume(float volume) {
  qv_app_RequireDevice(audioDevice);
  return audioDevice->SetMusicVolume(volume);
}
