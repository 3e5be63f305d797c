// WAV loading: the chunk walk of ParseWav over generated files, the buffers LoadSample makes from
// them on a real OpenAL device, and the files that must fail without crashing, hanging, leaking a
// file or allocating their declared sizes.
#include "host/wav_loader.h"

#include "host/audio.h"
#include "tests/host/audio_test_support.h"
#include "tests/support/captured_stderr.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace audio_test;

constexpr PcmLayout kMono16{1, 1, 22050, 16};
constexpr PcmLayout kStereo16{1, 2, 44100, 16};
constexpr PcmLayout kMono8{1, 1, 8000, 8};
constexpr PcmLayout kStereo8{1, 2, 11025, 8};

const std::string kFourFrames16 = Pcm16(4, 1234);

bool parseBytes(const std::string& bytes, WavSound* sound) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  bool ok = ParseWav(file, sound);
  std::fclose(file);
  return ok;
}

struct GoodCase {
  const char* name;
  std::string bytes;
  WavFormat format;
  uint32_t sampleRate;
  std::string samples;
};

const std::vector<GoodCase>& goodCases() {
  static const std::vector<GoodCase> kCases = {
      // The four layouts
      {"canonical 44-byte header, 16-bit mono", CanonicalWav(kMono16, kFourFrames16),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"16-bit stereo", CanonicalWav(kStereo16, kFourFrames16), WavFormat::Stereo16, 44100,
       kFourFrames16},
      {"8-bit mono", CanonicalWav(kMono8, "\x80\x90\xA0"), WavFormat::Mono8, 8000,
       "\x80\x90\xA0"},
      {"8-bit stereo", CanonicalWav(kStereo8, "\x10\x20\x30\x40"), WavFormat::Stereo8, 11025,
       "\x10\x20\x30\x40"},

      // Format chunk sizes
      {"18-byte format chunk: the extension size is skipped",
       Riff(FormatChunk(kMono16, Le16(0)) + Chunk("data", kFourFrames16)), WavFormat::Mono16,
       22050, kFourFrames16},
      {"17-byte format chunk followed by its pad byte",
       Riff(FormatChunk(kMono16, "\x07") + Chunk("data", kFourFrames16)), WavFormat::Mono16,
       22050, kFourFrames16},
      {"format chunk declaring 14 bytes: the 16 fields are read all the same",
       Riff(ChunkDeclaring("fmt ", 14, FormatFields(kMono16)) + Chunk("data", kFourFrames16)),
       WavFormat::Mono16, 22050, kFourFrames16},

      // Chunks that are skipped
      {"LIST and fact chunks between the format and the data",
       Riff(FormatChunk(kMono16) + Chunk("LIST", "INFOISFT" + Le32(4) + "abcd") +
            Chunk("fact", Le32(4)) + Chunk("data", kFourFrames16)),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"odd-sized chunk before the data, followed by its pad byte",
       Riff(FormatChunk(kMono16) + Chunk("LIST", "abc") + Chunk("data", kFourFrames16)),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"chunk between WAVE and the format chunk",
       Riff(Chunk("JUNK", std::string(28, '\0')) + FormatChunk(kMono16) +
            Chunk("data", kFourFrames16)),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"odd-sized chunk between WAVE and the format chunk",
       Riff(Chunk("bext", "xyzzy") + FormatChunk(kMono16) + Chunk("data", kFourFrames16)),
       WavFormat::Mono16, 22050, kFourFrames16},

      // The data chunk
      {"odd-sized data chunk at the end without a pad byte",
       Riff(FormatChunk(kMono8) + Chunk("data", "abc", false)), WavFormat::Mono8, 8000, "abc"},
      {"empty data chunk", Riff(FormatChunk(kMono8) + Chunk("data", "")), WavFormat::Mono8, 8000,
       ""},
      {"16-bit data of an odd byte count: the partial frame is dropped",
       Riff(FormatChunk(kMono16) + Chunk("data", kFourFrames16 + "\x01", false)),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"16-bit stereo data ending inside a frame",
       Riff(FormatChunk(kStereo16) + Chunk("data", kFourFrames16 + "\x01\x02\x03", false)),
       WavFormat::Stereo16, 44100, kFourFrames16},
      {"8-bit stereo data of an odd byte count",
       Riff(FormatChunk(kStereo8) + Chunk("data", "\x10\x20\x30", false)), WavFormat::Stereo8,
       11025, "\x10\x20"},
      {"anything after the first data chunk is not read",
       Riff(FormatChunk(kMono16) + Chunk("data", kFourFrames16) + Chunk("data", "zz") + "RIF"),
       WavFormat::Mono16, 22050, kFourFrames16},
  };
  return kCases;
}

