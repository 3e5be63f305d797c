// The host main loop on the scripted platform and the recording OpenGL: event order, the update
// clock, the catch-up bound, rate 0, suspension, the collector step after every event.
#include "host/app.h"

#include "framework/framework_roots.h"
#include "host/audio.h"
#include "host/graphics_device.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "tests/host/audio_test_support.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kKeyR = 82;  // the host number of the R key

constexpr double kPeriod60 = 1.0 / 60;

// A host application that notes each event in the platform's journal (so the journal shows events
// and platform calls interleaved) and runs an optional hook for it.
class LoopApp : public gxtkApp {
 public:
  explicit LoopApp(ScriptedPlatform* platform) : platform(platform) {}

  int OnCreate() override { return raise("create", onCreate); }
  int OnUpdate() override {
    updateTimes.push_back(platform->now);
    return raise("update", onUpdate);
  }
  int OnRender() override { return raise("render", onRender); }
  int OnSuspend() override { return raise("suspend", onSuspend); }
  int OnResume() override { return raise("resume", onResume); }

  // The test keeps the devices alive itself: the framework roots that normally hold them are
  // framework types, which a host test does not use.
  void mark_children() override {
    gc_shade(graphics);
    gc_shade(input);
    gc_shade(audio);
  }

  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& entry : platform->journal) n += entry == event;
    return n;
  }

  ScriptedPlatform* platform;  // not owned; outlives the test
  std::function<void()> onCreate, onUpdate, onRender, onSuspend, onResume;
  std::vector<double> updateTimes;

 private:
  int raise(const char* event, const std::function<void()>& hook) {
    platform->Note(event);
    if (hook) hook();
    return 0;
  }
};

// Holds the application for the collector, through the input-device root.
class AppAnchor : public gxtkInput {
 public:
  void mark_children() override { gc_shade(app); }
  gxtkApp* app = nullptr;
};

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFrameworkGlobals();
    app = new LoopApp(&platform);
    auto* anchor = new AppAnchor;
    anchor->app = app;
    inputDevice = anchor;
  }
  void TearDown() override {
    InitFrameworkGlobals();
    hostApp = nullptr;
    hostRunLoop = nullptr;
  }

  void Run() {
    ASSERT_NE(hostRunLoop, nullptr);
    hostRunLoop();
    EXPECT_FALSE(platform.hitOpenCheckLimit) << "the script never closed the window";
  }

  ScriptedPlatform platform;
  RecordingGl gl;
  LoopApp* app = nullptr;
};

