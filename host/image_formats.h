// Decoders for the image variants the main decoder does not read: 8-bit run-length BMP (what
// common tools write for a palette image by default) and plain-text PNM (P2 grey, P3 RGB). Bytes
// in memory only; no allocation here, so the caller checks the size and owns the samples.
//
// Use:
//   ExtraImageFormat format = DetectExtraImageFormat(bytes, length);
//   ExtraImageHeader header;
//   if (format != ExtraImageFormat::None && ReadExtraImageHeader(format, bytes, length, &header,
//                                                                 &reason)) {
//     // check header.width, header.height; allocate width * height * channels zeroed bytes
//     DecodeExtraImagePixels(format, bytes, length, header, samples, &reason);
//   }
//
// Samples come out as the main decoder gives them: rows top to bottom, 8 bits per channel, 1
// channel (P2) or 3 (BMP, P3). Not read here: 4-bit run-length BMP, PNM bitmaps (P1, P4).
#pragma once

#include <cstddef>

enum class ExtraImageFormat { None, Rle8Bmp, PlainPnm };

struct ExtraImageHeader {
  int width = 0;
  int height = 0;
  int channels = 0;
};

// The extra format the bytes' header announces, or None (the main decoder's formats included).
ExtraImageFormat DetectExtraImageFormat(const unsigned char* bytes, size_t length);

// Reads the header. False, with *reason set, when it is malformed or its numbers do not fit an int.
bool ReadExtraImageHeader(ExtraImageFormat format, const unsigned char* bytes, size_t length,
                          ExtraImageHeader* header, const char** reason);

// Decodes the pixels into samples (width * height * channels bytes, zeroed by the caller: pixels a
// run-length file skips stay black). False, with *reason set, on data the format does not allow.
bool DecodeExtraImagePixels(ExtraImageFormat format, const unsigned char* bytes, size_t length,
                            const ExtraImageHeader& header, unsigned char* samples,
                            const char** reason);
