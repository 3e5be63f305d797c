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
#include <string>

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

// ---------------------------------------------------------------------------------------------
// The comment header, checked before the decoder reads it. When the decoder cannot have the
// memory for the comments a header declares, it fails with their count set and their list
// missing, and its teardown then reads the missing list (a null pointer). The second packet of
// the stream is read here first: a comment running past its packet fails as not Vorbis, and
// comments needing more than their share of the memory limit fail as asking for too much.

constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kSegmentCountOffset = 26;
constexpr unsigned char kLastLacing = 255;  // a lacing value below it ends a packet
constexpr uint64_t kCommentMemoryShare = kOggDecoderMemoryBytes / 2;
constexpr uint64_t kDecoderBlockAlign = 8;  // the decoder rounds every block up to 8 bytes

struct PageReader {
  std::FILE* file;
  unsigned char lacing[255];
  int segments = 0;

  // Reads the next page's header and lacing values; false if they are not there whole.
  bool NextPage() {
    unsigned char header[kPageHeaderBytes];
    if (std::fread(header, 1, sizeof header, file) != sizeof header)
      return false;
    if (std::memcmp(header, "OggS", 4) != 0)
      return false;
    segments = header[kSegmentCountOffset];
    return std::fread(lacing, 1, static_cast<size_t>(segments), file) ==
           static_cast<size_t>(segments);
  }
};

// Reads the second packet (it starts the second page) into packet, at most limit bytes of it;
// false when the pages are not whole or (*tooLong set) the packet is longer than limit.
bool readSecondPacket(std::FILE* file, std::string* packet, uint64_t limit, bool* tooLong) {
  *tooLong = false;
  PageReader pages{file, {}, 0};
  if (!pages.NextPage())
    return false;
  uint64_t firstBody = 0;
  for (int i = 0; i < pages.segments; ++i)
    firstBody += pages.lacing[i];
  if (std::fseek(file, static_cast<long>(firstBody), SEEK_CUR) != 0)
    return false;
  for (;;) {
    if (!pages.NextPage())
      return false;
    uint64_t length = 0;
    bool ends = false;
    for (int i = 0; i < pages.segments && !ends; ++i) {
      length += pages.lacing[i];
      ends = pages.lacing[i] < kLastLacing;
    }
    if (packet->size() + length > limit) {
      *tooLong = true;
      return false;
    }
    size_t at = packet->size();
    packet->resize(at + static_cast<size_t>(length));
    if (std::fread(&(*packet)[at], 1, static_cast<size_t>(length), file) != length)
      return false;
    if (ends)
      return true;
  }
}

uint64_t decoderBlock(uint64_t bytes) {
  return (bytes + kDecoderBlockAlign - 1) / kDecoderBlockAlign * kDecoderBlockAlign;
}

// The comment header's own rules, and the memory the decoder will take for it.
OggFailure checkComments(const std::string& packet) {
  size_t at = 0;
  auto readU32 = [&](uint64_t* value) {
    if (packet.size() - at < 4)
      return false;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(packet.data() + at);
    *value = static_cast<uint64_t>(b[0]) | static_cast<uint64_t>(b[1]) << 8 |
             static_cast<uint64_t>(b[2]) << 16 | static_cast<uint64_t>(b[3]) << 24;
    at += 4;
    return true;
  };
  auto skip = [&](uint64_t n) {
    if (packet.size() - at < n)
      return false;
    at += static_cast<size_t>(n);
    return true;
  };
  if (packet.size() < 7 || std::memcmp(packet.data(), "\x03vorbis", 7) != 0)
    return OggFailure::NotOggVorbis;
  at = 7;
  uint64_t vendor = 0, count = 0;
  if (!readU32(&vendor) || !skip(vendor) || !readU32(&count))
    return OggFailure::NotOggVorbis;
  uint64_t memory = decoderBlock(vendor + 1);
  // Each comment has at least its length field, so a count the packet cannot hold fails here
  // before the loop.
  if (count > (packet.size() - at) / 4)
    return OggFailure::NotOggVorbis;
  memory += decoderBlock(count * sizeof(char*));
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t length = 0;
    if (!readU32(&length) || !skip(length))
      return OggFailure::NotOggVorbis;
    memory += decoderBlock(length + 1);
  }
  return memory > kCommentMemoryShare ? OggFailure::DecoderMemory : OggFailure::None;
}

