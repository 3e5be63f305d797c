// Fuzz target for the WAV parser: any bytes, read through a memory-backed FILE as LoadSample reads a
// data file. The parse must end without a crash, a hang or an allocation beyond the input's size.
// fuzz-sources: host/wav_loader.cpp
#include "host/wav_loader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen wants a writable buffer and refuses a zero length; one spare byte outside the
  // stream covers both.
  std::vector<unsigned char> bytes(data, data + size);
  bytes.push_back(0);
  std::FILE* file = fmemopen(bytes.data(), size, "rb");
  if (file == nullptr) {
    file = std::tmpfile();
    if (file == nullptr) return 0;
  }
  WavSound sound;
  bool parsed = ParseWav(file, &sound);
  std::fclose(file);
  // The samples are bytes of the file, so there can never be more of them than the file has.
  if (sound.samples.size() > size) __builtin_trap();
  if (!parsed && (sound.sampleRate != 0 || !sound.samples.empty())) __builtin_trap();
  // OpenAL takes whole frames only: 2 bytes for 16-bit mono and 8-bit stereo, 4 for 16-bit stereo.
  size_t frame = sound.format == WavFormat::Stereo16 ? 4
                 : sound.format == WavFormat::Mono8  ? 1
                                                     : 2;
  if (sound.samples.size() % frame != 0) __builtin_trap();
  return 0;
}
