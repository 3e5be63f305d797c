// The desktop's drawing: the table of the real OpenGL entry points, the table in use, and the
// OpenGL 1.1 backend, which draws through that table.
#include "host/gl_api.h"

#include "host/draw_backend.h"
#include "host/gl11/gl11_draw_backend.h"

#include <GL/gl.h>

namespace {

// Each constant of the header is the OpenGL value of the same name.
static_assert(kGlPoints == GL_POINTS && kGlLines == GL_LINES && kGlTriangles == GL_TRIANGLES &&
              kGlTriangleFan == GL_TRIANGLE_FAN);
static_assert(kGlUnsignedByte == GL_UNSIGNED_BYTE && kGlUnsignedShort == GL_UNSIGNED_SHORT &&
              kGlUnsignedInt == GL_UNSIGNED_INT && kGlFloat == GL_FLOAT);
static_assert(kGlModelView == GL_MODELVIEW && kGlProjection == GL_PROJECTION);
static_assert(kGlVertexArray == GL_VERTEX_ARRAY && kGlColorArray == GL_COLOR_ARRAY &&
              kGlTextureCoordArray == GL_TEXTURE_COORD_ARRAY);
static_assert(kGlBlend == GL_BLEND && kGlScissorTest == GL_SCISSOR_TEST &&
              kGlTexture2D == GL_TEXTURE_2D);
static_assert(kGlZero == GL_ZERO && kGlOne == GL_ONE && kGlSrcAlpha == GL_SRC_ALPHA &&
              kGlOneMinusSrcAlpha == GL_ONE_MINUS_SRC_ALPHA);
static_assert(kGlColorBufferBit == GL_COLOR_BUFFER_BIT);
static_assert(kGlTextureMagFilter == GL_TEXTURE_MAG_FILTER &&
              kGlTextureMinFilter == GL_TEXTURE_MIN_FILTER &&
              kGlTextureWrapS == GL_TEXTURE_WRAP_S && kGlTextureWrapT == GL_TEXTURE_WRAP_T &&
              kGlLinear == GL_LINEAR && kGlClampToEdge == GL_CLAMP_TO_EDGE);
static_assert(kGlLuminance == GL_LUMINANCE && kGlLuminanceAlpha == GL_LUMINANCE_ALPHA &&
              kGlRgb == GL_RGB && kGlRgba == GL_RGBA);
static_assert(kGlUnpackAlignment == GL_UNPACK_ALIGNMENT);
static_assert(kGlNoError == GL_NO_ERROR && kGlInvalidEnum == GL_INVALID_ENUM &&
              kGlInvalidValue == GL_INVALID_VALUE && kGlOutOfMemory == GL_OUT_OF_MEMORY);

// The entry points are taken by address: the table's plain integer types are the types OpenGL
// declares here, so a mismatch fails to compile instead of passing arguments wrongly. The order
// is the order of the fields. Being constexpr, both tables are filled before any code runs.
constexpr GlApi realGlApi = {
    glViewport,      glMatrixMode,      glLoadIdentity, glOrtho,          glEnableClientState,
    glVertexPointer, glTexCoordPointer, glColorPointer, glEnable,         glDisable,
    glBlendFunc,     glBindTexture,     glDrawArrays,   glDrawElements,   glClearColor,
    glClear,         glScissor,         glGenTextures,  glDeleteTextures, glTexParameteri,
    glTexImage2D,    glTexSubImage2D,   glGetError,     glPixelStorei,
};

}  // namespace

GlApi glApi = realGlApi;

const DrawBackend* drawBackend = &gl11DrawBackend;

const GlApi& RealGlApi() {
  return realGlApi;
}
