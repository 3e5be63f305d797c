// Sound for applications: loading WAV and Ogg Vorbis sounds from data/ and playing them on
// channels, and one music channel, forwarded to the host audio device.
//
// Use:
//   gc_ptr<qv_audio_Sound> bounce;                        // a field, shaded in mark_children
//   bounce = qv_audio_LoadSound(String::FromChars("bounce.wav"));   // in OnCreate; null if missing
//   qv_audio_PlaySound(bounce, 0, 0);                      // channel 0, once
//   qv_audio_PlayMusic(String::FromChars("tune.ogg"), kAudioLoop);   // streamed from the file
//
// Sounds are uncompressed 8- or 16-bit PCM WAV files or Ogg Vorbis files (decoded whole when
// loaded), mono or stereo. Ogg music plays from its file as it plays, refilled by the main loop. Channels 0 to 31 play
// sounds; music has a channel of its own. Playing on a busy channel restarts it with the new
// sound. A sound stays alive while a channel plays it; keep it in a field to play it again.
// A channel number outside 0 to 31 for sounds is a runtime error, as is any call before the app
// device exists. Sound pauses by itself while the window is inactive.
#pragma once

#include "host/sample.h"
#include "runtime/string.h"

// A loaded sound: the host's sample, under the framework's name.
using qv_audio_Sound = gxtkSample;

constexpr int kAudioLoop = 1;          // flags for PlaySound and PlayMusic: repeat until stopped
constexpr int kAudioSoundChannels = 32;  // channels 0 to 31 play sounds

// Channel states, from qv_audio_ChannelState and qv_audio_MusicState.
constexpr int kAudioStopped = 0;
constexpr int kAudioPlaying = 1;
constexpr int kAudioPaused = 2;

// The sound in the WAV or Ogg Vorbis file data/<path>, or null when it is missing or not a file it
// can play (one line on standard error says why).
qv_audio_Sound* qv_audio_LoadSound(String path);
// Plays sound from its start on channel, once (flags 0) or looping (kAudioLoop). A null sound, the
// result of a failed load, plays nothing. Returns 0.
int qv_audio_PlaySound(qv_audio_Sound* sound, int channel, int flags);
int qv_audio_StopChannel(int channel);
int qv_audio_PauseChannel(int channel);
int qv_audio_ResumeChannel(int channel);
// kAudioStopped, kAudioPlaying or kAudioPaused; a sound that has ended reads as stopped.
int qv_audio_ChannelState(int channel);
// Volume 0 to 1, pan -1 (left) to 1 (right), rate 1 for the recorded pitch. They last on the
// channel for every later sound until set again.
int qv_audio_SetVolume(int channel, float volume);
int qv_audio_SetPan(int channel, float pan);
int qv_audio_SetRate(int channel, float rate);

// Stops the music and plays the file data/<path> on the music channel: an Ogg Vorbis file from
// the file itself as it plays, a WAV file loaded whole. Returns 0, or -1 when the file does not
// load (the music is stopped then).
int qv_audio_PlayMusic(String path, int flags);
int qv_audio_StopMusic();
int qv_audio_PauseMusic();
int qv_audio_ResumeMusic();
int qv_audio_MusicState();
int qv_audio_SetMusicVolume(float volume);
