// The OpenGL ES 2.0 drawing backend (WebGL 1 in a browser): the device's batches drawn natively,
// with two small shader programs (coloured, and coloured times a texture), one dynamic vertex
// buffer and a static index buffer holding the quad index list (host/draw_backend.h).
//
// Use, with an OpenGL ES 2.0 context current:
//   drawBackend = &gles2DrawBackend;   // the web build's choice (host/web/gl_api.cpp)
//   ...                                 // the device draws as always
//   ResetGles2DrawBackend();            // after making another context current
//
// Under the hood: the programs and buffers are made at the first BeginFrame. Quad batches of one
// texture that follow one another are held back and joined, up to the whole quad index list
// (4096 quads), and drawn with one glBufferSubData of the vertices used and one glDrawElements:
// in a browser every call crosses into the GPU process, so few large draws are what makes a frame
// fast. Held quads are sent in the smallest record that keeps their values exactly: positions as
// 16-bit counts of eighths of a pixel when they are such counts, else as floats; no texture
// coordinates for coloured quads, 16-bit ones for textured quads at texel edges, else the device's
// 20-byte record (8 to 20 bytes a vertex). Opaque coloured quads under the alpha blend are drawn
// without blending. Both give the same pixels for less of the browser's work. Held-back quads are
// drawn before anything that could change their picture: another kind of batch or texture, Clear,
// SetBlend, SetScissor, EndFrame, and the binding or deletion of a texture through the OpenGL
// ES 2.0 table (host/gles2/gles2_gl_api.h), which calls FlushGles2DrawBackend. Points, lines and
// fans are drawn as they come. Points are one pixel.
//
// Errors: when the shaders fail to build, nothing is drawn (clearing still works); OpenGL errors
// are not checked.
#pragma once

#include "host/draw_backend.h"

extern const DrawBackend gles2DrawBackend;

// Draws the quads held back, if any.
void FlushGles2DrawBackend();

// Forgets the programs and buffers of the current context, which must no longer be used, and any
// quads held back. The next BeginFrame makes them again in whichever context is then current.
void ResetGles2DrawBackend();
