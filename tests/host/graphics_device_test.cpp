// gxtkGraphics against the recording OpenGL: batching by kind, surface and capacity, the vertices
// each primitive writes, ovals and polygons, the per-frame set-up and the state calls.
#include "host/graphics_device.h"

#include "host/gl_api.h"
#include "host/surface.h"
#include "runtime/array.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs the device's drawing and state methods with no window, against an OpenGL that logs its
// calls as text and keeps each draw's mode, count, vertices and blend and texture state. A test
// creates the recording first and then a device, mostly through readyDevice, which has already
// begun a frame and emptied the log. Primitives wait in the device's batch until a flush,
// EndRender, a full batch or an incompatible call, so tests end the frame or flush before they
// look at draws; ovals and polygons are drawn at once. Most tests loop over a table of cases and
// make a new recording and device for each, so no state passes from one case to the next.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// A device sized like the game's window, after BeginRender, drawing opaque white through the
// identity matrix; the set-up calls are dropped from the log.
gxtkGraphics* readyDevice(RecordingGl& gl) {
  gxtkGraphics* device = new gxtkGraphics;
  // The size has to be set before BeginRender, which takes the viewport and the projection from
  // these two fields.
  device->width = kWindowWidth;
  device->height = kWindowHeight;
  device->BeginRender();
  device->SetColor(255, 255, 255);
  device->SetAlpha(1);
  device->SetMatrix(1, 0, 0, 1, 0, 0);
  // Comes last so that tests which compare the whole log see only the calls they cause themselves.
  gl.ClearLog();
  return device;
}

// A colour with its channels as int, so that a failed comparison prints numbers; byte-sized
// members would be streamed as characters.
struct Rgba {
  int red, green, blue, alpha;
};

Rgba colorOf(const RecordedVertex& v) { return Rgba{v.red, v.green, v.blue, v.alpha}; }

// Unpacks a colour with red in the lowest byte and alpha in the highest: 0xFF0000FF gives red 255,
// green 0, blue 0, alpha 255. On a little-endian machine that is R, G, B, A in memory, the order
// in which glColorPointer reads four bytes.
Rgba bytesOf(uint32_t packed) {
  return Rgba{static_cast<int>(packed & 0xFF), static_cast<int>(packed >> 8 & 0xFF),
              static_cast<int>(packed >> 16 & 0xFF), static_cast<int>(packed >> 24)};
}

// EXPECT_EQ needs this to compare two colours; the stream operator below lets it print them when
// they differ.
bool operator==(const Rgba& a, const Rgba& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

// -----------------------------------------------------------------------------------------------
// Construction and the frame

TEST(GraphicsDevice, ConstructionSetsReadyAndIndexTableAndCallsNoOpenGl) {
  // Exists before the device, so that a call made by the constructor would be in the log checked
  // at the end.
  RecordingGl gl;
  gxtkGraphics* device = new gxtkGraphics;
  EXPECT_EQ(device->IsReady(), 1);
  EXPECT_EQ(device->Width(), 0);
  EXPECT_EQ(device->Height(), 0);
  EXPECT_EQ(device->batchCount, 0);
  EXPECT_FALSE(device->transformed);
  EXPECT_EQ(device->batchSurface, nullptr);
  // The quad index list the backends share, over every quad it covers.
  const uint16_t* indices = QuadIndexList();
  // Quad q owns vertices 4q to 4q + 3 and is cut along the diagonal from its first corner to its
  // third. Quad 1 thus reads 4, 5, 6 and 4, 6, 7.
  for (int q = 0; q < kQuadListQuads; ++q) {
    const int expected[6] = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3};
    for (int k = 0; k < 6; ++k) {
      // Stops at the first wrong index, since one shift in the table would otherwise report a
      // failure for nearly every entry.
      ASSERT_EQ(indices[6 * q + k], expected[k]) << "quad " << q << " index " << k;
    }
  }
  EXPECT_TRUE(gl.calls.empty());
}

