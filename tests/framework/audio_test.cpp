// The application-facing sound functions on a real OpenAL device with no output: a missing sound
// loads as null and plays nothing, sounds keep to channels 0 to 31, and music has its own channel.
#include "framework/audio.h"

#include "framework/framework_roots.h"
#include "host/audio.h"
#include "host/program_entry.h"
#include "tests/framework/drawing_fixture.h"
#include "tests/host/audio_test_support.h"

#include <AL/al.h>
#include <gtest/gtest.h>

namespace {

using namespace audio_test;

constexpr PcmLayout kTone{1, 1, 22050, 16};
// Comes to 110250 frames. The length matters because the tests read the channel state straight
// after starting a sound, and a short one could already have ended.
constexpr int kLongFrames = 22050 * 5;  // 5 s: still playing when the test reads its state

class AudioFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here, so neither the data folder nor the device is set up, yet
    // TearDown still runs.
    if (!EnsureNullAudioDevice()) GTEST_SKIP() << "no OpenAL device";
    ASSERT_TRUE(dir_.ok());
    ASSERT_TRUE(dir_.Put("long.wav", CanonicalWav(kTone, Pcm16(kLongFrames, 1000))));
    InitFrameworkGlobals();
    // Must follow InitFrameworkGlobals, which resets the roots and would drop a device stored
    // earlier. The tests reach this same object through the audioDevice root.
    audioDevice = new gxtkAudio;
  }

  // Sources outlive the device object: silence them so nothing plays on into the next test.
  void TearDown() override {
    // Null when SetUp skipped or failed before making the device.
    if (audioDevice != nullptr) {
      for (const gxtkAudio::Channel& channel : audioDevice->channels) {
        // Source 0 means the channel was never given an OpenAL source, so there is nothing to
        // silence.
        if (channel.source == 0) continue;
        // Stop comes before the detach: OpenAL refuses to change AL_BUFFER on a source that is
        // playing or paused.
        alSourceStop(channel.source);
        alSourcei(channel.source, AL_BUFFER, 0);
      }
    }
    // Last, because the loop above still reads the channels through this root.
    InitFrameworkGlobals();
  }

  TempDataDir dir_;
};

TEST_F(AudioFunctions, MissingSoundLoadsAsNullAndPlaysNothing) {
  qv_audio_Sound* missing = qv_audio_LoadSound(String::FromChars("missing.wav"));
  EXPECT_EQ(missing, nullptr);
  // Playing null is a quiet no-op that returns 0, so a caller need not check the result of a load.
  EXPECT_EQ(qv_audio_PlaySound(missing, 4, 0), 0);
  EXPECT_EQ(qv_audio_ChannelState(4), kAudioStopped);
  EXPECT_EQ(audioDevice->channels[4].source, 0u) << "nothing reached OpenAL";
}

TEST_F(AudioFunctions, SoundPlaysPausesAndStopsOnItsChannel) {
  qv_audio_Sound* sound = qv_audio_LoadSound(String::FromChars("long.wav"));
  ASSERT_NE(sound, nullptr);
  // 31 is the highest channel a sound may use, one below the music channel.
  qv_audio_PlaySound(sound, 31, kAudioLoop);
  EXPECT_EQ(qv_audio_ChannelState(31), kAudioPlaying);
  EXPECT_EQ(audioDevice->channels[31].flags, kAudioLoop);
  qv_audio_PauseChannel(31);
  EXPECT_EQ(qv_audio_ChannelState(31), kAudioPaused);
  qv_audio_ResumeChannel(31);
  EXPECT_EQ(qv_audio_ChannelState(31), kAudioPlaying);
  qv_audio_StopChannel(31);
  EXPECT_EQ(qv_audio_ChannelState(31), kAudioStopped);
  EXPECT_EQ(qv_audio_MusicState(), kAudioStopped) << "sounds stay off the music channel";
}

TEST_F(AudioFunctions, ChannelSettingsReachTheSource) {
  qv_audio_SetVolume(2, 0.25f);
  qv_audio_SetRate(2, 1.5f);
  qv_audio_SetPan(2, -1);
  // No sound has been played on channel 2, so a nonzero source shows that the setters alone create
  // it.
  ALuint source = audioDevice->channels[2].source;
  ASSERT_NE(source, 0u);
  float gain = 0, pitch = 0, position[3] = {0, 0, 0};
  alGetSourcef(source, AL_GAIN, &gain);
  alGetSourcef(source, AL_PITCH, &pitch);
  alGetSourcefv(source, AL_POSITION, position);
  EXPECT_FLOAT_EQ(gain, 0.25f);
  EXPECT_FLOAT_EQ(pitch, 1.5f);
  // Pan is applied as the x coordinate of the source position, with -1 at the left.
  EXPECT_FLOAT_EQ(position[0], -1);
}

TEST_F(AudioFunctions, SoundChannelOutsideZeroTo31IsARuntimeError) {
  struct Case {
    const char* name;
    int channel;
    const char* message;
  };
  // 32 is a real entry in the device's channel array, so the limit for sounds is tighter than the
  // array's own bound.
  static const Case kCases[] = {
      {"the music channel", 32, "Sound channel 32 is outside 0 to 31"},
      {"negative", -1, "Sound channel -1 is outside 0 to 31"},
      {"far past the end", 1000, "Sound channel 1000 is outside 0 to 31"},
  };
  qv_audio_Sound* sound = qv_audio_LoadSound(String::FromChars("long.wav"));
  ASSERT_NE(sound, nullptr);
  for (const Case& c : kCases) {
    EXPECT_EQ(RaisedMessage([&] { qv_audio_PlaySound(sound, c.channel, 0); }), c.message)
        << c.name;
    EXPECT_EQ(RaisedMessage([&] { qv_audio_SetVolume(c.channel, 1); }), c.message) << c.name;
  }
  // The rejected call on channel 32 must not have started the sound there before raising.
  EXPECT_EQ(qv_audio_MusicState(), kAudioStopped);
}

TEST_F(AudioFunctions, MusicPlaysOnItsOwnChannel) {
  EXPECT_EQ(qv_audio_PlayMusic(String::FromChars("long.wav"), kAudioLoop), 0);
  EXPECT_EQ(qv_audio_MusicState(), kAudioPlaying);
  qv_audio_SetMusicVolume(0.5f);
  float gain = 0;
  alGetSourcef(audioDevice->channels[kAudioMusicChannel].source, AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.5f);
  qv_audio_PauseMusic();
  EXPECT_EQ(qv_audio_MusicState(), kAudioPaused);
  qv_audio_ResumeMusic();
  EXPECT_EQ(qv_audio_MusicState(), kAudioPlaying);
  // Music is playing at this point, so the failed load has something to stop; it reports -1 rather
  // than raising an error.
  EXPECT_EQ(qv_audio_PlayMusic(String::FromChars("missing.wav"), 0), -1);
  EXPECT_EQ(qv_audio_MusicState(), kAudioStopped) << "a music file that does not load stops it";
}

}  // namespace
