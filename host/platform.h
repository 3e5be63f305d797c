// The platform seam: everything a platform provides, in one list, the one interface through which
// the shared host (program entry, main loop, input, audio, files) and everything above it reach the
// machine they run on. Each platform lives in a folder of its own (host/desktop/: GLFW 3, OpenGL
// and POSIX; host/web/: the browser through Emscripten) and CMake builds exactly one of them
// (cmake/HurlbaneSources.cmake). Nothing outside that folder knows which one it is, and no file
// outside it names the platform's libraries, its key numbers or its system calls.
//
// The list, by group:
//   window              OpenPlatformWindow, ClosePlatform, RequestWindowClose
//   events and clock    a HostPlatform installed as hostPlatform (time, sleep, event poll and wait,
//                       window state, buffer swap, input callbacks, mouse, first joystick)
//   state store         LoadStateText, SaveStateText
//   call stacks and     WriteErrorCallStack, WriteRuntimeErrorReport, ErrorCallStackDepth,
//   fault reporting     ArmFatalErrorReports, BoundErrorReport; a start failure through
//                       FailPlatformStart
//   fault guard         RunGuarded
//   folders             PlatformExecutablePath, PlatformUserDataFolder
//   heap                TunePlatformHeap
//   sound log           MutePlatformSoundLog, RestorePlatformSoundLog
//   sound decoders      PlatformVorbisLibrary
//
// Use (program entry does this; applications quit through the framework):
//   TunePlatformHeap();
//   OpenPlatformWindow(appWindow.title, appWindow.width, appWindow.height);
//   ...                        // hostPlatform runs the main loop's clock, events and window
//   RequestWindowClose();      // as if the user closed the window: Run ends at its next pass
//   ClosePlatform();
//
// Adding a platform. A new platform adds its own folder, host/<platform>/, with:
//   - <platform>_platform.cpp   the window, its events and clock (a HostPlatform), the key and
//                               mouse translation from the key table's column of its own;
//   - gl_api.cpp                the drawing device's function table (host/gl_api.h);
//   - state_file_store.cpp      the state store;
//   - stack_trace.cpp           call stacks and fault reports, lines in the shared format
//                               (host/call_stack_format.h);
//   - process_environment.cpp   folders, heap tuning, the sound log and the sound decoders;
//   - fault_guard.cpp           the fault guard (RunGuarded);
// and joins two lists: its sources in cmake/HurlbaneSources.cmake (a list and the choice of the
// one platform a build is for), and its key numbers as a column of host/key_table.h. No shared
// file changes.
#pragma once

#include "runtime/string.h"

#include <cstdio>
#include <string>

// ===============================================================================================
// Window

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

// Window hints every platform's window takes: a fixed size, and neither depth nor stencil buffer
// (never used; asking for none spares a software renderer from clearing and carrying them, about
// three times faster).
constexpr bool kPlatformWindowResizable = false;
constexpr int kPlatformWindowDepthBits = 0;
constexpr int kPlatformWindowStencilBits = 0;

// A start failure, shared by the platforms: message (the platform's fixed text) on standard
// output, then the process ends with kPlatformStartFailureExitCode.
[[noreturn]] void FailPlatformStart(const char* message);

// ===============================================================================================
// Events and clock

// The main loop and the input device reach the clock, sleep, event poll, window state and joystick
// only through hostPlatform, so tests can script them with a fake. Each platform implements it
// over its window (host/desktop/glfw_platform.cpp: GLFW 3; host/web/web_platform.cpp: the page)
// and installs it in OpenPlatformWindow. Its input callbacks hand hostApp's input device keys and
// mouse buttons as host numbers (host/key_table.h), each platform translating its own, and typed
// characters, all with kInput actions (host/input.h).

