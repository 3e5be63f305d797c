// The OpenGL 1.1 drawing backend: each call of the device carried out as the OpenGL 1.1 calls it
// stands for, through glApi.
#include "host/gl11/gl11_draw_backend.h"

#include "host/gl_api.h"

namespace {

constexpr int kIndicesPerQuad = 6;
constexpr int kVerticesPerQuad = 4;

void beginFrame(int width, int height, const GraphicsVertex* vertices) {
  glApi.Viewport(0, 0, width, height);
  glApi.MatrixMode(kGlProjection);
  glApi.LoadIdentity();
  // Pixel units with the origin at the top-left corner and y downwards.
  glApi.Ortho(0.0, width, height, 0.0, -1.0, 1.0);
  glApi.MatrixMode(kGlModelView);
  glApi.LoadIdentity();
  constexpr int kStride = sizeof(GraphicsVertex);
  glApi.EnableClientState(kGlVertexArray);
  glApi.VertexPointer(2, kGlFloat, kStride, &vertices[0].x);
  glApi.EnableClientState(kGlTextureCoordArray);
  glApi.TexCoordPointer(2, kGlFloat, kStride, &vertices[0].u);
  glApi.EnableClientState(kGlColorArray);
  glApi.ColorPointer(4, kGlUnsignedByte, kStride, &vertices[0].color);
  glApi.Enable(kGlBlend);
  glApi.BlendFunc(kGlOne, kGlOneMinusSrcAlpha);  // colours are premultiplied by alpha
  glApi.Disable(kGlTexture2D);
}

void clear(float red, float green, float blue) {
  glApi.ClearColor(red, green, blue, 1.0f);
  glApi.Clear(kGlColorBufferBit);
}

void setBlend(BlendMode mode) {
  if (mode == BlendMode::Additive) {
    glApi.BlendFunc(kGlOne, kGlOne);
  } else {
    glApi.BlendFunc(kGlOne, kGlOneMinusSrcAlpha);
  }
}

void setScissor(bool clipped, int x, int y, int width, int height) {
  if (clipped) {
    glApi.Enable(kGlScissorTest);
    glApi.Scissor(x, y, width, height);
  } else {
    glApi.Disable(kGlScissorTest);
  }
}

// The client arrays point at the device's vertex array since BeginFrame, where every batch lies.
void draw(const DrawBatch& batch) {
  if (batch.textured) {
    glApi.Enable(kGlTexture2D);
    glApi.BindTexture(kGlTexture2D, batch.texture);
  }
  switch (batch.kind) {
    case BatchKind::Points:
      glApi.DrawArrays(kGlPoints, 0, batch.vertexCount);
      break;
    case BatchKind::Lines:
      glApi.DrawArrays(kGlLines, 0, batch.vertexCount);
      break;
    case BatchKind::Quads:
      glApi.DrawElements(kGlTriangles, batch.vertexCount / kVerticesPerQuad * kIndicesPerQuad,
                         kGlUnsignedShort, QuadIndexList());
      break;
    case BatchKind::Fan:
      glApi.DrawArrays(kGlTriangleFan, 0, batch.vertexCount);
      break;
    default:
      break;  // no batch of another kind exists
  }
  if (batch.textured)
    glApi.Disable(kGlTexture2D);
}

void endFrame() {}

}  // namespace

const DrawBackend gl11DrawBackend = {beginFrame, clear, setBlend, setScissor, draw, endFrame};
