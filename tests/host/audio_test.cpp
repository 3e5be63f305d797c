// The audio device on a real OpenAL device with no output: the channel state machine, sounds that
// end by themselves, settings made before the first play, suspension, the discard queue, music,
// channel numbers out of range, and the collector keeping samples alive only while they play.
// One test proves a sample really reaches the mixer, through openal-soft's wave writer in a child.
#include "host/audio.h"

#include "framework/framework_roots.h"
#include "runtime/collector.h"
#include "tests/host/audio_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Drives the audio device through its own calls and checks the outcome on two sides: the channel
// records the device keeps and the OpenAL source behind each channel. The fixture gives each test
// a fresh device and a folder with two short WAV files; a test loads by name, plays, then queries
// or flushes. Discarded buffers gather in one list shared by the process and are deleted only at a
// flush, so tests look there as well as asking OpenAL. The collector test makes the device a root
// before dropping its own pointers. The closing pair runs as parent and child processes.
extern char** environ;

namespace {

using namespace audio_test;

constexpr PcmLayout kTone{1, 1, 22050, 16};
constexpr int kLoopFrames = 2205;  // 0.1 s: a loop that restarts while the test looks at it
constexpr int kBlipFrames = 441;   // 0.02 s: a sound that ends soon by itself

// True from the moment a sample gives its buffer up until a flush has deleted it. OpenAL may reuse
// a deleted name, so the answer concerns the name, not one particular buffer.
bool queued(uint32_t buffer) {
  return std::find(discardedBuffers.begin(), discardedBuffers.end(), buffer) !=
         discardedBuffers.end();
}

// Runs whole collection cycles: steps until the sweep has flipped the mark sense n times. Small
// garbage objects keep the object count high enough that every step has a budget.
void runCollectionCycles(int n) {
  constexpr int kMaxStepsPerCycle = 100000;
  constexpr int kGarbagePerStep = 10;  // the step's budget is a tenth of the object count
  for (int cycle = 0; cycle < n; ++cycle) {
    // Taken afresh for each cycle, because the mark sense alternates between two values: against
    // the value from before the first cycle, the second flip would look like no change.
    int mark = gc_current_mark;
    int steps = 0;
    while (gc_current_mark == mark) {
      // The limit turns an endless cycle into a failure. A fatal assertion returns from this
      // function only, so the calling test goes on to its own checks.
      ASSERT_LT(++steps, kMaxStepsPerCycle) << "the collection cycle does not end";
      // Nothing keeps these objects, so they are garbage at once. Ten more objects raise a budget
      // of a tenth of the count by 10 / 10 = 1.
      for (int i = 0; i < kGarbagePerStep; ++i) new Object;
      gc_collect_step();
    }
  }
}

// GoogleTest constructs a new fixture object per test, so channel records never carry over, while
// OpenAL's sources and the discard list do belong to the whole process.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureNullAudioDevice())
        << "no OpenAL null device (was OpenAL started earlier in this process?)";
    ASSERT_TRUE(dir_.ok());
    ASSERT_TRUE(dir_.Put("loop.wav", CanonicalWav(kTone, Pcm16(kLoopFrames, 1000))));
    ASSERT_TRUE(dir_.Put("blip.wav", CanonicalWav(kTone, Pcm16(kBlipFrames, 1000))));
    // Made last: if an assertion above fails, device_ stays null, the test body is skipped and
    // TearDown still runs.
    device_ = new gxtkAudio;
  }

  // Sources outlive the device object: silence them and let go of their buffers, so that nothing
  // of this test plays on or pins a buffer in the next.
  void TearDown() override {
    // Takes back the root that the collector test sets, so that the next test starts without a
    // rooted device.
    audioDevice = nullptr;
    if (device_ == nullptr) return;
    for (const gxtkAudio::Channel& chan : device_->channels) {
      // Channels get a source only when first played or set. Zero means none yet, and passing it
      // to the calls below would raise an OpenAL error.
      if (chan.source == 0) continue;
      // The stop has to come first: OpenAL refuses to change the buffer of a source that is
      // playing or paused.
      alSourceStop(chan.source);
      alSourcei(chan.source, AL_BUFFER, 0);
    }
  }

  // Uses EXPECT because a fatal assertion needs a void function; after a failure the caller
  // receives null. Loading also flushes the discard list, which matters to the tests that count or
  // follow queued buffers.
  gxtkSample* load(const char* name) {
    gxtkSample* sample = device_->LoadSample(String::FromChars(name));
    EXPECT_NE(sample, nullptr) << name;
    return sample;
  }

  // The channel must lie inside the array, as nothing is checked here. The result is 0 until a
  // play or a setting has made the source.
  ALuint source(int channel) const { return device_->channels[channel].source; }

  TempDataDir dir_;
  gxtkAudio* device_ = nullptr;  // unrooted except in the collector tests
};

