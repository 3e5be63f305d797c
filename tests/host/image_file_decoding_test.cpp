// Image decoding from an open file must read the same bytes as decoding the file's bytes from
// memory, whatever the format probes do on the way.
#include "host/image_decoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string fixturePath(const char* name) {
  return std::string(HURLBANE_SOURCE_DIR) + "/tests/fixtures/" + name;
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

}  // namespace
