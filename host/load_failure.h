// Load failure lines: the one line on standard error that a failed image, sound or font load
// prints, naming the file and the reason. Standard output is left alone (it carries the runtime
// error report).
//
// Use:
//   if (file == nullptr) ReportLoadFailure("sound", path, OpenFailureText(why));
//   // stderr: Cannot load sound "data/blip.wav": not found
//
// The load still returns its usual null; the line only tells a developer why.
#pragma once

#include "runtime/string.h"

// Writes: Cannot load <what> "<data folder><path>": <reason>, the data folder as DataFolder()
// gives it (usually "data/").
void ReportLoadFailure(const char* what, String path, const char* reason);
