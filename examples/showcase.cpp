// qv_showcase_Showcase: a small second application on the framework, using what the game does not:
// an image strip with a centred handle spun by a rotating matrix, a sound on Space and looping
// music on M, the mouse position in the default font, a line in a TrueType font, and a run counter
// kept in the state file.
//
// Assets: data/showcase_strip.png, data/showcase_blip.wav, data/showcase_music.wav (made by
// examples/make_showcase_assets.py), and data/DejaVuSans.ttf, which the build stages from the
// system's fonts-dejavu-core with its licence beside it. Missing assets are skipped: a missing
// strip or font draws nothing, missing sounds stay silent. With SHOWCASE_FRAMES=N in the
// environment the program quits (qv_app_Quit) after N rendered frames.
#include <hurlbane/hurlbane.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUpdateRate = 60;
constexpr int kKeyMusic = kKeyM;
constexpr int kSoundChannel = 0;

constexpr int kStripFrames = 4;
constexpr int kUpdatesPerFrame = 8;  // the strip shows a new frame every 8 updates
constexpr float kSpinPerUpdate = 0.03f;  // radians
constexpr int kSpinners = 4;
constexpr float kOrbitRadius = 120;
constexpr float kCentreX = 320;
constexpr float kCentreY = 260;
constexpr float kSpinnerScale = 2;

constexpr float kTextLeft = 16;
constexpr float kLineHeight = 20;
constexpr int kFontPixels = 26;
constexpr float kFontLineY = 440;  // the TrueType line's top, centred on kCentreX

// The state text is the run count in decimal; anything else counts as no runs yet.
constexpr int kMaxRuns = 999999999;  // the count stops here, well inside an int

// Counts past kMaxRuns read as kMaxRuns. The bound is checked before each digit is taken in, so
// the product never leaves the int range however long the text is.
int parseCount(const String& text) {
  int count = 0;
  for (int i = 0; i < text.Length(); ++i) {
    char16_t unit = text.UnitAt(i);
    if (unit < u'0' || unit > u'9') return 0;
    const int digit = unit - u'0';
    if (count > (kMaxRuns - digit) / 10) return kMaxRuns;
    count = count * 10 + digit;
  }
  return count;
}

String formatted(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return String::FromChars(text);
}

}  // namespace

class qv_showcase_Showcase : public qv_app_App {
 public:
  qv_showcase_Showcase() {
    const char* frames = std::getenv("SHOWCASE_FRAMES");
    frameLimit = frames != nullptr ? std::atoi(frames) : 0;
  }

  void mark_children() override {
    gc_shade(strip);
    gc_shade(blip);
    gc_shade(font);
  }

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    strip = qv_graphics_LoadImage(String::FromChars("showcase_strip.png"), kStripFrames,
                                  qv_graphics_Image::CenterHandle);
    blip = qv_audio_LoadSound(String::FromChars("showcase_blip.wav"));
    font = qv_graphics_LoadFont(String::FromChars("DejaVuSans.ttf"), kFontPixels);
    // Count this run, then read the count back from the file: what is shown is what was saved.
    int runs = parseCount(qv_app_LoadState());
    if (runs < kMaxRuns) runs += 1;
    qv_app_SaveState(formatted("%d", runs));
    savedRuns = parseCount(qv_app_LoadState());
    return 0;
  }

  int OnUpdate() override {
    if (qv_input_KeyHit(kKeySpace) > 0 && blip != nullptr) {
      qv_audio_PlaySound(blip, kSoundChannel, 0);
    }
    if (qv_input_KeyHit(kKeyMusic) > 0) {
      if (qv_audio_MusicState() == kAudioStopped) {
        musicMissing = qv_audio_PlayMusic(String::FromChars("showcase_music.wav"), kAudioLoop) < 0;
      } else {
        qv_audio_StopMusic();
      }
    }
    updates += 1;
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(16, 16, 40);
    if (strip != nullptr) DrawSpinners();
    DrawInfo();
    frames += 1;
    if (frameLimit > 0 && frames >= frameLimit) qv_app_Quit();
    return 0;
  }

  gc_ptr<qv_graphics_Image> strip;  // null when the file is missing
  gc_ptr<qv_audio_Sound> blip;          // null when the file is missing
  gc_ptr<qv_graphics_Font> font;    // null when the file is missing
  int savedRuns = 0;
  int updates = 0;
  int frames = 0;
  int frameLimit = 0;  // 0: run until the window is closed
  bool musicMissing = false;

 private:
  // Each spinner turns about its own centre (the strip's centred handle) while the group orbits.
  void DrawSpinners() {
    float spin = updates * kSpinPerUpdate;
    int frame = (updates / kUpdatesPerFrame) % kStripFrames;
    for (int i = 0; i < kSpinners; ++i) {
      float orbit = spin * 0.5f + i * (2 * 3.14159265f / kSpinners);
      float c = std::cos(spin + i), s = std::sin(spin + i);
      qv_graphics_PushMatrix();
      qv_graphics_Translate(kCentreX + kOrbitRadius * std::cos(orbit),
                            kCentreY + kOrbitRadius * std::sin(orbit));
      qv_graphics_Transform(c * kSpinnerScale, s * kSpinnerScale, -s * kSpinnerScale,
                            c * kSpinnerScale, 0, 0);
      qv_graphics_SetColor(255, 255, 255);
      qv_graphics_DrawImage(strip, (frame + i) % kStripFrames, 0, 0);
      qv_graphics_PopMatrix();
    }
  }

  void DrawInfo() {
    qv_graphics_SetColor(255, 255, 255);
    int mouseX = static_cast<int>(qv_input_MouseX());
    int mouseY = static_cast<int>(qv_input_MouseY());
    qv_graphics_DrawText(formatted("MOUSE %d, %d", mouseX, mouseY), kTextLeft, kTextLeft, 0, 0);
    qv_graphics_DrawText(formatted("RUNS %d", savedRuns), kTextLeft, kTextLeft + kLineHeight, 0, 0);
    qv_graphics_DrawText(String::FromChars("SPACE: SOUND   M: MUSIC ON/OFF"), kTextLeft,
                         kTextLeft + 2 * kLineHeight, 0, 0);
    const char* music = musicMissing ? "MUSIC: FILE MISSING"
                        : qv_audio_MusicState() == kAudioPlaying ? "MUSIC: PLAYING"
                                                         : "MUSIC: OFF";
    qv_graphics_DrawText(String::FromChars(music), kTextLeft, kTextLeft + 3 * kLineHeight, 0, 0);
    qv_graphics_SetColor(255, 220, 120);
    const String line = String::FromWide(u"TrueType at any size: Caf\u00e9, \u03a9, AVA");
    qv_graphics_DrawFontText(font, line, kCentreX, kFontLineY, 0.5f, 0);
  }
};

int AppMain() {
  (new qv_showcase_Showcase)->CreateAppDevice();
  return 0;
}
