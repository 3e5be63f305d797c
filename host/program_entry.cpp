// Program entry: the platform's window, the OpenAL device and context, the framework reset, the
// application and its main loop inside the one handler for runtime errors, then shutdown.
#include "host/program_entry.h"

#include "host/app_window.h"
#include "host/platform.h"
#include "host/sound_log.h"
#include "runtime/collector.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>

void* alDevice = nullptr;
void* alContext = nullptr;

namespace {

// After a reported runtime error the run failed, and a script or a test that starts the program
// must see that; 70 is the conventional status of an internal software error, apart from the
// start-up failure's 255 and from the 1 that many other failures give. A closed window gives 0.
constexpr int kRuntimeErrorExitCode = 70;
constexpr int kClosedExitCode = 0;
// Sound is optional: each failure is reported once and the program runs on silently.
void openAudio() {
  gxtkSoundLogMute mute;  // the library's own lines about a missing device, unless asked for
  ALCdevice* device = alcOpenDevice(nullptr);
  alDevice = device;
  if (device == nullptr) {
    std::puts("alcOpenDevice failed");
    return;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  alContext = context;
  if (context == nullptr) {
    std::puts("alcCreateContext failed");
    return;
  }
  if (!alcMakeContextCurrent(context)) std::puts("alcMakeContextCurrent failed");
}

// Runs the start routines (the framework's reset), creates the application and runs the main
// loop. A runtime error (a thrown const char*; a thrown char* is caught by the same handler)
// abandons the rest and is reported.
// Returns the exit status: kRuntimeErrorExitCode after a report, else kClosedExitCode.
int runApplication() {
  try {
    for (int i = 0; i < ProgramStartRoutineCount(); ++i) RunGuarded(ProgramStartRoutineAt(i));
    gc_mark_roots();
    RunGuarded(AppMain);
    if (hostRunLoop != nullptr) RunGuarded(hostRunLoop);
  } catch (const char* message) {
    BoundErrorReport(kRuntimeErrorExitCode);
    WriteRuntimeErrorReport(message);
    return kRuntimeErrorExitCode;
  }
  return kClosedExitCode;
}

}  // namespace

// The context leaves the thread before it is destroyed, as the sound library asks.
void CloseAudioDevice() {
  if (alContext != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(alContext));
  }
  if (alDevice != nullptr) alcCloseDevice(static_cast<ALCdevice*>(alDevice));
  alContext = nullptr;
  alDevice = nullptr;
}

int RunProgram(int argc, char** argv) {
  // Each message leaves at its newline, in order with the window system's reports on standard
  // error, and is not lost if the process is killed later.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ArmFatalErrorReports(kRuntimeErrorExitCode);
  TunePlatformHeap();
  if (argc > 0) SetAppWindowProgramTitle(argv[0]);
  OpenPlatformWindow(appWindow.title, appWindow.width, appWindow.height);

  openAudio();
  int exitCode = runApplication();

  CloseAudioDevice();
  ClosePlatform();
  return exitCode;
}
