// Faults from outside the program while it works with files: a process killed in the middle of
// saving its state, and data files cut short or filled with noise. Nothing that was saved whole
// may be lost, and no broken file may crash a loader.
#include "host/app.h"

#include "host/audio.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "host/regular_file.h"
#include "host/surface.h"
#include "runtime/string.h"
#include "tests/host/audio_test_support.h"
#include "tests/support/recording_gl.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// The working directory moved into a fresh temporary folder for the length of a test.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Enter()); }
  void TearDown() override {
    EXPECT_TRUE(folder_.Remove());
    hostApp = nullptr;
    hostRunLoop = nullptr;
  }

 private:
  TemporaryFolder folder_{"fault"};
};

// -----------------------------------------------------------------------------------------------
// The state save killed at any moment

// Two large states that differ in every respect a torn file could show: length, encoding (one byte
// per unit against the mark and two bytes per unit) and content from the first byte to the last.
// At several megabytes each, a save takes long enough that most kills land inside one.
constexpr int kStateUnits = 2 * 1024 * 1024;
constexpr int kKills = 40;
// Kill moments spread over several saves' worth of time, stepping by a prime so that no two kills
// meet the save loop at the same point of its cycle.
constexpr int kKillSpreadMicros = 40000;
constexpr int kKillStepMicros = 7919;

String largeState(bool wide) {
  std::u16string units(kStateUnits + (wide ? 0 : 3), u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = wide ? static_cast<char16_t>(0x2600 + i % 61) : static_cast<char16_t>('a' + i % 23);
  }
  return String::FromUnits(units.data(), static_cast<int>(units.size()));
}

Bytes encodedState(const String& text, bool wide) {
  Bytes bytes;
  if (wide) bytes = {0xFF, 0xFE};
  for (int i = 0; i < text.Length(); ++i) {
    const char16_t unit = text.UnitAt(i);
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    if (wide) bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return bytes;
}

// A child saves the two states in turn, forever, telling the parent through a pipe after each save;
// the parent kills it at a different moment each time. Afterwards the state file must hold one of
// the two saved texts whole, and any leftover of the interrupted save must not pile up: at most one
// other file, named after the state file, however many saves were cut off.
TEST_F(ScratchFolder, SaveKilledAtAnyMomentLeavesOneWholeStateAndAtMostOneLeftover) {
  gxtkApp* app = new gxtkApp;
  const String states[2] = {largeState(false), largeState(true)};
  const Bytes files[2] = {encodedState(states[0], false), encodedState(states[1], true)};
  ASSERT_EQ(app->SaveState(states[0]), 0);
  ASSERT_EQ(readFile(".tavrikstate"), files[0]);

  int killsDuringASave = 0;
  for (int k = 0; k < kKills; ++k) {
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(progress[0]);
      for (int i = 1;; ++i) {
        if (app->SaveState(states[i % 2]) != 0) _exit(1);
        const char done = 1;
        if (write(progress[1], &done, 1) != 1) _exit(2);
      }
    }
    close(progress[1]);
    // Let the first save of this child finish now and then, so that both texts get their turn to
    // be the state that the kill must leave intact.
    if (k % 2 == 1) {
      char done = 0;
      ASSERT_EQ(read(progress[0], &done, 1), 1) << "kill " << k << ": the child could not save";
    }
    usleep(static_cast<useconds_t>(k * kKillStepMicros % kKillSpreadMicros));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(progress[0]);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "kill " << k << ": the child failed to save, status " << status;

    const Bytes state = readFile(".tavrikstate");
    EXPECT_TRUE(state == files[0] || state == files[1])
        << "kill " << k << ": the state file holds " << state.size()
        << " bytes, neither saved text whole";
    const String loaded = app->LoadState();
    EXPECT_TRUE(loaded == states[0] || loaded == states[1]) << "kill " << k;

    std::vector<std::string> others;
    for (const std::string& name : folderEntries(".")) {
      if (name != ".tavrikstate") others.push_back(name);
    }
    EXPECT_LE(others.size(), 1u) << "kill " << k << ": leftovers of interrupted saves pile up";
    for (const std::string& name : others) {
      EXPECT_EQ(name.rfind(".tavrikstate", 0), 0u) << "kill " << k << ": stray file " << name;
    }
    if (!others.empty()) killsDuringASave += 1;
  }
  // Without this the loop could pass by killing only between saves.
  EXPECT_GT(killsDuringASave, 0) << "no kill landed inside a save";

  // The next save after all those kills works and leaves the state file alone in the folder.
  ASSERT_EQ(app->SaveState(String::FromChars("after")), 0);
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});
  EXPECT_TRUE(app->LoadState() == String::FromChars("after"));
}