TEST(GraphicsDevice, BeginRenderSetsUpViewportProjectionArraysAndBlending) {
  RecordingGl gl;
  gxtkGraphics* device = new gxtkGraphics;
  // A size other than the shared window constants, so the viewport and projection below can only
  // match if they come from the device's fields.
  device->width = 320;
  device->height = 200;
  device->batchCount = 3;  // a batch left from before is forgotten, not drawn
  device->BeginRender();
  // The stride of 20 bytes is one vertex: two floats of position (8), two of texture coordinates
  // (8) and four colour bytes (4). glOrtho gets bottom 200 and top 0, which makes y grow downwards
  // from the top-left corner. The comparison covers the order of the calls as well as their
  // arguments.
  const std::vector<std::string> expected = {
      "glViewport(0, 0, 320, 200)",
      "glMatrixMode(GL_PROJECTION)",
      "glLoadIdentity()",
      "glOrtho(0, 320, 200, 0, -1, 1)",
      "glMatrixMode(GL_MODELVIEW)",
      "glLoadIdentity()",
      "glEnableClientState(GL_VERTEX_ARRAY)",
      "glVertexPointer(2, GL_FLOAT, 20)",
      "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
      "glTexCoordPointer(2, GL_FLOAT, 20)",
      "glEnableClientState(GL_COLOR_ARRAY)",
      "glColorPointer(4, GL_UNSIGNED_BYTE, 20)",
      "glEnable(GL_BLEND)",
      "glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA)",
      "glDisable(GL_TEXTURE_2D)",
  };
  EXPECT_EQ(gl.calls, expected);
  EXPECT_EQ(device->batchCount, 0);
  // With the count back at 0 there is nothing to flush; the three forgotten primitives would show
  // up here as a draw.
  device->EndRender();
  EXPECT_TRUE(gl.draws.empty());
}

TEST(GraphicsDevice, NotReadyDeviceIgnoresBeginAndEndRender) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  // This rect tells the two calls apart if either ran: EndRender would draw it, and BeginRender
  // would drop it and reset the count. A count still at 1 and an empty log rule out both.
  device->DrawRect(0, 0, 1, 1);
  device->ready = 0;
  device->EndRender();
  device->BeginRender();
  EXPECT_TRUE(gl.calls.empty());
  EXPECT_EQ(device->batchCount, 1);
}

TEST(GraphicsDevice, EndRenderDrawsThePendingBatch) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  device->DrawPoint(1, 2);
  // Drawing only queues the point; OpenGL hears of it when the batch is flushed.
  EXPECT_TRUE(gl.draws.empty());
  device->EndRender();
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(device->batchCount, 0);
}

TEST(GraphicsDevice, FlushOfUnknownKindDrawsNothingAndEmptiesTheBatch) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  // The kind and the count are written straight into the fields, past the draw methods, to reach
  // the flush branch for a kind it does not know. The count must still drop to 0, or the stale
  // entry would be carried into the next batch.
  device->batchKind = static_cast<BatchKind>(3);
  device->batchCount = 1;
  device->Flush();
  EXPECT_TRUE(gl.draws.empty());
  EXPECT_EQ(device->batchCount, 0);
}

// -----------------------------------------------------------------------------------------------
// Batch capacities

struct DrawShape {
  unsigned mode;
  int count;
};

// The limits all come to 1024 vertices: 256 quads of 4, 512 lines of 2 or 1024 points. One
// primitive more has to start a new draw, while a batch that is exactly full must not be followed
// by an empty one.
TEST(GraphicsDevice, FullBatchesSplitIntoDrawCalls) {
  struct Case {
    const char* name;
    void (*drawOne)(gxtkGraphics*);
    int primitives;
    std::vector<DrawShape> draws;
  };
  static const Case kCases[] = {
      {"256 rects fill one batch", [](gxtkGraphics* d) { d->DrawRect(1, 2, 3, 4); }, 256,
       {{kGlTriangles, 1536}}},
      {"257 rects: 256 quads, then 1", [](gxtkGraphics* d) { d->DrawRect(1, 2, 3, 4); }, 257,
       {{kGlTriangles, 1536}, {kGlTriangles, 6}}},
      {"1025 points: 1024, then 1", [](gxtkGraphics* d) { d->DrawPoint(1, 2); }, 1025,
       {{kGlPoints, 1024}, {kGlPoints, 1}}},
      {"513 lines: 512, then 1", [](gxtkGraphics* d) { d->DrawLine(1, 2, 3, 4); }, 513,
       {{kGlLines, 1024}, {kGlLines, 2}}},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    for (int i = 0; i < c.primitives; ++i) c.drawOne(device);
    // Draws the remainder that did not fill a batch; the full batches before it were flushed by
    // the drawing itself.
    device->EndRender();
    ASSERT_EQ(gl.draws.size(), c.draws.size()) << c.name;
    for (size_t i = 0; i < c.draws.size(); ++i) {
      EXPECT_EQ(gl.draws[i].mode, c.draws[i].mode) << c.name << ", draw " << i;
      EXPECT_EQ(gl.draws[i].count, c.draws[i].count) << c.name << ", draw " << i;
      // After a split the vertices are written from the start of the buffer again, so the second
      // draw begins at 0 too.
      EXPECT_EQ(gl.draws[i].first, 0) << c.name << ", draw " << i;
      EXPECT_FALSE(gl.draws[i].texturing) << c.name << ", draw " << i;
    }
  }
}

