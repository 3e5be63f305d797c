// Image decoding: image file bytes to 8-bit samples premultiplied by alpha, through stb_image. The
// one place where image bytes from outside are checked; no OpenGL here, so a fuzz target can
// drive it on memory.
//
// Use:
//   DecodedImage image;
//   if (DecodeImageFile(file, &image)) {        // or DecodeImageMemory(bytes, length, &image)
//     upload(image.samples, image.width, image.height, image.channels);
//     FreeDecodedImage(&image);
//   }
//
// Samples are rows top to bottom, channels interleaved: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA,
// as the file has them. Images wider or taller than kMaxImageSide are refused before their pixels
// are allocated. On failure nothing stays allocated and ImageFailureReason() says why.
#pragma once

#include <cstddef>
#include <cstdio>

// The largest accepted side. Larger headers are almost always corrupt; honouring them would let a
// small file make the decoder allocate gigabytes.
constexpr int kMaxImageSide = 8192;

struct DecodedImage {
  unsigned char* samples = nullptr;  // owned; release with FreeDecodedImage
  int width = 0;
  int height = 0;
  int channels = 0;                  // 1 to 4
};

// Decodes the file from its current position; the caller closes it. A null file fails with the
// reason "can't fopen". Images with a side above maxSide (at most kMaxImageSide) are refused with
// the reason "too large". On failure image is left empty.
bool DecodeImageFile(FILE* file, DecodedImage* image, int maxSide = kMaxImageSide);
// The same for bytes in memory.
bool DecodeImageMemory(const unsigned char* bytes, size_t length, DecodedImage* image,
                       int maxSide = kMaxImageSide);
void FreeDecodedImage(DecodedImage* image);

// Multiplies colour by alpha in place for 2 (grey, alpha) and 4 (RGBA) channels, as
// value * alpha / 255 rounded down; alpha itself and 1- or 3-channel samples are unchanged.
void PremultiplyAlpha(unsigned char* samples, size_t pixelCount, int channels);

// The decoder's reason for the last failure ("can't fopen", "unknown image type", ...).
const char* ImageFailureReason();