// ---------------------------------------------------------------------------------------------
// The channel state machine

enum class Op { Play, Stop, Pause, Resume };

// Each case begins with a play, because a channel that was never used has no source whose state
// could be compared.
TEST_F(AudioDeviceTest, ChannelStateMachine) {
  struct Step {
    Op op;
    // 0 is stopped, 1 playing and 2 paused.
    int state;       // the device's state afterwards
    ALint alState;   // the source's state afterwards
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"play, pause, resume, stop",
       {{Op::Play, 1, AL_PLAYING}, {Op::Pause, 2, AL_PAUSED}, {Op::Resume, 1, AL_PLAYING},
        {Op::Stop, 0, AL_STOPPED}}},
      {"stop while paused", {{Op::Play, 1, AL_PLAYING}, {Op::Pause, 2, AL_PAUSED},
                             {Op::Stop, 0, AL_STOPPED}}},
      {"stop on a stopped channel changes nothing",
       {{Op::Play, 1, AL_PLAYING}, {Op::Stop, 0, AL_STOPPED}, {Op::Stop, 0, AL_STOPPED}}},
      {"pause on a stopped channel changes nothing",
       {{Op::Play, 1, AL_PLAYING}, {Op::Stop, 0, AL_STOPPED}, {Op::Pause, 0, AL_STOPPED}}},
      {"resume on a stopped channel changes nothing",
       {{Op::Play, 1, AL_PLAYING}, {Op::Stop, 0, AL_STOPPED}, {Op::Resume, 0, AL_STOPPED}}},
      {"resume on a playing channel changes nothing",
       {{Op::Play, 1, AL_PLAYING}, {Op::Resume, 1, AL_PLAYING}}},
      {"pause on a paused channel changes nothing",
       {{Op::Play, 1, AL_PLAYING}, {Op::Pause, 2, AL_PAUSED}, {Op::Pause, 2, AL_PAUSED}}},
      {"play on a paused channel restarts it",
       {{Op::Play, 1, AL_PLAYING}, {Op::Pause, 2, AL_PAUSED}, {Op::Play, 1, AL_PLAYING}}},
  };
  // One looping sample serves all cases: it cannot end by itself between two steps, so a change of
  // state comes from the step alone.
  gxtkSample* loop = load("loop.wav");
  ASSERT_NE(loop, nullptr);
  int channel = 0;
  for (const Case& c : kCases) {
    // The eight cases take channels 1 to 8, so a sound that one case leaves playing or paused does
    // not affect the next.
    ++channel;  // a fresh channel per case
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.op) {
        case Op::Play: device_->PlaySample(loop, channel, 1); break;
        case Op::Stop: device_->StopChannel(channel); break;
        case Op::Pause: device_->PauseChannel(channel); break;
        case Op::Resume: device_->ResumeChannel(channel); break;
      }
      // The stored state is read before ChannelState is called, since that query can itself write
      // 0 when it finds the sound ended.
      EXPECT_EQ(device_->channels[channel].state, step.state) << c.name << ", step " << i;
      EXPECT_EQ(device_->ChannelState(channel), step.state) << c.name << ", step " << i;
      EXPECT_EQ(SourceState(source(channel)), step.alState) << c.name << ", step " << i;
    }
  }
}

