// Gles2GlApi: the GlApi table carried out over OpenGL ES 2.0 (WebGL 1 in a browser), for
// platforms without the fixed-function pipeline. The graphics device and the surfaces call it
// exactly as they call the OpenGL 1.1 table; it keeps the fixed-function state those calls set
// and draws it with one small pair of shaders.
//
// Use, with an OpenGL ES 2.0 context current:
//   glApi = Gles2GlApi();   // a platform's table in use (the web build defines glApi with it)
//   ...                      // draw as always
//   ResetGles2GlApi();       // after making another context current: forget the old objects
//
// What it implements: MatrixMode, LoadIdentity and Ortho on the projection and model-view
// matrices; the vertex, texture-coordinate and colour client arrays (EnableClientState and the
// three pointers; a disabled colour array draws white, a disabled texture-coordinate array
// (0, 0)); Enable/Disable of the 2-D texture (which picks the shader), of blending and of the
// scissor test; DrawArrays and DrawElements of points (1 pixel), lines, triangles and fans, with
// colour bytes normalized and the texture modulating the colour as the fixed-function default
// does. Luminance, luminance-alpha, RGB and RGBA textures pass through unchanged, as do the
// viewport, clearing, blending factors, the scissor rectangle, textures and pixel storage.
//
// What it does not: other matrix operations, a third coordinate or non-float positions, index
// types other than 16-bit, and any call outside the table.
//
// Under the hood: the shaders, one vertex buffer and two index buffers are made at the first
// draw. Each draw uploads the vertices it uses once (one glBufferSubData of the interleaved
// records when the three arrays share one record layout, as the device's do). Index lists equal
// to the quad pattern (0 1 2 0 2 3, then the same four vertices on) are drawn from a static index
// buffer made once; other index lists are uploaded as they come. Errors of the emulated calls
// (an unknown matrix mode or client array) are reported by GetError as OpenGL would, before the
// driver's own.
#pragma once

#include "host/gl_api.h"

// The table; its functions need an OpenGL ES 2.0 context current.
const GlApi& Gles2GlApi();

// Forgets the shaders, buffers and fixed-function state kept for the current context, which must
// no longer be used. The next draw makes them again in whichever context is then current.
void ResetGles2GlApi();
