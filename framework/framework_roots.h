// The framework globals that are the collector's roots, and their root marker. Defined, reset by
// InitFrameworkGlobals and registered with the collector in framework/framework_globals.cpp.
// Every store into a root shades the stored value (gc_ptr does it).
#pragma once

#include "runtime/collector.h"

class qv_graphics_GraphicsContext;
class gxtkInput;
class gxtkAudio;
class qv_app_AppDevice;
class gxtkGraphics;

extern gc_ptr<qv_graphics_GraphicsContext> graphicsContext;  // the one drawing context
extern gc_ptr<gxtkInput> inputDevice;                        // the host input device
extern gc_ptr<gxtkAudio> audioDevice;                        // the host audio device
extern gc_ptr<qv_app_AppDevice> appDevice;                   // the one app device
extern gc_ptr<gxtkGraphics>
    renderDevice;  // the graphics device while a render event runs, else null

// Resets the five roots to null and randomSeed to 1234. Returns 0. Program entry runs it at start
// (a start routine, host/program_entry.h); tests run it to begin and end with a clean framework.
int InitFrameworkGlobals();

// Shades the five roots above: the framework's root marker, registered with the collector
// (gc_add_root_marker) when the program starts, before any collection step can run.
void MarkFrameworkGlobals();
