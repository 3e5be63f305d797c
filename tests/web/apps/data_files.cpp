// Test application for the browser: reads the files of its data folder (data_files_data) as the
// engine opens data files, and writes one line for each path it tries: "PATH: FAILURE" when the
// open fails, else "PATH: SIZE bytes" and what it read (the whole file, or pieces around seeks).
// A page's working directory is "/", so /data is its data folder too.
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "host/data_folder.h"
#include "host/program_entry.h"
#include "host/regular_file.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kUpdateRate = 60;

std::string readUpTo(std::FILE* file, size_t count) {
  std::string bytes(count, '\0');
  bytes.resize(std::fread(&bytes[0], 1, count, file));
  return bytes;
}

void report(const char* path) {
  OpenFailure why;
  std::FILE* file = OpenRegularFile(path, FileKind::Text, &why);
  if (file == nullptr) {
    std::printf("%s: %s\n", path, OpenFailureText(why));
    return;
  }
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::rewind(file);
  std::printf("%s: %ld bytes \"%s\"\n", path, size, readUpTo(file, 64).c_str());
  std::fclose(file);
}

// Reads in pieces: four bytes, a seek two on, the rest, and a read at the end.
void reportPieces(const char* path) {
  std::FILE* file = OpenRegularFile(path, FileKind::Text, nullptr);
  if (file == nullptr) {
    std::printf("%s: pieces: not opened\n", path);
    return;
  }
  std::string first = readUpTo(file, 4);
  int skipped = std::fseek(file, 2, SEEK_CUR);
  std::string rest = readUpTo(file, 64);
  std::string after = readUpTo(file, 1);
  int backward = std::fseek(file, -20, SEEK_SET);
  std::printf("%s: pieces \"%s\" %d \"%s\" \"%s\" at end %d, before the start %d\n", path,
              first.c_str(), skipped, rest.c_str(), after.c_str(), std::feof(file) != 0,
              backward == 0);
  std::fclose(file);
}

class DataFilesApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    std::printf("data folder: %s\n", DataFolder().c_str());
    for (const char* path :
         {"data/a.txt", "/data/a.txt", "data/sub/../a.txt", "./data//a.txt", "data/sub/b.txt",
          "data/sub/empty.bin", "data/\xC3\xBCn\xC3\xAF.txt", "data/sub", "data",
          "data/missing.txt", "data/a.txt/x", "nowhere/a.txt", ""}) {
      report(path);
    }
    reportPieces("data/sub/b.txt");
    std::printf("done\n");
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }
};

}  // namespace

int AppMain() {
  (new DataFilesApp)->CreateAppDevice();
  return 0;
}
