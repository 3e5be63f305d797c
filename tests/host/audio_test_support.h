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
