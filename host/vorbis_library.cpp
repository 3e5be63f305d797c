// The Ogg Vorbis decoder's library: stb_vorbis (its one compiled copy in the program), every block
// it allocates counted against the memory limit of the decoder that asked, and the table of the
// calls OggDecoder makes.
#include "host/vorbis_library.h"

// The C library headers the decoder uses, included before the allocation macros below so that
// only the decoder's own calls are renamed.
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The decoder's memory in the decoder that owns it: the blocks it holds, their bytes, and
// whether one was refused. Only the decoder's setup allocates (its decoding takes its scratch
// memory from the stack), so blocks are asked for only inside Open; single-threaded, like all
// loading.
OggDecoder::Memory* currentMemory = nullptr;

// In front of every block: its size and its place in its owner's list, so that a free gives back
// what it took, and the blocks the decoder forgets to free on a failed open (it does, for some
// damaged setup headers) are found and freed by the owner.
struct BlockHeader {
  uint64_t size;
  OggDecoder::Memory* owner;
  BlockHeader* previous;
  BlockHeader* next;
};
constexpr size_t kBlockAlign = alignof(std::max_align_t);
constexpr size_t kBlockHeader = (sizeof(BlockHeader) + kBlockAlign - 1) / kBlockAlign * kBlockAlign;

// The decoder passes sizes as int, and a size computed from a hostile header may arrive negative:
// it is refused, never turned into a huge request.
void* oggAllocate(long long size) {
  OggDecoder::Memory* memory = currentMemory;
  if (memory == nullptr)
    return nullptr;
  if (size < 0 || static_cast<uint64_t>(size) > kOggDecoderMemoryBytes - memory->used) {
    memory->exceeded = true;
    return nullptr;
  }
  // Zeroed, so that a structure the decoder leaves half filled after a failure reads as empty
  // when it is torn down.
  unsigned char* bytes =
      static_cast<unsigned char*>(calloc(1, static_cast<size_t>(size) + kBlockHeader));
  if (bytes == nullptr)
    return nullptr;
  BlockHeader* block = reinterpret_cast<BlockHeader*>(bytes);
  *block = BlockHeader{static_cast<uint64_t>(size), memory, nullptr,
                       static_cast<BlockHeader*>(memory->blocks)};
  if (block->next != nullptr)
    block->next->previous = block;
  memory->blocks = block;
  memory->used += block->size;
  return bytes + kBlockHeader;
}

void oggFree(void* data) {
  if (data == nullptr)
    return;
  BlockHeader* block =
      reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(data) - kBlockHeader);
  OggDecoder::Memory* owner = block->owner;
  if (block->previous != nullptr) {
    block->previous->next = block->next;
  } else {
    owner->blocks = block->next;
  }
  if (block->next != nullptr)
    block->next->previous = block->previous;
  owner->used -= block->size;
  free(block);
}

// Frees the blocks the decoder has not freed itself.
void freeForgottenBlocks(OggDecoder::Memory* memory) {
  while (memory->blocks != nullptr) {
    oggFree(static_cast<unsigned char*>(memory->blocks) + kBlockHeader);
  }
}

