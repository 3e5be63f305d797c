// Fuzz target for font loading: any bytes taken as a font file at two pixel sizes, then a few
// characters measured, kerned and baked into the glyph atlas, as drawing text does. OpenGL is a
// table of stubs: the rasteriser, the checks before it and the atlas's packing run for real. Every
// input must end without a crash, a hang or an out-of-bounds read; a font that loads must give
// finite metrics and glyphs that fit their atlas page.
// fuzz-sources: host/font_file_check.cpp host/glyph_atlas.cpp host/truetype_font.cpp
// fuzz-sources: host/surface.cpp host/data_file.cpp host/data_folder.cpp host/regular_file.cpp
// fuzz-sources: host/load_failure.cpp host/image_decoding.cpp host/image_formats.cpp
// fuzz-sources: host/desktop/process_environment.cpp host/state_folder.cpp host/vorbis_library.cpp
#include "host/gl_api.h"
#include "host/glyph_atlas.h"
#include "host/truetype_font.h"
#include "runtime/collector.h"

#include <cmath>
#include <cstdint>
#include <vector>

// No OpenGL is linked: the table holds only the stubs below, the calls the atlas makes.
GlApi glApi = {};

namespace {

// The characters baked: letters that kern, a composite, one past the BMP, one most fonts lack,
// and two taken from the input's last bytes so that the fuzzer can aim at any glyph.
constexpr uint32_t kCharacters[] = {'A', 'V', 'o', 0xE9, 0x1D538, 0x4E00};
constexpr int kPixelSizes[] = {12, 33};
// Collector steps after each input: enough for the few objects an input makes to be swept.
constexpr int kCollectSteps = 64;

unsigned nextTexture = 1;

void stubGenTextures(int count, unsigned* textures) {
  for (int i = 0; i < count; ++i)
    textures[i] = nextTexture++;
}
void stubDeleteTextures(int, const unsigned*) {}
void stubBindTexture(unsigned, unsigned) {}
void stubTexParameteri(unsigned, unsigned, int) {}
void stubTexImage2D(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
void stubTexSubImage2D(unsigned, int, int, int, int width, int height, unsigned, unsigned,
                       const void* pixels) {
  // Reads every texel uploaded, so that the sanitizer sees a short buffer.
  const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
  volatile uint8_t sum = 0;
  for (int i = 0; i < width * height * 2; ++i)
    sum = static_cast<uint8_t>(sum + bytes[i]);
}
unsigned stubGetError() {
  return kGlNoError;
}
void stubPixelStorei(unsigned, int) {}

void installStubs() {
  glApi.GenTextures = stubGenTextures;
  glApi.DeleteTextures = stubDeleteTextures;
  glApi.BindTexture = stubBindTexture;
  glApi.TexParameteri = stubTexParameteri;
  glApi.TexImage2D = stubTexImage2D;
  glApi.TexSubImage2D = stubTexSubImage2D;
  glApi.GetError = stubGetError;
  glApi.PixelStorei = stubPixelStorei;
}

void exercise(gxtkFont* font, const uint8_t* data, size_t size) {
  if (!(font->scale > 0) || !std::isfinite(font->scale) || font->lineHeight < 1)
    __builtin_trap();
  std::vector<uint32_t> characters(std::begin(kCharacters), std::end(kCharacters));
  if (size >= 6) {
    characters.push_back((uint32_t{data[size - 6]} << 8 | data[size - 5]) % 0x110000);
    characters.push_back(
        (uint32_t{data[size - 3]} << 16 | uint32_t{data[size - 2]} << 8 | data[size - 1]) %
        0x110000);
  }
  const gxtkGlyph* previous = nullptr;
  for (uint32_t c : characters) {
    const gxtkGlyph& glyph = font->BakedGlyph(c);
    if (!std::isfinite(glyph.advance))
      __builtin_trap();
    if (previous != nullptr && !std::isfinite(font->Kerning(*previous, glyph)))
      __builtin_trap();
    if (glyph.state == gxtkGlyph::Baked) {
      int side = font->atlas->pageSide;
      if (glyph.atlasX + glyph.width > side || glyph.atlasY + glyph.height > side)
        __builtin_trap();
      if (glyph.page >= font->atlas->PageCount())
        __builtin_trap();
    }
    previous = &glyph;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  installStubs();
  for (int pixelSize : kPixelSizes) {
    const char* reason = nullptr;
    gxtkFont* font = MakeTrueTypeFont(std::vector<uint8_t>(data, data + size), pixelSize, &reason);
    if (font == nullptr) {
      if (reason == nullptr || reason[0] == '\0')
        __builtin_trap();  // a refusal says why
      continue;
    }
    exercise(font, data, size);
  }
  for (int i = 0; i < kCollectSteps && gc_object_count > 0; ++i)
    gc_collect_step();
  return 0;
}
