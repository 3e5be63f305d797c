// RecordingGl: a fake OpenGL for tests. While one exists, glApi (host/gl_api.h) is its table:
// every call is logged instead of reaching a driver, draw calls keep a copy of the vertices they
// read, and the fake keeps the small state a draw depends on (capabilities, bound texture, blend
// function, scissor box, texture names). Destroying it puts back the table that was there before.
//
// Use:
//   RecordingGl gl;                                  // installs itself into glApi
//   gxtkGraphics* device = new gxtkGraphics;
//   device->width = 640; device->height = 480;
//   device->BeginRender(); device->DrawRect(10, 20, 8, 8); device->EndRender();
//   ASSERT_EQ(gl.draws.size(), 1u);
//   EXPECT_EQ(gl.draws[0].mode, kGlTriangles);
//   EXPECT_EQ(gl.draws[0].vertices[2].x, 18.0f);     // quad corners in the order they were written
//   EXPECT_EQ(gl.CallCount("glScissor"), 0);
//   gl.FailTexImages(1);                             // next glTexImage2D: GL_OUT_OF_MEMORY
//
// Vertices are read at the draw call through the pointers last given to glVertexPointer,
// glTexCoordPointer and glColorPointer, for the arrays whose client state is enabled (float
// positions and texture coordinates, unsigned-byte colours; other layouts read as zeros).
// Not provided: rasterising, matrices, texture contents beyond the recorded uploads, more than one
// RecordingGl at a time.
#pragma once

#include "host/gl_api.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One vertex as a draw call read it.
struct RecordedVertex {
  float x, y;                        // glVertexPointer, first two components
  float u, v;                        // glTexCoordPointer, first two components
  uint8_t red, green, blue, alpha;   // glColorPointer; alpha 255 for three-component colours
};

// One glDrawArrays or glDrawElements call, with the state it drew under.
struct RecordedDraw {
  bool indexed;                // glDrawElements; otherwise glDrawArrays
  unsigned mode;               // kGlPoints, kGlLines, kGlTriangles, kGlTriangleFan, ...
  int first;                   // glDrawArrays: first vertex; 0 for glDrawElements
  int count;                   // glDrawArrays: vertex count; glDrawElements: index count
  unsigned indexType;          // glDrawElements: kGlUnsignedShort, ...; 0 for glDrawArrays
  bool texturing;              // GL_TEXTURE_2D was enabled
  unsigned texture;            // the name bound to GL_TEXTURE_2D
  bool blending;               // GL_BLEND was enabled
  unsigned blendSource, blendDestination;
  bool scissorTest;            // GL_SCISSOR_TEST was enabled
  std::vector<uint32_t> indices;         // glDrawElements: the indices read, in order
  // glDrawArrays: the records first .. first+count-1; glDrawElements: records 0 .. largest index.
  // Empty when keepVertices is false.
  std::vector<RecordedVertex> vertices;
};

// One glTexImage2D (allocation) or glTexSubImage2D (upload) call.
struct RecordedTexImage {
  unsigned texture;            // the name bound to GL_TEXTURE_2D at the call
  int level;
  int x, y;                    // upload offset; 0 for allocations
  int width, height;
  int internalFormat;          // allocations only; 0 for uploads
  unsigned format, type;
  bool failed;                 // an allocation refused through FailTexImages
  // Uploads of GL_UNSIGNED_BYTE data: the pixels read with the unpack alignment in force, stored
  // tightly packed, rows in the order given. Empty for allocations and null data.
  std::vector<uint8_t> pixels;
};

class RecordingGl {
 public:
  RecordingGl();
  ~RecordingGl();
  RecordingGl(const RecordingGl&) = delete;
  RecordingGl& operator=(const RecordingGl&) = delete;

  // Makes the next glGetError report error (OpenGL keeps the first error until it is read).
  void SetError(unsigned error);
  // Makes the next count glTexImage2D calls fail: nothing is allocated and the error flag becomes
  // GL_OUT_OF_MEMORY, as a driver refusing the size would do.
  void FailTexImages(int count);

  // Number of logged calls to function, given by its OpenGL name ("glScissor").
  int CallCount(const std::string& function) const;
  bool IsEnabled(unsigned capability) const;
  // Forgets the call log, draws and texture images; the state and texture names stay.
  void ClearLog();

  // Every call in order, written like "glScissor(10, 410, 100, 50)" or
  // "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT)" (pointers are left out).
  std::vector<std::string> calls;
  std::vector<RecordedDraw> draws;
  std::vector<RecordedTexImage> allocations;  // glTexImage2D calls
  std::vector<RecordedTexImage> uploads;      // glTexSubImage2D calls

  // False: draws keep no vertices or indices (cheaper, for large counts).
  bool keepVertices = true;

  // State as the calls left it. OpenGL's initial values unless noted.
  unsigned boundTexture = 0;
  unsigned blendSource = kGlOne, blendDestination = kGlZero;
  int scissorBox[4] = {0, 0, 0, 0};
  float clearColor[4] = {0, 0, 0, 0};
  int viewport[4] = {0, 0, 0, 0};
  int unpackAlignment = 4;
  // Texture names are handed out from 1 upwards and never reused.
  std::set<unsigned> liveTextures;
  int texturesCreated = 0;
  int texturesDeleted = 0;  // names that were live when deleted

 private:
  friend struct RecordingGlCalls;
  struct ArrayPointer {
    bool enabled = false;
    int size = 0;
    unsigned type = 0;
    int stride = 0;
    const void* pointer = nullptr;
  };

  void RecordDraw(bool indexed, unsigned mode, int first, int count, unsigned indexType,
                  const void* indices);
  RecordedVertex ReadVertex(uint32_t index) const;

  GlApi saved_;
  std::set<unsigned> enabled_;
  ArrayPointer vertexArray_, texCoordArray_, colorArray_;
  unsigned errorFlag_ = kGlNoError;
  int failingTexImages_ = 0;
  unsigned nextTexture_ = 1;
};
