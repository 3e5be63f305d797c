// Data files: opening a file under the data/ folder of the working directory.
#pragma once

#include "runtime/string.h"

#include <cstdio>

// Opens "data/" + path for reading raw bytes, or returns null. The name reaches the file system as
// UTF-8, every UTF-16 unit unchanged in meaning; the path is not validated. The caller closes it.
FILE* OpenDataFile(String path);
