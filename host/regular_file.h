// Opening the files the program reads (the state file, data texts, sounds, images and the font):
// regular files only, opened without blocking, no larger than a limit that fits their kind.
//
// Use:
//   OpenFailure why;
//   FILE* file = OpenRegularFile("data/blip.wav", FileKind::Sound, &why);
//   if (file == nullptr) ReportLoadFailure("sound", path, OpenFailureText(why));
//
// A FIFO, a device, a folder or a file past its kind's limit gives null, exactly like a missing
// file: nothing ever waits for a writer or reads an endless stream. The check is made on the
// opened file itself, so a symbolic link is judged by what it points to.
#pragma once

#include "runtime/string.h"

#include <cstdint>
#include <cstdio>

// What a file is read as; each kind has its own size limit (MaxFileBytes).
enum class FileKind { Text, Sound, Image, Font };

enum class OpenFailure { None, NotFound, Unreadable, NotRegular, TooLarge };

// The largest file of the kind that is read at all.
uint64_t MaxFileBytes(FileKind kind);

// Opens name for reading raw bytes when it is a regular file of at most MaxFileBytes(kind) bytes;
// otherwise returns null and says why in *failure (which may be null). The caller closes the file.
FILE* OpenRegularFile(const char* name, FileKind kind, OpenFailure* failure);

// A few words for a failure, as a load failure line shows them ("not found", "too large", ...).
const char* OpenFailureText(OpenFailure failure);

// True when text, written in the state file's encoding, is no larger than MaxFileBytes(kind): a
// save checks it first, so that it never reports a success that the loader would refuse to read.
bool TextFitsFileKind(String text, FileKind kind);
