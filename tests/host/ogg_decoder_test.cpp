// Ogg Vorbis decoding: the fixtures decoded whole and piece by piece, files damaged after their
// headers, the files that must fail with their reason and without a crash, and LoadSample on a
// real OpenAL device for Ogg files as for WAV files.
#include "host/ogg_decoder.h"

#include "host/audio.h"
#include "tests/host/audio_test_support.h"
#include "tests/support/captured_stderr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace audio_test;

// The page holding the comment packet, and the comment packet's vendor length, in the fixtures
// (oggenc writes the comment and the start of the setup packet on the second page, with 14
// lacing values).
constexpr size_t kCommentPacket = kSecondPage + 27 + 14;
constexpr size_t kVendorLength = kCommentPacket + 7;

// The pages that carry one packet, each of up to 255 segments, the first on a fresh page and the
// rest marked as continuing it.
std::string oggPages(const std::string& packet, uint32_t serial, uint32_t sequence) {
  constexpr size_t kSegment = 255;
  std::string pages;
  size_t at = 0;
  bool first = true;
  for (bool done = false; !done; first = false) {
    std::string lacing, body;
    while (lacing.size() < kSegment && !done) {
      size_t n = std::min(kSegment, packet.size() - at);
      lacing += static_cast<char>(n);
      body += packet.substr(at, n);
      at += n;
      done = n < kSegment;
    }
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(first ? 0 : 1);
    page += std::string(8, '\0') + Le32(serial) + Le32(sequence++) + Le32(0);
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    SetOggPageCrc(&page, 0);
    pages += page;
  }
  return pages;
}

// Bits packed from the lowest bit of each byte up, as Vorbis headers are.
class HeaderBits {
 public:
  HeaderBits& Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++bit_) {
      if (bit_ % 8 == 0)
        bytes_ += '\0';
      bytes_.back() = static_cast<char>(bytes_.back() | (((value >> i) & 1) << (bit_ % 8)));
    }
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int bit_ = 0;
};

// A stream whose setup header holds one codebook of two entries and the given dimensions, with
// lookup type 1 (its values are the largest count whose power of the dimensions fits the
// entries), and nothing after it.
std::string oggWithOneCodebook(const std::string& ogg, uint32_t dimensions) {
  HeaderBits codebook;
  // clang-format off
  codebook.Put(0, 8)                   // one codebook
      .Put(0x564342, 24)               // its sync pattern
      .Put(dimensions, 16)
      .Put(2, 24)                      // entries
      .Put(0, 1).Put(0, 1)             // not ordered, not sparse
      .Put(0, 5).Put(0, 5)             // both codewords one bit long
      .Put(1, 4)                       // lookup type 1
      .Put(0, 32).Put(0, 32)           // minimum and delta
      .Put(0, 4).Put(0, 1);            // one-bit values, not a sequence
  // clang-format on
  const std::string comment = "\x03vorbis" + Le32(0) + Le32(0) + '\1';
  return ogg.substr(0, kSecondPage) + oggPages(comment, 1, 1) +
         oggPages("\x05vorbis" + codebook.bytes(), 1, 2);
}

// The fixture with its comment count set to count and the file cut right after it.
std::string commentCountThenCut(const std::string& ogg, uint32_t count) {
  const unsigned char* vendor = reinterpret_cast<const unsigned char*>(ogg.data() + kVendorLength);
  const size_t countAt =
      kVendorLength + 4 + (vendor[0] | vendor[1] << 8 | vendor[2] << 16 | vendor[3] << 24);
  return OggEdited(ogg, kSecondPage, countAt, Le32(count)).substr(0, countAt + 4);
}

std::FILE* memoryFile(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr)
    return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

OggFailure decodeBytes(const std::string& bytes, WavSound* sound) {
  std::FILE* file = memoryFile(bytes);
  if (file == nullptr)
    return OggFailure::NotOggVorbis;
  OggFailure failure = DecodeOgg(file, sound);
  std::fclose(file);
  return failure;
}

std::vector<int16_t> samplesOf(const WavSound& sound) {
  std::vector<int16_t> samples(sound.samples.size() / 2);
  std::memcpy(samples.data(), sound.samples.data(), samples.size() * 2);
  return samples;
}

// The root mean square of one channel of interleaved samples.
double rms(const std::vector<int16_t>& samples, int channels, int channel) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = channel; i < samples.size(); i += channels, ++n)
    sum += double(samples[i]) * samples[i];
  return n == 0 ? 0 : std::sqrt(sum / n);
}

const double kToneRms = kOggToneAmplitude / std::sqrt(2.0);

// ---------------------------------------------------------------------------------------------
// Decoding whole

