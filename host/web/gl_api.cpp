// GlApi for the browser: WebGL has no fixed-function pipeline, so the table in use, and the one
// RealGlApi restores, is the OpenGL ES 2.0 table (WebGL 1 underneath). Stands in for
// host/desktop/gl_api.cpp in the web build.
#include "host/gl_api.h"

#include "host/gles2/gles2_gl_api.h"

GlApi glApi = Gles2GlApi();

const GlApi& RealGlApi() {
  return Gles2GlApi();
}
