// GlApi: the OpenGL calls of the host layer, as a table that tests can record. The OpenGL 1.1
// drawing backend (host/gl11/gl11_draw_backend.cpp), surface loading and glyph pages reach OpenGL
// only through the function table glApi, which starts out filled with the platform's real entry
// points; tests and benchmarks put their own table in its place. On the desktop that is OpenGL
// 1.1; in the browser the OpenGL ES 2.0 table (host/gles2/gles2_gl_api.h), which has the texture,
// clearing, blending and scissor calls but none of the fixed-function ones.
//
// Use:
//   glApi.TexImage2D(kGlTexture2D, 0, ...);                   // host code: every call goes here
//   GlApi saved = glApi; glApi = myTable; ...; glApi = saved;  // a test: swap the table
//
// The header uses plain integer types (unsigned for enums, bit masks and object names, int for
// sizes and coordinates) so that no OpenGL header reaches code outside host/*.cpp. The constants
// below are the OpenGL values of the enums this system uses; host/desktop/gl_api.cpp checks each
// against the real headers. Only what the OpenGL 1.1 backend and textures need is here: this is not
// a general binding.
#pragma once

struct GlApi {
  void (*Viewport)(int x, int y, int width, int height);
  void (*MatrixMode)(unsigned mode);
  void (*LoadIdentity)();
  void (*Ortho)(double left, double right, double bottom, double top, double zNear, double zFar);
  void (*EnableClientState)(unsigned array);
  void (*VertexPointer)(int size, unsigned type, int stride, const void* pointer);
  void (*TexCoordPointer)(int size, unsigned type, int stride, const void* pointer);
  void (*ColorPointer)(int size, unsigned type, int stride, const void* pointer);
  void (*Enable)(unsigned capability);
  void (*Disable)(unsigned capability);
  void (*BlendFunc)(unsigned source, unsigned destination);
  void (*BindTexture)(unsigned target, unsigned texture);
  void (*DrawArrays)(unsigned mode, int first, int count);
  void (*DrawElements)(unsigned mode, int count, unsigned type, const void* indices);
  void (*ClearColor)(float red, float green, float blue, float alpha);
  void (*Clear)(unsigned mask);
  void (*Scissor)(int x, int y, int width, int height);
  void (*GenTextures)(int count, unsigned* textures);
  void (*DeleteTextures)(int count, const unsigned* textures);
  void (*TexParameteri)(unsigned target, unsigned name, int value);
  void (*TexImage2D)(unsigned target, int level, int internalFormat, int width, int height,
                     int border, unsigned format, unsigned type, const void* pixels);
  void (*TexSubImage2D)(unsigned target, int level, int x, int y, int width, int height,
                        unsigned format, unsigned type, const void* pixels);
  unsigned (*GetError)();
  void (*PixelStorei)(unsigned name, int value);
};

// The table in use. Holds the real OpenGL functions until someone assigns another table.
extern GlApi glApi;

// The table of the real OpenGL functions, to restore glApi after a swap.
const GlApi& RealGlApi();

// Primitive modes.
constexpr unsigned kGlPoints = 0x0000;
constexpr unsigned kGlLines = 0x0001;
constexpr unsigned kGlTriangles = 0x0004;
constexpr unsigned kGlTriangleFan = 0x0006;
// Data types.
constexpr unsigned kGlUnsignedByte = 0x1401;
constexpr unsigned kGlUnsignedShort = 0x1403;
constexpr unsigned kGlUnsignedInt = 0x1405;
constexpr unsigned kGlFloat = 0x1406;
// Matrix modes.
constexpr unsigned kGlModelView = 0x1700;
constexpr unsigned kGlProjection = 0x1701;
// Client arrays.
constexpr unsigned kGlVertexArray = 0x8074;
constexpr unsigned kGlColorArray = 0x8076;
constexpr unsigned kGlTextureCoordArray = 0x8078;
// Capabilities.
constexpr unsigned kGlBlend = 0x0BE2;
constexpr unsigned kGlScissorTest = 0x0C11;
constexpr unsigned kGlTexture2D = 0x0DE1;
// Blend factors.
constexpr unsigned kGlZero = 0;
constexpr unsigned kGlOne = 1;
constexpr unsigned kGlSrcAlpha = 0x0302;
constexpr unsigned kGlOneMinusSrcAlpha = 0x0303;
// Clear mask.
constexpr unsigned kGlColorBufferBit = 0x00004000;
// Texture parameters and their values.
constexpr unsigned kGlTextureMagFilter = 0x2800;
constexpr unsigned kGlTextureMinFilter = 0x2801;
constexpr unsigned kGlTextureWrapS = 0x2802;
constexpr unsigned kGlTextureWrapT = 0x2803;
constexpr unsigned kGlLinear = 0x2601;
constexpr unsigned kGlClampToEdge = 0x812F;
// Pixel formats.
constexpr unsigned kGlLuminance = 0x1909;
constexpr unsigned kGlLuminanceAlpha = 0x190A;
constexpr unsigned kGlRgb = 0x1907;
constexpr unsigned kGlRgba = 0x1908;
// Pixel storage.
constexpr unsigned kGlUnpackAlignment = 0x0CF5;
// Errors.
constexpr unsigned kGlNoError = 0;
constexpr unsigned kGlInvalidEnum = 0x0500;
constexpr unsigned kGlInvalidValue = 0x0501;
constexpr unsigned kGlOutOfMemory = 0x0505;
