// Gles2GlApi: the GlApi table over OpenGL ES 2.0 (WebGL 1 in a browser), the table in use where
// batches are drawn by the OpenGL ES 2.0 backend (host/gles2/gles2_draw_backend.h). Surfaces and
// glyph pages make and fill their textures through it exactly as through the OpenGL 1.1 table.
//
// Use, with an OpenGL ES 2.0 context current:
//   glApi = Gles2GlApi();   // the web build defines glApi with it
//
// Every entry OpenGL ES 2.0 has is its own function, except that binding or deleting a texture
// first draws the batches the backend holds back, so that each of them samples its texture as it
// was when it was drawn. The fixed-function entries (MatrixMode, LoadIdentity, Ortho,
// EnableClientState and the three array pointers) are empty: OpenGL ES 2.0 has none, and only the
// OpenGL 1.1 backend calls them.
#pragma once

#include "host/gl_api.h"

// The table; its functions need an OpenGL ES 2.0 context current.
const GlApi& Gles2GlApi();