TEST(GraphicsDevice, QuadsAreDrawnAsIndexedTriangles) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  device->DrawRect(0, 0, 1, 1);
  device->DrawRect(5, 5, 1, 1);
  device->Flush();
  ASSERT_EQ(gl.draws.size(), 1u);
  const RecordedDraw& draw = gl.draws[0];
  EXPECT_TRUE(draw.indexed);
  EXPECT_EQ(draw.indexType, kGlUnsignedShort);
  // Both rects share one draw, and the second one's indices are the first one's plus 4.
  EXPECT_EQ(draw.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

// -----------------------------------------------------------------------------------------------
// What breaks a batch

struct ExpectedDraw {
  // One draw that a script should cause. The count is of indices for quads (6 each) and of
  // vertices for points, lines and fans.
  unsigned mode;
  int count;
  char surface;  // 0 untextured, 'A' or 'B'
};

// Runs a script of operations: P point, L line, R rect, A and B textured quads from two surfaces,
// c colour, a alpha, m matrix, b blend, s scissor, x clear, o oval, p polygon.
TEST(GraphicsDevice, BatchesBreakOnlyOnKindSurfaceAndStateThatNeedsADraw) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<ExpectedDraw> draws;
  };
  static const Case kCases[] = {
      // Kind and surface changes.
      {"line then rect flushes the line", "LR", {{kGlLines, 2, 0}, {kGlTriangles, 6, 0}}},
      {"point, line, point", "PLP", {{kGlPoints, 1, 0}, {kGlLines, 2, 0}, {kGlPoints, 1, 0}}},
      {"surface A, B, A: three batches", "ABA",
       {{kGlTriangles, 6, 'A'}, {kGlTriangles, 6, 'B'}, {kGlTriangles, 6, 'A'}}},
      {"same surface twice: one batch", "AA", {{kGlTriangles, 12, 'A'}}},
      {"rect then textured quad", "RA", {{kGlTriangles, 6, 0}, {kGlTriangles, 6, 'A'}}},
      // State that does not draw.
      {"colour between rects", "RcR", {{kGlTriangles, 12, 0}}},
      {"alpha between rects", "RaR", {{kGlTriangles, 12, 0}}},
      {"matrix between rects", "RmR", {{kGlTriangles, 12, 0}}},
      // State that draws first.
      {"blend flushes", "RbR", {{kGlTriangles, 6, 0}, {kGlTriangles, 6, 0}}},
      {"scissor flushes", "RsR", {{kGlTriangles, 6, 0}, {kGlTriangles, 6, 0}}},
      {"oval flushes before and after", "RoR",
       {{kGlTriangles, 6, 0}, {kGlTriangleFan, 12, 0}, {kGlTriangles, 6, 0}}},
      {"polygon flushes before and after", "RpR",
       {{kGlTriangles, 6, 0}, {kGlTriangleFan, 3, 0}, {kGlTriangles, 6, 0}}},
      // Clear discards.
      {"clear drops the pending rects", "RRxR", {{kGlTriangles, 6, 0}}},
      {"clear with nothing pending", "xP", {{kGlPoints, 1, 0}}},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    // The texture names 11 and 12 differ, so the texture recorded with a draw shows which surface
    // it came from. Nothing here depends on their texels.
    gxtkSurface* a = new gxtkSurface(11, 8, 8, 1.0f / 8, 1.0f / 8);
    gxtkSurface* b = new gxtkSurface(12, 8, 8, 1.0f / 8, 1.0f / 8);
    // Six floats make three vertices, the fewest a polygon is drawn with. The values are left
    // alone because only the mode and the count are checked.
    Array<float> triangle(6);
    for (const char* op = c.script; *op != '\0'; ++op) {
      switch (*op) {
        case 'P': device->DrawPoint(1, 1); break;
        case 'L': device->DrawLine(1, 1, 5, 5); break;
        case 'R': device->DrawRect(1, 1, 5, 5); break;
        case 'A': device->DrawSurface(a, 1, 1); break;
        case 'B': device->DrawSurface(b, 1, 1); break;
        // Colour, alpha and matrix are worked into each vertex as it is written, so changing them
        // leaves the queued vertices right and the batch open.
        case 'c': device->SetColor(10, 20, 30); break;
        case 'a': device->SetAlpha(0.5f); break;
        case 'm': device->SetMatrix(2, 0, 0, 2, 3, 4); break;
        // Blending and scissor are OpenGL state that acts at the draw call, so what is queued has
        // to be drawn under the old state before the change.
        case 'b': device->SetBlend(1); break;
        case 's': device->SetScissor(1, 2, 3, 4); break;
        // Queued primitives are thrown away rather than drawn: the script RRxR ends with one draw
        // of 6 indices, the last rect alone.
        case 'x': device->Clear(0, 0, 0); break;
        // A 4 x 4 oval is small enough to get the minimum of 12 vertices, the count the table
        // expects.
        case 'o': device->DrawOval(0, 0, 4, 4); break;
        case 'p': device->DrawPoly(triangle); break;
        default: FAIL() << "unknown script operation " << *op;
      }
    }
    // Flushes what the script left queued, so the last expected draw of a case usually comes from
    // here.
    device->EndRender();
    ASSERT_EQ(gl.draws.size(), c.draws.size()) << c.name;
    for (size_t i = 0; i < c.draws.size(); ++i) {
      const RecordedDraw& draw = gl.draws[i];
      EXPECT_EQ(draw.mode, c.draws[i].mode) << c.name << ", draw " << i;
      EXPECT_EQ(draw.count, c.draws[i].count) << c.name << ", draw " << i;
      bool textured = c.draws[i].surface != 0;
      EXPECT_EQ(draw.texturing, textured) << c.name << ", draw " << i;
      if (textured) {
        unsigned texture = c.draws[i].surface == 'A' ? a->texture : b->texture;
        EXPECT_EQ(draw.texture, texture) << c.name << ", draw " << i;
      }
    }
    // Untextured batches rely on texturing being off already, so a textured flush has to leave it
    // off.
    EXPECT_FALSE(gl.IsEnabled(kGlTexture2D)) << c.name << ": texturing left on after a flush";
    // Done after EndRender, since a batch still queued would need its surface when it is drawn.
    a->Discard();
    b->Discard();
  }
}

