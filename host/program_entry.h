// Program entry: start-up in a fixed order, the outermost handler for runtime errors, shutdown.
// Hooks defined above the host: InitFrameworkGlobals (framework) and AppMain (the application).
#pragma once

class gxtkApp;

// Resets the framework globals: the five roots to null, randomSeed to 1234. Returns 0.
int InitFrameworkGlobals();
// Creates the application object and its app device. Returns 0. Defined by each program.
int AppMain();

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