std::vector<std::string> repeat(std::vector<std::string> entries, const std::string& entry, int n) {
  entries.insert(entries.end(), n, entry);
  return entries;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// -----------------------------------------------------------------------------------------------
// Start and the update clock

TEST_F(MainLoop, FirstFrameComesBeforeTheFirstUpdateOnePeriodAfterSetUpdateRate) {
  platform.now = 5.0;
  app->onCreate = [this] { app->SetUpdateRate(60); };
  platform.closeAfterSwaps = 3;
  Run();

  const std::vector<std::string> expected = {
      "create", "render", "swap",                            // first frame, before any update
      "sleep",  "poll",   "update", "render", "swap",        // first tick
      "sleep",  "poll",   "update", "render", "swap"};       // second tick
  EXPECT_EQ(platform.journal, expected);
  ASSERT_EQ(app->updateTimes.size(), 2u);
  EXPECT_DOUBLE_EQ(app->updateTimes[0], 5.0 + kPeriod60);
  EXPECT_DOUBLE_EQ(app->updateTimes[1], 5.0 + 2 * kPeriod60);
  EXPECT_EQ(platform.installCount, 1);
}

TEST_F(MainLoop, ElapsedMillisTruncates) {
  struct Case {
    const char* name;
    double clock;
    int millis;
  };
  static const Case kCases[] = {
      {"start", 0.0, 0},
      {"just under two seconds", 1.9999, 1999},
      {"two seconds", 2.0, 2000},
      {"a millisecond and a half", 0.0015, 1},
      {"long run", 1234.5678, 1234567},
  };
  for (const Case& c : kCases) {
    platform.now = c.clock;
    EXPECT_EQ(app->ElapsedMillis(), c.millis) << c.name;
  }
}

// Past 2^31 ms (24.8 days) the count wraps modulo 2^32 instead of sticking at INT_MIN, which
// stopped every timer; the clock values keep half a millisecond off the truncation boundary.
TEST_F(MainLoop, ElapsedMillisWrapsAroundModulo2To32) {
  struct Case {
    const char* name;
    double clock;
    int millis;
  };
  static const Case kCases[] = {
      {"last count below 2^31", 2147483.6475, 2147483647},
      {"2^31 ms", 2147483.6485, -2147483647 - 1},
      {"2^31 + 1 ms", 2147483.6495, -2147483647},
      {"just under 2^32 ms", 4294967.2955, -1},
      {"2^32 ms starts again at 0", 4294967.2965, 0},
      {"2^32 + 5 ms", 4294967.3015, 5},
      {"three wraps and 7 ms", 3 * 4294967.296 + 0.0075, 7},
  };
  for (const Case& c : kCases) {
    platform.now = c.clock;
    EXPECT_EQ(app->ElapsedMillis(), c.millis) << c.name;
  }

  // Differences taken modulo 2^32 stay right across the wrap.
  struct Span {
    const char* name;
    double from, to;
    int millis;
  };
  static const Span kSpans[] = {
      {"across 2^31", 2147483.6385, 2147483.6585, 20},
      {"across 2^32", 4294967.2905, 4294967.3105, 20},
  };
  for (const Span& span : kSpans) {
    platform.now = span.from;
    const int before = app->ElapsedMillis();
    platform.now = span.to;
    const int after = app->ElapsedMillis();
    EXPECT_EQ(static_cast<int>(static_cast<unsigned>(after) - static_cast<unsigned>(before)),
              span.millis)
        << span.name;
  }
}

// -----------------------------------------------------------------------------------------------
// Catch-up

// Each update takes six periods, so the loop never catches up: every pass runs the bounded seven
// updates, one render, and restarts the clock at the present, so the next pass updates at once.
TEST_F(MainLoop, SlowUpdatesRunSevenPerPassThenDropTheBacklog) {
  app->onCreate = [this] { app->SetUpdateRate(60); };
  app->onUpdate = [this] { platform.now += 6 * kPeriod60; };
  platform.closeAfterSwaps = 4;
  Run();

  std::vector<std::string> pass = repeat({"poll"}, "update", kMaxCatchUpUpdates);
  pass.insert(pass.end(), {"render", "swap"});
  std::vector<std::string> expected = {"create", "render", "swap", "sleep"};
  for (int i = 0; i < 3; ++i) expected = concat(expected, pass);
  EXPECT_EQ(platform.journal, expected);
  EXPECT_DOUBLE_EQ(app->nextUpdate, platform.now);
}

// Updates that take half a period leave the loop ahead after each one: one update per pass.
TEST_F(MainLoop, UpdatesThatKeepUpRunOncePerPass) {
  app->onCreate = [this] { app->SetUpdateRate(60); };
  app->onUpdate = [this] { platform.now += kPeriod60 / 2; };
  platform.closeAfterSwaps = 3;
  Run();

  const std::vector<std::string> expected = {
      "create", "render", "swap",
      "sleep",  "poll",   "update", "render", "swap",
      "sleep",  "poll",   "update", "render", "swap"};
  EXPECT_EQ(platform.journal, expected);
  EXPECT_DOUBLE_EQ(app->nextUpdate, 3 * kPeriod60);  // exactly one period per update
}

TEST_F(MainLoop, SetUpdateRateZeroInsideUpdateStopsTheCatchUp) {
  app->onCreate = [this] { app->SetUpdateRate(60); };
  app->onUpdate = [this] {
    platform.now += 6 * kPeriod60;
    if (app->updateTimes.size() == 3) app->SetUpdateRate(0);
  };
  platform.closeAfterSwaps = 4;
  Run();

  const std::vector<std::string> expected = {
      "create", "render", "swap",
      "sleep",  "poll",   "update", "update", "update", "render", "swap",
      "render", "swap",   "wait",                        // from now on driven by window events
      "render", "swap",   "wait"};
  EXPECT_EQ(platform.journal, expected);
}

// -----------------------------------------------------------------------------------------------
// Input between updates

TEST_F(MainLoop, HitsAndCharactersReachOnlyTheFirstUpdateOfAPass) {
  struct Seen {
    int hits, down, character;
  };
  std::vector<Seen> seen;
  app->onCreate = [this] { app->SetUpdateRate(60); };
  app->onUpdate = [&] {
    seen.push_back({app->input->KeyHitCount(82), app->input->IsKeyDown(82), app->input->NextChar()});
    platform.now += 6 * kPeriod60;
  };
  platform.QueueKey(0.001, kKeyR, kInputPress);
  platform.QueueChar(0.001, 'r');
  platform.closeAfterSwaps = 2;
  Run();

  ASSERT_EQ(seen.size(), static_cast<size_t>(kMaxCatchUpUpdates));
  EXPECT_EQ(seen[0].hits, 1);
  EXPECT_EQ(seen[0].down, 1);
  EXPECT_EQ(seen[0].character, 'r');
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].hits, 0) << "update " << i;
    EXPECT_EQ(seen[i].down, 1) << "update " << i;  // held keys still read as down
    EXPECT_EQ(seen[i].character, 0) << "update " << i;
  }
}