// A leftover of a killed save may belong to someone else and be read-only (a save run by another
// user, or by root, in a shared folder). The next save must replace it, not write into it.
TEST_F(ScratchFolder, LeftoverOfAKilledSaveDoesNotBlockTheNextSave) {
  gxtkApp* app = new gxtkApp;
  const String big = largeState(true);
  std::vector<std::string> leftovers;
  for (int attempt = 0; attempt < kKills && leftovers.empty(); ++attempt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) app->SaveState(big);
    }
    usleep(static_cast<useconds_t>(attempt * kKillStepMicros % kKillSpreadMicros));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    for (const std::string& name : folderEntries(".")) {
      if (name != ".tavrikstate") leftovers.push_back(name);
    }
  }
  ASSERT_EQ(leftovers.size(), 1u) << "no kill landed inside a save";
  ASSERT_EQ(chmod(leftovers[0].c_str(), 0400), 0);
  ASSERT_EQ(chmod(".", 0777), 0);

  // Root writes into any file, so the save runs in a child that gives up root first.
  int status = 0;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
    _exit(-app->SaveState(String::FromChars("fresh")));
  }
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed with -" << WEXITSTATUS(status);
  EXPECT_TRUE(app->LoadState() == String::FromChars("fresh"));
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});
}

// -----------------------------------------------------------------------------------------------
// Broken data files through every loader

// A deterministic byte generator, so that a failure can be reproduced.
Bytes noise(size_t n, uint32_t seed) {
  Bytes bytes(n);
  for (unsigned char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(seed >> 24);
  }
  return bytes;
}

// Telling lengths: a PNG's 8-byte signature and 25-byte header chunk come before the pixel data;
// a WAV's RIFF header is 12 bytes and its format fields end at byte 36.
constexpr size_t kPngHeaderEnd = 33;
constexpr size_t kInsideRiffHeader = 10;
constexpr size_t kInsideWavFormat = 30;