// The decoder's codebook setup converts to int the floor of powers computed from a header's
// entry count and dimensions; a hostile header makes them huge (2 to the 2000th is infinity), and
// converting a value outside int's range is undefined. Clamped to int's range first, each of the
// setup's comparisons with the entry count keeps its meaning.
double oggIntFloor(double value) {
  if (std::isnan(value))
    return 0;
  return std::clamp(std::floor(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}

}  // namespace

// The decoder's configuration: two channels at most (a file with more fails at its first page),
// files only (no push interface), its allocations through the count above and its floors through
// the clamp.
#define STB_VORBIS_MAX_CHANNELS 2
#define STB_VORBIS_NO_PUSHDATA_API
#define malloc(size) oggAllocate(static_cast<long long>(size))
#define free(block) oggFree(block)
#define floor(value) oggIntFloor(value)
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
#undef floor

namespace {

OggFailure failureOf(int error, const OggDecoder::Memory& memory) {
  if (memory.exceeded || error == VORBIS_outofmem)
    return OggFailure::DecoderMemory;
  if (error == VORBIS_too_many_channels)
    return OggFailure::Channels;
  return OggFailure::NotOggVorbis;
}

// Sets the memory that the decoder's allocations count against, for the calls of one Open.
struct MemoryScope {
  explicit MemoryScope(OggDecoder::Memory* memory) { currentMemory = memory; }
  ~MemoryScope() { currentMemory = nullptr; }
  MemoryScope(const MemoryScope&) = delete;
  MemoryScope& operator=(const MemoryScope&) = delete;
};

stb_vorbis* openStream(std::FILE* file, OggDecoder::Memory* memory, OggFailure* failure) {
  int error = VORBIS__no_error;
  stb_vorbis* stream;
  {
    MemoryScope scope(memory);
    stream = stb_vorbis_open_file(file, 0, &error, nullptr);
  }
  if (stream == nullptr) {
    freeForgottenBlocks(memory);
    *failure = failureOf(error, *memory);
  }
  return stream;
}

void closeStream(stb_vorbis* stream, OggDecoder::Memory* memory) {
  stb_vorbis_close(stream);
  freeForgottenBlocks(memory);
}

void streamLayout(stb_vorbis* stream, int* channels, uint32_t* sampleRate) {
  stb_vorbis_info info = stb_vorbis_get_info(stream);
  // The decoder refuses 0 channels, more than its maximum and a rate of 0 at the first page.
  assert(info.channels >= 1 && info.channels <= 2 && info.sample_rate != 0);
  *channels = info.channels;
  *sampleRate = info.sample_rate;
}

// A decoded sample to 16 bits as the decoder's own conversion rounds it (adding 1.5 * 2^8 + 2^-16
// in single precision leaves round(x * 2^15 + 1/2) in the low bits), clamped to 16 bits. The
// decoder's conversion reads those bits as an int and subtracts from it, which overflows for the
// samples far outside full scale that a damaged file can decode to; here the difference is taken
// in 64 bits. NaN becomes 0.
int16_t pcmSampleOf(float sample) {
  if (std::isnan(sample))
    return 0;
  constexpr float kRoundingAddend = 1.5f * (1 << 8) + 0.5f / (1 << 15);
  constexpr int64_t kAddendBits = (int64_t{150 - 15} << 23) + (1 << 22);
  float sum = sample + kRoundingAddend;
  int32_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  return static_cast<int16_t>(
      std::clamp<int64_t>(int64_t{bits} - kAddendBits, INT16_MIN, INT16_MAX));
}

// Decodes to floats a piece at a time and converts them with pcmSampleOf: samples is the room in
// pcm, a whole number of frames; returns the frames decoded (0 at the end).
int readStream(stb_vorbis* stream, int channels, int16_t* pcm, int samples) {
  constexpr int kPieceSamples = 1024;
  float piece[kPieceSamples];
  int maxFrames = samples / channels;
  int frames = 0;
  while (frames < maxFrames) {
    int wanted = std::min(maxFrames - frames, kPieceSamples / channels);
    int got = stb_vorbis_get_samples_float_interleaved(stream, channels, piece, wanted * channels);
    for (int i = 0; i < got * channels; ++i)
      pcm[frames * channels + i] = pcmSampleOf(piece[i]);
    frames += got;
    if (got < wanted)
      break;
  }
  return frames;
}

uint64_t declaredStreamFrames(stb_vorbis* stream) {
  return stb_vorbis_stream_length_in_samples(stream);
}

bool rewindStream(stb_vorbis* stream) {
  return stb_vorbis_seek_start(stream) != 0;
}

}  // namespace

extern "C" const VorbisLibrary hurlbane_vorbis_library = {
    openStream, closeStream, streamLayout, readStream, declaredStreamFrames, rewindStream,
};
