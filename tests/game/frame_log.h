// What one frame of the game sent to OpenGL, read from the recording fake: the untextured quads
// (the player and the blocks) and the textured ones (glyphs), each in drawing order.
#pragma once

#include "host/gl_api.h"
#include "tests/support/recording_gl.h"

#include <cstdint>
#include <vector>

// One quad as the device sent it: corners 0 and 2 of its four vertices.
struct DrawnQuad {
  float left, top, right, bottom;
  uint8_t red, green, blue, alpha;
  float uLeft, uRight;
};

struct FrameLog {
  std::vector<DrawnQuad> rects;   // untextured quads, in drawing order
  std::vector<DrawnQuad> glyphs;  // textured quads, in drawing order
  int clears = 0;
};

inline FrameLog ReadFrame(const RecordingGl& gl) {
  FrameLog frame;
  frame.clears = gl.CallCount("glClear");
  for (const RecordedDraw& draw : gl.draws) {
    if (!draw.indexed || draw.mode != kGlTriangles) continue;
    const int quads = draw.count / 6;
    for (int q = 0; q < quads; ++q) {
      const RecordedVertex& a = draw.vertices[4 * q];
      const RecordedVertex& c = draw.vertices[4 * q + 2];
      DrawnQuad quad{a.x, a.y, c.x, c.y, a.red, a.green, a.blue, a.alpha, a.u, c.u};
      (draw.texturing ? frame.glyphs : frame.rects).push_back(quad);
    }
  }
  return frame;
}

inline bool IsMagenta(const DrawnQuad& q) {
  return q.red == 255 && q.green == 0 && q.blue == 255 && q.alpha == 255;
}
inline bool IsWhite(const DrawnQuad& q) {
  return q.red == 255 && q.green == 255 && q.blue == 255 && q.alpha == 255;
}