TEST(OggDecode, FixturesGiveTheirLayoutRateFramesAndTone) {
  struct Case {
    const char* name;
    WavFormat format;
    uint32_t rate;
    size_t frames;
    double leftRms, rightRms;  // the right channel only in stereo
  };
  const Case kCases[] = {
      {kOggMono, WavFormat::Mono16, 22050, 4410, kToneRms, 0},
      {kOggStereo, WavFormat::Stereo16, 44100, 4410, kToneRms, 0},
      {kOggMusic, WavFormat::Mono16, 22050, 44100, kToneRms, 0},
  };
  for (const Case& c : kCases) {
    WavSound sound;
    ASSERT_EQ(decodeBytes(Fixture(c.name), &sound), OggFailure::None) << c.name;
    EXPECT_EQ(sound.format, c.format) << c.name;
    EXPECT_EQ(sound.sampleRate, c.rate) << c.name;
    int channels = c.format == WavFormat::Stereo16 ? 2 : 1;
    EXPECT_EQ(sound.samples.size(), c.frames * channels * 2) << c.name;
    std::vector<int16_t> samples = samplesOf(sound);
    // A lossy coder at its lowest quality: the tone's level within a tenth.
    EXPECT_NEAR(rms(samples, channels, 0), c.leftRms, c.leftRms / 10) << c.name;
    if (channels == 2) {
      EXPECT_LT(rms(samples, channels, 1), 200) << c.name << ": right is silent";
    }
  }
}

TEST(OggDecode, PiecesReadOneAfterAnotherAreTheWholeAndRewindStartsAgain) {
  std::string bytes = Fixture(kOggMusic);
  WavSound whole;
  ASSERT_EQ(decodeBytes(bytes, &whole), OggFailure::None);
  std::vector<int16_t> expected = samplesOf(whole);

  std::FILE* file = memoryFile(bytes);
  ASSERT_NE(file, nullptr);
  OggDecoder decoder;
  ASSERT_EQ(decoder.Open(file), OggFailure::None);
  EXPECT_EQ(decoder.channels, 1);
  EXPECT_EQ(decoder.sampleRate, 22050u);
  EXPECT_EQ(decoder.DeclaredFrames(), 44100u);
  constexpr int kPiece = 1000;  // not a divisor of the length: the last piece is short
  std::vector<int16_t> pieces;
  int16_t piece[kPiece];
  for (int got; (got = decoder.Read(piece, kPiece)) > 0;)
    pieces.insert(pieces.end(), piece, piece + got);
  EXPECT_EQ(pieces, expected);
  EXPECT_EQ(decoder.Read(piece, kPiece), 0) << "still at the end";

  ASSERT_TRUE(decoder.Rewind());
  ASSERT_EQ(decoder.Read(piece, kPiece), kPiece);
  EXPECT_TRUE(std::equal(piece, piece + kPiece, expected.begin())) << "the first frames again";
  decoder.Close();
  EXPECT_FALSE(decoder.IsOpen());
  std::fclose(file);
}

TEST(OggDecode, FileDamagedAfterItsHeadersGivesTheFramesBeforeTheDamage) {
  std::string bytes = Fixture(kOggMusic);
  // The first page with a granule position is the first of the audio: the damage goes half-way
  // through the audio pages.
  size_t audio = 0;
  while (audio < bytes.size() && bytes.substr(audio + 6, 8) == std::string(8, '\0')) {
    audio += OggPageLength(bytes, audio);
  }
  ASSERT_LT(audio, bytes.size());
  size_t half = audio + (bytes.size() - audio) / 2;
  WavSound whole, cut, zeroed;
  ASSERT_EQ(decodeBytes(bytes, &whole), OggFailure::None);
  ASSERT_EQ(decodeBytes(bytes.substr(0, half), &cut), OggFailure::None);
  ASSERT_EQ(decodeBytes(bytes.substr(0, half) + std::string(bytes.size() - half, '\0'), &zeroed),
            OggFailure::None);
  // The last block before the damage overlaps the packet the damage took, so it differs; every
  // frame before it is the track's own. The fixture's long blocks are 2048 frames (1024 out).
  constexpr size_t kLastBlockBytes = 1024 * 2;
  ASSERT_GT(cut.samples.size(), kLastBlockBytes);
  size_t kept = cut.samples.size() - kLastBlockBytes;
  EXPECT_LT(cut.samples.size(), whole.samples.size());
  EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.begin() + kept, whole.samples.begin()));
  ASSERT_GE(zeroed.samples.size(), kept);
  EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.begin() + kept, zeroed.samples.begin()));
}

// ---------------------------------------------------------------------------------------------
// Files that fail

struct BadCase {
  const char* name;
  std::string bytes;
  OggFailure failure;
};

