// Ogg Vorbis decoding: an open file read a piece at a time as 16-bit PCM, for music that plays
// from its file, and whole, for sounds held in one OpenAL buffer. No OpenAL here.
//
// Use:
//   OggDecoder decoder;
//   if (decoder.Open(file) == OggFailure::None) {        // file stays open and the caller's
//     int16_t pcm[4096];
//     int frames = decoder.Read(pcm, 4096 / decoder.channels);   // 0 at the end
//     decoder.Rewind();                                     // back to the first frame, to loop
//   }
//   decoder.Close();   // then fclose(file)
//
//   WavSound sound;    // the whole stream, as a 16-bit WAV would give it
//   OggFailure why = DecodeOgg(file, &sound);
//
// Accepted: an Ogg stream whose first logical stream is Vorbis, in 1 or 2 channels. Not read:
// other codecs in Ogg (Opus, FLAC, Speex), chained or multiplexed streams after the first, more
// than two channels. A stream cut short or damaged after its headers gives the frames decoded
// before the damage. The decoder's own memory (its tables, set up from the file's headers) is
// limited to kOggDecoderMemoryBytes: a file whose headers ask for more fails, however small it is.
#pragma once

#include "host/wav_loader.h"

#include <cstdint>
#include <cstdio>

struct stb_vorbis;
struct VorbisLibrary;

// What was wrong with a file that did not decode.
enum class OggFailure {
  None,
  NotOggVorbis,   // not Ogg, not Vorbis, or headers the decoder cannot read
  Channels,       // Vorbis in more than two channels
  DecoderMemory,  // headers that ask for more than kOggDecoderMemoryBytes
  TooLong,        // decoded whole, more than kLargestDecodedSoundBytes of samples
  NoDecoder,      // the program was linked without the decoder (PlatformVorbisLibrary)
};

// Real files set the decoder up in about 220 KiB (44.1 kHz stereo, every encoder quality); the
// limit leaves room for any honest encoder's tables and refuses headers that declare gigabytes.
constexpr uint64_t kOggDecoderMemoryBytes = 2u << 20;
// A sound decoded whole is held in memory as 16-bit samples: at most as much as the largest WAV
// sound file (64 MiB, six minutes of 44.1 kHz stereo). Longer tracks are music, played from
// their file.
constexpr uint64_t kLargestDecodedSoundBytes = 64u << 20;

// A few words for a failure, as a load failure line shows them.
const char* OggFailureText(OggFailure failure);

class OggDecoder {
 public:
  OggDecoder() = default;
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  // Reads the stream's headers from file's current position to its end. The file must be seekable
  // and stay open until Close. A failure leaves the decoder closed.
  OggFailure Open(std::FILE* file);
  // Frees the decoder's memory; the file is left to the caller. Closing a closed decoder does
  // nothing.
  void Close();
  bool IsOpen() const { return handle != nullptr; }

  // Decodes up to frames frames into pcm, interleaved (room for frames * channels samples), and
  // returns how many it wrote: fewer only at the end of the stream or at data it cannot decode.
  int Read(int16_t* pcm, int frames);
  // The stream's length in frames as its last page declares it (0 when it cannot be found); a
  // damaged file may declare anything. The read position is kept.
  uint64_t DeclaredFrames();
  // Goes back to the first frame; false when the stream cannot be read again.
  bool Rewind();

  int channels = 0;         // 1 or 2 while open
  uint32_t sampleRate = 0;  // frames per second, as the file gives it (never 0 while open)

  // The blocks of memory the decoder holds, counted against kOggDecoderMemoryBytes.
  struct Memory {
    uint64_t used = 0;
    bool exceeded = false;   // a block was refused for the limit
    void* blocks = nullptr;  // the newest block's header; each links to the next older one
  };

 private:
  const VorbisLibrary* library = nullptr;  // the library that opened handle
  stb_vorbis* handle = nullptr;
  Memory memory;
};

// Decodes the whole stream at file's current position into 16-bit samples (Mono16 or Stereo16).
// On failure returns the reason and leaves *out empty. Never closes the file.
OggFailure DecodeOgg(std::FILE* file, WavSound* out);

// True when the bytes begin an Ogg page ("OggS"): how a sound file is told to be Ogg rather than
// WAV, whatever its name.
bool StartsLikeOgg(const unsigned char* bytes, size_t size);
