// Ogg Vorbis decoding: the stb_vorbis decoder (its one compiled copy in the program), every block
// it allocates counted against the memory limit of the decoder that asked, and the whole-stream
// decode of a sound.
#include "host/ogg_decoder.h"

// The C library headers the decoder uses, included before the allocation macros below so that
// only the decoder's own calls are renamed.
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The memory count of the decoder being opened or closed. Only the decoder's setup allocates (its
// decoding takes its scratch memory from the stack), so the count runs from an Open to its
// Close; single-threaded, like all loading.
struct DecoderMemory {
  uint64_t used = 0;
  bool exceeded = false;  // a block was refused for the limit
};
DecoderMemory* currentMemory = nullptr;

// Each block carries its size in front, so that a free gives back what it took.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

// The decoder passes sizes as int, and a size computed from a hostile header may arrive negative:
// it is refused, never turned into a huge request.
void* oggAllocate(long long size) {
  DecoderMemory* memory = currentMemory;
  if (size < 0 || memory == nullptr ||
      static_cast<uint64_t>(size) > kOggDecoderMemoryBytes - memory->used) {
    if (memory != nullptr) memory->exceeded = true;
    return nullptr;
  }
  unsigned char* block = static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + kBlockHeader));
  if (block == nullptr) return nullptr;
  uint64_t blockBytes = static_cast<uint64_t>(size);
  std::memcpy(block, &blockBytes, sizeof blockBytes);
  memory->used += blockBytes;
  return block + kBlockHeader;
}

void oggFree(void* data) {
  if (data == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(data) - kBlockHeader;
  uint64_t blockBytes;
  std::memcpy(&blockBytes, block, sizeof blockBytes);
  if (currentMemory != nullptr)
    currentMemory->used -= blockBytes < currentMemory->used ? blockBytes : currentMemory->used;
  free(block);
}

}  // namespace

// The decoder's configuration: two channels at most (a file with more fails at its first page),
// files only (no push interface), and its allocations through the count above.
#define STB_VORBIS_MAX_CHANNELS 2
#define STB_VORBIS_NO_PUSHDATA_API
#define malloc(size) oggAllocate(static_cast<long long>(size))
#define free(block) oggFree(block)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_vorbis.h>
#pragma GCC diagnostic pop
#undef malloc
#undef free

namespace {

constexpr int kPcmBytesPerSample = 2;
// Frames decoded per call while a whole stream is gathered.
constexpr int kDecodeStepFrames = 4096;

OggFailure failureOf(int error, const DecoderMemory& memory) {
  if (memory.exceeded || error == VORBIS_outofmem) return OggFailure::DecoderMemory;
  if (error == VORBIS_too_many_channels) return OggFailure::Channels;
  return OggFailure::NotOggVorbis;
}

// Sets the decoder's memory count for the calls of one Open or Close.
struct MemoryScope {
  explicit MemoryScope(DecoderMemory* memory) { currentMemory = memory; }
  ~MemoryScope() { currentMemory = nullptr; }
  MemoryScope(const MemoryScope&) = delete;
  MemoryScope& operator=(const MemoryScope&) = delete;
};

}  // namespace

const char* OggFailureText(OggFailure failure) {
  switch (failure) {
    case OggFailure::None: return "decoded";
    case OggFailure::NotOggVorbis: return "not an Ogg Vorbis file";
    case OggFailure::Channels: return "Ogg Vorbis in more than 2 channels";
    case OggFailure::DecoderMemory: return "Ogg Vorbis headers asking for too much memory";
    case OggFailure::TooLong: return "too long to decode whole (play it as music)";
  }
  return "not an Ogg Vorbis file";
}

bool StartsLikeOgg(const unsigned char* bytes, size_t size) {
  return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

OggDecoder::~OggDecoder() { Close(); }

OggFailure OggDecoder::Open(std::FILE* file) {
  Close();
  DecoderMemory memory;
  int error = VORBIS__no_error;
  stb_vorbis* opened;
  {
    MemoryScope scope(&memory);
    opened = stb_vorbis_open_file(file, 0, &error, nullptr);
  }
  if (opened == nullptr) return failureOf(error, memory);
  stb_vorbis_info info = stb_vorbis_get_info(opened);
  // The decoder refuses 0 channels, more than its maximum and a rate of 0 at the first page.
  assert(info.channels >= 1 && info.channels <= 2 && info.sample_rate != 0);
  handle = opened;
  channels = info.channels;
  sampleRate = info.sample_rate;
  return OggFailure::None;
}

void OggDecoder::Close() {
  if (handle == nullptr) return;
  stb_vorbis_close(handle);  // frees only: no count is needed
  handle = nullptr;
  channels = 0;
  sampleRate = 0;
}

int OggDecoder::Read(int16_t* pcm, int frames) {
  assert(handle != nullptr && frames >= 0);
  if (frames == 0) return 0;
  return stb_vorbis_get_samples_short_interleaved(handle, channels, pcm, frames * channels);
}

uint64_t OggDecoder::DeclaredFrames() {
  assert(handle != nullptr);
  return stb_vorbis_stream_length_in_samples(handle);
}

bool OggDecoder::Rewind() {
  assert(handle != nullptr);
  return stb_vorbis_seek_start(handle) != 0;
}

OggFailure DecodeOgg(std::FILE* file, WavSound* out) {
  *out = WavSound();
  OggDecoder decoder;
  OggFailure failure = decoder.Open(file);
  if (failure != OggFailure::None) return failure;
  const size_t frameBytes = static_cast<size_t>(decoder.channels) * kPcmBytesPerSample;
  int16_t step[kDecodeStepFrames * 2];
  // Room for the length the last page declares, so that the samples are not copied as they grow;
  // a damaged file's wrong length only costs a copy or some spare room, within the limit.
  uint64_t declared = decoder.DeclaredFrames() * frameBytes;
  out->samples.reserve(static_cast<size_t>(std::min(declared, kLargestDecodedSoundBytes)));
  for (;;) {
    int got = decoder.Read(step, kDecodeStepFrames);
    if (got == 0) break;
    size_t have = out->samples.size();
    size_t bytes = static_cast<size_t>(got) * frameBytes;
    if (have + bytes > kLargestDecodedSoundBytes) {
      *out = WavSound();
      return OggFailure::TooLong;
    }
    // OpenAL takes 16-bit samples in the machine's own byte order, as the decoder writes them.
    out->samples.resize(have + bytes);
    std::memcpy(out->samples.data() + have, step, bytes);
  }
  out->format = decoder.channels == 1 ? WavFormat::Mono16 : WavFormat::Stereo16;
  out->sampleRate = decoder.sampleRate;
  return OggFailure::None;
}
