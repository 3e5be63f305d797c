// Ogg music streamed on the music channel of a real OpenAL device with no output: the queue of
// short buffers, refills by the audio update to the end of the track, looping, pause, suspension,
// a queue that ran dry, WAV music beside it, files that do not play, and (through openal-soft's
// wave writer in a child) the whole track reaching the mixer.
#include "host/music_stream.h"

#include "host/audio.h"
#include "tests/host/audio_test_support.h"
#include "tests/support/captured_stderr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace audio_test;

constexpr PcmLayout kTone{1, 1, 22050, 16};
constexpr int kAudioLoop = 1;                 // PlayMusic's flags: loop
constexpr int kMusicRateQuarter = 22050 / 4;  // frames in each buffer of the 22050 Hz fixtures

ALint sourceInt(ALuint source, ALenum what) {
  ALint value = -1;
  alGetSourcei(source, what, &value);
  return value;
}

ALint bufferSize(ALuint buffer) {
  ALint size = -1;
  alGetBufferi(buffer, AL_SIZE, &size);
  return size;
}

class MusicStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureNullAudioDevice())
        << "no OpenAL null device (was OpenAL started earlier in this process?)";
    ASSERT_TRUE(dir_.ok());
    ASSERT_TRUE(dir_.Put("music.ogg", Fixture(kOggMusic)));
    ASSERT_TRUE(dir_.Put("short.ogg", Fixture(kOggMono)));
    ASSERT_TRUE(dir_.Put("loop.wav", CanonicalWav(kTone, Pcm16(2205, 1000))));
    device_ = new gxtkAudio;
  }

  // Sources outlive the device object: silence them and let go of their buffers.
  void TearDown() override {
    if (device_ == nullptr)
      return;
    device_->StopMusic();
    for (const gxtkAudio::Channel& chan : device_->channels) {
      if (chan.source == 0)
        continue;
      alSourceStop(chan.source);
      alSourcei(chan.source, AL_BUFFER, 0);
    }
  }

  int play(const char* name, int flags) {
    return device_->PlayMusic(String::FromChars(name), flags);
  }

  ALuint source() const { return device_->channels[kAudioMusicChannel].source; }

  // Updates as the main loop would until the source has stopped by itself: the queue ran dry or
  // the track ended.
  bool updateUntilSourceStops() {
    return PollUntil([&] { return SourceState(source()) == AL_STOPPED; }, [] {});
  }

  TempDataDir dir_;
  gxtkAudio* device_ = nullptr;  // unrooted: no collector step runs in these tests
};

// ---------------------------------------------------------------------------------------------
// The queue

TEST_F(MusicStreamTest, OggMusicStartsWithAQueueOfQuarterSecondBuffers) {
  struct Case {
    const char* name;
    const char* file;
    int flags;
    int queued;
    ALint lastSize;  // bytes in the last queued buffer
  };
  static const Case kCases[] = {
      {"two seconds: four full buffers", "music.ogg", 0, kMusicBufferCount, kMusicRateQuarter * 2},
      {"0.2 s once: one buffer of the whole track", "short.ogg", 0, 1, 4410 * 2},
      {"0.2 s looping: every buffer full, the track repeated", "short.ogg", kAudioLoop,
       kMusicBufferCount, kMusicRateQuarter * 2},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(play(c.file, c.flags), 0) << c.name;
    EXPECT_TRUE(device_->MusicStreaming()) << c.name;
    EXPECT_EQ(device_->MusicState(), 1) << c.name;
    EXPECT_EQ(device_->channels[kAudioMusicChannel].sample, nullptr) << c.name;
    EXPECT_EQ(device_->channels[kAudioMusicChannel].flags, c.flags) << c.name;
    EXPECT_EQ(SourceState(source()), AL_PLAYING) << c.name;
    EXPECT_EQ(sourceInt(source(), AL_SOURCE_TYPE), AL_STREAMING) << c.name;
    EXPECT_EQ(sourceInt(source(), AL_LOOPING), AL_FALSE) << c.name << ": the decoder loops";
    EXPECT_EQ(sourceInt(source(), AL_BUFFERS_QUEUED), c.queued) << c.name;
    EXPECT_EQ(device_->music.BufferFrames(), kMusicRateQuarter) << c.name;
    const uint32_t* buffers = device_->music.Buffers();
    for (int i = 0; i + 1 < c.queued; ++i) {
      EXPECT_EQ(bufferSize(buffers[i]), kMusicRateQuarter * 2) << c.name << ", buffer " << i;
    }
    EXPECT_EQ(bufferSize(buffers[c.queued - 1]), c.lastSize) << c.name;
  }
}

