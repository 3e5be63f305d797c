// gxtkSurface and gxtkGraphics::LoadSurface against the recording OpenGL: premultiplication, the
// texture formats and sizes, the power-of-two retry, refused and broken files, file names, Discard
// and destruction by the collector. Images are written as PNG files into a temporary data/ folder.
#include "host/surface.h"

#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "host/image_decoding.h"
#include "runtime/collector.h"
#include "runtime/object.h"
#include "runtime/string.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/recording_gl.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

void appendBytes(void* context, void* data, int size) {
  Bytes* out = static_cast<Bytes*>(context);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// A PNG file's bytes for width x height pixels of channels samples each.
Bytes pngBytes(int width, int height, int channels, const Bytes& samples) {
  Bytes png;
  stbi_write_png_to_func(appendBytes, &png, width, height, channels, samples.data(),
                         width * channels);
  return png;
}

// Samples that differ from pixel to pixel, so that a misplaced row or column shows.
Bytes patternSamples(int width, int height, int channels) {
  Bytes samples(static_cast<size_t>(width) * height * channels);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 37 + 11);
  return samples;
}

// The working directory moved into a fresh temporary folder with an empty data/ folder, for as
// long as the object lives.
class DataFolder {
 public:
  DataFolder() : ready_(folder_.Enter() && fs::create_directory("data")) {}

  // False when the folder could not be made or entered.
  bool Ready() const { return ready_; }

  // Writes data/name (name in UTF-8, may contain folders).
  void Write(const std::string& name, const Bytes& bytes) {
    fs::path path = fs::u8path("data/" + name);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

 private:
  TemporaryFolder folder_{"surface"};
  const bool ready_;
};

String text(const char* ascii) { return String::FromChars(ascii); }

class SurfaceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.Ready()); }

  RecordingGl gl;
  DataFolder folder;
  gxtkGraphics* device = new gxtkGraphics;
};

// -----------------------------------------------------------------------------------------------
// Premultiplication

