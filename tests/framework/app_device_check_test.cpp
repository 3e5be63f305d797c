// Framework functions called before CreateAppDevice, as from an application's constructor: each
// raises the one runtime error that says what to do, instead of following a null root.
#include "framework/app_device_check.h"

#include "framework/app.h"
#include "framework/app_files.h"
#include "framework/app_quit.h"
#include "framework/audio.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/input.h"
#include "framework/text.h"
#include "host/program_entry.h"
#include "tests/framework/drawing_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each row pairs one framework call with the exact text it must raise. The single test below
// resets the framework globals once, then hands each row's call to RaisedMessage and compares the
// result with the row's message. Covering another function takes one more row and no new test
// code.
struct Case {
  // Shown only when the comparison fails. All rows share one expectation, so this is what tells
  // which function broke.
  const char* name;
  // Held as a callable so that building the table runs none of the framework functions. The
  // lambdas capture nothing and drop any result, so functions with different signatures fit one
  // type.
  std::function<void()> call;
  // The general message for most rows; the four drawing calls at the end of the table each expect
  // a message of their own.
  const char* message;
};

// Called inside the lambdas, so a row's String is made when its call runs, after the globals are
// reset, and not while the table is being built.
String text(const char* chars) { return String::FromChars(chars); }

// Only the functions listed in the table are checked. The rows also pin down which check comes
// first: PlaySound and DrawImage are given nullptr and must still raise the message about the
// missing device or the render phase, so that check has to come before the argument is used.
// DrawRect must name OnRender even though the device is missing too, so the render check has to
// win there.
TEST(AppDeviceCheck, EveryFunctionRaisesItsMessageBeforeTheAppDeviceExists) {
  // Building this before the globals are reset is harmless, because the rows hold only literals,
  // message constants and lambdas that have not run yet.
  static const Case kCases[] = {
      // The application's own functions
      {"SetUpdateRate", [] { qv_app_SetUpdateRate(60); }, kFrameworkBeforeAppDeviceMessage},
      {"ElapsedMillis", [] { qv_app_ElapsedMillis(); }, kFrameworkBeforeAppDeviceMessage},
      {"LoadState", [] { qv_app_LoadState(); }, kFrameworkBeforeAppDeviceMessage},
      {"SaveState", [] { qv_app_SaveState(text("1")); }, kFrameworkBeforeAppDeviceMessage},
      {"LoadString", [] { qv_app_LoadString(text("a.txt")); }, kFrameworkBeforeAppDeviceMessage},
      {"Quit", [] { qv_app_Quit(); }, kFrameworkBeforeAppDeviceMessage},
      // Input
      {"IsKeyDown", [] { qv_input_IsKeyDown(kKeyLeft); }, kFrameworkBeforeAppDeviceMessage},
      {"KeyHit", [] { qv_input_KeyHit(kKeySpace); }, kFrameworkBeforeAppDeviceMessage},
      {"NextChar", [] { qv_input_NextChar(); }, kFrameworkBeforeAppDeviceMessage},
      {"MouseX", [] { qv_input_MouseX(); }, kFrameworkBeforeAppDeviceMessage},
      {"MouseY", [] { qv_input_MouseY(); }, kFrameworkBeforeAppDeviceMessage},
      {"JoyX", [] { qv_input_JoyX(0); }, kFrameworkBeforeAppDeviceMessage},
      {"JoyY", [] { qv_input_JoyY(0); }, kFrameworkBeforeAppDeviceMessage},
      {"JoyZ", [] { qv_input_JoyZ(0); }, kFrameworkBeforeAppDeviceMessage},
      // Sound
      {"LoadSound", [] { qv_audio_LoadSound(text("a.wav")); }, kFrameworkBeforeAppDeviceMessage},
      {"PlaySound", [] { qv_audio_PlaySound(nullptr, 0, 0); }, kFrameworkBeforeAppDeviceMessage},
      {"StopChannel", [] { qv_audio_StopChannel(0); }, kFrameworkBeforeAppDeviceMessage},
      {"PauseChannel", [] { qv_audio_PauseChannel(0); }, kFrameworkBeforeAppDeviceMessage},
      {"ResumeChannel", [] { qv_audio_ResumeChannel(0); }, kFrameworkBeforeAppDeviceMessage},
      {"ChannelState", [] { qv_audio_ChannelState(0); }, kFrameworkBeforeAppDeviceMessage},
      {"SetVolume", [] { qv_audio_SetVolume(0, 1); }, kFrameworkBeforeAppDeviceMessage},
      {"SetPan", [] { qv_audio_SetPan(0, 0); }, kFrameworkBeforeAppDeviceMessage},
      {"SetRate", [] { qv_audio_SetRate(0, 1); }, kFrameworkBeforeAppDeviceMessage},
      {"PlayMusic", [] { qv_audio_PlayMusic(text("a.wav"), 0); },
       kFrameworkBeforeAppDeviceMessage},
      {"StopMusic", [] { qv_audio_StopMusic(); }, kFrameworkBeforeAppDeviceMessage},
      {"PauseMusic", [] { qv_audio_PauseMusic(); }, kFrameworkBeforeAppDeviceMessage},
      {"ResumeMusic", [] { qv_audio_ResumeMusic(); }, kFrameworkBeforeAppDeviceMessage},
      {"MusicState", [] { qv_audio_MusicState(); }, kFrameworkBeforeAppDeviceMessage},
      {"SetMusicVolume", [] { qv_audio_SetMusicVolume(1); }, kFrameworkBeforeAppDeviceMessage},
      // Drawing state, images and fonts
      {"BeginRender", [] { qv_graphics_BeginRender(); }, kFrameworkBeforeAppDeviceMessage},
      {"DeviceWidth", [] { qv_graphics_DeviceWidth(); }, kFrameworkBeforeAppDeviceMessage},
      {"DeviceHeight", [] { qv_graphics_DeviceHeight(); }, kFrameworkBeforeAppDeviceMessage},
      {"SetColor", [] { qv_graphics_SetColor(1, 2, 3); }, kFrameworkBeforeAppDeviceMessage},
      {"SetAlpha", [] { qv_graphics_SetAlpha(1); }, kFrameworkBeforeAppDeviceMessage},
      {"SetBlend", [] { qv_graphics_SetBlend(1); }, kFrameworkBeforeAppDeviceMessage},
      {"SetScissor", [] { qv_graphics_SetScissor(0, 0, 1, 1); },
       kFrameworkBeforeAppDeviceMessage},
      {"SetMatrix", [] { qv_graphics_SetMatrix(1, 0, 0, 1, 0, 0); },
       kFrameworkBeforeAppDeviceMessage},
      {"Transform", [] { qv_graphics_Transform(1, 0, 0, 1, 0, 0); },
       kFrameworkBeforeAppDeviceMessage},
      {"Translate", [] { qv_graphics_Translate(5, 5); }, kFrameworkBeforeAppDeviceMessage},
      {"PushMatrix", [] { qv_graphics_PushMatrix(); }, kFrameworkBeforeAppDeviceMessage},
      {"PopMatrix", [] { qv_graphics_PopMatrix(); }, kFrameworkBeforeAppDeviceMessage},
      {"SyncMatrix", [] { qv_graphics_SyncMatrix(); }, kFrameworkBeforeAppDeviceMessage},
      {"LoadImage", [] { qv_graphics_LoadImage(text("a.png"), 1, 0); },
       kFrameworkBeforeAppDeviceMessage},
      {"UseDefaultFont", [] { qv_graphics_UseDefaultFont(); }, kFrameworkBeforeAppDeviceMessage},
      // Drawing is allowed only inside OnRender, so before the app device it says that instead
      {"ClearScreen", [] { qv_graphics_ClearScreen(0, 0, 0); }, kClearScreenOutsideRenderMessage},
      {"DrawRect", [] { qv_graphics_DrawRect(0, 0, 1, 1); }, kDrawRectOutsideRenderMessage},
      {"DrawImage", [] { qv_graphics_DrawImage(nullptr, 0, 0, 0); },
       kDrawImageOutsideRenderMessage},
      {"DrawText", [] { qv_graphics_DrawText(text("A"), 0, 0, 0, 0); },
       kDrawTextOutsideRenderMessage},
  };
  // Another test in the same program may have left an app device behind, and then the calls would
  // not raise. One reset serves the whole table, as no row creates a device.
  InitFrameworkGlobals();
  // By reference, which spares a copy of the std::function in each row.
  for (const Case& c : kCases) {
    // EXPECT rather than ASSERT, so one wrong message does not hide the rows after it. For the row
    // "Quit", the call runs qv_app_Quit and the text it raises must equal
    // kFrameworkBeforeAppDeviceMessage.
    EXPECT_EQ(RaisedMessage(c.call), c.message) << c.name;
  }
}

}  // namespace