TEST_F(MusicStreamTest, BuffersAreMadeOnceAndKeptFromTrackToTrack) {
  ASSERT_EQ(play("music.ogg", 0), 0);
  std::vector<uint32_t> first(device_->music.Buffers(),
                              device_->music.Buffers() + kMusicBufferCount);
  ASSERT_EQ(play("short.ogg", kAudioLoop), 0);
  device_->StopMusic();
  ASSERT_EQ(play("music.ogg", kAudioLoop), 0);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), device_->music.Buffers()));
}

TEST_F(MusicStreamTest, UpdateRefillsToTheEndOfTheTrackThenLetsTheFileGo) {
  int before = OpenFdCount();
  ASSERT_EQ(play("music.ogg", 0), 0);
  EXPECT_EQ(OpenFdCount(), before + 1) << "the track is read from its file as it plays";
  int refilled = 0;
  ASSERT_TRUE(PollUntil([&] { return device_->MusicState() == 0; },
                        [&] {
                          refilled += sourceInt(source(), AL_BUFFERS_PROCESSED) > 0;
                          device_->Update();
                        }))
      << "the track never ended";
  // Two seconds in quarter-second buffers: four queued at the start, at least four refilled.
  EXPECT_GE(refilled, 4);
  EXPECT_FALSE(device_->MusicStreaming());
  EXPECT_EQ(OpenFdCount(), before) << "file closed at the end";
}

TEST_F(MusicStreamTest, LoopingTrackPlaysOnPastItsEnd) {
  ASSERT_EQ(play("short.ogg", kAudioLoop), 0);  // 0.2 s long
  int refills = 0;
  // Eight refilled buffers are two seconds: ten times the track.
  ASSERT_TRUE(PollUntil([&] { return refills >= 8; },
                        [&] {
                          refills += sourceInt(source(), AL_BUFFERS_PROCESSED);
                          device_->Update();
                        }));
  EXPECT_EQ(device_->MusicState(), 1);
  EXPECT_EQ(SourceState(source()), AL_PLAYING);
  EXPECT_EQ(sourceInt(source(), AL_BUFFERS_QUEUED), kMusicBufferCount);
}

// ---------------------------------------------------------------------------------------------
// Pause, suspension, a queue that ran dry

TEST_F(MusicStreamTest, PauseResumeStopAndVolume) {
  int before = OpenFdCount();
  ASSERT_EQ(play("music.ogg", kAudioLoop), 0);
  device_->SetMusicVolume(0.25f);
  ALfloat gain = 0;
  alGetSourcef(source(), AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.25f);

  device_->PauseMusic();
  EXPECT_EQ(device_->MusicState(), 2);
  EXPECT_EQ(SourceState(source()), AL_PAUSED);
  device_->Update();
  EXPECT_EQ(SourceState(source()), AL_PAUSED) << "the update leaves a paused track alone";

  device_->ResumeMusic();
  EXPECT_EQ(device_->MusicState(), 1);
  EXPECT_EQ(SourceState(source()), AL_PLAYING);

  device_->StopMusic();
  EXPECT_EQ(device_->MusicState(), 0);
  EXPECT_EQ(SourceState(source()), AL_STOPPED);
  EXPECT_EQ(sourceInt(source(), AL_BUFFERS_QUEUED), 0);
  EXPECT_FALSE(device_->MusicStreaming());
  EXPECT_EQ(OpenFdCount(), before);
}

TEST_F(MusicStreamTest, SuspensionPausesTheStreamAndTheUpdateDoesNotRestartIt) {
  ASSERT_EQ(play("music.ogg", kAudioLoop), 0);
  device_->PauseAll();
  device_->Update();
  EXPECT_EQ(SourceState(source()), AL_PAUSED);
  EXPECT_EQ(device_->MusicState(), 1);
  device_->ResumeAll();
  EXPECT_EQ(SourceState(source()), AL_PLAYING);
}