// Data chunks that declare more bytes than the file holds, as tools writing to a pipe or a stream
// leave them, and files cut short: read as far as the file goes, in whole frames. These were all
// refused whole.
const std::vector<GoodCase>& dataPastTheEndCases() {
  static const std::vector<GoodCase> kCases = {
      {"size 0x7FFFF000 left by a tool writing to a pipe",
       Riff(FormatChunk(kMono16) + ChunkDeclaring("data", 0x7FFFF000u, kFourFrames16)),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"size 0xFFFFFFFF of a streaming header",
       Riff(FormatChunk(kStereo16) + ChunkDeclaring("data", 0xFFFFFFFFu, kFourFrames16)),
       WavFormat::Stereo16, 44100, kFourFrames16},
      {"file cut short by 2 bytes",
       Riff(FormatChunk(kMono16) + ChunkDeclaring("data", 10, kFourFrames16)), WavFormat::Mono16,
       22050, kFourFrames16},
      {"file cut short inside a frame",
       Riff(FormatChunk(kMono16) + ChunkDeclaring("data", 10, kFourFrames16 + "\x05")),
       WavFormat::Mono16, 22050, kFourFrames16},
      {"declared size past the end of an 8-bit file",
       Riff(FormatChunk(kMono8) + ChunkDeclaring("data", 0xFFFFFFF0u, "\x80\x81\x82")),
       WavFormat::Mono8, 8000, "\x80\x81\x82"},
      {"nothing after the data chunk's header",
       Riff(FormatChunk(kMono8) + ChunkDeclaring("data", 100, "")), WavFormat::Mono8, 8000, ""},
  };
  return kCases;
}

struct BadCase {
  const char* name;
  std::string bytes;
};

const std::string kData = Chunk("data", kFourFrames16);

PcmLayout withFormatTag(uint32_t tag) { return {tag, 1, 22050, 16}; }
PcmLayout withChannels(uint32_t channels) { return {1, channels, 22050, 16}; }
PcmLayout withBits(uint32_t bits) { return {1, 1, 22050, bits}; }

const std::vector<BadCase>& badCases() {
  static const std::vector<BadCase> kCases = {
      // Not a RIFF WAVE file
      {"empty file", ""},
      {"RIFF tag cut short", "RI"},
      {"wrong RIFF tag", "RIFX" + CanonicalWav(kMono16, kFourFrames16).substr(4)},
      {"wrong WAVE form", CanonicalWav(kMono16, kFourFrames16).replace(8, 4, "AVI ")},
      {"nothing after WAVE", Riff("")},

      // Formats that cannot be played
      {"format tag 3 (floating point)", Riff(FormatChunk(withFormatTag(3)) + kData)},
      {"format tag 0xFFFE (extensible)", Riff(FormatChunk(withFormatTag(0xFFFE)) + kData)},
      {"24 bits", Riff(FormatChunk(withBits(24)) + kData)},
      {"3 channels", Riff(FormatChunk(withChannels(3)) + kData)},
      {"0 channels", Riff(FormatChunk(withChannels(0)) + kData)},
      {"8 bits in 6 channels", Riff(FormatChunk({1, 6, 8000, 8}) + kData)},

      // Missing or misplaced chunks
      {"no data chunk", Riff(FormatChunk(kMono16) + Chunk("LIST", "abcd"))},
      {"no format chunk", Riff(Chunk("LIST", "abcd") + kData)},
      {"data chunk before the format chunk, another after it",
       Riff(kData + FormatChunk(kMono16) + kData)},

      // Cut short
      {"file ends inside the format fields",
       Riff(ChunkDeclaring("fmt ", 16, FormatFields(kMono16).substr(0, 10)))},
      {"size field cut short", Riff(FormatChunk(kMono16)) + "data" + Le16(4)},
      {"tag cut short", Riff(FormatChunk(kMono16)) + "da"},
      {"chunk before the data runs past the end",
       Riff(FormatChunk(kMono16) + ChunkDeclaring("LIST", 100, "abcd"))},

      // Declared sizes far beyond the file: refused before anything is allocated or skipped
      {"huge declared size of a chunk before the data",
       Riff(FormatChunk(kMono16) + ChunkDeclaring("LIST", 0xFFFFFFFFu, "") + kData)},
      {"huge declared format chunk size",
       Riff(ChunkDeclaring("fmt ", 0xFFFFFFFFu, FormatFields(kMono16)) + kData)},
      {"huge declared size of a chunk before the format",
       Riff(ChunkDeclaring("JUNK", 0xFFFFFFFFu, "") + FormatChunk(kMono16) + kData)},
  };
  return kCases;
}

