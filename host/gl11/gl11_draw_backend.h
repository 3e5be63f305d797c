// The OpenGL 1.1 drawing backend: client arrays pointing into the device's vertex array, one
// glDrawArrays or glDrawElements per batch, every call through glApi (host/gl_api.h) so that tests
// can record them. What it calls, in order:
//   BeginFrame  glViewport, the projection (glMatrixMode, glLoadIdentity, glOrtho) and an identity
//               model-view, the vertex, texture-coordinate and colour arrays, glEnable(GL_BLEND)
//               with premultiplied-alpha blending, glDisable(GL_TEXTURE_2D);
//   Draw        for a textured batch glEnable(GL_TEXTURE_2D) and glBindTexture first and
//               glDisable(GL_TEXTURE_2D) after; points, lines and fans with glDrawArrays from
//               vertex 0, quads with glDrawElements of the quad index list as triangles;
//   Clear       glClearColor, glClear;  SetBlend  glBlendFunc;
//   SetScissor  glEnable(GL_SCISSOR_TEST) and glScissor, or glDisable(GL_SCISSOR_TEST);
//   EndFrame    nothing.
#pragma once

#include "host/draw_backend.h"

extern const DrawBackend gl11DrawBackend;