// With rate 0 nothing clears the hit counts: each window event adds to them, and each wait is
// followed by one render.
TEST_F(MainLoop, RateZeroRendersPerEventAndHitsAccumulate) {
  std::vector<int> hitsAtRender;
  app->onRender = [&] { hitsAtRender.push_back(app->input->KeyHitCount(82)); };
  for (double t : {1.0, 2.0, 3.0}) {
    platform.QueueKey(t, kKeyR, kInputPress);
    platform.QueueKey(t, kKeyR, kInputRelease);
  }
  platform.ScheduleWindow(4.0, false, true);
  Run();

  EXPECT_EQ(hitsAtRender, (std::vector<int>{0, 0, 1, 2, 3}));
  EXPECT_EQ(platform.waitCount, 4);
  EXPECT_EQ(platform.pollCount, 0);
  EXPECT_EQ(app->Count("update"), 0);
}

// Streamed music needs its queue refilled while a rate-0 application waits for events: the loop
// then sleeps a tenth of a second and polls instead of blocking, and blocks again once the music
// has stopped.
TEST_F(MainLoop, RateZeroWakesToRefillStreamedMusic) {
  audio_test::TempDataDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(dir.Put("music.ogg", audio_test::Fixture(audio_test::kOggMusic)));
  ASSERT_TRUE(audio_test::EnsureNullAudioDevice()) << "no OpenAL device with ALSOFT_DRIVERS=null";
  constexpr int kStartRender = 1, kStopRender = 5;
  int renders = 0;
  app->onRender = [&] {
    ++renders;
    if (renders == kStartRender) app->audio->PlayMusic(String::FromChars("music.ogg"), 1);
    if (renders == kStopRender) app->audio->StopMusic();
  };
  platform.closeAfterSwaps = 8;
  Run();

  int render = 0, waitsWhileStreaming = 0, sleepsWhileStreaming = 0, waitsAfter = 0;
  for (const std::string& entry : platform.journal) {
    render += entry == "render";
    bool streaming = render >= kStartRender && render < kStopRender;
    waitsWhileStreaming += streaming && entry == "wait";
    sleepsWhileStreaming += streaming && entry == "sleep";
    waitsAfter += render >= kStopRender && entry == "wait";
  }
  // The first render comes before the loop; each later one is followed by the pass's wait.
  constexpr int kStreamingPasses = kStopRender - kStartRender - 1;
  EXPECT_EQ(waitsWhileStreaming, 0);
  EXPECT_EQ(sleepsWhileStreaming, kStreamingPasses);
  EXPECT_NEAR(platform.sleptSeconds, 0.1 * kStreamingPasses, 1e-9);
  EXPECT_GE(waitsAfter, 1);
}

// -----------------------------------------------------------------------------------------------
// Window state

TEST_F(MainLoop, NoClientAreaLaterSkipsUpdatesAndRendersButKeepsTheClock) {
  app->onCreate = [this] { app->SetUpdateRate(60); };
  app->onUpdate = [this] { platform.width = 0; };  // minimised after the first update
  platform.ScheduleWindow(0.5, false, true);
  Run();

  EXPECT_EQ(app->Count("update"), 1);
  EXPECT_EQ(app->Count("render"), 1);  // the first frame; the frame after the update is skipped
  EXPECT_GE(platform.pollCount, 29);   // the clock kept its ticks until the close at 0.5 s
  EXPECT_GE(app->nextUpdate, 0.5);
}