TEST(GraphicsDevice, ColourChangeBetweenRectsKeepsEachRectsColour) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  device->SetColor(255, 0, 0);
  device->DrawRect(0, 0, 1, 1);
  device->SetColor(0, 0, 255);
  device->SetAlpha(0.5f);
  device->DrawRect(2, 0, 1, 1);
  device->EndRender();
  // A single draw shows that the colour travels with the vertices and that changing it did not
  // break the batch.
  ASSERT_EQ(gl.draws.size(), 1u);
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  ASSERT_EQ(v.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(colorOf(v[i]), (Rgba{255, 0, 0, 255})) << "vertex " << i;
    // Half alpha gives 255 * 0.5 = 127.5, cut to 127, both for the alpha byte and for the
    // premultiplied blue.
    EXPECT_EQ(colorOf(v[4 + i]), (Rgba{0, 0, 127, 127})) << "vertex " << 4 + i;
  }
}

// -----------------------------------------------------------------------------------------------
// Colour

TEST(GraphicsDevice, PackedColourIsPremultipliedAndTruncated) {
  struct Case {
    const char* name;
    // Each component is multiplied by alpha, then clamped to 0 .. 255 and cut to a whole number;
    // the alpha byte is alpha * 255 treated the same way. At quarter alpha 201 becomes 50.25,
    // stored as 50, and alpha 63.75, stored as 63. The clamp follows the product: alpha 2 turns
    // 100 into 200, while its own 510 becomes 255.
    float red, green, blue, alpha;
    Rgba expected;
  };
  static const Case kCases[] = {
      {"white at half alpha", 255, 255, 255, 0.5f, {127, 127, 127, 127}},
      {"opaque colour unchanged", 200, 100, 50, 1.0f, {200, 100, 50, 255}},
      {"alpha 0 gives all zeros", 200, 100, 50, 0.0f, {0, 0, 0, 0}},
      {"quarter alpha truncates", 100, 201, 50, 0.25f, {25, 50, 12, 63}},
      {"fractional components truncate", 10.9f, 0.99f, 254.5f, 1.0f, {10, 0, 254, 255}},
      // Out of range: clamped into the byte instead of wrapping.
      {"components above 255 clamp", 300, 1000, 255, 1.0f, {255, 255, 255, 255}},
      {"negative components clamp to 0", -5, -0.5f, 7, 1.0f, {0, 0, 7, 255}},
      {"alpha above 1 clamps", 100, 10, 0, 2.0f, {200, 20, 0, 255}},
      {"NaN component gives 0", std::nanf(""), 10, 20, 1.0f, {0, 10, 20, 255}},
  };
  for (const Case& c : kCases) {
    // Either setter has to repack the colour from its new value and the other's last one, so both
    // orders must end in the same bytes. Keeping only the packed result would lose the fractions
    // and the clamped range.
    for (bool alphaFirst : {false, true}) {
      RecordingGl gl;
      gxtkGraphics* device = readyDevice(gl);
      if (alphaFirst) {
        device->SetAlpha(c.alpha);
        device->SetColor(c.red, c.green, c.blue);
      } else {
        device->SetColor(c.red, c.green, c.blue);
        device->SetAlpha(c.alpha);
      }
      EXPECT_EQ(bytesOf(device->packedColor), c.expected)
          << c.name << ", alpha first " << alphaFirst;
      device->DrawPoint(0, 0);
      device->Flush();
      ASSERT_EQ(gl.draws.size(), 1u) << c.name;
      // The field was checked above; this checks that the same bytes reach the vertex in the order
      // OpenGL reads them.
      EXPECT_EQ(colorOf(gl.draws[0].vertices[0]), c.expected) << c.name << " as OpenGL reads it";
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Positions and the matrix

TEST(GraphicsDevice, MatrixTransformsEveryVertexPosition) {
  struct Case {
    const char* name;
    // In the order SetMatrix takes them: x' = m0 * x + m2 * y + m4 and y' = m1 * x + m3 * y + m5.
    // The quarter turn takes (3, 4) to (-1 * 4, 1 * 3) = (-4, 3), and the shear takes (2, 4) to (2
    // + 0.5 * 4, 4) = (4, 4).
    float matrix[6];
    float x, y;
    float expectedX, expectedY;
    // False for the identity alone; a mere translation already counts as a transform.
    bool transformed;
  };
  static const Case kCases[] = {
      {"identity stores the point", {1, 0, 0, 1, 0, 0}, 1, 1, 1, 1, false},
      {"scale 2 and move 10", {2, 0, 0, 2, 10, 10}, 1, 1, 12, 12, true},
      {"quarter turn", {0, 1, -1, 0, 0, 0}, 3, 4, -4, 3, true},
      {"shear along x", {1, 0, 0.5f, 1, 0, 0}, 2, 4, 4, 4, true},
      {"translation only", {1, 0, 0, 1, -3, 7}, 1, 1, -2, 8, true},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    const float* m = c.matrix;
    device->SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    EXPECT_EQ(device->transformed, c.transformed) << c.name;
    device->DrawPoint(c.x, c.y);
    // The line has equal ends and the rect below has no size, so every vertex of all three
    // primitives must land on the one expected point.
    device->DrawLine(c.x, c.y, c.x, c.y);
    device->DrawRect(c.x, c.y, 0, 0);
    device->EndRender();
    EXPECT_FALSE(gl.draws.empty()) << c.name;
    int vertices = 0;
    for (const RecordedDraw& draw : gl.draws) {
      for (const RecordedVertex& v : draw.vertices) {
        EXPECT_EQ(v.x, c.expectedX) << c.name << ", mode " << draw.mode;
        EXPECT_EQ(v.y, c.expectedY) << c.name << ", mode " << draw.mode;
        vertices += 1;
      }
    }
    // One vertex for the point, two for the line and four for the rect; without this count a
    // primitive that was never drawn would go unnoticed.
    EXPECT_EQ(vertices, 1 + 2 + 4) << c.name;
  }
}

TEST(GraphicsDevice, NanInTheMatrixCountsAsTransformed) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  // NaN is unequal to every number, so a matrix holding one must not pass for the identity and
  // skip the transform.
  device->SetMatrix(1, 0, 0, 1, std::nanf(""), 0);
  EXPECT_TRUE(device->transformed);
  // The flag is worked out anew by each SetMatrix and does not stick once it has been set.
  device->SetMatrix(1, 0, 0, 1, 0, 0);
  EXPECT_FALSE(device->transformed);
}

TEST(GraphicsDevice, RectCornersGoClockwiseFromTopLeft) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  device->DrawRect(10, 20, 30, 40);
  // The first rect is already queued with its positions final, so only the second one is doubled
  // and moved by 1: its corner (40, 60) becomes (81, 121).
  device->SetMatrix(2, 0, 0, 2, 1, 1);
  device->DrawRect(10, 20, 30, 40);
  device->Flush();
  ASSERT_EQ(gl.draws.size(), 1u);
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  ASSERT_EQ(v.size(), 8u);
  const float expected[8][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60},
                                {21, 41}, {81, 41}, {81, 121}, {21, 121}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(v[i].x, expected[i][0]) << "vertex " << i;
    EXPECT_EQ(v[i].y, expected[i][1]) << "vertex " << i;
  }
}