// Checks the comment header of the stream at file's position and goes back there. A stream
// whose first pages cannot be read is left to the decoder to refuse.
OggFailure screenComments(std::FILE* file) {
  long start = std::ftell(file);
  if (start < 0)
    return OggFailure::NotOggVorbis;
  std::string packet;
  OggFailure failure = OggFailure::None;
  bool tooLong = false;
  // A packet longer than the limit cannot be set up within it.
  if (readSecondPacket(file, &packet, kOggDecoderMemoryBytes, &tooLong)) {
    failure = checkComments(packet);
  } else if (tooLong) {
    failure = OggFailure::DecoderMemory;
  }
  if (std::fseek(file, start, SEEK_SET) != 0)
    return OggFailure::NotOggVorbis;
  return failure;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

const char* OggFailureText(OggFailure failure) {
  switch (failure) {
    case OggFailure::None:
      return "decoded";
    case OggFailure::NotOggVorbis:
      return "not an Ogg Vorbis file";
    case OggFailure::Channels:
      return "Ogg Vorbis in more than 2 channels";
    case OggFailure::DecoderMemory:
      return "Ogg Vorbis headers asking for too much memory";
    case OggFailure::TooLong:
      return "too long to decode whole (play it as music)";
  }
  return "not an Ogg Vorbis file";
}

bool StartsLikeOgg(const unsigned char* bytes, size_t size) {
  return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

OggDecoder::~OggDecoder() {
  Close();
}

OggFailure OggDecoder::Open(std::FILE* file) {
  Close();
  OggFailure screened = screenComments(file);
  if (screened != OggFailure::None)
    return screened;
  memory = Memory();
  int error = VORBIS__no_error;
  stb_vorbis* opened;
  {
    MemoryScope scope(&memory);
    opened = stb_vorbis_open_file(file, 0, &error, nullptr);
  }
  if (opened == nullptr) {
    freeForgottenBlocks(&memory);
    return failureOf(error, memory);
  }
  stb_vorbis_info info = stb_vorbis_get_info(opened);
  // The decoder refuses 0 channels, more than its maximum and a rate of 0 at the first page.
  assert(info.channels >= 1 && info.channels <= 2 && info.sample_rate != 0);
  handle = opened;
  channels = info.channels;
  sampleRate = info.sample_rate;
  return OggFailure::None;
}

void OggDecoder::Close() {
  if (handle == nullptr)
    return;
  stb_vorbis_close(handle);
  freeForgottenBlocks(&memory);
  handle = nullptr;
  channels = 0;
  sampleRate = 0;
}

int OggDecoder::Read(int16_t* pcm, int frames) {
  assert(handle != nullptr && frames >= 0);
  if (frames == 0)
    return 0;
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
  if (failure != OggFailure::None)
    return failure;
  const size_t frameBytes = static_cast<size_t>(decoder.channels) * kPcmBytesPerSample;
  int16_t step[kDecodeStepFrames * 2];
  // Room for the length the last page declares, so that the samples are not copied as they grow;
  // a damaged file's wrong length only costs a copy or some spare room, within the limit.
  uint64_t declared = decoder.DeclaredFrames() * frameBytes;
  out->samples.reserve(static_cast<size_t>(std::min(declared, kLargestDecodedSoundBytes)));
  for (;;) {
    int got = decoder.Read(step, kDecodeStepFrames);
    if (got == 0)
      break;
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
