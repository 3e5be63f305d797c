// gxtkAudio and gxtkSample: 33 playback channels over OpenAL sources, samples held in OpenAL
// buffers, the deferred deletion of the buffers of discarded samples, and Ogg music streamed on
// the music channel.
//
// Use:
//   gxtkSample* s = audio->LoadSample(String::FromChars("shot.wav"));   // null when it fails
//   audio->PlaySample(s, 0, 0);           // channel 0, once; flags != 0 loops
//   audio->ChannelState(0);               // 0 stopped, 1 playing, 2 paused
//   audio->PlayMusic(String::FromChars("tune.ogg"), 1);   // channel 32
//   audio->Update();                      // once a frame: the main loop refills streamed music
//
// Sound files are WAV (8- or 16-bit PCM) or Ogg Vorbis, 1 or 2 channels, told apart by their first
// bytes ("RIFF", "OggS"; a file that is neither is judged by its name's ending). LoadSample decodes
// an Ogg file whole into 16-bit samples. PlayMusic plays a WAV file as a sample, as before, and an
// Ogg file from the file itself as it plays (host/music_stream.h), however long it is.
//
// Channels 0..31 are for sounds, 32 for music. A channel number outside 0..32 is a runtime error.
// A sample stays alive while a channel plays or pauses it; its buffer is deleted at the first
// LoadSample after it was discarded that finds no source still using it.
#pragma once

#include "host/music_stream.h"
#include "host/sample.h"
#include "runtime/object.h"
#include "runtime/string.h"

#include <cstdint>
#include <vector>

constexpr int kAudioChannelCount = 33;
constexpr int kAudioMusicChannel = 32;

class gxtkAudio : public gxtkObject {
 public:
  struct Channel {
    uint32_t source;     // OpenAL source, made on first need and kept until exit
    // The sample last played. Traced only while state != 0 and the source has not stopped
    // (mark_children), which otherwise sets it to null: it is read only in that case.
    gxtkSample* sample;
    int32_t flags;       // flags of the last play
    int32_t state;       // 0 stopped, 1 playing, 2 paused: the device's own view
  };

  gxtkAudio();

  void mark_children() override;

  virtual gxtkSample* LoadSample(String path);
  virtual int PlaySample(gxtkSample* sample, int channel, int flags);
  virtual int StopChannel(int channel);
  virtual int PauseChannel(int channel);
  virtual int ResumeChannel(int channel);
  virtual int ChannelState(int channel);
  virtual int SetVolume(int channel, float volume);
  virtual int SetPan(int channel, float pan);
  virtual int SetRate(int channel, float rate);
  virtual int PlayMusic(String path, int flags);
  virtual int StopMusic();
  virtual int PauseMusic();
  virtual int ResumeMusic();
  virtual int MusicState();
  virtual int SetMusicVolume(float volume);

  // Called by the host when the window loses and regains activation: pause and resume the sources
  // of playing channels without changing their state.
  void PauseAll();
  void ResumeAll();
  // Deletes the queued buffers that no source holds any more; keeps the rest for the next call.
  void FlushDiscarded();
  // Refills streamed music: called by the main loop once per pass; does nothing (and makes no
  // OpenAL call) while no Ogg music is in hand.
  void Update();
  // Ogg music is in hand on the music channel (playing, paused or played to its end), and the
  // main loop must keep calling Update.
  bool MusicStreaming() const { return music.Active(); }

  // The channel's sound has ended by itself (its state may still read 1).
  bool playedOut(int channel) const;
  // Sets a channel whose sound has ended to stopped.
  void noticeEnd(int channel);

  Channel channels[kAudioChannelCount];
  // The music channel's stream. While it is Active the channel's sample is null and its source's
  // buffers are the stream's own queue.
  gxtkMusicStream music;
};

// Buffer names given up by discarded samples and not yet deleted, oldest first.
extern std::vector<uint32_t> discardedBuffers;
