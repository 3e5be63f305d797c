// Program entry: start-up in a fixed order, the outermost handler for runtime errors, shutdown.
// The layers above reach it downward: the framework adds its reset as a start routine, and each
// program defines AppMain, the application's entry.
#pragma once

class gxtkApp;

// Creates the application object and its app device. Returns 0. Defined by each program.
int AppMain();

// The most start routines a program has (the framework adds one).
constexpr int kProgramStartRoutineLimit = 4;
// Adds a routine program entry runs at start, under the fault guard and in the order they were
// added, after the window and audio are up and before AppMain; adding one twice keeps one.
// Answers false, adding nothing, when kProgramStartRoutineLimit are added already. Plain storage:
// may be called during static initialisation.
bool AddProgramStartRoutine(int (*routine)());
// The routines added so far (host/program_start_routines.cpp, apart from program entry so that a
// program without AppMain, a test, may add them too): how many, and each in the order added.
int ProgramStartRoutineCount();
using ProgramStartRoutine = int (*)();
ProgramStartRoutine ProgramStartRoutineAt(int index);

extern gxtkApp* hostApp;            // the one host application object, set by its constructor
extern int (*hostRunLoop)();        // runs hostApp's main loop; null until hostApp exists
extern void* alDevice;              // the OpenAL device (ALCdevice*), null when opening failed
extern void* alContext;             // the OpenAL context (ALCcontext*), null when none was made

// Destroys the OpenAL context and closes the device, if open; both read null afterwards. Program
// entry calls it at shutdown, and a web page's fault report when its run is over.
void CloseAudioDevice();

// The whole program: window, audio, framework reset, AppMain, main loop, error report, shutdown.
// Returns 0 when the window was closed and 70 after a reported runtime error; exits with -1 when
// the window system or the window cannot be started.
int RunProgram(int argc, char** argv);
