// Ogg Vorbis decoding: the comment header checked before the decoder reads it, the decoder's
// calls (host/vorbis_library.h) made through the platform's library, and the whole-stream decode
// of a sound.
#include "host/ogg_decoder.h"

#include "host/platform.h"
#include "host/vorbis_library.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

namespace {

constexpr int kPcmBytesPerSample = 2;
// Frames decoded per call while a whole stream is gathered.
constexpr int kDecodeStepFrames = 4096;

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

// Checks the comment header of the stream at file's position and goes back there. A stream whose
// comment header is not whole in the file cannot be decoded, and fails here: the decoder would
// read a cut header's count from past its end, and its teardown would then read the list it
// could not have.
OggFailure screenComments(std::FILE* file) {
  long start = std::ftell(file);
  if (start < 0)
    return OggFailure::NotOggVorbis;
  std::string packet;
  OggFailure failure;
  bool tooLong = false;
  // A packet longer than the limit cannot be set up within it.
  if (readSecondPacket(file, &packet, kOggDecoderMemoryBytes, &tooLong)) {
    failure = checkComments(packet);
  } else {
    failure = tooLong ? OggFailure::DecoderMemory : OggFailure::NotOggVorbis;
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
    case OggFailure::NoDecoder:
      return "no Ogg Vorbis decoder in this program";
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
  const VorbisLibrary* vorbis = PlatformVorbisLibrary();
  if (vorbis == nullptr)
    return OggFailure::NoDecoder;
  OggFailure screened = screenComments(file);
  if (screened != OggFailure::None)
    return screened;
  memory = Memory();
  OggFailure failure = OggFailure::None;
  stb_vorbis* opened = vorbis->open(file, &memory, &failure);
  if (opened == nullptr)
    return failure;
  library = vorbis;
  handle = opened;
  library->layout(handle, &channels, &sampleRate);
  return OggFailure::None;
}

void OggDecoder::Close() {
  if (handle == nullptr)
    return;
  library->close(handle, &memory);
  handle = nullptr;
  channels = 0;
  sampleRate = 0;
}

int OggDecoder::Read(int16_t* pcm, int frames) {
  assert(handle != nullptr && frames >= 0);
  if (frames == 0)
    return 0;
  return library->read(handle, channels, pcm, frames * channels);
}

uint64_t OggDecoder::DeclaredFrames() {
  assert(handle != nullptr);
  return library->declaredFrames(handle);
}

bool OggDecoder::Rewind() {
  assert(handle != nullptr);
  return library->rewind(handle);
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
