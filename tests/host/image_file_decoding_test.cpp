// Image decoding of whole files: the file and memory paths agree whatever the format probes do,
// decompression bombs are refused within the decoder's memory budget, and the variants the main
// decoder lacks (run-length BMP, plain-text PNM) decode.
#include "host/image_decoding.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string fixturePath(const char* name) {
  return std::string(HURLBANE_SOURCE_DIR) + "/tests/fixtures/" + name;
}

Bytes fixture(const char* name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS").
uint64_t statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
  }
  return 0;
}

TEST(ImageFileDecoding, FailedProbePastTheReadBufferDoesNotMoveTheNextProbe) {
  struct Case {
    const char* name;
    const char* fixture;
  };
  static const Case kCases[] = {
      // A PIC header whose packet list crosses byte 128, followed there by "P6 99999999999": the
      // file reader took back only its 128-byte buffer when the PIC probe failed, so the PNM
      // probe read that header number into an int (undefined); from memory it is never read.
      {"PIC probe crossing byte 128, PNM header there",
       "image_pic_probe_then_pnm_header_past_int.bin"},
  };
  for (const Case& c : kCases) {
    std::ifstream in(fixturePath(c.fixture), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << c.name << ": fixture missing";
    DecodedImage fromMemory;
    const bool memoryDecodes = DecodeImageMemory(bytes.data(), bytes.size(), &fromMemory);
    const std::string memoryReason = memoryDecodes ? "" : ImageFailureReason();

    FILE* file = std::fopen(fixturePath(c.fixture).c_str(), "rb");
    ASSERT_NE(file, nullptr) << c.name;
    DecodedImage fromFile;
    const bool fileDecodes = DecodeImageFile(file, &fromFile);
    const std::string fileReason = fileDecodes ? "" : ImageFailureReason();
    std::fclose(file);

    EXPECT_FALSE(memoryDecodes) << c.name;
    EXPECT_EQ(fileDecodes, memoryDecodes) << c.name;
    EXPECT_EQ(fileReason, memoryReason) << c.name;
    EXPECT_EQ(fromFile.width, fromMemory.width) << c.name;
    FreeDecodedImage(&fromMemory);
    FreeDecodedImage(&fromFile);
  }
}

// -----------------------------------------------------------------------------------------------
// Decoder memory

// A refused file costs at most the decoder's fixed budget and twice the file; these files once
// added 256 MiB each (and more around them in a whole program).
constexpr uint64_t kMostMemoryARefusedFileMayAdd = 32ull << 20;

// Files of a few hundred kilobytes at most that made the decoder hold hundreds of megabytes. Each
// is decoded in a child whose peak resident size is reset first, so the peak it reports is the
// decode's own.
TEST(ImageFileDecoding, DecompressionBombsAreRefusedWithinTheMemoryBudget) {
  struct Case {
    const char* name;
    const char* fixture;
  };
  static const Case kCases[] = {
      {"8192 x 8192 GIF screen around a 1 x 1 image", "image_gif_8192_screen.gif"},
      {"16-bit 8192 x 8192 PNG", "image_png_16bit_8192_square.png"},
      {"1 x 1 PNG whose zlib stream inflates to 256 MiB", "image_png_1x1_inflating_to_256mib.png"},
  };
  for (const Case& c : kCases) {
    const Bytes bytes = fixture(c.fixture);
    ASSERT_FALSE(bytes.empty()) << c.name << ": fixture missing";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(report[0]);
      std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak resident size
      uint64_t before = statusBytes("VmHWM");
      DecodedImage image;
      bool decoded = DecodeImageMemory(bytes.data(), bytes.size(), &image);
      uint64_t added = statusBytes("VmHWM") - before;
      char reason[64] = {};
      std::snprintf(reason, sizeof reason, "%s", decoded ? "decoded" : ImageFailureReason());
      ssize_t sent = write(report[1], &added, sizeof added);
      sent += write(report[1], reason, sizeof reason);
      _exit(sent == static_cast<ssize_t>(sizeof added + sizeof reason) ? 0 : 1);
    }
    close(report[1]);
    uint64_t added = 0;
    char reason[64] = {};
    ASSERT_EQ(read(report[0], &added, sizeof added), static_cast<ssize_t>(sizeof added)) << c.name;
    ASSERT_EQ(read(report[0], reason, sizeof reason), static_cast<ssize_t>(sizeof reason))
        << c.name;
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_STREQ(reason, "too large") << c.name;
    EXPECT_LT(added, kMostMemoryARefusedFileMayAdd)
        << c.name << ": the decode added " << (added >> 20) << " MiB";
  }
}

// -----------------------------------------------------------------------------------------------
// Run-length BMP and plain-text PNM

struct Pixels {
  int width, height, channels;
  Bytes samples;
};

// Decodes bytes, failing the test with the decoder's reason when they do not decode.
Pixels decoded(const Bytes& bytes, const char* name) {
  DecodedImage image;
  bool ok = DecodeImageMemory(bytes.data(), bytes.size(), &image);
  EXPECT_TRUE(ok) << name << ": " << ImageFailureReason();
  if (!ok) return {0, 0, 0, {}};
  size_t count = static_cast<size_t>(image.width) * image.height * image.channels;
  Pixels pixels{image.width, image.height, image.channels,
                Bytes(image.samples, image.samples + count)};
  FreeDecodedImage(&image);
  return pixels;
}