const std::vector<BadCase>& badCases() {
  static const std::string ogg = Fixture(kOggMono);
  static const std::vector<BadCase> kCases = {
      // Not Ogg
      {"empty file", "", OggFailure::NotOggVorbis},
      {"text", "hello, this is not a sound", OggFailure::NotOggVorbis},
      {"a WAV file", CanonicalWav({1, 1, 22050, 16}, Pcm16(8, 100)), OggFailure::NotOggVorbis},

      // Cut short
      {"cut inside the first page header", ogg.substr(0, 20), OggFailure::NotOggVorbis},
      {"cut inside the identification header", ogg.substr(0, kIdRate), OggFailure::NotOggVorbis},
      {"only the identification page", ogg.substr(0, kSecondPage), OggFailure::NotOggVorbis},
      {"cut inside the setup header", ogg.substr(0, kSecondPage + 200), OggFailure::NotOggVorbis},

      // Ogg without Vorbis
      {"Opus in Ogg",
       OggPage(2, 7, 0, "OpusHead\x01\x01" + Le16(312) + Le32(48000) + Le16(0) + '\0'),
       OggFailure::NotOggVorbis},
      {"a Vorbis signature on a packet of another type", OggEdited(ogg, 0, kIdPacket, "\x05"),
       OggFailure::NotOggVorbis},
      {"Vorbis version 1", OggEdited(ogg, 0, kIdVersion, Le32(1)), OggFailure::NotOggVorbis},

      // Absurd layouts
      {"0 channels", OggEdited(ogg, 0, kIdChannels, std::string(1, '\0')),
       OggFailure::NotOggVorbis},
      {"3 channels", OggEdited(ogg, 0, kIdChannels, "\x03"), OggFailure::Channels},
      {"255 channels", OggEdited(ogg, 0, kIdChannels, "\xFF"), OggFailure::Channels},
      {"rate 0", OggEdited(ogg, 0, kIdRate, Le32(0)), OggFailure::NotOggVorbis},
      {"block sizes of 2^14", OggEdited(ogg, 0, kIdBlockSizes, "\xEE"), OggFailure::NotOggVorbis},
      {"short block longer than the long block", OggEdited(ogg, 0, kIdBlockSizes, "\x9A"),
       OggFailure::NotOggVorbis},

      // Comment headers: checked before the decoder reads them
      {"vendor string of 3 MiB declared in a packet of 68 bytes",
       OggEdited(ogg, kSecondPage, kVendorLength, Le32(3 << 20)), OggFailure::NotOggVorbis},
      // The decoder adds 1 to the length for its terminating zero: 0xFFFFFFFF wraps to a block
      // of 0 bytes, into which it would write the whole string.
      {"vendor length 0xFFFFFFFF", OggEdited(ogg, kSecondPage, kVendorLength, Le32(0xFFFFFFFFu)),
       OggFailure::NotOggVorbis},
      // Found by the fuzz target: the decoder could not have the memory for the list, failed, and
      // its teardown read the list's missing entries through a null pointer.
      {"comment count 0x37303032 in a packet of 68 bytes",
       Fixture("ogg_comment_count_past_its_packet.ogg"), OggFailure::NotOggVorbis},
      // Found by the fuzz target: the file ends inside the comment header, after a count whose
      // list the decoder could not have; its teardown read the missing list.
      {"cut after a comment count of 2^30", commentCountThenCut(ogg, 1u << 30),
       OggFailure::NotOggVorbis},
      // Found by the fuzz target: the power of the lookup's value count, 2 to the 2000th, is
      // infinite, and the decoder converted it to int.
      {"a codebook of 2000 dimensions", oggWithOneCodebook(ogg, 2000), OggFailure::NotOggVorbis},
      {"a codebook of 40 dimensions: a power past int's range", oggWithOneCodebook(ogg, 40),
       OggFailure::NotOggVorbis},
      {"a vendor string of 1.5 MiB: more than the comments' share of the decoder's memory",
       ogg.substr(0, kSecondPage) +
           oggPages("\x03vorbis" + Le32(3 << 19) + std::string(3 << 19, 'v') + Le32(0) + '\1', 1,
                    1),
       OggFailure::DecoderMemory},
  };
  return kCases;
}

// Found by the fuzz target: a damaged file that decodes to samples far outside full scale. The
// decoder's own 16-bit conversion overflowed an int on them (undefined: the sanitizer build stops
// here on the old code); they are clamped to full scale.
TEST(OggDecode, SamplesFarOutsideFullScaleAreClampedToIt) {
  WavSound sound;
  ASSERT_EQ(decodeBytes(Fixture("ogg_samples_far_outside_full_scale.ogg"), &sound),
            OggFailure::None);
  std::vector<int16_t> samples = samplesOf(sound);
  ASSERT_FALSE(samples.empty());
  EXPECT_NE(std::find(samples.begin(), samples.end(), INT16_MAX), samples.end());
  EXPECT_NE(std::find(samples.begin(), samples.end(), INT16_MIN), samples.end());
}