TEST_F(MainLoop, NoClientAreaAtCreateAborts) {
  platform.width = 0;
  app->onCreate = [] { std::fputs("OnCreate ran", stderr); };
  EXPECT_EXIT(app->Run(), ::testing::KilledBySignal(SIGABRT),
              ::testing::Not(::testing::HasSubstr("OnCreate ran")));
}

// The abnormal end had no word of its reason, while every other start failure prints one: the
// message now comes first on standard output, and the process still ends through abort.
TEST_F(MainLoop, NoClientAreaAtCreatePrintsWhyBeforeItAborts) {
  struct Case {
    const char* name;
    int width, height;
  };
  static const Case kCases[] = {
      {"no width", 0, 480},
      {"no height", 640, 0},
      {"minimised to nothing", 0, 0},
  };
  app->onCreate = [] { std::puts("OnCreate ran"); };
  for (const Case& c : kCases) {
    platform.width = c.width;
    platform.height = c.height;
    // The death test reads standard error only: the dying child sends its standard output there.
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          app->Run();
        },
        ::testing::KilledBySignal(SIGABRT),
        ::testing::AllOf(::testing::HasSubstr(std::string(kNoClientAreaMessage) + "\n"),
                         ::testing::Not(::testing::HasSubstr("OnCreate ran"))))
        << c.name;
  }
}

// An OpenAL device without output, with one looping sound playing on channel 0 of the app's audio
// device, so that pausing and resuming can be read back from the source.
class PlayingSound {
 public:
  explicit PlayingSound(gxtkAudio* audio) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    previous_ = alcGetCurrentContext();
    device_ = alcOpenDevice(nullptr);
    if (device_ == nullptr) return;
    context_ = alcCreateContext(device_, nullptr);
    alcMakeContextCurrent(context_);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    static const short kSilence[4410] = {};
    alBufferData(buffer, AL_FORMAT_MONO16, kSilence, sizeof kSilence, 22050);
    audio->PlaySample(new gxtkSample(buffer), 0, 1);
    source_ = audio->channels[0].source;
  }
  ~PlayingSound() {
    if (context_ != nullptr) {
      alSourceStop(source_);
      alcMakeContextCurrent(previous_);
      alcDestroyContext(context_);
    }
    if (device_ != nullptr) alcCloseDevice(device_);
  }
  bool Ready() const { return context_ != nullptr; }
  ALint State() const {
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
  }

 private:
  ALCcontext* previous_ = nullptr;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  ALuint source_ = 0;
};

TEST_F(MainLoop, SuspendAndResumeOnceWithoutABurstOfUpdates) {
  PlayingSound sound(app->audio);
  ASSERT_TRUE(sound.Ready()) << "no OpenAL device with ALSOFT_DRIVERS=null";
  std::vector<ALint> statesWhileSuspended;
  double resumedAt = -1;
  app->onCreate = [this] { app->SetUpdateRate(60); };
  app->onResume = [&] {
    resumedAt = platform.now;
    EXPECT_DOUBLE_EQ(app->nextUpdate, platform.now + kPeriod60) << "the clock restarts on resume";
    EXPECT_EQ(sound.State(), AL_PLAYING);
  };
  platform.onPoll = [&] {
    if (app->suspended) statesWhileSuspended.push_back(sound.State());
  };
  platform.ScheduleWindow(1.0, true, false);
  platform.ScheduleWindow(2.0, true, true);
  platform.ScheduleWindow(3.0, false, true);
  Run();

  EXPECT_EQ(app->Count("suspend"), 1);
  EXPECT_EQ(app->Count("resume"), 1);
  ASSERT_FALSE(statesWhileSuspended.empty()) << "the loop keeps its cadence while suspended";
  for (ALint state : statesWhileSuspended) EXPECT_EQ(state, AL_PAUSED);
  EXPECT_EQ(sound.State(), AL_PLAYING);

  // No event between suspend and resume, and after the resume the first update comes one period
  // later, one update per pass.
  const std::vector<std::string>& journal = platform.journal;
  auto suspend = std::find(journal.begin(), journal.end(), "suspend");
  auto resume = std::find(journal.begin(), journal.end(), "resume");
  for (auto entry = suspend + 1; entry != resume; ++entry) {
    EXPECT_TRUE(*entry == "sleep" || *entry == "poll") << "while suspended: " << *entry;
  }
  const std::vector<std::string> afterResume = {"sleep", "poll", "update", "render", "swap"};
  ASSERT_GE(journal.end() - resume, 1 + static_cast<long>(afterResume.size()));
  EXPECT_EQ(std::vector<std::string>(resume + 1, resume + 1 + afterResume.size()), afterResume);
  auto firstAfter = std::find_if(app->updateTimes.begin(), app->updateTimes.end(),
                                 [&](double t) { return t >= resumedAt; });
  ASSERT_NE(firstAfter, app->updateTimes.end());
  EXPECT_DOUBLE_EQ(*firstAfter, resumedAt + kPeriod60);
}

