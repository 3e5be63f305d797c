// Test application for the browser: loads an Ogg Vorbis sound and plays it, and streams a
// two-second Ogg track once, then writes what the audio device reports, so a test can check that
// Ogg decoding and the music's refills work on the page as on the desktop. Lines: "sound loaded"
// (or "sound null"), "music 0" (PlayMusic's result), then after three seconds of updates "music
// state 0" and "music streaming 0": the track played to its end, which it reaches only if the
// main loop refilled its one-second queue. Its data folder is tests/web/apps/ogg_sound_data
// (copies of two fixtures).
#include "framework/app.h"
#include "framework/audio.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/audio.h"

#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;
// Three seconds: past the end of the two-second track, twice as long as its first queue.
constexpr int kUpdatesBeforeReport = 3 * kUpdateRate;

class OggSoundApp : public qv_app_App {
 public:
  void mark_children() override { gc_shade(tone); }

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    tone = qv_audio_LoadSound(String::FromChars("tone.ogg"));
    std::printf("sound %s\n", tone != nullptr ? "loaded" : "null");
    qv_audio_PlaySound(tone, 0, kAudioLoop);
    std::printf("music %d\n", qv_audio_PlayMusic(String::FromChars("music.ogg"), 0));
    return 0;
  }

  int OnUpdate() override {
    if (++updates == kUpdatesBeforeReport) {
      std::printf("music state %d\n", qv_audio_MusicState());
      std::printf("music streaming %d\n", audioDevice->MusicStreaming() ? 1 : 0);
    }
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }

 private:
  gc_ptr<qv_audio_Sound> tone;
  int updates = 0;
};

}  // namespace

int AppMain() {
  (new OggSoundApp)->CreateAppDevice();
  return 0;
}
