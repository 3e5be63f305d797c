// Load failure lines: the one line on standard error that a failed image, sound or font load
// prints, naming the file and the reason. Standard output is left alone (it carries the runtime
// error report).
//
// Use:
//   if (file == nullptr) ReportLoadFailure("sound", path, OpenFailureText(why));
//   // stderr: Cannot load sound "data/blip.wav": not found
//
// The load still returns its usual null; the line only tells a developer why. The file's name is
// written escaped, so that whatever bytes the data folder's or the file's name holds, the report
// stays one readable line.
#pragma once

#include "runtime/string.h"

#include <string>

// Writes: Cannot load <what> "<data folder><path>": <reason>, the data folder as DataFolder()
// gives it (usually "data/"), the name escaped by EscapeForLine.
void ReportLoadFailure(const char* what, String path, const char* reason);

// bytes as they may stand between double quotes on one line of a terminal: printable ASCII and
// well-formed UTF-8 stay as they are; a backslash and a double quote get a backslash before them;
// newline, carriage return and tab become \n, \r and \t; every other control byte (C0, DEL), the
// bytes of a C1 control character (U+0080 to U+009F) and each byte that is not part of
// well-formed UTF-8 become \xNN with two upper-case hex digits.
std::string EscapeForLine(const std::string& bytes);
