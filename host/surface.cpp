// gxtkSurface and gxtkGraphics::LoadSurface: image file to premultiplied samples to a texture of
// the image's size, or of the next power-of-two size when OpenGL refuses that.
#include "host/surface.h"

#include "host/data_file.h"
#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "host/image_decoding.h"
#include "host/load_failure.h"

namespace {

// OpenGL keeps one error flag per kind of error, so a handful of reads clears every error left by
// earlier calls; the bound stops the loop on a lost context, which reports its error for ever.
constexpr int kMaxPendingGlErrors = 8;

// OpenGL format (internal and pixel) of samples with 1 to 4 channels; index 0 is unused.
constexpr unsigned kFormatOfChannels[] = {0, kGlLuminance, kGlLuminanceAlpha, kGlRgb, kGlRgba};

int nextPowerOfTwo(int n) {
  int power = 1;
  while (power < n) power *= 2;  // n <= kMaxImageSide, so this cannot overflow
  return power;
}

// An error left by an unrelated earlier call would otherwise be read as a refusal of the texture
// size, and send the image to a needlessly larger power-of-two texture.
void clearPendingGlErrors() {
  for (int i = 0; i < kMaxPendingGlErrors && glApi.GetError() != kGlNoError; ++i) {
  }
}

void allocateLevelZero(unsigned format, int width, int height) {
  glApi.TexImage2D(kGlTexture2D, 0, static_cast<int>(format), width, height, 0, format,
                   kGlUnsignedByte, nullptr);
}

}  // namespace

gxtkSurface::gxtkSurface(uint32_t texture, int32_t width, int32_t height, float uScale,
                         float vScale)
    : texture(texture), width(width), height(height), uScale(uScale), vScale(vScale) {}

gxtkSurface::~gxtkSurface() { Discard(); }

int gxtkSurface::Discard() {
  if (texture != 0) {
    glApi.DeleteTextures(1, &texture);
    texture = 0;
  }
  return 0;
}

int gxtkSurface::Width() { return width; }

int gxtkSurface::Height() { return height; }

int gxtkSurface::IsLoaded() { return 1; }

gxtkSurface* gxtkGraphics::LoadSurface(String path) {
  DecodedImage image;
  OpenFailure why;
  FILE* file = OpenDataFile(path, FileKind::Image, &why);
  bool opened = file != nullptr;
  bool decoded = DecodeImageFile(file, &image);  // a null file sets the reason "can't fopen"
  if (opened) std::fclose(file);
  if (!decoded) {
    ReportLoadFailure("image", path, opened ? ImageFailureReason() : OpenFailureText(why));
    return nullptr;
  }

  unsigned format = kFormatOfChannels[image.channels];
  unsigned texture = 0;
  glApi.GenTextures(1, &texture);
  glApi.BindTexture(kGlTexture2D, texture);
  glApi.TexParameteri(kGlTexture2D, kGlTextureMagFilter, static_cast<int>(kGlLinear));
  glApi.TexParameteri(kGlTexture2D, kGlTextureMinFilter, static_cast<int>(kGlLinear));
  glApi.TexParameteri(kGlTexture2D, kGlTextureWrapS, static_cast<int>(kGlClampToEdge));
  glApi.TexParameteri(kGlTexture2D, kGlTextureWrapT, static_cast<int>(kGlClampToEdge));

  int textureWidth = image.width;
  int textureHeight = image.height;
  clearPendingGlErrors();
  allocateLevelZero(format, textureWidth, textureHeight);
  if (glApi.GetError() != kGlNoError) {
    // Drivers without non-power-of-two textures refuse the exact size; the image then fills the
    // top-left corner of a larger texture.
    textureWidth = nextPowerOfTwo(image.width);
    textureHeight = nextPowerOfTwo(image.height);
    allocateLevelZero(format, textureWidth, textureHeight);
    if (glApi.GetError() != kGlNoError) {
      glApi.DeleteTextures(1, &texture);
      FreeDecodedImage(&image);
      ReportLoadFailure("image", path, "OpenGL refused a texture of its size");
      return nullptr;
    }
  }
  glApi.PixelStorei(kGlUnpackAlignment, 1);  // rows are tightly packed whatever their length
  glApi.TexSubImage2D(kGlTexture2D, 0, 0, 0, image.width, image.height, format, kGlUnsignedByte,
                      image.samples);
  int width = image.width;
  int height = image.height;
  FreeDecodedImage(&image);
  return new gxtkSurface(texture, width, height, 1.0f / static_cast<float>(textureWidth),
                         1.0f / static_cast<float>(textureHeight));
}
