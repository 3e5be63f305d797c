// DrawBackend: what a drawing backend provides to the graphics device. gxtkGraphics
// (host/graphics_device.h) turns the primitives into batches of 20-byte vertices; a backend takes
// each finished batch and puts it on the screen with whatever API it speaks. Two exist:
//   host/gl11/gl11_draw_backend.cpp    OpenGL 1.1 client arrays, through the call table glApi
//                                      (host/gl_api.h); the desktop's.
//   host/gles2/gles2_draw_backend.cpp  OpenGL ES 2.0 (WebGL 1 in a browser): its own shaders, one
//                                      vertex buffer, the static quad index buffer; the web's.
// The backend in use is drawBackend, chosen by the platform's host/<platform>/gl_api.cpp along
// with glApi (through which surfaces and glyph pages make their textures). Tests swap it.
//
// The device calls, once per frame (each call comes after the pending batch has gone to Draw):
//   BeginFrame(width, height, vertices)   viewport and pixel projection, top-left origin, y down;
//                                         alpha blending of premultiplied colours, no scissor.
//                                         vertices is the device's vertex array, where every
//                                         batch of the frame starts.
//   Clear(r, g, b) / SetBlend(mode) / SetScissor(clipped, x, y, w, h)   whenever the game asks;
//   Draw(batch)                           once per batch: its kind, its vertices (always from
//                                         the start of the array), their count, and the texture;
//   EndFrame()                            after the last batch: everything asked for is drawn.
// Blending and scissor span many batches, so they arrive when they change rather than with every
// batch: each batch is drawn under the blend and scissor last set, as it was asked for.
//
// What a backend must do: draw every batch as OpenGL 1.1 would with the device's vertices
// (colours are bytes red, green, blue, alpha, already premultiplied; a texture modulates the
// colour; points are one pixel), and leave nothing undrawn after EndFrame or before a Clear. It
// may hold batches back and join them (the OpenGL ES 2.0 backend does, to draw fewer, larger
// batches), provided the picture is the same. It allocates nothing per frame.
//
// Adding a backend: one new file pair beside these two (host/<api>/<api>_draw_backend.*) that
// fills a DrawBackend, its line in the platform's source list (cmake/HurlbaneSources.cmake), and
// the platform's gl_api.cpp pointing drawBackend at it: three files, none of the device's. (While
// the seam sat at OpenGL 1.1 calls, a backend had to emulate all of gl_api.h's fixed-function
// calls and recognise the device's index lists.)
#pragma once

#include <cstdint>

// The kinds of batch; the values are the OpenGL primitive modes they draw with (quads as pairs
// of triangles).
enum class BatchKind : int32_t { None = 0, Points = 1, Lines = 2, Quads = 4, Fan = 5 };

// One vertex as the device writes it and a backend reads it: 20 bytes, no padding.
struct GraphicsVertex {
  float x, y;      // window pixels, y down
  float u, v;      // texture coordinates
  uint32_t color;  // bytes red, green, blue, alpha (premultiplied)
};
static_assert(sizeof(GraphicsVertex) == 20, "backends read 20-byte vertex records");

constexpr int kGraphicsMaxVertices = 1024;  // one batch's worth; every batch starts at vertex 0
constexpr int kGraphicsMaxQuads = kGraphicsMaxVertices / 4;
constexpr int kGraphicsMaxLines = kGraphicsMaxVertices / 2;

// The quad index list: triangles (0, 1, 2) and (0, 2, 3) of each quad's corners in the order the
// device writes them, then the same for the next four vertices. Made once; covers kQuadListQuads
// quads, enough for 16-bit indices to address every vertex.
constexpr int kQuadListQuads = 4096;
constexpr int kQuadListIndices = kQuadListQuads * 6;
const uint16_t* QuadIndexList();

// SetBlend's modes: colour plus destination times one minus source alpha, or colour added.
enum class BlendMode : int32_t { Alpha = 0, Additive = 1 };

// One batch as the device hands it over.
struct DrawBatch {
  BatchKind kind;
  const GraphicsVertex* vertices;  // vertexCount records; the device's array, from its start
  int32_t vertexCount;             // 4 per quad, 2 per line, 1 per point, all of a fan
  bool textured;                   // drawn with texture (even when it is 0, a discarded one)
  unsigned texture;
};

struct DrawBackend {
  void (*BeginFrame)(int width, int height, const GraphicsVertex* vertices);
  void (*Clear)(float red, float green, float blue);  // components 0 .. 1, alpha 1
  void (*SetBlend)(BlendMode mode);
  // A rectangle in window pixels with a bottom-left origin, or (clipped false) none.
  void (*SetScissor)(bool clipped, int x, int y, int width, int height);
  void (*Draw)(const DrawBatch& batch);
  void (*EndFrame)();
};

// The backend in use; the platform's choice until someone assigns another.
extern const DrawBackend* drawBackend;