TEST(OggDecode, BadFilesFailWithTheirReasonAndLeaveTheResultEmpty) {
  for (const BadCase& c : badCases()) {
    WavSound sound;
    sound.sampleRate = 99;
    sound.samples.assign(3, 7);
    EXPECT_EQ(decodeBytes(c.bytes, &sound), c.failure) << c.name;
    EXPECT_EQ(sound.sampleRate, 0u) << c.name;
    EXPECT_TRUE(sound.samples.empty()) << c.name;
  }
}

TEST(OggDecode, FileStartsLikeOggOnlyWithAPageTag) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ogg;
  };
  const Case kCases[] = {
      {"page tag", "OggS\0\2", true}, {"the tag alone", "OggS", true}, {"cut short", "Ogg", false},
      {"lower case", "oggs", false},  {"RIFF", "RIFF....WAVE", false}, {"empty", "", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StartsLikeOgg(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.ogg)
        << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// LoadSample on a real device

class OggLoadSample : public ::testing::Test {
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

TEST_F(OggLoadSample, BufferHoldsTheDecoded16BitSamples) {
  struct Case {
    const char* name;
    const char* fixture;
    const char* file;
    ALint channels;
    ALint frequency;
    ALint size;
  };
  static const Case kCases[] = {
      {"mono", kOggMono, "tone.ogg", 1, 22050, 4410 * 2},
      {"stereo", kOggStereo, "tone.ogg", 2, 44100, 4410 * 4},
      {"named .wav: the first bytes decide", kOggMono, "tone.wav", 1, 22050, 4410 * 2},
  };
  for (const Case& c : kCases) {
    gxtkSample* sample = load(c.file, Fixture(c.fixture));
    ASSERT_NE(sample, nullptr) << c.name;
    ALint bits = 0, channels = 0, frequency = 0, size = 0;
    alGetBufferi(sample->buffer, AL_BITS, &bits);
    alGetBufferi(sample->buffer, AL_CHANNELS, &channels);
    alGetBufferi(sample->buffer, AL_FREQUENCY, &frequency);
    alGetBufferi(sample->buffer, AL_SIZE, &size);
    EXPECT_EQ(bits, 16) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
    EXPECT_EQ(frequency, c.frequency) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    sample->Discard();
  }
}

TEST_F(OggLoadSample, EveryBadFileGivesNullAndClosesTheFile) {
  int before = OpenFdCount();
  ASSERT_GT(before, 0);
  for (const BadCase& c : badCases()) {
    // A WAV file named .ogg loads as WAV: the first bytes decide.
    if (c.bytes.rfind("RIFF", 0) == 0)
      continue;
    EXPECT_EQ(load("bad.ogg", c.bytes), nullptr) << c.name;
    EXPECT_EQ(OpenFdCount(), before) << c.name;
  }
}

TEST_F(OggLoadSample, FailedLoadPrintsOneLineNamingTheFileAndTheReason) {
  const std::string ogg = Fixture(kOggMono);
  struct Case {
    const char* name;
    std::string bytes;
    const char* line;
  };
  const Case kCases[] = {
      {"text named .ogg", "hello", "Cannot load sound \"data/s.ogg\": not an Ogg Vorbis file\n"},
      {"Ogg cut short", ogg.substr(0, kSecondPage),
       "Cannot load sound \"data/s.ogg\": not an Ogg Vorbis file\n"},
      {"3 channels", OggEdited(ogg, 0, kIdChannels, "\x03"),
       "Cannot load sound \"data/s.ogg\": Ogg Vorbis in more than 2 channels\n"},
      {"headers asking for memory", badCases().back().bytes,
       "Cannot load sound \"data/s.ogg\": Ogg Vorbis headers asking for too much memory\n"},
      {"rate past an int", OggEdited(ogg, 0, kIdRate, Le32(0x80000000u)),
       "Cannot load sound \"data/s.ogg\": an invalid sample rate of 2147483648\n"},
  };
  for (const Case& c : kCases) {
    ASSERT_TRUE(dir_.Put("s.ogg", c.bytes));
    gxtkSample* sample = nullptr;
    std::string line =
        CapturedStderr([&] { sample = device_->LoadSample(String::FromChars("s.ogg")); });
    EXPECT_EQ(sample, nullptr) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
}

}  // namespace
