// Fuzz target for image decoding: any bytes, decoded from memory and from a FILE (the way
// LoadSurface reads a data file), up to but not including the texture upload. Both must end
// without a crash or a leak and give only premultiplied samples of an accepted size, of the same
// dimensions when both decode. Reads of memory the decoder never wrote are not visible here: run
// the corpus through valgrind for those (see image_decoding.cpp for what is zeroed and what not).
// fuzz-sources: host/image_decoding.cpp host/image_formats.cpp
#include "host/image_decoding.h"

#include <cstdint>
#include <cstdio>

namespace {

// Larger images take seconds each to decode under the sanitizers, and a few bytes of header are
// enough to ask for one; below this side the fuzzer tries many more inputs. The size checks work
// the same way at any limit.
constexpr int kFuzzMaxSide = 512;

// A decoded image must have an accepted size, and no colour sample may exceed its pixel's alpha.
void checkImage(const DecodedImage& image) {
  if (image.width < 1 || image.width > kFuzzMaxSide) __builtin_trap();
  if (image.height < 1 || image.height > kFuzzMaxSide) __builtin_trap();
  if (image.channels < 1 || image.channels > 4 || image.samples == nullptr) __builtin_trap();
  if (image.channels == 2 || image.channels == 4) {
    size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    size_t alpha = static_cast<size_t>(image.channels) - 1;
    for (size_t p = 0; p < pixels; ++p) {
      const unsigned char* pixel = image.samples + p * static_cast<size_t>(image.channels);
      for (size_t c = 0; c < alpha; ++c) {
        if (pixel[c] > pixel[alpha]) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage fromMemory;
  bool memoryOk = DecodeImageMemory(data, size, &fromMemory, kFuzzMaxSide);
  if (!memoryOk && fromMemory.samples != nullptr) __builtin_trap();

  // A real temporary file, not fmemopen: a memory stream refuses to seek past its end, where a
  // file allows it, and the decoder's skips rely on that.
  std::FILE* file = std::tmpfile();
  if (file == nullptr || std::fwrite(data, 1, size, file) != size) {
    if (file != nullptr) std::fclose(file);
    FreeDecodedImage(&fromMemory);
    return 0;
  }
  std::rewind(file);
  DecodedImage fromFile;
  bool fileOk = DecodeImageFile(file, &fromFile, kFuzzMaxSide);
  std::fclose(file);
  if (!fileOk && fromFile.samples != nullptr) __builtin_trap();

  // The decoder's memory and file readers treat a read past the end differently (the memory reader
  // copies nothing of a block that is cut short, the file reader what there is), so a truncated
  // file may decode through one and not the other, or to other pixels. Both must still describe the
  // same image.
  if (memoryOk) checkImage(fromMemory);
  if (fileOk) checkImage(fromFile);
  if (memoryOk && fileOk) {
    if (fromMemory.width != fromFile.width || fromMemory.height != fromFile.height ||
        fromMemory.channels != fromFile.channels) {
      __builtin_trap();
    }
  }
  FreeDecodedImage(&fromMemory);
  FreeDecodedImage(&fromFile);
  return 0;
}
