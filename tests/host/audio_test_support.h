// Shared by the audio and WAV tests: a builder for WAV bytes, a temporary working directory with a
// data/ folder, and a real OpenAL device with no output that stays open for the whole test program.
#pragma once

#include "tests/support/temporary_folder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace audio_test {

// ---------------------------------------------------------------------------------------------
// WAV bytes

inline std::string Le16(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A chunk with its true size; an odd-sized one gets its pad byte unless padded is false.
inline std::string Chunk(const std::string& tag, const std::string& content, bool padded = true) {
  std::string chunk = tag + Le32(static_cast<uint32_t>(content.size())) + content;
  if (padded && content.size() % 2 == 1) chunk += '\0';
  return chunk;
}

// A chunk header that declares size, followed by whatever content is given (maybe less).
inline std::string ChunkDeclaring(const std::string& tag, uint32_t size, const std::string& content) {
  return tag + Le32(size) + content;
}

struct PcmLayout {
  uint32_t formatTag = 1;
  uint32_t channels = 1;
  uint32_t sampleRate = 22050;
  uint32_t bits = 16;
};

// The 16 format fields, plus extra bytes after them (an 18-byte chunk has two).
inline std::string FormatFields(const PcmLayout& p) {
  uint32_t blockAlign = p.channels * p.bits / 8;
  return Le16(p.formatTag) + Le16(p.channels) + Le32(p.sampleRate) +
         Le32(p.sampleRate * blockAlign) + Le16(blockAlign) + Le16(p.bits);
}

inline std::string FormatChunk(const PcmLayout& p, const std::string& extra = "") {
  return Chunk("fmt ", FormatFields(p) + extra);
}

inline std::string Riff(const std::string& body) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + body.size())) + "WAVE" + body;
}

// The canonical 44-byte header followed by the samples.
inline std::string CanonicalWav(const PcmLayout& p, const std::string& samples) {
  return Riff(FormatChunk(p) + Chunk("data", samples));
}

// n 16-bit mono frames of one value.
inline std::string Pcm16(int n, int16_t value) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Le16(static_cast<uint16_t>(value));
  return s;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

// Open file descriptors of this process, to prove a loader closed what it opened.
inline int OpenFdCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// ---------------------------------------------------------------------------------------------
// Ogg Vorbis bytes. The fixtures in tests/fixtures were made with oggenc (vorbis-tools 1.4.2) from
// a 441 Hz sine of amplitude 8000, generated as raw 16-bit samples:
//   ogg_mono_22050_4410_frames.ogg             oggenc -r -B 16 -C 1 -R 22050 -q 0 (0.2 s)
//   ogg_stereo_44100_4410_frames_left_tone.ogg oggenc -r -B 16 -C 2 -R 44100 -q 0 (0.1 s, the
//                                              right channel silent)
//   ogg_mono_22050_2s_music.ogg                oggenc -r -B 16 -C 1 -R 22050 -q 0 (2 s)

constexpr char kOggMono[] = "ogg_mono_22050_4410_frames.ogg";
constexpr char kOggStereo[] = "ogg_stereo_44100_4410_frames_left_tone.ogg";
constexpr char kOggMusic[] = "ogg_mono_22050_2s_music.ogg";
constexpr int kOggToneAmplitude = 8000;

inline std::string Fixture(const std::string& name) {
  return ReadFile(std::string(HURLBANE_SOURCE_DIR) + "/tests/fixtures/" + name);
}

// Byte offsets in a file whose first page holds only the Vorbis identification header, as every
// encoder writes it: a 27-byte page header, one lacing value, then the 30-byte packet.
constexpr size_t kOggCrcOffset = 22;
constexpr size_t kOggSegmentCountOffset = 26;
constexpr size_t kIdPacket = 28;
constexpr size_t kIdVersion = kIdPacket + 7;
constexpr size_t kIdChannels = kIdPacket + 11;
constexpr size_t kIdRate = kIdPacket + 12;
constexpr size_t kIdBlockSizes = kIdPacket + 28;
constexpr size_t kSecondPage = kIdPacket + 30;

// The length of the page that starts at offset: header, lacing values and body.
inline size_t OggPageLength(const std::string& bytes, size_t offset) {
  size_t segments = static_cast<unsigned char>(bytes[offset + kOggSegmentCountOffset]);
  size_t length = 27 + segments;
  for (size_t i = 0; i < segments; ++i) {
    length += static_cast<unsigned char>(bytes[offset + 27 + i]);
  }
  return length;
}