constexpr int kJoystickMaxAxes = 6;
constexpr int kJoystickMaxButtons = 32;

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  virtual double Time() = 0;               // seconds on the window system's clock
  virtual void Sleep(double seconds) = 0;  // returns early if the wait is cut short
  virtual void PollEvents() = 0;           // runs the window callbacks of pending events
  virtual void WaitEvents() = 0;           // blocks until an event, then runs its callbacks
  virtual bool WindowOpen() = 0;           // false once the user closed the window
  virtual bool WindowActive() = 0;         // the window has the input focus
  virtual void WindowSize(int* width, int* height) = 0;  // client area in pixels
  virtual void SwapBuffers() = 0;
  // Key repeat on, and the key, character and mouse-button callbacks routed to hostApp's input.
  virtual void InstallCallbacks() = 0;
  // Cursor position in whole client-area pixels; false (and 0, 0) when there is no window.
  virtual bool MousePosition(int* x, int* y) = 0;
  // The first joystick: fills up to max values and returns how many the device has (0: none).
  // Button values are kInputPress (1) while pressed, else kInputRelease (0).
  virtual int JoystickAxes(float* axes, int max) = 0;
  virtual int JoystickButtons(unsigned char* pressed, int max) = 0;
};

// The platform in use; null until program entry (or a test) installs one.
extern HostPlatform* hostPlatform;

// ===============================================================================================
// State store
//
// The one state text an application keeps between runs, read by gxtkApp::LoadState and written by
// gxtkApp::SaveState (applications call qv_app_LoadState and qv_app_SaveState). The desktop keeps
// ".tavrikstate" in the working directory (or in the user's data folder, host/state_folder.h); the
// web keeps the text in the browser's storage for the page.
//   String saved = LoadStateText();         // empty when there is no state yet
//   int result = SaveStateText(text);       // 0 once the text is kept, negative otherwise

// The stored text; an empty text when nothing is stored or it cannot be read.
String LoadStateText();

// Replaces the stored text. Returns 0 once it is kept; -1 when the store may not or cannot be
// written (the previous text is kept), -2 when it was written short.
int SaveStateText(String state);

// ===============================================================================================
// Call stacks and fault reporting
//
// The call stack of a runtime error: the return addresses captured where the error began, and
// their report on standard error with function names and source lines, in the one format of
// host/call_stack_format.h:
//   Call stack, innermost first:
//     #0 (anonymous namespace)::DivideByZeroApp::OnUpdate() at /src/app.cpp:18
//     #1 gxtkApp::Update() at /src/host/app.cpp:97
//     ...
// one line a frame down to main; at most 64, then "  ... outer frames left out". A frame without
// debug information gives its module and offset instead of file:line; one without a symbol "??".
// A name wider than 200 columns keeps its head and tail around "...". A fault at a program counter
// outside the program's code (a call through a null or wild pointer) starts the stack at the
// caller, after a line that says so; a stack that cannot be read ends with a line that says so.
//
// Use: program entry, after the report of a caught runtime error on standard output:
//   WriteErrorCallStack(stderr);
// and, for the faults and exceptions that end the run without unwinding it,
//   ArmFatalErrorReports(70);
//
// The desktop (host/desktop/stack_trace.cpp) walks the stack with the compiler's unwinder into a
// fixed buffer of return addresses when the error is raised (linking it arms errorStackCapture,
// runtime/runtime_error.h); nothing is allocated there, since it also runs in the fault handler.
// Names, files and lines are looked up only when the stack is written, with elfutils' libdwfl over
// the process's own mappings, from local files only (never a debuginfod server). Not done: the
// functions inlined into a frame are not listed; the line is the innermost one. The web
// (host/web/stack_trace.cpp) keeps the browser's stack text of the error instead.
//
// The window system's own reports go to standard error. A fault the platform cannot turn into a
// runtime error through RunGuarded is reported as RunGuarded reports it
// (host/web/fault_report.cpp for WebAssembly's traps).

// Writes the call stack captured at the latest runtime error to out and forgets it; writes nothing
// when none was captured.
void WriteErrorCallStack(std::FILE* out);

// The whole report of a runtime error with the given message, as program entry gives it: the
// report text (RuntimeErrorReport) on standard output, then the call stack on standard error. A
// web build also shows both in the page's error area and tells the page that the program ended.
void WriteRuntimeErrorReport(const char* message);

// The number of frames captured at the latest runtime error (0: none).
int ErrorCallStackDepth();