// -----------------------------------------------------------------------------------------------
// Textured quads

TEST(GraphicsDevice, TexturedQuadsMapSourcePixelsThroughTheSurfaceScale) {
  // A 100 x 50 image in a 128 x 64 texture.
  const float uScale = 1.0f / 128, vScale = 1.0f / 64;
  // The source rectangle sx, sy, sw, sh is read only when wholeSurface is false. The corners and
  // the texture coordinates run in the same clockwise order from the top left.
  struct Case {
    const char* name;
    bool wholeSurface;
    int sx, sy, sw, sh;
    float corners[4][2];  // expected x, y
    float uv[4][2];       // expected u, v
  };
  static const Case kCases[] = {
      {"DrawSurface: the whole image",
       true, 0, 0, 0, 0,
       {{5, 6}, {105, 6}, {105, 56}, {5, 56}},
       {{0, 0}, {100 * uScale, 0}, {100 * uScale, 50 * vScale}, {0, 50 * vScale}}},
      {"DrawSurfaceRect: a frame",
       false, 16, 8, 32, 16,
       {{5, 6}, {37, 6}, {37, 22}, {5, 22}},
       {{16 * uScale, 8 * vScale}, {48 * uScale, 8 * vScale}, {48 * uScale, 24 * vScale},
        {16 * uScale, 24 * vScale}}},
      {"DrawSurfaceRect: last column of the image",
       false, 99, 0, 1, 50,
       {{5, 6}, {6, 6}, {6, 56}, {5, 56}},
       {{99 * uScale, 0},
        {100 * uScale, 0},
        {100 * uScale, 50 * vScale},
        {99 * uScale, 50 * vScale}}},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    // The scales are one over the texture's size, not the image's, so the image's right edge lies
    // at 100 / 128 = 0.78125 and the padding beyond it stays out of the picture. For the frame, 16
    // + 32 = 48 pixels gives u = 0.375.
    gxtkSurface* surface = new gxtkSurface(7, 100, 50, uScale, vScale);
    if (c.wholeSurface) {
      device->DrawSurface(surface, 5, 6);
    } else {
      device->DrawSurfaceRect(surface, 5, 6, c.sx, c.sy, c.sw, c.sh);
    }
    device->EndRender();
    ASSERT_EQ(gl.draws.size(), 1u) << c.name;
    const RecordedDraw& draw = gl.draws[0];
    EXPECT_TRUE(draw.texturing) << c.name;
    EXPECT_EQ(draw.texture, 7u) << c.name;
    ASSERT_EQ(draw.vertices.size(), 4u) << c.name;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(draw.vertices[i].x, c.corners[i][0]) << c.name << ", corner " << i;
      EXPECT_EQ(draw.vertices[i].y, c.corners[i][1]) << c.name << ", corner " << i;
      EXPECT_FLOAT_EQ(draw.vertices[i].u, c.uv[i][0]) << c.name << ", corner " << i;
      EXPECT_FLOAT_EQ(draw.vertices[i].v, c.uv[i][1]) << c.name << ", corner " << i;
    }
    surface->Discard();
  }
}