// Caps the data segment (the heap and every private mapping) a little above what the process
// uses now, so that an allocation of a declared size in the gigabytes fails instead of passing
// unnoticed. The old limit comes back at the end.
class DataSegmentCap {
 public:
  DataSegmentCap() {
    constexpr uint64_t kHeadroom = 256ull << 20;  // far above any honest parse of these files
    capped_ = getrlimit(RLIMIT_DATA, &old_) == 0 && vmData() > 0;
    if (!capped_) return;
    rlimit cap = old_;
    uint64_t wanted = vmData() + kHeadroom;
    if (old_.rlim_cur == RLIM_INFINITY || wanted < old_.rlim_cur) cap.rlim_cur = wanted;
    capped_ = setrlimit(RLIMIT_DATA, &cap) == 0;
  }
  ~DataSegmentCap() {
    if (capped_) setrlimit(RLIMIT_DATA, &old_);
  }
  bool capped() const { return capped_; }

 private:
  static uint64_t vmData() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmData:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
  }

  rlimit old_{};
  bool capped_ = false;
};

// ---------------------------------------------------------------------------------------------
// ParseWav

// Parses every case and checks its layout, rate and samples.
void expectParsed(const std::vector<GoodCase>& cases) {
  for (const GoodCase& c : cases) {
    WavSound sound;
    ASSERT_TRUE(parseBytes(c.bytes, &sound)) << c.name;
    EXPECT_EQ(sound.format, c.format) << c.name;
    EXPECT_EQ(sound.sampleRate, c.sampleRate) << c.name;
    EXPECT_EQ(std::string(sound.samples.begin(), sound.samples.end()), c.samples) << c.name;
  }
}

TEST(WavParse, AcceptedFilesGiveTheirLayoutRateAndSamples) { expectParsed(goodCases()); }

TEST(WavParse, BadFilesFailAndLeaveTheResultEmpty) {
  for (const BadCase& c : badCases()) {
    WavSound sound;
    sound.sampleRate = 99;
    sound.samples.assign(3, 7);
    EXPECT_FALSE(parseBytes(c.bytes, &sound)) << c.name;
    EXPECT_EQ(sound.sampleRate, 0u) << c.name;
    EXPECT_TRUE(sound.samples.empty()) << c.name;
  }
}

TEST(WavParse, HugeDeclaredSizesAreRefusedWithoutAllocatingThem) {
  DataSegmentCap cap;
  ASSERT_TRUE(cap.capped()) << "could not cap the data segment";
  for (const BadCase& c : badCases()) {
    WavSound sound;
    EXPECT_FALSE(parseBytes(c.bytes, &sound)) << c.name;
  }
}

TEST(WavParse, DataChunkPastTheEndGivesTheWholeFramesThatAreThere) {
  DataSegmentCap cap;
  ASSERT_TRUE(cap.capped()) << "could not cap the data segment";
  expectParsed(dataPastTheEndCases());
}

// The player takes a sound's byte count as an int: data past it once came whole (2 GiB allocated
// and read), to reach OpenAL as a negative size. The files are sparse: no disk is used.
TEST(WavParse, DataPastWhatAnIntCountsIsRefusedWithoutAllocatingIt) {
  struct Case {
    const char* name;
    PcmLayout layout;
    uint64_t dataBytes;
  };
  static const Case kCases[] = {
      {"one byte past an int, 8-bit mono", kMono8, uint64_t{INT_MAX} + 1},
      {"one frame past an int, 16-bit stereo", kStereo16, uint64_t{INT_MAX} + 2},
      {"the largest data chunk", kMono8, 0xFFFFFFFFu},
  };
  DataSegmentCap cap;
  ASSERT_TRUE(cap.capped()) << "could not cap the data segment";
  for (const Case& c : kCases) {
    std::string header = Riff(FormatChunk(c.layout) + ChunkDeclaring("data", 0xFFFFFFFFu, ""));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(header.data(), 1, header.size(), file), header.size());
    ASSERT_EQ(std::fflush(file), 0);
    ASSERT_EQ(ftruncate(fileno(file), static_cast<off_t>(header.size() + c.dataBytes)), 0);
    std::rewind(file);
    WavSound sound;
    EXPECT_FALSE(ParseWav(file, &sound)) << c.name;
    EXPECT_TRUE(sound.samples.empty()) << c.name;
    std::fclose(file);
  }
}

