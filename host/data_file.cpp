// Data files: a relative path under the data folder (host/data_folder.h), opened for reading.
#include "host/data_file.h"

#include "host/data_folder.h"

#include <string>

FILE* OpenDataFile(String path) {
  const std::string name = DataFolder() + path.ToUtf8();
  return std::fopen(name.c_str(), "rb");
}