// With no update for longer than the queue lasts, the source plays every buffer and stops: the
// track is not over, the state still reads playing, and the next update plays on.
TEST_F(MusicStreamTest, QueueThatRanDryPlaysOnAtTheNextUpdate) {
  ASSERT_EQ(play("music.ogg", kAudioLoop), 0);
  ASSERT_TRUE(updateUntilSourceStops());
  EXPECT_EQ(device_->MusicState(), 1) << "stalled, not ended";
  EXPECT_TRUE(device_->MusicStreaming());
  device_->Update();
  EXPECT_EQ(SourceState(source()), AL_PLAYING);
  EXPECT_EQ(sourceInt(source(), AL_BUFFERS_QUEUED), kMusicBufferCount);
}

// Flushing discarded buffers detaches the buffers of stopped sources; the stalled stream's queue
// must survive it, or the music would stay silent with its state reading playing.
TEST_F(MusicStreamTest, FlushingDiscardedBuffersLeavesAStalledQueueAlone) {
  ASSERT_EQ(play("music.ogg", kAudioLoop), 0);
  ASSERT_TRUE(updateUntilSourceStops());
  gxtkSample* sample = device_->LoadSample(String::FromChars("loop.wav"));
  ASSERT_NE(sample, nullptr);
  sample->Discard();
  device_->FlushDiscarded();
  EXPECT_EQ(sourceInt(source(), AL_BUFFERS_QUEUED), kMusicBufferCount);
  device_->Update();
  EXPECT_EQ(SourceState(source()), AL_PLAYING);
}

// ---------------------------------------------------------------------------------------------
// WAV music beside Ogg music