// The 8-bit BMP that ImageMagick writes for a palette image by default is run-length encoded; it
// read as "unknown image type". Its pixels are those ImageMagick itself gives for it (as a P6 PNM,
// which the main decoder reads).
TEST(ImageFileDecoding, RunLengthBmpAsImageMagickWritesItDecodes) {
  const Bytes bmp = fixture("image_bmp_rle8_imagemagick.bmp");
  const Bytes ppm = fixture("image_bmp_rle8_imagemagick_pixels.ppm");
  ASSERT_FALSE(bmp.empty());
  ASSERT_FALSE(ppm.empty());
  Pixels got = decoded(bmp, "ImageMagick RLE8 BMP");
  Pixels expected = decoded(ppm, "its pixels");
  EXPECT_EQ(got.width, 40);
  EXPECT_EQ(got.height, 6);
  EXPECT_EQ(got.channels, 3);
  EXPECT_EQ(got.samples, expected.samples);
}

// A 4 x 2 RLE8 BMP with a palette of 3 colours (blue, green, red, unused) and the given data.
Bytes rle8Bmp(const Bytes& data) {
  const uint32_t kPixelOffset = 14 + 40 + 3 * 4;
  auto le32 = [](Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  Bytes b = {'B', 'M'};
  le32(&b, kPixelOffset + static_cast<uint32_t>(data.size()));
  le32(&b, 0);
  le32(&b, kPixelOffset);
  le32(&b, 40);               // information header size
  le32(&b, 4);                // width
  le32(&b, 2);                // height, bottom-up
  b.insert(b.end(), {1, 0, 8, 0});  // planes, bits
  le32(&b, 1);                // run-length, 8 bits
  le32(&b, static_cast<uint32_t>(data.size()));
  le32(&b, 0);
  le32(&b, 0);
  le32(&b, 3);                // colours used
  le32(&b, 0);
  b.insert(b.end(), {30, 20, 10, 0, 0, 255, 0, 0, 255, 0, 0, 0});  // (10,20,30), green, blue
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(ImageFileDecoding, RunLengthAndPlainTextVariantsDecode) {
  struct Case {
    const char* name;
    Bytes bytes;
    Pixels expected;
  };
  const Bytes k0 = {10, 20, 30}, kG = {0, 255, 0}, kB = {0, 0, 255}, kK = {0, 0, 0};
  auto row = [](std::initializer_list<Bytes> pixels) {
    Bytes out;
    for (const Bytes& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  auto rows = [](const Bytes& top, const Bytes& bottom) {
    Bytes out = top;
    out.insert(out.end(), bottom.begin(), bottom.end());
    return out;
  };
  const Case cases[] = {
      // Run-length BMP: the bottom row comes first
      {"runs and end of line", rle8Bmp({4, 0, 0, 0, 2, 1, 2, 2, 0, 1}),
       {4, 2, 3, rows(row({kG, kG, kB, kB}), row({k0, k0, k0, k0}))}},
      {"absolute run padded to an even length, then a run",
       rle8Bmp({0, 3, 1, 2, 0, 0, 1, 0, 0, 0, 4, 2, 0, 1}),
       {4, 2, 3, rows(row({kB, kB, kB, kB}), row({kG, kB, k0, k0}))}},
      {"delta skips pixels, which stay black", rle8Bmp({1, 1, 0, 2, 2, 1, 1, 2, 0, 1}),
       {4, 2, 3, rows(row({kK, kK, kK, kB}), row({kG, kK, kK, kK}))}},
      {"index past the palette paints black; missing end of bitmap",
       rle8Bmp({4, 7, 0, 0, 4, 1}), {4, 2, 3, rows(row({kG, kG, kG, kG}), row({kK, kK, kK, kK}))}},
      // Plain-text PNM
      {"P2 grey", bytesOf("P2\n3 2\n255\n0 128 255\n10 20 30\n"),
       {3, 2, 1, {0, 128, 255, 10, 20, 30}}},
      {"P2 with comments and a maximum of 15, rounded to nearest",
       bytesOf("P2 # grey\n2 1 # size\n15\n# samples\n7 15"), {2, 1, 1, {119, 255}}},
      {"P3 RGB with a 16-bit maximum", bytesOf("P3\n2 1\n65535\n65535 0 32768  0 65535 257\n"),
       {2, 1, 3, {255, 0, 128, 0, 255, 1}}},
  };
  for (const Case& c : cases) {
    Pixels got = decoded(c.bytes, c.name);
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
    EXPECT_EQ(got.channels, c.expected.channels) << c.name;
    EXPECT_EQ(got.samples, c.expected.samples) << c.name;
  }
}

TEST(ImageFileDecoding, BrokenRunLengthAndPlainTextFilesGiveTheirReason) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  Bytes paletteTooLong = rle8Bmp({0, 1});
  paletteTooLong[47] = 0x10;  // colours used: 4096
  const Case cases[] = {
      {"BMP absolute run past the end", rle8Bmp({0, 9, 1, 1}), "BMP run past the end"},
      {"BMP palette of 4096 colours", paletteTooLong, "bad BMP header"},
      {"P3 cut short", bytesOf("P3 2 1 255 1 2 3 4 5"), "PNM cut short"},
      {"P2 sample above the maximum", bytesOf("P2 1 1 15 16"), "PNM sample above its maximum"},
      {"P2 without a maximum", bytesOf("P2 1 1"), "bad PNM header"},
      {"P2 maximum past 16 bits", bytesOf("P2 1 1 65536 0"), "bad PNM header"},
      {"P2 width past an int", bytesOf("P2 2147483648 1 255 0"), "bad PNM header"},
      {"P3 wider than the accepted side", bytesOf("P3 8193 1 255 0"), "too large"},
      {"P3 decoded size past the budget", bytesOf("P3 8192 8192 255 0"), "too large"},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    EXPECT_FALSE(DecodeImageMemory(c.bytes.data(), c.bytes.size(), &image)) << c.name;
    EXPECT_STREQ(ImageFailureReason(), c.reason) << c.name;
    EXPECT_EQ(image.samples, nullptr) << c.name;
  }
}

}  // namespace
