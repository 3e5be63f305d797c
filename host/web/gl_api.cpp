// The browser's drawing: WebGL has no fixed-function pipeline, so batches are drawn by the OpenGL
// ES 2.0 backend (WebGL 1 underneath), and the table in use, the one RealGlApi restores, is the
// OpenGL ES 2.0 table through which surfaces and glyph pages make their textures. Stands in for
// host/desktop/gl_api.cpp in the web build.
#include "host/gl_api.h"

#include "host/draw_backend.h"
#include "host/gles2/gles2_draw_backend.h"
#include "host/gles2/gles2_gl_api.h"

GlApi glApi = Gles2GlApi();

const GlApi& RealGlApi() {
  return Gles2GlApi();
}

const DrawBackend* drawBackend = &gles2DrawBackend;