TEST(ImageDecoding, PremultiplyScalesColourByAlphaRoundingDown) {
  struct Case {
    const char* name;
    int channels;
    Bytes samples;
    Bytes expected;
  };
  static const Case kCases[] = {
      // RGBA
      {"half alpha", 4, {200, 100, 50, 128}, {100, 50, 25, 128}},
      {"white at 128 stays 128", 4, {255, 255, 255, 128}, {128, 128, 128, 128}},
      {"alpha 0 clears the colour", 4, {200, 100, 50, 0}, {0, 0, 0, 0}},
      {"alpha 255 unchanged", 4, {200, 100, 50, 255}, {200, 100, 50, 255}},
      {"200 * 100 / 255 rounds down to 78", 4, {200, 200, 200, 100}, {78, 78, 78, 100}},
      {"each pixel by its own alpha", 4, {255, 255, 255, 255, 255, 255, 255, 1},
       {255, 255, 255, 255, 1, 1, 1, 1}},
      // Grey and alpha
      {"grey and alpha", 2, {200, 128, 90, 255, 90, 0}, {100, 128, 90, 255, 0, 0}},
      // No alpha: unchanged
      {"grey unchanged", 1, {200, 0, 7}, {200, 0, 7}},
      {"RGB unchanged", 3, {200, 100, 50, 0, 0, 0}, {200, 100, 50, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    Bytes samples = c.samples;
    PremultiplyAlpha(samples.data(), samples.size() / static_cast<size_t>(c.channels), c.channels);
    EXPECT_EQ(samples, c.expected) << c.name;
  }
}

// -----------------------------------------------------------------------------------------------
// Loading

TEST_F(SurfaceTest, LoadsEachChannelCountIntoItsFormatWithPremultipliedSamples) {
  struct Case {
    const char* name;
    int width, height, channels;
    Bytes samples;
    unsigned format;
    Bytes uploaded;
  };
  static const Case kCases[] = {
      {"grey", 3, 2, 1, {0, 50, 100, 150, 200, 255}, kGlLuminance, {0, 50, 100, 150, 200, 255}},
      {"grey and alpha", 3, 1, 2, {200, 128, 255, 0, 90, 255}, kGlLuminanceAlpha,
       {100, 128, 0, 0, 90, 255}},
      // Rows of 9 bytes: read with OpenGL's default alignment of 4 they would shear.
      {"RGB, rows not a multiple of 4 bytes", 3, 2, 3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, kGlRgb,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {"RGBA", 2, 1, 4, {200, 100, 50, 128, 255, 255, 255, 128}, kGlRgba,
       {100, 50, 25, 128, 128, 128, 128, 128}},
  };
  for (const Case& c : kCases) {
    gl.ClearLog();
    folder.Write("image.png", pngBytes(c.width, c.height, c.channels, c.samples));
    gxtkSurface* surface = device->LoadSurface(text("image.png"));
    ASSERT_NE(surface, nullptr) << c.name << ": " << ImageFailureReason();
    EXPECT_EQ(surface->Width(), c.width) << c.name;
    EXPECT_EQ(surface->Height(), c.height) << c.name;
    EXPECT_EQ(surface->IsLoaded(), 1) << c.name;
    EXPECT_EQ(surface->uScale, 1.0f / static_cast<float>(c.width)) << c.name;
    EXPECT_EQ(surface->vScale, 1.0f / static_cast<float>(c.height)) << c.name;
    EXPECT_EQ(gl.liveTextures.count(surface->texture), 1u) << c.name;

    ASSERT_EQ(gl.allocations.size(), 1u) << c.name;
    const RecordedTexImage& allocation = gl.allocations[0];
    EXPECT_EQ(allocation.texture, surface->texture) << c.name;
    EXPECT_EQ(allocation.internalFormat, static_cast<int>(c.format)) << c.name;
    EXPECT_EQ(allocation.format, c.format) << c.name;
    EXPECT_EQ(allocation.type, kGlUnsignedByte) << c.name;
    EXPECT_EQ(allocation.width, c.width) << c.name;
    EXPECT_EQ(allocation.height, c.height) << c.name;

    ASSERT_EQ(gl.uploads.size(), 1u) << c.name;
    const RecordedTexImage& upload = gl.uploads[0];
    EXPECT_EQ(upload.texture, surface->texture) << c.name;
    EXPECT_EQ(upload.format, c.format) << c.name;
    EXPECT_EQ(upload.x, 0) << c.name;
    EXPECT_EQ(upload.y, 0) << c.name;
    EXPECT_EQ(upload.width, c.width) << c.name;
    EXPECT_EQ(upload.height, c.height) << c.name;
    EXPECT_EQ(upload.pixels, c.uploaded) << c.name;
    surface->Discard();
  }
}

TEST_F(SurfaceTest, TextureIsLinearClampedAndUploadedAfterSettingTightRows) {
  folder.Write("image.png", pngBytes(2, 2, 4, patternSamples(2, 2, 4)));
  gxtkSurface* surface = device->LoadSurface(text("image.png"));
  ASSERT_NE(surface, nullptr);
  std::string name = std::to_string(surface->texture);
  const std::vector<std::string> expected = {
      "glGenTextures(1)",
      "glBindTexture(GL_TEXTURE_2D, " + name + ")",
      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)",
      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)",
      "glGetError()",  // clears what earlier calls left
      "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE)",
      "glGetError()",
      "glPixelStorei(GL_UNPACK_ALIGNMENT, 1)",
      "glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE)",
  };
  EXPECT_EQ(gl.calls, expected);
  surface->Discard();
}

TEST_F(SurfaceTest, RefusedExactSizeRetriesAtThePowerOfTwoSize) {
  struct Case {
    const char* name;
    int width, height;
    bool refuseExact;
    int textureWidth, textureHeight;
  };
  static const Case kCases[] = {
      {"exact size accepted", 100, 50, false, 100, 50},
      {"100 x 50 retried as 128 x 64", 100, 50, true, 128, 64},
      {"width 1 stays 1", 1, 1, true, 1, 1},
      {"64 stays 64", 64, 64, true, 64, 64},
      {"65 becomes 128", 65, 3, true, 128, 4},
      {"widest accepted side", kMaxImageSide, 1, false, kMaxImageSide, 1},
  };
  for (const Case& c : kCases) {
    gl.ClearLog();
    folder.Write("image.png", pngBytes(c.width, c.height, 1, patternSamples(c.width, c.height, 1)));
    if (c.refuseExact) gl.FailTexImages(1);
    gxtkSurface* surface = device->LoadSurface(text("image.png"));
    ASSERT_NE(surface, nullptr) << c.name << ": " << ImageFailureReason();
    EXPECT_EQ(surface->Width(), c.width) << c.name;
    EXPECT_EQ(surface->Height(), c.height) << c.name;
    EXPECT_EQ(surface->uScale, 1.0f / static_cast<float>(c.textureWidth)) << c.name;
    EXPECT_EQ(surface->vScale, 1.0f / static_cast<float>(c.textureHeight)) << c.name;
    ASSERT_EQ(gl.allocations.size(), c.refuseExact ? 2u : 1u) << c.name;
    EXPECT_EQ(gl.allocations[0].width, c.width) << c.name << ": the exact size is tried first";
    EXPECT_EQ(gl.allocations.back().width, c.textureWidth) << c.name;
    EXPECT_EQ(gl.allocations.back().height, c.textureHeight) << c.name;
    ASSERT_EQ(gl.uploads.size(), 1u) << c.name;
    EXPECT_EQ(gl.uploads[0].width, c.width) << c.name << ": the image fills the top-left corner";
    EXPECT_EQ(gl.uploads[0].height, c.height) << c.name;
    surface->Discard();
  }
}

// An error left by an earlier, unrelated call once read as a refusal of the exact size and sent
// the image to a power-of-two texture.
TEST_F(SurfaceTest, ErrorLeftByAnEarlierCallIsNotTakenForARefusedSize) {
  static const unsigned kLeftErrors[] = {kGlInvalidEnum, kGlInvalidValue, kGlOutOfMemory};
  for (unsigned error : kLeftErrors) {
    gl.ClearLog();
    folder.Write("image.png", pngBytes(100, 50, 4, patternSamples(100, 50, 4)));
    gl.SetError(error);
    gxtkSurface* surface = device->LoadSurface(text("image.png"));
    ASSERT_NE(surface, nullptr) << "error " << error;
    ASSERT_EQ(gl.allocations.size(), 1u) << "error " << error << ": the exact size was retried";
    EXPECT_EQ(gl.allocations[0].width, 100) << "error " << error;
    EXPECT_EQ(surface->uScale, 1.0f / 100.0f) << "error " << error;
    surface->Discard();
  }
}

TEST_F(SurfaceTest, RefusingBothSizesGivesNullAndLeavesNoTexture) {
  folder.Write("image.png", pngBytes(100, 50, 4, patternSamples(100, 50, 4)));
  gl.FailTexImages(2);
  EXPECT_EQ(device->LoadSurface(text("image.png")), nullptr);
  EXPECT_EQ(gl.allocations.size(), 2u);
  EXPECT_EQ(gl.texturesCreated, 1);
  EXPECT_EQ(gl.texturesDeleted, 1);
  EXPECT_TRUE(gl.liveTextures.empty());
  EXPECT_TRUE(gl.uploads.empty());
}

// -----------------------------------------------------------------------------------------------
// Files that do not give an image

TEST_F(SurfaceTest, MissingFileGivesNullWithReasonCantFopen) {
  EXPECT_EQ(device->LoadSurface(text("missing.png")), nullptr);
  EXPECT_STREQ(stbi_failure_reason(), "can't fopen");
  EXPECT_TRUE(gl.calls.empty());
}

// A failed load says on standard error which file and why, one line each; standard output stays
// untouched. These loads once failed without a word.
TEST_F(SurfaceTest, FailedLoadPrintsOneLineNamingTheFileAndTheReason) {
  struct Case {
    const char* name;
    const char* path;
    const char* line;
  };
  static const Case kCases[] = {
      {"missing file", "missing.png", "Cannot load image \"data/missing.png\": not found\n"},
      {"missing folder", "none/x.png", "Cannot load image \"data/none/x.png\": not found\n"},
      {"a folder", "folder", "Cannot load image \"data/folder\": not a regular file\n"},
      {"not an image", "hello.png", "Cannot load image \"data/hello.png\": unknown image type\n"},
      {"empty file", "empty.png", "Cannot load image \"data/empty.png\": unknown image type\n"},
  };
  folder.Write("folder/inside.png", {});
  folder.Write("hello.png", {'h', 'e', 'l', 'l', 'o'});
  folder.Write("empty.png", {});
  for (const Case& c : kCases) {
    gxtkSurface* surface = nullptr;
    std::string line = CapturedStderr([&] { surface = device->LoadSurface(text(c.path)); });
    EXPECT_EQ(surface, nullptr) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
  folder.Write("good.png", pngBytes(2, 2, 4, patternSamples(2, 2, 4)));
  gxtkSurface* surface = nullptr;
  EXPECT_EQ(CapturedStderr([&] { surface = device->LoadSurface(text("good.png")); }), "")
      << "a load that works says nothing";
  ASSERT_NE(surface, nullptr);
  surface->Discard();
}

// A PNG whose header says width but whose pixels are those of a 4 x 1 image.
Bytes pngClaimingWidth(uint32_t width) {
  Bytes png = pngBytes(4, 1, 4, patternSamples(4, 1, 4));
  const size_t kWidthOffset = 16;  // signature (8), chunk length (4), "IHDR" (4)
  for (int i = 0; i < 4; ++i) png[kWidthOffset + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
  return png;
}

Bytes pnm(const char* header) {
  Bytes bytes(header, header + std::strlen(header));
  bytes.resize(bytes.size() + 48, 0x80);  // some pixel bytes
  return bytes;
}

struct BadImage {
  const char* name;
  Bytes bytes;
  const char* reason;  // null: whatever the decoder says
};

std::vector<BadImage> badImages() {
  Bytes png = pngBytes(8, 8, 4, patternSamples(8, 8, 4));
  Bytes truncated(png.begin(), png.begin() + 40);
  Bytes damagedPixels = png;
  for (size_t i = 41; i < damagedPixels.size() - 12; ++i) damagedPixels[i] ^= 0x5A;
  return {
      {"not an image", {'h', 'e', 'l', 'l', 'o'}, "unknown image type"},
      {"empty file", {}, nullptr},
      {"PNG cut after its header", truncated, nullptr},
      {"PNG with damaged pixel data", damagedPixels, nullptr},
      {"header claims 9000 pixels wide", pngClaimingWidth(9000), "too large"},
      {"header claims 4 billion pixels wide", pngClaimingWidth(0xFFFFFFF0u), nullptr},
      {"PNM height one past the largest int", pnm("P6 4 2147483648 255\n"), "too large"},
      {"PNM maximum value past an int after a comment", pnm("P5 4 4\n# note\n99999999999\n"),
       "too large"},
      {"real image one pixel wider than accepted",
       pngBytes(kMaxImageSide + 1, 1, 1, patternSamples(kMaxImageSide + 1, 1, 1)), "too large"},
  };
}

TEST_F(SurfaceTest, UndecodableFilesGiveNullAndNoTexture) {
  for (const BadImage& c : badImages()) {
    gl.ClearLog();
    folder.Write("bad.png", c.bytes);
    EXPECT_EQ(device->LoadSurface(text("bad.png")), nullptr) << c.name;
    if (c.reason != nullptr) {
      EXPECT_STREQ(ImageFailureReason(), c.reason) << c.name;
    }
    EXPECT_TRUE(gl.calls.empty()) << c.name << ": no OpenGL call for a file that does not decode";
  }
  EXPECT_EQ(gl.texturesCreated, 0);
}

TEST(ImageDecoding, UndecodableBytesInMemoryLeaveTheImageEmpty) {
  for (const BadImage& c : badImages()) {
    DecodedImage image;
    image.width = 99;  // out-parameters are reset even on failure
    EXPECT_FALSE(DecodeImageMemory(c.bytes.data(), c.bytes.size(), &image)) << c.name;
    if (c.reason != nullptr) {
      EXPECT_STREQ(ImageFailureReason(), c.reason) << c.name;
    }
    EXPECT_EQ(image.samples, nullptr) << c.name;
    EXPECT_EQ(image.width, 0) << c.name;
    EXPECT_EQ(image.channels, 0) << c.name;
  }
}

TEST(ImageDecoding, MemoryAndFileDecodingAgree) {
  Bytes samples = patternSamples(5, 3, 4);
  Bytes png = pngBytes(5, 3, 4, samples);
  DecodedImage fromMemory;
  ASSERT_TRUE(DecodeImageMemory(png.data(), png.size(), &fromMemory)) << ImageFailureReason();
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(png.data(), 1, png.size(), file);
  std::rewind(file);
  DecodedImage fromFile;
  ASSERT_TRUE(DecodeImageFile(file, &fromFile)) << ImageFailureReason();
  std::fclose(file);

  Bytes expected = samples;
  PremultiplyAlpha(expected.data(), 15, 4);
  for (const DecodedImage* image : {&fromMemory, &fromFile}) {
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->channels, 4);
    EXPECT_EQ(Bytes(image->samples, image->samples + expected.size()), expected);
  }
  FreeDecodedImage(&fromMemory);
  FreeDecodedImage(&fromFile);
  EXPECT_EQ(fromMemory.samples, nullptr);
}

TEST(ImageDecoding, CallersMayLowerTheSideLimitButNotRaiseIt) {
  struct Case {
    const char* name;
    int width, height;
    int maxSide;
    bool decodes;
  };
  static const Case kCases[] = {
      {"width at a lowered limit", 4, 1, 4, true},
      {"width past a lowered limit", 5, 1, 4, false},
      {"height past a lowered limit", 1, 5, 4, false},
      {"a raised limit still stops at the largest side", kMaxImageSide + 1, 1, kMaxImageSide * 2,
       false},
  };
  for (const Case& c : kCases) {
    Bytes png = pngBytes(c.width, c.height, 1, patternSamples(c.width, c.height, 1));
    DecodedImage image;
    EXPECT_EQ(DecodeImageMemory(png.data(), png.size(), &image, c.maxSide), c.decodes) << c.name;
    if (!c.decodes) {
      EXPECT_STREQ(ImageFailureReason(), "too large") << c.name;
    }
    FreeDecodedImage(&image);
  }
}

// -----------------------------------------------------------------------------------------------
// Files the fuzz target found faults with

Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(HURLBANE_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ImageDecoding, FilesThatBrokeTheDecoderGiveADefinedResult) {
  struct Case {
    const char* name;
    const char* fixture;
    bool decodes;
    const char* reason;  // when it does not decode
  };
  static const Case kCases[] = {
      // The PSD loader's matte removal converted colours far below 0 to bytes (undefined).
      {"PSD with partial alpha is not read", "image_psd_partial_alpha.psd", false,
       "unknown image type"},
      // JPEG is not read: corrupt files drove the decoder past its arrays (a Huffman table of
      // more than 256 codes) and into shifts of 32 bits.
      {"JPEG Huffman table over 256 codes is not read",
       "image_jpeg_huffman_table_over_256_codes.jpg", false, "unknown image type"},
      {"JPEG with a corrupt bit stream is not read", "image_jpeg_corrupt_bit_stream.jpg", false,
       "unknown image type"},
      // HDR is not read: a run-length scanline cut short read a run count of 0 at the end of the
      // file, and the decoder looped for ever.
      {"HDR scanline cut short in a run is not read", "image_hdr_run_count_zero_at_end.hdr", false,
       "unknown image type"},
      // The PNM header's width was read into an int past its range (undefined).
      {"PNM width beyond an int is refused", "image_pnm_width_over_int.ppm", false, "too large"},
      // An empty first data chunk made the decoder copy zero bytes to a null pointer (undefined).
      {"PNG whose first IDAT chunk is empty is refused", "image_png_empty_first_idat.png", false,
       "empty IDAT"},
      // A data chunk claiming 1.5 GB in a 186-byte file made the decoder allocate 2 GB first.
      {"PNG data chunk longer than the file is refused", "image_png_idat_past_end.png", false,
       "IDAT past end"},
      // A chunk length past 2^31 sent the decoder's file reader elsewhere than its memory reader,
      // onto an empty data chunk (copy to a null pointer).
      {"PNG chunk length past 2^31 is refused", "image_png_chunk_length_past_2g.png", false,
       "bad chunk length"},
  };
  for (const Case& c : kCases) {
    Bytes bytes = readFixture(c.fixture);
    ASSERT_FALSE(bytes.empty()) << c.name << ": fixture missing";
    DecodedImage fromMemory;
    EXPECT_EQ(DecodeImageMemory(bytes.data(), bytes.size(), &fromMemory), c.decodes) << c.name;
    if (!c.decodes) {
      EXPECT_STREQ(ImageFailureReason(), c.reason) << c.name;
    }
    std::string path = std::string(HURLBANE_SOURCE_DIR) + "/tests/fixtures/" + c.fixture;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << c.name;
    DecodedImage fromFile;
    EXPECT_EQ(DecodeImageFile(file, &fromFile), c.decodes) << c.name << ", from the file";
    std::fclose(file);
    FreeDecodedImage(&fromMemory);
    FreeDecodedImage(&fromFile);
  }
}

// png with an empty IDAT chunk (checksum left 0, which the decoder does not read) inserted before
// or after its first IDAT chunk.
Bytes withEmptyDataChunk(const Bytes& png, bool beforeData) {
  const uint8_t kType[] = {'I', 'D', 'A', 'T'};
  size_t type = std::search(png.begin(), png.end(), kType, kType + 4) - png.begin();
  size_t chunk = type - 4;
  size_t length = static_cast<size_t>(png[chunk]) << 24 | png[chunk + 1] << 16 |
                  png[chunk + 2] << 8 | png[chunk + 3];
  size_t at = beforeData ? chunk : type + 4 + length + 4;
  const Bytes empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0};
  Bytes out = png;
  out.insert(out.begin() + static_cast<long>(at), empty.begin(), empty.end());
  return out;
}

TEST(ImageDecoding, OnlyAnEmptyFirstDataChunkIsRefused) {
  Bytes png = pngBytes(3, 2, 4, patternSamples(3, 2, 4));
  struct Case {
    const char* name;
    Bytes bytes;
    bool decodes;
  };
  const Case kCases[] = {
      {"as written", png, true},
      {"empty IDAT after the data", withEmptyDataChunk(png, false), true},
      {"empty IDAT before the data", withEmptyDataChunk(png, true), false},
  };
  for (const Case& c : kCases) {
    DecodedImage image;
    EXPECT_EQ(DecodeImageMemory(c.bytes.data(), c.bytes.size(), &image), c.decodes) << c.name;
    if (c.decodes) {
      EXPECT_EQ(image.width, 3) << c.name;
    } else {
      EXPECT_STREQ(ImageFailureReason(), "empty IDAT") << c.name;
    }
    FreeDecodedImage(&image);
  }
}

// Fills and frees heap blocks of many sizes with fill, so that a decoder reading memory it never
// wrote would see fill.
void scribbleOnTheHeap(uint8_t fill) {
  std::vector<void*> blocks;
  for (size_t size = 16; size <= 1 << 16; size *= 2) {
    for (int i = 0; i < 4; ++i) {
      void* block = std::malloc(size);
      std::memset(block, fill, size);
      blocks.push_back(block);
    }
  }
  for (void* block : blocks) std::free(block);
}

// A PNM cut short: the decoder's memory reader copies nothing of a pixel block it cannot read
// whole, so the pixels are what the decoder's block held before. Those used to be old heap
// contents, different from one call to the next.
TEST(ImageDecoding, TruncatedImageGivesTheSamePixelsWhateverTheHeapHeld) {
  Bytes bytes = pnm("P6 16 16 255\n");
  Bytes first;
  for (uint8_t fill : {0x00, 0x55, 0xAA, 0xFF}) {
    scribbleOnTheHeap(fill);
    DecodedImage image;
    ASSERT_TRUE(DecodeImageMemory(bytes.data(), bytes.size(), &image)) << ImageFailureReason();
    Bytes samples(image.samples, image.samples + static_cast<size_t>(image.width) * image.height *
                                                     image.channels);
    FreeDecodedImage(&image);
    if (first.empty()) {
      first = samples;
    } else {
      EXPECT_EQ(samples, first) << "after filling the heap with " << int(fill);
    }
  }
}

// -----------------------------------------------------------------------------------------------
// File names

TEST_F(SurfaceTest, FileNamesReachTheFileSystemAsUtf8) {
  struct Case {
    const char* name;
    const char16_t* path;
    const char* utf8;
  };
  static const Case kCases[] = {
      {"ASCII", u"plain.png", "plain.png"},
      {"in a sub-folder", u"sprites/ship.png", "sprites/ship.png"},
      {"Latin-1 letters", u"\u00e9t\u00e9.png", "\xc3\xa9t\xc3\xa9.png"},
      // The low-byte conversion would turn U+4E2D into 0x2D, "-.png".
      {"beyond Latin-1", u"\u4e2d.png", "\xe4\xb8\xad.png"},
  };
  for (const Case& c : kCases) {
    folder.Write(c.utf8, pngBytes(1, 1, 1, {42}));
    gxtkSurface* surface = device->LoadSurface(String::FromWide(c.path));
    ASSERT_NE(surface, nullptr) << c.name << ": " << ImageFailureReason();
    surface->Discard();
  }
  folder.Write("-.png", pngBytes(1, 1, 1, {42}));
  folder.Write("\xe4\xb8\xad.png", Bytes{'x'});
  EXPECT_EQ(device->LoadSurface(String::FromWide(u"\u4e2d.png")), nullptr)
      << "the name must not fall back to its low bytes";
}

// -----------------------------------------------------------------------------------------------
// Releasing the texture

TEST_F(SurfaceTest, DiscardTwiceDeletesTheTextureOnce) {
  folder.Write("image.png", pngBytes(2, 2, 3, patternSamples(2, 2, 3)));
  gxtkSurface* surface = device->LoadSurface(text("image.png"));
  ASSERT_NE(surface, nullptr);
  unsigned texture = surface->texture;
  EXPECT_EQ(surface->Discard(), 0);
  EXPECT_EQ(surface->texture, 0u);
  EXPECT_EQ(surface->Discard(), 0);
  EXPECT_EQ(gl.CallCount("glDeleteTextures"), 1);
  EXPECT_EQ(gl.texturesDeleted, 1);
  EXPECT_EQ(gl.liveTextures.count(texture), 0u);
}

TEST_F(SurfaceTest, DiscardedSurfaceDrawsWithTextureZero) {
  folder.Write("image.png", pngBytes(2, 2, 3, patternSamples(2, 2, 3)));
  gxtkSurface* surface = device->LoadSurface(text("image.png"));
  ASSERT_NE(surface, nullptr);
  surface->Discard();
  device->width = 640;
  device->height = 480;
  device->BeginRender();
  device->DrawSurface(surface, 0, 0);
  device->EndRender();
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].texture, 0u);
}

