// Data files: opening a file under the data folder, data/ of the working directory unless the
// program chose another at start-up (host/data_folder.h).
#pragma once

#include "host/regular_file.h"
#include "runtime/string.h"

#include <cstdio>

// Opens DataFolder() + path (usually "data/" + path) for reading raw bytes, or returns null. The
// path reaches the file system as UTF-8, every UTF-16 unit unchanged in meaning; it is not
// validated. The caller closes the file. Only a regular file within the limit of a text file opens
// (see OpenRegularFile).
FILE* OpenDataFile(String path);

// The same for a file of the given kind, with its own size limit; *failure (may be null) says why
// it did not open.
FILE* OpenDataFile(String path, FileKind kind, OpenFailure* failure);