TEST_F(AudioDeviceTest, PlayRecordsTheSampleFlagsAndLoopingOnce) {
  struct Case {
    const char* name;
    int flags;
    ALint looping;
  };
  static const Case kCases[] = {
      {"flags 0 plays once", 0, AL_FALSE},
      {"flags 1 loops", 1, AL_TRUE},
      {"any other non-zero flags loop", 6, AL_TRUE},
  };
  gxtkSample* loop = load("loop.wav");
  gxtkSample* blip = load("blip.wav");
  for (const Case& c : kCases) {
    // Leaves the source looping with another sample, so the case with flags 0 passes only if the
    // next play really clears AL_LOOPING and swaps the buffer.
    device_->PlaySample(loop, 7, 1);
    device_->PlaySample(blip, 7, c.flags);  // restarts the channel at once with the new sample
    const gxtkAudio::Channel& chan = device_->channels[7];
    EXPECT_EQ(chan.sample, blip) << c.name;
    EXPECT_EQ(chan.flags, c.flags) << c.name;
    EXPECT_EQ(chan.state, 1) << c.name;
    // Starts at -1, which is neither a looping value nor a buffer name in use here, so a read that
    // fails cannot pass as a match.
    ALint looping = -1, buffer = -1;
    alGetSourcei(chan.source, AL_LOOPING, &looping);
    alGetSourcei(chan.source, AL_BUFFER, &buffer);
    EXPECT_EQ(looping, c.looping) << c.name;
    EXPECT_EQ(static_cast<ALuint>(buffer), blip->buffer) << c.name;
  }
}