// Writes the CRC of the page at offset into its header (the Ogg CRC-32: polynomial 0x04C11DB7,
// no reflection, computed with the CRC field zero), so that an edited page is still well formed.
inline void SetOggPageCrc(std::string* bytes, size_t offset) {
  size_t length = OggPageLength(*bytes, offset);
  for (size_t i = 0; i < 4; ++i) (*bytes)[offset + kOggCrcOffset + i] = 0;
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[offset + i])) << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
  }
  bytes->replace(offset + kOggCrcOffset, 4, Le32(crc));
}

// The file with the bytes at offset (inside the page at page) replaced, the page's CRC made good.
inline std::string OggEdited(std::string bytes, size_t page, size_t offset,
                             const std::string& with) {
  bytes.replace(offset, with.size(), with);
  SetOggPageCrc(&bytes, page);
  return bytes;
}

// One Ogg page holding one packet of fewer than 255 bytes.
inline std::string OggPage(unsigned char headerType, uint32_t serial, uint32_t sequence,
                           const std::string& packet) {
  std::string page = "OggS";
  page += '\0';
  page += static_cast<char>(headerType);
  page += std::string(8, '\0');  // granule position
  page += Le32(serial) + Le32(sequence) + Le32(0);
  page += '\1';
  page += static_cast<char>(packet.size());
  page += packet;
  SetOggPageCrc(&page, 0);
  return page;
}

// ---------------------------------------------------------------------------------------------
// A temporary working directory with a data/ folder; the old working directory comes back at the
// end. Data files are opened relative to the working directory.

class TempDataDir {
 public:
  TempDataDir() {
    std::error_code error;
    ok_ = folder_.Enter() && std::filesystem::create_directory("data", error);
  }

  bool ok() const { return ok_; }
  std::string root() const { return folder_.Path().string(); }
  bool Put(const std::string& name, const std::string& bytes) const {
    return WriteFile(root() + "/data/" + name, bytes);
  }

 private:
  TemporaryFolder folder_{"audio"};
  bool ok_ = false;
};

// ---------------------------------------------------------------------------------------------
// The OpenAL device. openal-soft reads its driver choice once, at its first use in the process,
// so the null driver ("No Output": sources play and stop in real time, nothing is heard) is chosen
// before the first open, and the variable is put back at once so that child processes started by
// other tests see the environment they expect. The device stays open until the process ends, so
// buffer names stay unique for the whole program; it is closed at exit.

inline ALCdevice*& OpenedTestDevice() {
  static ALCdevice* device = nullptr;
  return device;
}

inline void CloseTestDevice() {
  ALCcontext* context = alcGetCurrentContext();
  alcMakeContextCurrent(nullptr);
  if (context != nullptr) alcDestroyContext(context);
  if (OpenedTestDevice() != nullptr) alcCloseDevice(OpenedTestDevice());
  OpenedTestDevice() = nullptr;
}

inline bool EnsureNullAudioDevice() {
  if (alcGetCurrentContext() != nullptr) return true;
  const char* old = std::getenv("ALSOFT_DRIVERS");
  std::string saved = old != nullptr ? old : "";
  setenv("ALSOFT_DRIVERS", "null", 1);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (old != nullptr) {
    setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
  } else {
    unsetenv("ALSOFT_DRIVERS");
  }
  if (device == nullptr) return false;
  OpenedTestDevice() = device;
  std::atexit(CloseTestDevice);
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || !alcMakeContextCurrent(context)) return false;
  return true;
}

inline ALint SourceState(ALuint source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// Polls (calling step between polls) until done() holds; false if it has not after many polls.
// Only what the test waits for decides how long this takes.
template <typename Done, typename Step>
inline bool PollUntil(Done done, Step step) {
  constexpr int kMaxPolls = 2000;  // 10 s at most: far beyond any sound the tests play
  constexpr useconds_t kPollMicros = 5000;
  for (int i = 0; i < kMaxPolls; ++i) {
    if (done()) return true;
    step();
    usleep(kPollMicros);
  }
  return done();
}

// Polls until the source is no longer playing; false if that has not happened after many polls.
// Only the sound's own length decides how long this takes.
inline bool WaitUntilSourceStops(ALuint source) {
  constexpr int kMaxPolls = 2000;           // 10 s at most: far beyond any sound the tests play
  constexpr useconds_t kPollMicros = 5000;
  for (int i = 0; i < kMaxPolls; ++i) {
    if (SourceState(source) == AL_STOPPED) return true;
    usleep(kPollMicros);
  }
  return false;
}

}  // namespace audio_test