TEST(GraphicsDevice, TexturedBatchBindsItsTextureAndSwitchesTexturingOffAfter) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  gxtkSurface* surface = new gxtkSurface(9, 4, 4, 0.25f, 0.25f);
  device->DrawSurface(surface, 0, 0);
  device->Flush();
  // No array pointers are set here, because the ones from BeginRender still hold. Texturing is on
  // for the one draw only.
  const std::vector<std::string> expected = {
      "glEnable(GL_TEXTURE_2D)",
      "glBindTexture(GL_TEXTURE_2D, 9)",
      "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT)",
      "glDisable(GL_TEXTURE_2D)",
  };
  EXPECT_EQ(gl.calls, expected);
  surface->Discard();
}

// -----------------------------------------------------------------------------------------------
// Ovals

TEST(GraphicsDevice, OvalVertexCountFollowsItsOnScreenSize) {
  // The vertex count is the sum of the two on-screen radii by magnitude, kept within 12 .. 1024
  // and rounded down to a multiple of 4. A size of 26 x 26 gives 13 + 13 = 26, hence 24; 3000 x 10
  // gives 1505, hence 1024; 10 x 10 under a scale of 2 has radii of 10 and gives 20.
  struct Case {
    const char* name;
    float matrix[6];
    float w, h;
    int vertices;
  };
  static const Case kCases[] = {
      {"10 x 10: below the minimum", {1, 0, 0, 1, 0, 0}, 10, 10, 12},
      {"26 x 26: e = 26, down to 24", {1, 0, 0, 1, 0, 0}, 26, 26, 24},
      {"3000 x 10: capped at 1024", {1, 0, 0, 1, 0, 0}, 3000, 10, 1024},
      {"2048 x 0: exactly 1024", {1, 0, 0, 1, 0, 0}, 2048, 0, 1024},
      {"negative sizes count by magnitude", {1, 0, 0, 1, 0, 0}, -30, -30, 28},
      {"scaled 2: 10 x 10 looks like 20 x 20", {2, 0, 0, 2, 0, 0}, 10, 10, 20},
      {"quarter turn keeps the size", {0, 1, -1, 0, 0, 0}, 26, 26, 24},
      {"translation alone keeps the size", {1, 0, 0, 1, 50, 50}, 26, 26, 24},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    const float* m = c.matrix;
    device->SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    device->DrawOval(3, 4, c.w, c.h);
    // There is no Flush or EndRender before this check: an oval is drawn within its own call.
    ASSERT_EQ(gl.draws.size(), 1u) << c.name;
    EXPECT_EQ(gl.draws[0].mode, kGlTriangleFan) << c.name;
    EXPECT_EQ(gl.draws[0].first, 0) << c.name;
    EXPECT_EQ(gl.draws[0].count, c.vertices) << c.name;
    EXPECT_EQ(device->batchCount, 0) << c.name;
  }
}