TEST_F(AudioDeviceTest, SoundThatEndedReadsAsStopped) {
  struct Case {
    const char* name;
    int channel;
    // Returns the state as the call under test leaves or reports it. The lambdas capture nothing,
    // which lets them convert to plain function pointers.
    int (*query)(gxtkAudio*, int channel);
  };
  static const Case kCases[] = {
      {"ChannelState on a sound channel", 4,
       [](gxtkAudio* a, int channel) { return a->ChannelState(channel); }},
      {"MusicState on the music channel", kAudioMusicChannel,
       [](gxtkAudio* a, int) { return a->MusicState(); }},
      {"PauseChannel finds it stopped", 9,
       [](gxtkAudio* a, int channel) {
         // The result is read from the record, not through ChannelState, which would notice the
         // end itself and hide whether PauseChannel did.
         a->PauseChannel(channel);
         return a->channels[channel].state;
       }},
  };
  for (const Case& c : kCases) {
    device_->PlaySample(load("blip.wav"), c.channel, 0);
    ASSERT_TRUE(WaitUntilSourceStops(source(c.channel))) << c.name;
    EXPECT_EQ(device_->channels[c.channel].state, 1) << c.name << ": only a query notices the end";
    EXPECT_EQ(c.query(device_, c.channel), 0) << c.name;
    // The query does more than answer 0: it also stores it, so the record agrees from then on.
    EXPECT_EQ(device_->channels[c.channel].state, 0) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(AudioDeviceTest, SettingsBeforeTheFirstPlayMakeTheSourceAndLast) {
  struct Case {
    const char* name;
    int channel;
    void (*set)(gxtkAudio*, int channel);
    ALenum param;
    // Components count from 1, so pan, which moves the source along x, is 1 and is read from
    // xyz[0].
    int component;   // 0 for a float property, else which component of AL_POSITION
    float expected;
  };
  static const Case kCases[] = {
      {"volume", 11, [](gxtkAudio* a, int ch) { a->SetVolume(ch, 0.25f); }, AL_GAIN, 0, 0.25f},
      {"pan left", 12, [](gxtkAudio* a, int ch) { a->SetPan(ch, -0.5f); }, AL_POSITION, 1, -0.5f},
      {"pan right", 13, [](gxtkAudio* a, int ch) { a->SetPan(ch, 0.75f); }, AL_POSITION, 1, 0.75f},
      {"rate", 14, [](gxtkAudio* a, int ch) { a->SetRate(ch, 1.5f); }, AL_PITCH, 0, 1.5f},
      {"music volume", kAudioMusicChannel, [](gxtkAudio* a, int) { a->SetMusicVolume(0.5f); },
       AL_GAIN, 0, 0.5f},
  };
  auto read = [](ALuint src, const Case& c) {
    // The starting value -99 is far from every expected setting, so a read that fails shows up.
    // For a position, y and z must also still be 0: pan may move the source sideways only.
    if (c.component == 0) {
      ALfloat value = -99;
      alGetSourcef(src, c.param, &value);
      return value;
    }
    ALfloat xyz[3] = {-99, -99, -99};
    alGetSourcefv(src, c.param, xyz);
    EXPECT_EQ(xyz[1], 0.0f) << c.name;
    EXPECT_EQ(xyz[2], 0.0f) << c.name;
    return xyz[c.component - 1];
  };
  gxtkSample* loop = load("loop.wav");
  for (const Case& c : kCases) {
    // Holds because the device is new and each case has a channel of its own; it proves that the
    // setting, not an earlier play, makes the source.
    ASSERT_EQ(source(c.channel), 0u) << c.name;
    c.set(device_, c.channel);
    ALuint made = source(c.channel);
    ASSERT_NE(made, 0u) << c.name;
    EXPECT_TRUE(alIsSource(made)) << c.name;
    // Exact comparison works because 0.25, -0.5, 0.75, 1.5 and 0.5 are all represented exactly in
    // binary floating point.
    EXPECT_EQ(read(made, c), c.expected) << c.name;
    device_->PlaySample(loop, c.channel, 1);
    device_->PlaySample(loop, c.channel, 0);
    EXPECT_EQ(source(c.channel), made) << c.name << ": the source is made once";
    EXPECT_EQ(read(made, c), c.expected) << c.name << ": plays leave the setting alone";
  }
}

// Pan is expressed as a source position. With no distance model a position changes the direction
// only, so panning a sound does not also make it quieter.
TEST_F(AudioDeviceTest, DistanceModelIsNone) {
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
}

// ---------------------------------------------------------------------------------------------
// Suspension

TEST_F(AudioDeviceTest, SuspensionKeepsTheApplicationsOwnPauses) {
  // Three channels cover the three states a suspension can meet: 3 is playing, 5 is paused by the
  // application and 6 is stopped.
  gxtkSample* loop = load("loop.wav");
  device_->PlaySample(loop, 3, 1);
  device_->PlaySample(loop, 5, 1);
  device_->PauseChannel(5);
  device_->PlaySample(loop, 6, 1);
  device_->StopChannel(6);

  device_->PauseAll();
  EXPECT_EQ(SourceState(source(3)), AL_PAUSED);
  EXPECT_EQ(device_->channels[3].state, 1) << "a suspension does not change the state";
  EXPECT_EQ(SourceState(source(5)), AL_PAUSED);
  // Sources 3 and 5 now both read AL_PAUSED. Only the recorded states, 1 and 2, still tell the
  // suspended sound from the one the application paused.
  EXPECT_EQ(device_->channels[5].state, 2);
  EXPECT_EQ(SourceState(source(6)), AL_STOPPED);

  device_->ResumeAll();
  EXPECT_EQ(SourceState(source(3)), AL_PLAYING);
  EXPECT_EQ(device_->ChannelState(3), 1);
  EXPECT_EQ(SourceState(source(5)), AL_PAUSED) << "paused by the application: stays paused";
  EXPECT_EQ(device_->ChannelState(5), 2);
  EXPECT_EQ(SourceState(source(6)), AL_STOPPED);
  EXPECT_EQ(device_->ChannelState(6), 0);
}

// ---------------------------------------------------------------------------------------------
// Discarded samples

TEST_F(AudioDeviceTest, DiscardQueuesTheBufferOnce) {
  gxtkSample* sample = load("blip.wav");
  // Kept in a variable because Discard sets the sample's own field to 0.
  uint32_t buffer = sample->buffer;
  // The list may still hold buffers from earlier tests, so growth is measured against this size
  // and not against zero.
  size_t before = discardedBuffers.size();
  EXPECT_EQ(sample->Discard(), 0);
  EXPECT_EQ(sample->buffer, 0u);
  EXPECT_EQ(discardedBuffers.size(), before + 1);
  EXPECT_EQ(discardedBuffers.back(), buffer);
  EXPECT_TRUE(alIsBuffer(buffer)) << "queued, not deleted yet";
  sample->Discard();
  EXPECT_EQ(discardedBuffers.size(), before + 1) << "a second Discard does nothing";
  // No channel ever played this sample, so one flush is enough to delete its buffer.
  device_->FlushDiscarded();
  EXPECT_FALSE(alIsBuffer(buffer));
  EXPECT_FALSE(queued(buffer));
}

// Follows one buffer while its channel plays it, after StopChannel, and after another sample has
// replaced it. OpenAL does not delete a buffer that a source still holds, so the entry must stay
// queued through the first two stages.
TEST_F(AudioDeviceTest, DiscardedBufferWaitsForItsChannelToLetGo) {
  gxtkSample* playing = load("loop.wav");
  uint32_t buffer = playing->buffer;
  device_->PlaySample(playing, 0, 1);
  playing->Discard();

  load("blip.wav");  // LoadSample flushes first
  EXPECT_TRUE(queued(buffer)) << "still playing";
  EXPECT_TRUE(alIsBuffer(buffer));

  device_->StopChannel(0);
  device_->FlushDiscarded();
  EXPECT_TRUE(queued(buffer)) << "stopped by StopChannel: state 0, so the buffer stays attached";
  EXPECT_TRUE(alIsBuffer(buffer));

  // The load within this line flushes while channel 0 still holds the old buffer. The play then
  // swaps it out, so only the flush that follows can delete it.
  device_->PlaySample(load("blip.wav"), 0, 0);
  device_->FlushDiscarded();
  EXPECT_FALSE(queued(buffer)) << "the channel plays another sample now";
  EXPECT_FALSE(alIsBuffer(buffer));
}

TEST_F(AudioDeviceTest, DiscardedBufferOfASoundThatEndedIsDetachedAndDeleted) {
  gxtkSample* blip = load("blip.wav");
  uint32_t buffer = blip->buffer;
  device_->PlaySample(blip, 2, 0);
  blip->Discard();
  // No query may come between the end and the flush: it would record state 0, the state in which
  // the test above sees a stopped source keep its buffer.
  ASSERT_TRUE(WaitUntilSourceStops(source(2)));
  device_->FlushDiscarded();
  EXPECT_FALSE(queued(buffer));
  EXPECT_FALSE(alIsBuffer(buffer));
  ALint attached = -1;
  alGetSourcei(source(2), AL_BUFFER, &attached);
  EXPECT_EQ(attached, 0);
}

// ---------------------------------------------------------------------------------------------
// Music

TEST_F(AudioDeviceTest, PlayMusicPlaysOnTheMusicChannel) {
  // Flags 1 make the tune loop; at 0.1 s it could otherwise end during the checks and read as
  // stopped.
  EXPECT_EQ(device_->PlayMusic(String::FromChars("loop.wav"), 1), 0);
  EXPECT_EQ(device_->MusicState(), 1);
  EXPECT_EQ(SourceState(source(kAudioMusicChannel)), AL_PLAYING);
  device_->PauseMusic();
  EXPECT_EQ(device_->MusicState(), 2);
  device_->ResumeMusic();
  EXPECT_EQ(device_->MusicState(), 1);
  device_->StopMusic();
  EXPECT_EQ(device_->MusicState(), 0);
  EXPECT_EQ(SourceState(source(kAudioMusicChannel)), AL_STOPPED);
}

TEST_F(AudioDeviceTest, PlayMusicOfAFileThatDoesNotLoadStopsTheMusic) {
  struct Case {
    const char* name;
    const char* path;
  };
  static const Case kCases[] = {
      {"missing file", "no_such_tune.wav"},
      {"not a WAV file", "not_a_tune.wav"},
  };
  // Carries the RIFF and WAVE marks in their places but no complete chunk after them, so it fails
  // on its content and not on its first bytes.
  ASSERT_TRUE(dir_.Put("not_a_tune.wav", "RIFF....WAVEjunk"));
  for (const Case& c : kCases) {
    // Music is started again for each case, so the stopped state checked below is the work of the
    // failing call.
    ASSERT_EQ(device_->PlayMusic(String::FromChars("loop.wav"), 1), 0) << c.name;
    EXPECT_EQ(device_->PlayMusic(String::FromChars(c.path), 1), -1) << c.name;
    EXPECT_EQ(device_->MusicState(), 0) << c.name;
    EXPECT_EQ(SourceState(source(kAudioMusicChannel)), AL_STOPPED) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Channel numbers

TEST_F(AudioDeviceTest, ChannelOutsideTheArrayIsARuntimeError) {
  // One signature for all calls lets a single loop try them; an entry ignores the sample when its
  // call takes none.
  struct Call {
    const char* name;
    void (*run)(gxtkAudio*, gxtkSample*, int channel);
  };
  static const Call kCalls[] = {
      {"PlaySample", [](gxtkAudio* a, gxtkSample* s, int ch) { a->PlaySample(s, ch, 0); }},
      {"StopChannel", [](gxtkAudio* a, gxtkSample*, int ch) { a->StopChannel(ch); }},
      {"PauseChannel", [](gxtkAudio* a, gxtkSample*, int ch) { a->PauseChannel(ch); }},
      {"ResumeChannel", [](gxtkAudio* a, gxtkSample*, int ch) { a->ResumeChannel(ch); }},
      {"ChannelState", [](gxtkAudio* a, gxtkSample*, int ch) { a->ChannelState(ch); }},
      {"SetVolume", [](gxtkAudio* a, gxtkSample*, int ch) { a->SetVolume(ch, 0.5f); }},
      {"SetPan", [](gxtkAudio* a, gxtkSample*, int ch) { a->SetPan(ch, 0.5f); }},
      {"SetRate", [](gxtkAudio* a, gxtkSample*, int ch) { a->SetRate(ch, 0.5f); }},
  };
  // One below the range, the first two above it and both ends of int. The expected text says 0 to
  // 32, so kAudioChannelCount is 33.
  static const int kBadChannels[] = {-1, kAudioChannelCount, kAudioChannelCount + 1, INT_MIN,
                                     INT_MAX};
  gxtkSample* blip = load("blip.wav");
  gxtkAudio::Channel before[kAudioChannelCount];
  // A copy of the raw bytes, padding included, so the memcmp below compares like with like.
  std::memcpy(before, device_->channels, sizeof before);
  for (const Call& call : kCalls) {
    for (int channel : kBadChannels) {
      // Stays empty if nothing is thrown, so a call that accepts a bad channel fails the
      // comparison. The error arrives as a plain C string.
      std::string message;
      try {
        call.run(device_, blip, channel);
      } catch (const char* m) {
        message = m;
      }
      EXPECT_EQ(message, "Audio channel " + std::to_string(channel) + " is outside 0 to 32")
          << call.name << "(" << channel << ")";
    }
  }
  // Must come before the loop below, whose valid calls do change channels.
  EXPECT_EQ(std::memcmp(before, device_->channels, sizeof before), 0) << "no channel was touched";
  for (const Call& call : kCalls) {
    for (int channel : {0, kAudioMusicChannel}) {
      EXPECT_NO_THROW(call.run(device_, blip, channel)) << call.name << "(" << channel << ")";
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The collector

TEST_F(AudioDeviceTest, PlayingSampleLivesOnlyWhileItsChannelPlays) {
  // Makes the device reachable for the collector, and through it the channels. Without this the
  // device itself would be garbage during the cycles.
  audioDevice = device_;
  // The same file is loaded three times to get three samples, each with a buffer whose fate can be
  // followed separately.
  gxtkSample* looping = load("loop.wav");
  gxtkSample* paused = load("loop.wav");
  gxtkSample* stopped = load("loop.wav");
  // Plain numbers do not keep a sample alive, and they can still be looked up after the sample is
  // gone.
  uint32_t loopingBuffer = looping->buffer;
  uint32_t pausedBuffer = paused->buffer;
  uint32_t stoppedBuffer = stopped->buffer;
  device_->PlaySample(looping, 1, 1);
  device_->PlaySample(paused, 2, 1);
  device_->PauseChannel(2);
  device_->PlaySample(stopped, 3, 1);
  device_->StopChannel(3);
  // From here on only the channels refer to the samples.
  looping = paused = stopped = nullptr;

  // Several cycles, because an object already shaded when it loses its last reference may survive
  // the cycle in progress and go only in a later one.
  runCollectionCycles(3);
  EXPECT_FALSE(queued(loopingBuffer)) << "playing: kept";
  EXPECT_FALSE(queued(pausedBuffer)) << "paused: kept";
  EXPECT_TRUE(queued(stoppedBuffer)) << "stopped: collected, its buffer given up";

  // The looping sound now ends by itself; the device's state still reads 1.
  alSourcei(source(1), AL_LOOPING, AL_FALSE);
  ASSERT_TRUE(WaitUntilSourceStops(source(1)));
  // The record still claims that the sound plays, so its collection below shows that the recorded
  // state alone does not keep a sample alive.
  ASSERT_EQ(device_->channels[1].state, 1);
  runCollectionCycles(3);
  EXPECT_TRUE(queued(loopingBuffer)) << "ended: collected";
  EXPECT_TRUE(alIsBuffer(loopingBuffer)) << "not deleted before the next load";
  EXPECT_FALSE(queued(pausedBuffer));

  // A load that makes no buffer of its own, so that a reused buffer name cannot hide the deletion.
  EXPECT_EQ(device_->LoadSample(String::FromChars("missing.wav")), nullptr);
  EXPECT_FALSE(queued(loopingBuffer)) << "detached from its stopped source and deleted";
  EXPECT_FALSE(alIsBuffer(loopingBuffer));
  // The same flush leaves the paused channel's buffer alone, since its sample was never collected.
  EXPECT_TRUE(alIsBuffer(pausedBuffer));
  EXPECT_EQ(SourceState(source(2)), AL_PAUSED);
}

// ---------------------------------------------------------------------------------------------
// A sample reaches the mixer. openal-soft chooses its driver once per process, so the wave writer
// runs in a child: this test binary again, running only AudioWaveChild with a configuration that
// mixes into a WAV file. The file must then hold the sample's frames.

constexpr int kHalfFrames = 1100;
// Far above the tolerance of 64 used below, and its negative fits in 16 bits as well.
constexpr int16_t kHighLevel = 8000;
constexpr char kChildMarker[] = "HURLBANE_AUDIO_WAVE_CHILD";

// A step from +8000 to -8000: both halves, in order, must come out of the mixer.
std::string stepTone() { return Pcm16(kHalfFrames, kHighLevel) + Pcm16(kHalfFrames, -kHighLevel); }

// Does without the fixture, which would insist on the null device; here the configuration file has
// to choose the driver.
TEST(AudioWaveChild, PlayTheStepToTheEnd) {
  if (std::getenv(kChildMarker) == nullptr) {
    GTEST_SKIP() << "runs only as the child process of AudioWaveOutput";
  }
  // A null name asks for the default device, which the parent's configuration makes the wave
  // writer.
  ALCdevice* alc = alcOpenDevice(nullptr);
  ASSERT_NE(alc, nullptr);
  ALCcontext* context = alcCreateContext(alc, nullptr);
  ASSERT_TRUE(alcMakeContextCurrent(context));
  gxtkAudio* device = new gxtkAudio;
  gxtkSample* sample = device->LoadSample(String::FromChars("step.wav"));
  ASSERT_NE(sample, nullptr);
  device->PlaySample(sample, 0, 0);
  // The device must stay open until the source has stopped, or the end of the step would be
  // missing from the file.
  ASSERT_TRUE(WaitUntilSourceStops(device->channels[0].source));
  EXPECT_EQ(device->ChannelState(0), 0);
  // The order matters: a context should not be destroyed while current, and a device cannot be
  // closed while it still has contexts.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(alc);  // finishes the WAV file
}

TEST(AudioWaveOutput, PlayedSampleReachesTheMixer) {
  TempDataDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(dir.Put("step.wav", CanonicalWav(kTone, stepTone())));
  std::string out = dir.root() + "/mixed.wav";
  std::string conf = dir.root() + "/alsoft.conf";
  // Mono, 16 bits and 22050 match the sample's own layout, so the mixer has neither to resample
  // nor to spread it over channels, and its levels can be recognised in the file.
  ASSERT_TRUE(WriteFile(conf,
                        "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                        "frequency = 22050\n[wave]\nfile = " + out + "\n"));

  // Everything the child needs is made before fork: after it, only execve runs.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // Drops inherited OpenAL settings, which could override the driver choice in the configuration
    // file or name a second one.
    if (std::strncmp(*e, "ALSOFT_", 7) != 0) env.emplace_back(*e);
  }
  env.push_back("ALSOFT_CONF=" + conf);
  env.push_back(std::string(kChildMarker) + "=1");
  std::vector<char*> envp;
  // These pointers refer into the strings of env, which therefore must not change or go away
  // before execve.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // On Linux this link leads to the running executable; in the forked child that is still this
  // test binary.
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=AudioWaveChild.PlayTheStepToTheEnd";
  char* argv[] = {self.data(), filter.data(), nullptr};

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execve(argv[0], argv, envp.data());
    // Reached only if execve fails. _exit skips the exit handlers and buffered output copied from
    // the parent, and 127 makes the status check fail.
    _exit(127);
  }
  int status = 0;
  // The file is complete only once the child has closed its device, so it is read after the child
  // has ended.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  std::string mixed = ReadFile(out);
  size_t data = mixed.find("data");
  ASSERT_NE(data, std::string::npos) << "no WAV written to " << out;
  // Skips the chunk's 4-byte name and 4-byte size; two bytes make a frame. With a 44-byte header
  // and 4400 bytes of sound, the name stands at 36 and (4444 - 36 - 8) / 2 = 2200 frames.
  std::vector<int16_t> frames((mixed.size() - data - 8) / 2);
  std::memcpy(frames.data(), mixed.data() + data + 8, frames.size() * 2);

  constexpr int kTolerance = 64;  // dither and rounding in the mixer, far below the signal
  // The subtraction is done in int, so it cannot overflow. Levels from 7936 to 8064 count as high;
  // silence, near 0, matches neither half.
  auto near = [](int16_t v, int level) { return std::abs(v - level) <= kTolerance; };
  auto firstHigh = std::find_if(frames.begin(), frames.end(),
                                [&](int16_t v) { return near(v, kHighLevel); });
  auto firstLow = std::find_if(frames.begin(), frames.end(),
                               [&](int16_t v) { return near(v, -kHighLevel); });
  // Matching frames are counted instead of comparing the whole file, because the writer may add
  // silence around the sound.
  long highs = std::count_if(frames.begin(), frames.end(),
                             [&](int16_t v) { return near(v, kHighLevel); });
  long lows = std::count_if(frames.begin(), frames.end(),
                            [&](int16_t v) { return near(v, -kHighLevel); });
  // Allows 1098 to 1102 of the 1100 frames, which leaves room for a frame or two altered at the
  // edges of a half.
  EXPECT_GE(highs, kHalfFrames - 2);
  EXPECT_LE(highs, kHalfFrames + 2);
  EXPECT_GE(lows, kHalfFrames - 2);
  EXPECT_LE(lows, kHalfFrames + 2);
  EXPECT_LT(firstHigh, firstLow) << "the high half comes first";
}

}  // namespace
