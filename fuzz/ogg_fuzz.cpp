// Fuzz target for the Ogg Vorbis decoder: any bytes, read through a memory-backed FILE as
// LoadSample and the music stream read a data file, decoded whole and then piece by piece with a
// rewind. Decoding must end without a crash, a hang or memory past the decoder's limit.
// fuzz-sources: host/ogg_decoder.cpp host/vorbis_library.cpp host/wav_loader.cpp
// fuzz-sources: host/desktop/process_environment.cpp host/state_folder.cpp
#include "host/ogg_decoder.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Enough pieces to reach past the end of any input the fuzzer makes, with a rewind between.
constexpr int kPieceFrames = 1024;
constexpr int kMaxPieces = 4096;

std::FILE* openBytes(std::vector<unsigned char>* bytes, size_t size) {
  std::FILE* file = fmemopen(bytes->data(), size, "rb");
  return file != nullptr ? file : std::tmpfile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen wants a writable buffer and refuses a zero length; one spare byte outside the
  // stream covers both.
  std::vector<unsigned char> bytes(data, data + size);
  bytes.push_back(0);

  std::FILE* file = openBytes(&bytes, size);
  if (file == nullptr)
    return 0;
  WavSound sound;
  OggFailure failure = DecodeOgg(file, &sound);
  std::fclose(file);
  if (failure != OggFailure::None && (sound.sampleRate != 0 || !sound.samples.empty()))
    __builtin_trap();
  if (sound.samples.size() > kLargestDecodedSoundBytes)
    __builtin_trap();
  // Whole 16-bit frames in one or two channels.
  size_t frame = sound.format == WavFormat::Stereo16 ? 4 : 2;
  if (sound.samples.size() % frame != 0)
    __builtin_trap();

  file = openBytes(&bytes, size);
  if (file == nullptr)
    return 0;
  OggDecoder decoder;
  if (decoder.Open(file) == OggFailure::None) {
    if (decoder.channels < 1 || decoder.channels > 2 || decoder.sampleRate == 0)
      __builtin_trap();
    int16_t piece[kPieceFrames * 2];
    size_t streamed = 0;
    bool ended = false;
    for (int i = 0; i < kMaxPieces && !ended; ++i) {
      int got = decoder.Read(piece, kPieceFrames);
      if (got < 0 || got > kPieceFrames)
        __builtin_trap();
      ended = got == 0;
      streamed += static_cast<size_t>(got);
    }
    // The stream read piece by piece holds what the whole decode held.
    if (ended && failure == OggFailure::None && streamed * frame != sound.samples.size())
      __builtin_trap();
    if (decoder.Rewind())
      decoder.Read(piece, kPieceFrames);
    decoder.Close();
  }
  std::fclose(file);
  return 0;
}