TEST(GraphicsDevice, OvalStartsAtTheRightmostPointAndGoesUpFirst) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  const float x = 100, y = 50, w = 80, h = 40;
  const float cx = x + w / 2, cy = y + h / 2, xr = w / 2, yr = h / 2;
  device->DrawOval(x, y, w, h);
  ASSERT_EQ(gl.draws.size(), 1u);
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  int n = static_cast<int>(v.size());
  ASSERT_EQ(n, 60);  // e = 40 + 20
  EXPECT_EQ(v[0].x, cx + xr);
  EXPECT_EQ(v[0].y, cy);
  EXPECT_LT(v[1].y, cy) << "the second vertex is above the centre: counter-clockwise on screen";
  // The count is a multiple of 4, so a vertex falls on each quarter turn; here it is number 15 of
  // 60. The tolerance covers the rounding of sine and cosine.
  EXPECT_NEAR(v[n / 4].x, cx, 1e-3);
  EXPECT_NEAR(v[n / 4].y, cy - yr, 1e-3) << "a quarter of the way round is the top";
  EXPECT_NEAR(v[n / 2].x, cx - xr, 1e-3);
  double previous = -1;
  for (int i = 0; i < n; ++i) {
    // Maps the vertex to the unit circle. The y difference is reversed because screen y grows
    // downwards, so angles grow counter-clockwise as seen on screen.
    double ex = (v[i].x - cx) / xr, ey = (cy - v[i].y) / yr;
    EXPECT_NEAR(ex * ex + ey * ey, 1.0, 1e-4) << "vertex " << i << " lies on the ellipse";
    double angle = std::atan2(ey, ex);
    // atan2 answers within -pi .. pi; moving the negative half up lets the angle rise steadily
    // through the whole turn instead of jumping back halfway round.
    if (angle < 0) angle += 2 * M_PI;
    if (i > 0) {
      EXPECT_GT(angle, previous) << "vertex " << i << " keeps turning the same way";
    }
    previous = angle;
  }
}

TEST(GraphicsDevice, OvalUnderAMatrixTransformsItsVertices) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  device->SetMatrix(2, 0, 0, 2, 10, 10);
  device->DrawOval(0, 0, 10, 10);  // centre (5, 5), radius 5: on screen centre (20, 20), radius 10
  ASSERT_EQ(gl.draws.size(), 1u);
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  // The count follows the size on screen: radii of 10 and 10 give 20, where the untransformed oval
  // would get the minimum of 12.
  ASSERT_EQ(v.size(), 20u);
  // The rightmost point (10, 5) becomes (2 * 10 + 10, 2 * 5 + 10) = (30, 20).
  EXPECT_EQ(v[0].x, 30);
  EXPECT_EQ(v[0].y, 20);
}

// -----------------------------------------------------------------------------------------------
// Polygons

TEST(GraphicsDevice, PolygonsOfThreeTo1024VerticesDrawAsOneFan) {
  struct Case {
    const char* name;
    int floats;
    int fanVertices;  // 0: nothing drawn and the pending rect not flushed
  };
  static const Case kCases[] = {
      {"5 floats: only two pairs", 5, 0},
      {"6 floats: a triangle", 6, 3},
      {"7 floats: the odd value is ignored", 7, 3},
      {"2048 floats: 1024 vertices", 2048, 1024},
      {"2049 floats: 1024 vertices, last value ignored", 2049, 1024},
      {"2050 floats: 1025 vertices is too many", 2050, 0},
      {"no floats", 0, 0},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    Array<float> verts(c.floats);
    // Each value equals its index, so vertex k must come out as (2k, 2k + 1); a skipped or shifted
    // value would show at once.
    for (int i = 0; i < c.floats; ++i) verts[i] = static_cast<float>(i);
    // A queued rect reveals when the size is checked: a polygon that is refused must leave it
    // queued, one that is accepted must draw it first.
    device->DrawRect(0, 0, 1, 1);
    device->DrawPoly(verts);
    if (c.fanVertices == 0) {
      EXPECT_TRUE(gl.draws.empty()) << c.name;
      EXPECT_EQ(device->batchCount, 1) << c.name << ": the pending rect must stay pending";
      continue;
    }
    // The rect comes first and the fan second, so the order in which they were asked for is kept.
    ASSERT_EQ(gl.draws.size(), 2u) << c.name;
    const RecordedDraw& fan = gl.draws[1];
    EXPECT_EQ(fan.mode, kGlTriangleFan) << c.name;
    EXPECT_EQ(fan.count, c.fanVertices) << c.name;
    ASSERT_EQ(static_cast<int>(fan.vertices.size()), c.fanVertices) << c.name;
    for (int k = 0; k < c.fanVertices; ++k) {
      ASSERT_EQ(fan.vertices[k].x, static_cast<float>(2 * k)) << c.name << ", vertex " << k;
      ASSERT_EQ(fan.vertices[k].y, static_cast<float>(2 * k + 1)) << c.name << ", vertex " << k;
    }
  }
}

