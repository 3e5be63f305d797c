// WAV parsing: the RIFF chunk walk that turns the bytes of a WAV file into a PCM layout, a sample
// rate and the sample data. No OpenAL here; gxtkAudio::LoadSample uploads what this returns.
//
// Use:
//   WavSound sound;
//   if (ParseWav(file, &sound)) { /* sound.format, sound.sampleRate, sound.samples */ }
//   fclose(file);   // the caller owns the file on every path
//
// Accepted: "RIFF" .. "WAVE", any chunks, then a "fmt " chunk of uncompressed PCM (format tag 1)
// with 8 or 16 bits in 1 or 2 channels, any chunks, then a "data" chunk. Chunks of odd size are
// followed by one pad byte. Not read: anything after the first "data" chunk, compressed,
// floating-point or extensible formats, more than two channels, other sample widths.
//
// The samples are the data chunk's bytes in whole frames, read as far as the file goes: a data
// chunk declaring more bytes than the file holds (a streaming header, a file cut short) gives the
// frames that are there, and a partial frame at the end is dropped. Any other chunk whose declared
// size runs past the end of the file fails the parse before it is skipped, and nothing is ever
// allocated beyond the file's own size. A data chunk holding more than an int's worth of bytes (2
// GiB) fails the parse: the player counts a sound's bytes in int.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// The four PCM layouts the audio device can play.
enum class WavFormat { Mono8, Stereo8, Mono16, Stereo16 };

struct WavSound {
  WavFormat format = WavFormat::Mono8;
  uint32_t sampleRate = 0;               // frames per second, as the file gives it
  std::vector<unsigned char> samples;    // the "data" chunk's whole frames, unchanged
};

// Parses the WAV file that starts at file's current position and ends at its end. Returns true and
// fills *out on success; on failure returns false and leaves *out empty. Never closes the file.
// The file must be seekable (its size is measured before any chunk is trusted).
bool ParseWav(std::FILE* file, WavSound* out);
