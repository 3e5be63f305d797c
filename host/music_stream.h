// gxtkMusicStream: music played from its file as it plays. An Ogg Vorbis decoder fills a few
// short OpenAL buffers queued on the music channel's source, and the audio update refills each
// one the source has finished with, so a track of any length holds only the decoder and the
// queue in memory and starts after one buffer's decoding.
//
// Use (gxtkAudio does this for Ogg music):
//   gxtkMusicStream music;
//   OggFailure why = music.Start(file, source, loop);   // takes the file on success
//   music.Refill(true);      // once a frame: refills and, after a starved queue, plays on
//   music.Ended();           // true once a track that does not loop has played to its end
//   music.Stop();            // stops the source, frees the decoder, closes the file
//
// The OpenAL buffers and the sample block are made at the first Start and kept for the life of
// the stream, so Refill allocates nothing. Pause and resume are the source's own (alSourcePause,
// alSourcePlay): a paused source finishes no buffer, and the queue waits. If a long stall lets
// the source play every queued buffer and stop, the next Refill fills the queue again and plays
// on from where the decoder is.
#pragma once

#include "host/ogg_decoder.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Four buffers of a quarter second: a second of music queued, so a frame may take up to about
// three quarters of a second before the source runs dry, and a start decodes a quarter second.
constexpr int kMusicBufferCount = 4;
constexpr int kMusicBufferDivisor = 4;  // a buffer holds a quarter of the sample rate in frames
// The most frames in one buffer: a quarter second at 192 kHz. A higher rate gets shorter buffers
// instead of a larger block.
constexpr int kMusicMaxBufferFrames = 48000;

// Why a stream did not start, beyond the file's own faults.
enum class MusicStartFailure { None, File, SampleRate, NoBuffers, Refused };

class gxtkMusicStream {
 public:
  gxtkMusicStream() = default;
  ~gxtkMusicStream();
  gxtkMusicStream(const gxtkMusicStream&) = delete;
  gxtkMusicStream& operator=(const gxtkMusicStream&) = delete;

  // Stops what played, then opens the Ogg Vorbis stream in file and starts it on source (an
  // OpenAL source name), looping when loop is set. On success the stream owns the file; on
  // failure the file is closed, the source is left stopped and *fileFailure (for File) says what
  // was wrong with the file.
  MusicStartFailure Start(std::FILE* file, uint32_t source, bool loop, OggFailure* fileFailure);
  // Refills the buffers the source has played. playing says the application wants the music to
  // play (not stopped or paused by it): only then is a source that ran dry started again.
  void Refill(bool playing);
  // Stops the source and lets go of the track; the buffers stay for the next Start.
  void Stop();

  // A track is in hand: from a successful Start until Stop.
  bool Active() const { return file != nullptr; }
  // The track does not loop, has been decoded to its end and the source has played it all.
  bool Ended() const;
  // The rate of the track in hand, the frames in each of its buffers.
  // (the rate stays readable after a Start refused it).
  uint32_t SampleRate() const { return rate; }
  int BufferFrames() const { return bufferFrames; }
  // The OpenAL buffers of the queue (0 before the first Start).
  const uint32_t* Buffers() const { return buffers; }

 private:
  // Decodes the next bufferFrames frames (rewinding at the end when looping) into buffer; returns
  // false when there was nothing left to put in it.
  bool fill(uint32_t buffer);

  OggDecoder decoder;
  std::FILE* file = nullptr;  // the track's file while Active
  uint32_t source = 0;        // the music channel's source; read only while Active
  uint32_t buffers[kMusicBufferCount] = {};
  std::unique_ptr<int16_t[]> block;  // kMusicMaxBufferFrames stereo frames, made once
  uint32_t rate = 0;                 // the last track's sample rate
  int bufferFrames = 0;
  bool loop = false;
  bool decoded = false;  // the decoder reached the end of a track that does not loop
};