TEST(GraphicsDevice, PolygonVerticesGoThroughTheMatrixWithTheCurrentColour) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  device->SetMatrix(2, 0, 0, 2, 10, 10);
  device->SetColor(0, 255, 0);
  Array<float> verts(6);
  const float xy[6] = {0, 0, 4, 0, 0, 4};
  for (int i = 0; i < 6; ++i) verts[i] = xy[i];
  device->DrawPoly(verts);
  ASSERT_EQ(gl.draws.size(), 1u);
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  ASSERT_EQ(v.size(), 3u);
  // Doubled and moved by 10: (4, 0) becomes (18, 10) and (0, 4) becomes (10, 18).
  const float expected[3][2] = {{10, 10}, {18, 10}, {10, 18}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(v[k].x, expected[k][0]) << "vertex " << k;
    EXPECT_EQ(v[k].y, expected[k][1]) << "vertex " << k;
    EXPECT_EQ(colorOf(v[k]), (Rgba{0, 255, 0, 255})) << "vertex " << k;
  }
}

// -----------------------------------------------------------------------------------------------
// State calls

TEST(GraphicsDevice, ScissorConvertsToABottomLeftOriginOrSwitchesOff) {
  // OpenGL counts the scissor's y from the bottom, so it is the window height less y less h: 480 -
  // 20 - 50 = 410. The test is switched off only when the rectangle is exactly the window; one of
  // the same size at x = 1 is passed on as it is, without being cut to the window.
  struct Case {
    const char* name;
    int x, y, w, h;
    std::vector<std::string> calls;
  };
  static const Case kCases[] = {
      {"inner rectangle", 10, 20, 100, 50,
       {"glEnable(GL_SCISSOR_TEST)", "glScissor(10, 410, 100, 50)"}},
      {"the whole window switches it off", 0, 0, kWindowWidth, kWindowHeight,
       {"glDisable(GL_SCISSOR_TEST)"}},
      {"one row short of the window", 0, 0, kWindowWidth, kWindowHeight - 1,
       {"glEnable(GL_SCISSOR_TEST)", "glScissor(0, 1, 640, 479)"}},
      {"offset window-sized rectangle", 1, 0, kWindowWidth, kWindowHeight,
       {"glEnable(GL_SCISSOR_TEST)", "glScissor(1, 0, 640, 480)"}},
      {"empty rectangle", 5, 5, 0, 0, {"glEnable(GL_SCISSOR_TEST)", "glScissor(5, 475, 0, 0)"}},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    device->SetScissor(c.x, c.y, c.w, c.h);
    EXPECT_EQ(gl.calls, c.calls) << c.name;
  }
}

TEST(GraphicsDevice, BlendOneIsAdditiveAndAnythingElsePremultipliedAlpha) {
  struct Case {
    const char* name;
    int blend;
    unsigned source, destination;
  };
  static const Case kCases[] = {
      {"additive", 1, kGlOne, kGlOne},
      {"alpha", 0, kGlOne, kGlOneMinusSrcAlpha},
      {"other values are alpha", 2, kGlOne, kGlOneMinusSrcAlpha},
      {"negative is alpha", -1, kGlOne, kGlOneMinusSrcAlpha},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    gxtkGraphics* device = readyDevice(gl);
    device->SetBlend(c.blend);
    // The recording notes the blend factors with each draw, so a rect is needed to show which ones
    // are in force.
    device->DrawRect(0, 0, 1, 1);
    device->Flush();
    // Only SetBlend sets the factors; the flush does not set them again.
    EXPECT_EQ(gl.CallCount("glBlendFunc"), 1) << c.name;
    ASSERT_EQ(gl.draws.size(), 1u) << c.name;
    EXPECT_EQ(gl.draws[0].blendSource, c.source) << c.name;
    EXPECT_EQ(gl.draws[0].blendDestination, c.destination) << c.name;
  }
}

TEST(GraphicsDevice, ClearSetsTheColourScaledTo1AndClearsTheColourBuffer) {
  RecordingGl gl;
  gxtkGraphics* device = readyDevice(gl);
  // Components go from 0 .. 255 to 0 .. 1, so 51 becomes 51 / 255 = 0.2; the clear's alpha is 1.
  device->Clear(255, 51, 0);
  const std::vector<std::string> expected = {"glClearColor(1, 0.2, 0, 1)",
                                             "glClear(GL_COLOR_BUFFER_BIT)"};
  EXPECT_EQ(gl.calls, expected);
  // The log holds the colour as text, so the number itself is compared as well, within float
  // rounding.
  EXPECT_FLOAT_EQ(gl.clearColor[1], 0.2f);
}

}  // namespace