// Runs collector steps until two sweeps have passed, so that every object unreachable now is
// destroyed. Fresh garbage each step keeps the step budget above zero.
void collectUnreachableObjects() {
  constexpr int kGarbagePerStep = 10;
  constexpr int kMaxSteps = 100000;
  int sweeps = 0;
  int mark = gc_current_mark;
  for (int step = 0; step < kMaxSteps && sweeps < 2; ++step) {
    for (int i = 0; i < kGarbagePerStep; ++i) new Object;
    gc_collect_step();
    if (gc_current_mark != mark) {
      sweeps += 1;
      mark = gc_current_mark;
    }
  }
  ASSERT_EQ(sweeps, 2) << "the collector did not finish two cycles";
}

TEST(SurfaceCollection, CollectorDestroysAnUnreachableSurfaceAndDeletesItsTexture) {
  RecordingGl gl;
  DataFolder folder;
  ASSERT_TRUE(folder.Ready());
  folder.Write("image.png", pngBytes(4, 4, 4, patternSamples(4, 4, 4)));
  collectUnreachableObjects();  // objects left by earlier tests release their textures now
  gxtkGraphics* device = new gxtkGraphics;
  gxtkSurface* discarded = device->LoadSurface(text("image.png"));
  gxtkSurface* dropped = device->LoadSurface(text("image.png"));
  ASSERT_NE(discarded, nullptr);
  ASSERT_NE(dropped, nullptr);
  unsigned discardedTexture = discarded->texture;
  unsigned droppedTexture = dropped->texture;
  discarded->Discard();  // its texture is gone already: destruction must not delete it again
  int deletesBefore = gl.CallCount("glDeleteTextures");
  collectUnreachableObjects();
  EXPECT_EQ(gl.liveTextures.count(droppedTexture), 0u);
  EXPECT_EQ(gl.CallCount("glDeleteTextures"), deletesBefore + 1);
  EXPECT_EQ(gl.calls.back(), "glDeleteTextures(1, " + std::to_string(droppedTexture) + ")");
  EXPECT_NE(discardedTexture, droppedTexture);
}

}  // namespace
