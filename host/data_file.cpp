// Data files: "data/" + a relative path, opened for reading.
#include "host/data_file.h"

FILE* OpenDataFile(String path) {
  String name = String::FromChars("data/") + path;
  return std::fopen(name.ToUtf8().c_str(), "rb");
}