TEST(WavParse, ReadsFromTheCurrentPositionOfTheFile) {
  std::string wav = CanonicalWav(kMono8, "\x01\x02");
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string prefix = "prefix";
  std::fwrite(prefix.data(), 1, prefix.size(), file);
  std::fwrite(wav.data(), 1, wav.size(), file);
  std::fseek(file, static_cast<long>(prefix.size()), SEEK_SET);
  WavSound sound;
  EXPECT_TRUE(ParseWav(file, &sound));
  EXPECT_EQ(std::string(sound.samples.begin(), sound.samples.end()), "\x01\x02");
  std::fclose(file);
}

// ---------------------------------------------------------------------------------------------
// LoadSample on a real device

class WavLoadSample : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureNullAudioDevice())
        << "no OpenAL null device (was OpenAL started earlier in this process?)";
    ASSERT_TRUE(dir_.ok());
    device_ = new gxtkAudio;
  }

  gxtkSample* load(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(dir_.Put(name, bytes));
    return device_->LoadSample(String::FromChars(name.c_str()));
  }

  TempDataDir dir_;
  gxtkAudio* device_ = nullptr;  // unrooted: no collector step runs in these tests
};

TEST_F(WavLoadSample, BufferTakesTheFileLayoutRateAndSize) {
  struct Case {
    const char* name;
    PcmLayout layout;
    std::string samples;
    ALint bits;
    ALint channels;
  };
  static const Case kCases[] = {
      {"8-bit mono", kMono8, "\x80\x81\x82\x83", 8, 1},
      {"8-bit stereo", kStereo8, "\x80\x81\x82\x83", 8, 2},
      {"16-bit mono", kMono16, kFourFrames16, 16, 1},
      {"16-bit stereo", kStereo16, kFourFrames16, 16, 2},
  };
  for (const Case& c : kCases) {
    gxtkSample* sample = load("layout.wav", CanonicalWav(c.layout, c.samples));
    ASSERT_NE(sample, nullptr) << c.name;
    ALuint buffer = sample->buffer;
    ASSERT_TRUE(alIsBuffer(buffer)) << c.name;
    ALint bits = 0, channels = 0, frequency = 0, size = 0;
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    alGetBufferi(buffer, AL_SIZE, &size);
    EXPECT_EQ(bits, c.bits) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
    EXPECT_EQ(frequency, static_cast<ALint>(c.layout.sampleRate)) << c.name;
    EXPECT_EQ(size, static_cast<ALint>(c.samples.size())) << c.name;
  }
}

// A 16-bit data chunk of an odd byte count made OpenAL refuse the buffer while LoadSample still
// returned a sample that played silence: only whole frames reach OpenAL now.
TEST_F(WavLoadSample, BufferHoldsWholeFramesOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    ALint size;
  };
  const Case cases[] = {
      {"16-bit mono, one byte over", Riff(FormatChunk(kMono16) +
                                          Chunk("data", kFourFrames16 + "\x01", false)), 8},
      {"16-bit stereo, three bytes over",
       Riff(FormatChunk(kStereo16) + Chunk("data", kFourFrames16 + "abc", false)), 8},
      {"data size of a streaming header", Riff(FormatChunk(kMono16) +
                                               ChunkDeclaring("data", 0xFFFFFFFFu, kFourFrames16)),
       8},
  };
  for (const Case& c : cases) {
    gxtkSample* sample = load("frames.wav", c.bytes);
    ASSERT_NE(sample, nullptr) << c.name;
    ALint size = -1;
    alGetBufferi(sample->buffer, AL_SIZE, &size);
    EXPECT_EQ(size, c.size) << c.name;
    sample->Discard();
  }
}

// Rates OpenAL cannot take gave a sample that played nothing while the load reported success.
TEST_F(WavLoadSample, RateOpenAlCannotTakeGivesNullAndLeavesNoBuffer) {
  struct Case {
    const char* name;
    uint32_t rate;
  };
  static const Case kCases[] = {
      {"rate 0", 0},
      {"rate 2^31, negative as OpenAL's int", 0x80000000u},
      {"rate 0xFFFFFFFF", 0xFFFFFFFFu},
  };
  for (const Case& c : kCases) {
    device_->FlushDiscarded();  // no deletion inside the load may free a lower name
    // This OpenAL hands out the lowest free buffer name, so a buffer the failed load left behind
    // would move the next name on.
    ALuint probe = 0;
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);
    EXPECT_EQ(load("rate.wav", CanonicalWav({1, 1, c.rate, 16}, kFourFrames16)), nullptr)
        << c.name;
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.name << ": an OpenAL error was left behind";
    ALuint next = 0;
    alGenBuffers(1, &next);
    EXPECT_EQ(next, probe) << c.name << ": the refused buffer was not deleted";
    alDeleteBuffers(1, &next);
  }
}

