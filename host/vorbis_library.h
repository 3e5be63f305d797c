// The Ogg Vorbis decoder's library (stb_vorbis, compiled once in host/vorbis_library.cpp): the
// calls OggDecoder makes on a stream, in one table. A program reaches it through the platform
// (PlatformVorbisLibrary, host/platform.h), which may leave it out: a web page whose data folder
// holds no Ogg file cannot open one, and its download is smaller without the decoder.
//
// Use (OggDecoder does this; nothing else calls the library):
//   const VorbisLibrary* vorbis = PlatformVorbisLibrary();
//   OggFailure failure;
//   stb_vorbis* stream = vorbis->open(file, &memory, &failure);
//   int frames = vorbis->read(stream, channels, pcm, frames * channels) ;
//   vorbis->close(stream, &memory);
#pragma once

#include "host/ogg_decoder.h"

#include <cstdint>
#include <cstdio>

struct stb_vorbis;

struct VorbisLibrary {
  // Reads the headers of the stream at the file's position, every block the decoder takes
  // counted in *memory against kOggDecoderMemoryBytes: the stream, or null with *failure set (and
  // every block freed).
  stb_vorbis* (*open)(std::FILE* file, OggDecoder::Memory* memory, OggFailure* failure);
  // Frees the stream and every block counted in *memory.
  void (*close)(stb_vorbis* stream, OggDecoder::Memory* memory);
  // Channels (1 or 2) and frames per second (never 0) of an open stream.
  void (*layout)(stb_vorbis* stream, int* channels, uint32_t* sampleRate);
  // Decodes up to samples samples, interleaved, into pcm; returns the frames written.
  int (*read)(stb_vorbis* stream, int channels, int16_t* pcm, int samples);
  // The length in frames the last page declares, 0 when it cannot be found.
  uint64_t (*declaredFrames)(stb_vorbis* stream);
  // Back to the first frame; false when the stream cannot be read again.
  bool (*rewind)(stb_vorbis* stream);
};

// The library, in a program that links host/vorbis_library.cpp. Its plain name is the one a web
// page's link asks for (cmake/HurlbaneWeb.cmake).
extern "C" const VorbisLibrary hurlbane_vorbis_library;