Bytes cut(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

// Whether a loader accepts a file. Noise is left open for images: a few formats have weak
// signatures, and a noise file that happens to fit one is not a fault.
enum class Accepts { Yes, No, Either };

// The real files shipped in data/, cut at telling points and replaced by noise, loaded as text, as
// a sound and as an image. A loader refuses what is not its own complete format with null and
// leaves nothing behind; the text loader reads any file as some text no longer than the file. The
// whole files are the control.
TEST_F(ScratchFolder, TruncatedAndRandomDataFilesGiveNullOrTextAndNeverCrash) {
  ASSERT_TRUE(audio_test::EnsureNullAudioDevice());
  const std::string source = std::string(HURLBANE_SOURCE_DIR) + "/data/";
  const Bytes font = readFile(source + "vexo_font.png");
  const Bytes sound = readFile(source + "showcase_blip.wav");
  ASSERT_GT(font.size(), 100u);
  ASSERT_GT(sound.size(), 100u);

  struct Case {
    const char* name;
    Bytes bytes;
    Accepts image;
    Accepts sound;
  };
  const Case cases[] = {
      {"whole font image", font, Accepts::Yes, Accepts::No},
      {"whole sound", sound, Accepts::No, Accepts::Yes},
      {"empty file", {}, Accepts::No, Accepts::No},
      {"font cut inside the signature", cut(font, 4), Accepts::No, Accepts::No},
      {"font cut after the header chunk, no pixel data", cut(font, kPngHeaderEnd), Accepts::No,
       Accepts::No},
      {"font cut inside the pixel data", cut(font, font.size() / 2), Accepts::No, Accepts::No},
      {"sound cut inside the RIFF header", cut(sound, kInsideRiffHeader), Accepts::No, Accepts::No},
      {"sound cut inside the format chunk", cut(sound, kInsideWavFormat), Accepts::No, Accepts::No},
      // The data chunk is read as far as the file goes, in whole frames.
      {"sound missing its last sample byte", cut(sound, sound.size() - 1), Accepts::No,
       Accepts::Yes},
      {"one random byte", noise(1, 7), Accepts::No, Accepts::No},
      {"4 KiB of random bytes", noise(4096, 11), Accepts::Either, Accepts::No},
      {"64 KiB of random bytes", noise(65536, 13), Accepts::Either, Accepts::No},
  };

  RecordingGl gl;
  gxtkApp* app = new gxtkApp;
  ASSERT_EQ(mkdir("data", 0755), 0);
  for (const Case& c : cases) {
    writeFile("data/file", c.bytes);
    const String path = String::FromChars("file");

    const String text = app->LoadString(path);
    EXPECT_EQ(text.Length() == 0, c.bytes.empty()) << c.name;
    EXPECT_LE(text.Length(), static_cast<int>(c.bytes.size())) << c.name;

    gxtkSample* sample = app->audio->LoadSample(path);
    if (c.sound != Accepts::Either) {
      EXPECT_EQ(sample != nullptr, c.sound == Accepts::Yes) << c.name;
    }
    if (sample != nullptr) sample->Discard();

    const int texturesBefore = gl.texturesCreated;
    gxtkSurface* surface = app->graphics->LoadSurface(path);
    if (c.image != Accepts::Either) {
      EXPECT_EQ(surface != nullptr, c.image == Accepts::Yes) << c.name;
    }
    if (surface != nullptr) {
      EXPECT_GE(surface->Width(), 1) << c.name;
      EXPECT_GE(surface->Height(), 1) << c.name;
      surface->Discard();
    } else {
      EXPECT_EQ(gl.texturesCreated, texturesBefore) << c.name << ": a texture was left behind";
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Files that are not regular files, or are too large for their kind

// Which special thing takes the place of a file.
enum class Special { Fifo, LinkToDevZero, Folder, PastTheLimit };

const char* specialName(Special special) {
  switch (special) {
    case Special::Fifo: return "a FIFO";
    case Special::LinkToDevZero: return "a link to /dev/zero";
    case Special::Folder: return "a folder";
    case Special::PastTheLimit: return "a sparse file one byte past its kind's limit";
  }
  return "?";
}

bool makeSpecial(Special special, const std::string& name, FileKind kind) {
  switch (special) {
    case Special::Fifo: return mkfifo(name.c_str(), 0644) == 0;
    case Special::LinkToDevZero: return symlink("/dev/zero", name.c_str()) == 0;
    case Special::Folder: return mkdir(name.c_str(), 0755) == 0;
    case Special::PastTheLimit:
      return std::ofstream(name).good() &&
             truncate(name.c_str(), static_cast<off_t>(MaxFileBytes(kind) + 1)) == 0;
  }
  return false;
}

// Seconds a child may take before it counts as hung: the FIFO used to block its reader for ever.
constexpr unsigned kHungAfterSeconds = 20;
// Memory a child may add: the link to /dev/zero used to read gigabytes.
constexpr rlim_t kChildDataHeadroom = 256u << 20;

// Every reader meets a FIFO, an endless device, a folder and an oversized file where its file
// should be, and gives the result of a missing file at once, without reading the thing. Each runs
// in a child that is stopped if it blocks and whose data segment is capped.
TEST_F(ScratchFolder, FilesThatAreNotRegularOrTooLargeReadAsMissingWithoutBlocking) {
  ASSERT_TRUE(audio_test::EnsureNullAudioDevice());
  RecordingGl gl;
  gxtkApp* app = new gxtkApp;
  ASSERT_EQ(mkdir("data", 0755), 0);

  struct Reader {
    const char* name;
    const char* file;  // where the special thing goes
    FileKind kind;
    bool (*readsAsMissing)(gxtkApp* app);
  };
  static const Reader kReaders[] = {
      {"state file", ".tavrikstate", FileKind::Text,
       [](gxtkApp* a) { return a->LoadState().Length() == 0; }},
      {"data text", "data/text.txt", FileKind::Text,
       [](gxtkApp* a) { return a->LoadString(String::FromChars("text.txt")).Length() == 0; }},
      {"sound", "data/sound.wav", FileKind::Sound,
       [](gxtkApp* a) { return a->audio->LoadSample(String::FromChars("sound.wav")) == nullptr; }},
      {"image", "data/image.png", FileKind::Image, [](gxtkApp* a) {
         return a->graphics->LoadSurface(String::FromChars("image.png")) == nullptr;
       }},
  };
  static const Special kSpecials[] = {Special::Fifo, Special::LinkToDevZero, Special::Folder,
                                      Special::PastTheLimit};
  for (const Reader& reader : kReaders) {
    for (Special special : kSpecials) {
      ASSERT_TRUE(makeSpecial(special, reader.file, reader.kind))
          << reader.name << ", " << specialName(special);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        alarm(kHungAfterSeconds);
        rlimit data;
        if (getrlimit(RLIMIT_DATA, &data) == 0) {
          std::ifstream status("/proc/self/status");
          std::string line;
          while (std::getline(status, line)) {
            if (line.rfind("VmData:", 0) != 0) continue;
            rlim_t cap = std::stoull(line.substr(7)) * 1024 + kChildDataHeadroom;
            if (data.rlim_cur == RLIM_INFINITY || cap < data.rlim_cur) data.rlim_cur = cap;
            setrlimit(RLIMIT_DATA, &data);
          }
        }
        _exit(reader.readsAsMissing(app) ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << reader.name << " read " << specialName(special)
          << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? ": it blocked"
                                                                  : ": it did not read as missing");
      std::filesystem::remove_all(reader.file);
    }
  }
}

}  // namespace
