// The platform seam: the one interface through which program entry and everything above it reach
// the machine they run on. Each platform lives in a folder of its own (host/desktop/: GLFW 3,
// OpenGL and POSIX files; host/web/: the browser through Emscripten) and CMake builds exactly one
// of them (cmake/HurlbaneSources.cmake). Nothing outside that folder knows which one it is.
//
// Use (program entry does this; applications only ever call RequestWindowClose):
//   OpenPlatformWindow(appWindow.title, appWindow.width, appWindow.height);
//   ...                        // hostPlatform runs the main loop's clock, events and window
//   RequestWindowClose();      // as if the user closed the window: Run ends at its next pass
//   ClosePlatform();
//
// What a new platform provides, in its own folder and in its platform's source list:
//   - the window: OpenPlatformWindow, ClosePlatform and RequestWindowClose (this header);
//   - its events and clock: a HostPlatform (host/host_platform.h), installed as hostPlatform by
//     OpenPlatformWindow, which routes keys (host numbers from host/key_table.h), typed
//     characters and mouse buttons to hostApp's input device;
//   - its state-file store: LoadStateText and SaveStateText (host/state_file_store.h);
//   - its fault reporting: a start failure prints the platform's fixed message on standard output
//     and exits with kPlatformStartFailureExitCode; the window system's own reports go to standard
//     error; a fault the platform cannot turn into a runtime error through RunGuarded is reported
//     as RunGuarded reports it (host/web/fault_report.cpp for WebAssembly's traps).
// The shared host (main loop, input, audio, surfaces, decoders, files) needs nothing else.
#pragma once

// The process's exit status when the window system or the window cannot be started (255).
constexpr int kPlatformStartFailureExitCode = -1;

// Starts the window system and opens the application's one window: title, client size in pixels,
// fixed size, an OpenGL context current on the calling thread. Installs hostPlatform for it. On
// failure prints the platform's message and exits with kPlatformStartFailureExitCode.
void OpenPlatformWindow(const char* title, int width, int height);

// Closes the window and ends the window system; hostPlatform then reaches no window.
void ClosePlatform();

// Marks the window as closed by its user. Meant for programs that end themselves; does nothing
// before OpenPlatformWindow.
void RequestWindowClose();