TEST_F(WavLoadSample, EveryFileIsClosedWhetherItLoadsOrNot) {
  int before = OpenFdCount();
  ASSERT_GT(before, 0);
  for (const GoodCase& c : goodCases()) {
    EXPECT_NE(load("good.wav", c.bytes), nullptr) << c.name;
    EXPECT_EQ(OpenFdCount(), before) << c.name;
  }
  for (const BadCase& c : badCases()) {
    EXPECT_EQ(load("bad.wav", c.bytes), nullptr) << c.name;
    EXPECT_EQ(OpenFdCount(), before) << c.name;
  }
}

TEST_F(WavLoadSample, MissingFileGivesNull) {
  struct Case {
    const char* name;
    const char* path;
  };
  static const Case kCases[] = {
      {"no such file", "missing.wav"},
      {"no such folder", "nowhere/missing.wav"},
      {"the data folder itself", ""},
  };
  int before = OpenFdCount();
  for (const Case& c : kCases) {
    EXPECT_EQ(device_->LoadSample(String::FromChars(c.path)), nullptr) << c.name;
    EXPECT_EQ(OpenFdCount(), before) << c.name;
  }
}

// A failed load says on standard error which file and why; these loads once failed without a word.
// Without a sound device (no current context) a good WAV gives null, and its line blames the
// missing device rather than the file.
TEST_F(WavLoadSample, WithoutASoundDeviceALoadSaysSo) {
  ASSERT_TRUE(dir_.Put("good.wav", CanonicalWav(kMono16, kFourFrames16)));
  ALCcontext* context = alcGetCurrentContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(alcMakeContextCurrent(nullptr));
  gxtkSample* sample = nullptr;
  std::string line =
      CapturedStderr([&] { sample = device_->LoadSample(String::FromChars("good.wav")); });
  alcMakeContextCurrent(context);
  EXPECT_EQ(sample, nullptr);
  EXPECT_EQ(line, "Cannot load sound \"data/good.wav\": no sound device\n");
}

TEST_F(WavLoadSample, FailedLoadPrintsOneLineNamingTheFileAndTheReason) {
  struct Case {
    const char* name;
    const char* path;
    const char* line;
  };
  static const Case kCases[] = {
      {"missing file", "missing.wav", "Cannot load sound \"data/missing.wav\": not found\n"},
      {"not a WAV file", "text.wav",
       "Cannot load sound \"data/text.wav\": not an 8- or 16-bit PCM WAV file in 1 or 2 "
       "channels\n"},
      {"floating-point samples", "float.wav",
       "Cannot load sound \"data/float.wav\": not an 8- or 16-bit PCM WAV file in 1 or 2 "
       "channels\n"},
      // Once blamed OpenAL: "OpenAL refused the samples".
      {"rate 0", "rate0.wav",
       "Cannot load sound \"data/rate0.wav\": an invalid sample rate of 0\n"},
      {"rate past an int", "rate2g.wav",
       "Cannot load sound \"data/rate2g.wav\": an invalid sample rate of 2147483648\n"},
      {"largest rate", "ratemax.wav",
       "Cannot load sound \"data/ratemax.wav\": an invalid sample rate of 4294967295\n"},
  };
  ASSERT_TRUE(dir_.Put("text.wav", "hello"));
  ASSERT_TRUE(dir_.Put("float.wav", Riff(FormatChunk(withFormatTag(3)) + kData)));
  ASSERT_TRUE(dir_.Put("rate0.wav", CanonicalWav({1, 1, 0, 16}, kFourFrames16)));
  ASSERT_TRUE(dir_.Put("rate2g.wav", CanonicalWav({1, 1, 0x80000000u, 16}, kFourFrames16)));
  ASSERT_TRUE(dir_.Put("ratemax.wav", CanonicalWav({1, 1, 0xFFFFFFFFu, 16}, kFourFrames16)));
  for (const Case& c : kCases) {
    gxtkSample* sample = nullptr;
    std::string line =
        CapturedStderr([&] { sample = device_->LoadSample(String::FromChars(c.path)); });
    EXPECT_EQ(sample, nullptr) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
}

}  // namespace
