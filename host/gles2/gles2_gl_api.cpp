// Gles2GlApi: OpenGL ES 2.0's own entry points, with texture binding and deletion drawing the
// backend's held-back batches first.
#include "host/gles2/gles2_gl_api.h"

#include "host/gles2/gles2_draw_backend.h"

#include <GLES2/gl2.h>

namespace {

void bindTexture(unsigned target, unsigned texture) {
  FlushGles2DrawBackend();
  glBindTexture(target, texture);
}

void deleteTextures(int count, const unsigned* textures) {
  FlushGles2DrawBackend();
  glDeleteTextures(count, textures);
}

// The calls OpenGL ES 2.0 has go straight to it: the types match the table's, so a mismatch
// fails to compile. The order is the order of the fields.
constexpr GlApi gles2GlApi = {
    glViewport,
    nullptr,  // MatrixMode
    nullptr,  // LoadIdentity
    nullptr,  // Ortho
    nullptr,  // EnableClientState
    nullptr,  // VertexPointer
    nullptr,  // TexCoordPointer
    nullptr,  // ColorPointer
    glEnable,     glDisable,       glBlendFunc, bindTexture,   glDrawArrays,   glDrawElements,
    glClearColor, glClear,         glScissor,   glGenTextures, deleteTextures, glTexParameteri,
    glTexImage2D, glTexSubImage2D, glGetError,  glPixelStorei,
};

}  // namespace

const GlApi& Gles2GlApi() {
  return gles2GlApi;
}