TEST_F(MainLoop, ClosingWhileSuspendedEndsWithoutResume) {
  app->onCreate = [this] { app->SetUpdateRate(60); };
  platform.ScheduleWindow(0.5, true, false);
  platform.ScheduleWindow(1.0, false, true);
  Run();

  EXPECT_EQ(app->Count("suspend"), 1);
  EXPECT_EQ(app->Count("resume"), 0);
  EXPECT_TRUE(app->suspended);
}

TEST_F(MainLoop, InactiveFromTheStartStillCreatesAndRendersFirst) {
  platform.active = false;
  platform.ScheduleWindow(1.0, false, false);
  Run();

  const std::vector<std::string> start = {"create", "render", "swap", "suspend"};
  ASSERT_GE(platform.journal.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(platform.journal.begin(), platform.journal.begin() + 4), start);
}

// -----------------------------------------------------------------------------------------------
// Collector steps

// A probe shaded during an event sits on top of the gray stack; the collector step that follows
// the event scans it first. Every event checks that the previous event's probe was scanned.
std::vector<int> scannedProbes;

class Probe : public Object {
 public:
  explicit Probe(int id) : id(id) {}
  void mark_children() override { scannedProbes.push_back(id); }
  int id;
};

class ProbedApp : public LoopApp {
 public:
  using LoopApp::LoopApp;
  void mark_children() override {
    LoopApp::mark_children();
    for (Object* filler : fillers) gc_shade(filler);
  }
  std::vector<Object*> fillers;  // enough live objects that every step has work to do
};

TEST(MainLoopCollector, OneStepFollowsEveryEvent) {
  InitFrameworkGlobals();
  ScriptedPlatform platform;
  RecordingGl gl;
  auto* app = new ProbedApp(&platform);
  auto* anchor = new AppAnchor;
  anchor->app = app;
  inputDevice = anchor;
  for (int i = 0; i < 64; ++i) app->fillers.push_back(new Object);

  scannedProbes.clear();
  int probes = 0;
  std::vector<std::string> missed;
  auto probe = [&](const char* event) {
    if (probes > 0 && std::find(scannedProbes.begin(), scannedProbes.end(), probes) ==
                          scannedProbes.end()) {
      missed.push_back(std::string("before ") + event + " " + std::to_string(probes + 1));
    }
    gc_shade(new Probe(++probes));
  };
  app->onCreate = [&] {
    app->SetUpdateRate(60);
    probe("create");
  };
  app->onUpdate = [&] { probe("update"); };
  app->onRender = [&] { probe("render"); };
  app->onSuspend = [&] { probe("suspend"); };
  app->onResume = [&] { probe("resume"); };
  platform.ScheduleWindow(0.1, true, false);
  platform.ScheduleWindow(0.2, true, true);
  platform.ScheduleWindow(0.3, false, true);
  hostRunLoop();

  EXPECT_GT(probes, 20);
  EXPECT_THAT(missed, ::testing::IsEmpty());
  EXPECT_NE(std::find(scannedProbes.begin(), scannedProbes.end(), probes), scannedProbes.end())
      << "no step after the last event";
  InitFrameworkGlobals();
  hostApp = nullptr;
  hostRunLoop = nullptr;
}

}  // namespace