TEST_F(MusicStreamTest, WavMusicAndSamplesOnTheMusicChannelReplaceTheStream) {
  struct Case {
    const char* name;
    void (*replace)(gxtkAudio*);
  };
  static const Case kCases[] = {
      {"PlayMusic of a WAV file",
       [](gxtkAudio* a) { a->PlayMusic(String::FromChars("loop.wav"), kAudioLoop); }},
      {"PlaySample on the music channel",
       [](gxtkAudio* a) {
         a->PlaySample(a->LoadSample(String::FromChars("loop.wav")), kAudioMusicChannel, 1);
       }},
  };
  int before = OpenFdCount();
  for (const Case& c : kCases) {
    ASSERT_EQ(play("music.ogg", 0), 0) << c.name;
    c.replace(device_);
    EXPECT_FALSE(device_->MusicStreaming()) << c.name;
    EXPECT_EQ(OpenFdCount(), before) << c.name << ": the track's file is closed";
    gxtkSample* sample = device_->channels[kAudioMusicChannel].sample;
    ASSERT_NE(sample, nullptr) << c.name;
    EXPECT_EQ(static_cast<ALuint>(sourceInt(source(), AL_BUFFER)), sample->buffer) << c.name;
    EXPECT_EQ(sourceInt(source(), AL_LOOPING), AL_TRUE) << c.name;
    EXPECT_EQ(device_->MusicState(), 1) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Files that do not play

TEST_F(MusicStreamTest, MusicThatDoesNotPlayStopsTheMusicAndSaysWhy) {
  const std::string ogg = Fixture(kOggMono);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    const char* line;
  };
  const Case kCases[] = {
      {"missing", "", "Cannot load sound \"data/m.ogg\": not found\n"},
      {"not Ogg", "hello", "Cannot load sound \"data/m.ogg\": not an Ogg Vorbis file\n"},
      {"cut short in its headers", ogg.substr(0, kSecondPage),
       "Cannot load sound \"data/m.ogg\": not an Ogg Vorbis file\n"},
      {"3 channels", OggEdited(ogg, 0, kIdChannels, "\x03"),
       "Cannot load sound \"data/m.ogg\": Ogg Vorbis in more than 2 channels\n"},
      {"rate past an int", OggEdited(ogg, 0, kIdRate, Le32(0xFFFFFFFFu)),
       "Cannot load sound \"data/m.ogg\": an invalid sample rate of 4294967295\n"},
  };
  int before = OpenFdCount();
  for (const Case& c : kCases) {
    std::remove((dir_.root() + "/data/m.ogg").c_str());
    if (!c.bytes.empty()) {
      ASSERT_TRUE(dir_.Put("m.ogg", c.bytes)) << c.name;
    }
    ASSERT_EQ(play("music.ogg", kAudioLoop), 0) << c.name;
    int result = 0;
    std::string line = CapturedStderr([&] { result = play("m.ogg", kAudioLoop); });
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(device_->MusicState(), 0) << c.name;
    EXPECT_FALSE(device_->MusicStreaming()) << c.name;
    EXPECT_EQ(SourceState(source()), AL_STOPPED) << c.name;
    EXPECT_EQ(OpenFdCount(), before) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// The whole track reaches the mixer. As in the audio device's own test, the wave writer runs in
// a child: this test binary again, running only MusicWaveChild with a configuration that mixes
// into a WAV file at the track's rate.

constexpr char kChildMarker[] = "HURLBANE_MUSIC_WAVE_CHILD";

TEST(MusicWaveChild, StreamTheTrackToItsEnd) {
  if (std::getenv(kChildMarker) == nullptr) {
    GTEST_SKIP() << "runs only as the child process of MusicWaveOutput";
  }
  ALCdevice* alc = alcOpenDevice(nullptr);
  ASSERT_NE(alc, nullptr);
  ALCcontext* context = alcCreateContext(alc, nullptr);
  ASSERT_TRUE(alcMakeContextCurrent(context));
  gxtkAudio* device = new gxtkAudio;
  ASSERT_EQ(device->PlayMusic(String::FromChars("music.ogg"), 0), 0);
  // The main loop's pace: an update every 5 ms until the track has played out.
  ASSERT_TRUE(PollUntil([&] { return device->MusicState() == 0; }, [&] { device->Update(); }));
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(alc);  // finishes the WAV file
}

TEST(MusicWaveOutput, StreamedTrackReachesTheMixerWholeAndInOrder) {
  TempDataDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(dir.Put("music.ogg", Fixture(kOggMusic)));
  std::string out = dir.root() + "/mixed.wav";
  std::string conf = dir.root() + "/alsoft.conf";
  ASSERT_TRUE(WriteFile(conf,
                        "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                        "frequency = 22050\n[wave]\nfile = " +
                            out + "\n"));

  // Everything the child needs is made before fork: after it, only execve runs.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ALSOFT_", 7) != 0)
      env.emplace_back(*e);
  }
  env.push_back("ALSOFT_CONF=" + conf);
  env.push_back(std::string(kChildMarker) + "=1");
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=MusicWaveChild.StreamTheTrackToItsEnd";
  char* argv[] = {self.data(), filter.data(), nullptr};

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  std::string mixed = ReadFile(out);
  size_t data = mixed.find("data");
  ASSERT_NE(data, std::string::npos) << "no WAV written to " << out;
  std::vector<int16_t> frames((mixed.size() - data - 8) / 2);
  std::memcpy(frames.data(), mixed.data() + data + 8, frames.size() * 2);

  // The tone's peaks run from the first frame to the last: the span between the first and the
  // last loud frame is the track's length, and the level across it is the tone's, so that no
  // buffer is missing (the span would be short) and no gap lies between two (the level would
  // drop).
  constexpr int kLoud = kOggToneAmplitude / 2;
  auto loud = [&](int16_t v) { return std::abs(v) > kLoud; };
  auto first = std::find_if(frames.begin(), frames.end(), loud);
  auto last = std::find_if(frames.rbegin(), frames.rend(), loud);
  ASSERT_NE(first, frames.end()) << "nothing loud was mixed";
  long span = (frames.rend() - last) - (first - frames.begin());
  constexpr long kTrackFrames = 44100;
  constexpr long kSpanTolerance = 100;  // a half period of the tone either side
  EXPECT_GE(span, kTrackFrames - kSpanTolerance);
  EXPECT_LE(span, kTrackFrames + kSpanTolerance);
  double sum = 0;
  for (auto it = first; it != frames.begin() + (frames.rend() - last); ++it)
    sum += double(*it) * *it;
  double level = std::sqrt(sum / span);
  const double toneRms = kOggToneAmplitude / std::sqrt(2.0);
  EXPECT_NEAR(level, toneRms, toneRms / 10);
}

}  // namespace