// Arms, for the rest of the process, the reports of a run that cannot end through program entry's
// handler for runtime errors, each ending the process with exitCode:
//   - a fault RunGuarded converts: its report goes to standard output at once from the fault
//     handler, byte for byte as RunGuarded and program entry would write it, whatever state the
//     heap and the stack are in; the call stack follows on standard error as far as it can be
//     read, without names when the fault came from inside the memory allocator;
//   - a C++ exception that nothing catches: "Tavrik runtime error: Uncaught exception " + its type
//     + ": " + its what(), with the report's newlines, then the call stack where it was thrown.
// Neither unwinds or shuts down: the stack, the heap or a lock may be broken. A web build reports
// its traps through the page instead and arms nothing here.
void ArmFatalErrorReports(int exitCode);

// From now on the process ends with exitCode within a few seconds, whatever happens: program
// entry calls it before a runtime error's report, so that neither the report nor the shutdown
// after it can hang (a web page has nothing to bound).
void BoundErrorReport(int exitCode);

// ===============================================================================================
// Fault guard
//
// The fault guard runs a routine and turns the processor faults inside it into runtime errors
// (runtime/runtime_error.h). Each platform provides it: the desktop over POSIX signals
// (host/desktop/fault_guard.cpp), the web, where a fault is a trap the page reports or a store the
// null guard sees, as a plain call (host/web/fault_guard.cpp).
//
// Use (program entry does this):
//   try { RunGuarded(AppMain); } catch (const char* m) {
//     std::puts(RuntimeErrorReport(m).ToCString());
//   }
//
// On the desktop, RunGuarded turns an invalid memory access (SIGSEGV, SIGBUS) and an integer
// division by zero (SIGFPE with FPE_INTDIV) inside its routine into the messages of FaultMessage:
// it abandons the routine, writes the bare message with puts and throws it. Destructors of the
// abandoned frames do not run. Other faults, and these signals when another process or raise sent
// them, are passed on to whatever handled them before. Only program entry catches runtime errors.
//
// The fault handler runs on a signal stack of its own while a guard runs, so a stack overflow (the
// guard page under an exhausted stack) is reported as "Memory access violation" like any other
// invalid access. Before anything is unwound, the fault handler calls errorStackCapture, or hands
// the report to faultReportHooks when a program set them; RunGuarded then ends the process instead
// of throwing (runtime/runtime_error.h says why).
//
// The processor traps INT_MIN / -1 (and INT_MIN % -1) like a zero divisor, so that overflow is
// reported as "Integer divide by zero" too: better than the crash it would otherwise be. (In a web
// build INT_MIN / -1 traps the same way, but INT_MIN % -1 gives 0.)

// Calls routine and returns its result; a fault with a FaultMessage becomes a runtime error.
// Guards nest: a fault goes to the innermost guard that is running.
int RunGuarded(int (*routine)());

// ===============================================================================================
// Folders

// The running program's executable as an absolute path, for finding the data folder beside it
// (host/data_folder.h); "" when the platform has none or it cannot be read (the web).
std::string PlatformExecutablePath();

// The user's own data folder, where applications keep their files, as an absolute path ending in
// '/'; "" when there is none (host/state_folder.h). Read at each call, never cached. The desktop
// takes $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; the web has none.
std::string PlatformUserDataFolder();

// ===============================================================================================
// Heap

// Tunes the memory allocator for a program that draws every frame; called once by program entry,
// before the window opens. Does nothing where the allocator needs nothing.
void TunePlatformHeap();

// ===============================================================================================
// Sound log

// Keeps whatever the process writes on standard error from appearing until
// RestorePlatformSoundLog, for the sound library's own lines while its device opens
// (host/sound_log.h decides when). Returns what RestorePlatformSoundLog needs, or -1 when nothing
// was muted (the platform's sound library writes no such lines, or standard error could not be
// saved).
int MutePlatformSoundLog();

// Undoes MutePlatformSoundLog; saved is its result (-1: does nothing).
void RestorePlatformSoundLog(int saved);

// ===============================================================================================
// Sound decoders

struct VorbisLibrary;

// The Ogg Vorbis decoder's library (host/vorbis_library.h), or null when the program was linked
// without it. The desktop always links it. A web page links it only when its data folder, the
// only files a page can open, holds an Ogg stream (cmake/HurlbaneWeb.cmake); without it an Ogg
// file fails to open with OggFailure::NoDecoder.
const VorbisLibrary* PlatformVorbisLibrary();
