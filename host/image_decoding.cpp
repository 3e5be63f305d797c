// Image decoding: the stb_image decoder (its one compiled copy in the program), the size checks
// made before any pixel memory is allocated, and premultiplication.
#include "host/image_decoding.h"

// The decoder keeps its own, much larger, side limit: ours is checked on the header first, with a
// reason of its own, and that needs the decoder to report the header's size as it is.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <climits>

static_assert(kMaxImageSide <= STBI_MAX_DIMENSIONS, "our limit is the one that refuses");
// The decoder computes buffer sizes in int: the largest accepted image must fit.
static_assert(static_cast<long long>(kMaxImageSide) * kMaxImageSide * 4 <= INT_MAX,
              "largest decoded image fits the decoder's size arithmetic");

namespace {

constexpr int kMaxChannels = 4;
constexpr unsigned kOpaque = 255;

bool acceptableSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// Checks the header's answer; sets the failure reason when the size is refused.
bool headerAcceptable(int found, int width, int height) {
  if (found == 0) return false;  // the decoder has set its reason
  if (!acceptableSize(width, height)) {
    stbi__err("too large", "Image larger than the accepted side");
    return false;
  }
  return true;
}

// Takes ownership of samples: checks what the decoder returned, premultiplies and fills image,
// or frees them.
bool finishDecoding(unsigned char* samples, int width, int height, int channels,
                    DecodedImage* image) {
  if (samples == nullptr) return false;
  if (!acceptableSize(width, height) || channels < 1 || channels > kMaxChannels) {
    stbi_image_free(samples);
    stbi__err("bad format", "Decoded image of an unusable size or channel count");
    return false;
  }
  PremultiplyAlpha(samples, static_cast<size_t>(width) * static_cast<size_t>(height), channels);
  image->samples = samples;
  image->width = width;
  image->height = height;
  image->channels = channels;
  return true;
}

}  // namespace

bool DecodeImageFile(FILE* file, DecodedImage* image) {
  *image = DecodedImage{};
  if (file == nullptr) {
    stbi__err("can't fopen", "Unable to open file");
    return false;
  }
  int width = 0, height = 0, channels = 0;
  long start = std::ftell(file);
  int found = stbi_info_from_file(file, &width, &height, &channels);
  if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) {
    stbi__err("can't fseek", "Unable to read the file again after its header");
    return false;
  }
  if (!headerAcceptable(found, width, height)) return false;
  unsigned char* samples = stbi_load_from_file(file, &width, &height, &channels, 0);
  return finishDecoding(samples, width, height, channels, image);
}

bool DecodeImageMemory(const unsigned char* bytes, size_t length, DecodedImage* image) {
  *image = DecodedImage{};
  if (length > static_cast<size_t>(INT_MAX)) {
    stbi__err("too large", "More bytes than the decoder reads");
    return false;
  }
  int size = static_cast<int>(length);
  int width = 0, height = 0, channels = 0;
  int found = stbi_info_from_memory(bytes, size, &width, &height, &channels);
  if (!headerAcceptable(found, width, height)) return false;
  unsigned char* samples = stbi_load_from_memory(bytes, size, &width, &height, &channels, 0);
  return finishDecoding(samples, width, height, channels, image);
}

void FreeDecodedImage(DecodedImage* image) {
  stbi_image_free(image->samples);
  *image = DecodedImage{};
}

void PremultiplyAlpha(unsigned char* samples, size_t pixelCount, int channels) {
  if (channels != 2 && channels != 4) return;
  size_t alphaOffset = static_cast<size_t>(channels) - 1;
  for (size_t pixel = 0; pixel < pixelCount; ++pixel) {
    unsigned char* p = samples + pixel * static_cast<size_t>(channels);
    unsigned alpha = p[alphaOffset];
    for (size_t c = 0; c < alphaOffset; ++c) {
      p[c] = static_cast<unsigned char>(p[c] * alpha / kOpaque);
    }
  }
}

const char* ImageFailureReason() { return stbi_failure_reason(); }
