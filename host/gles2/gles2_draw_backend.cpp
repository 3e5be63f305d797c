// The OpenGL ES 2.0 drawing backend: programs and buffers, the held-back quads, and the calls of
// the device.
#include "host/gles2/gles2_draw_backend.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstring>

namespace {

// Attribute locations, bound before linking.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;
constexpr GLuint kColorAttribute = 2;
constexpr GLsizei kStride = sizeof(GraphicsVertex);
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
// Vertices the vertex buffer holds: the quads of the whole index list, more than any other batch.
constexpr int kBufferVertices = kQuadListQuads * kVerticesPerQuad;
static_assert(kBufferVertices >= kGraphicsMaxVertices, "every batch fits the vertex buffer");

// Window pixels (y down) to clip space: scale = (2 / width, 2 / height).
const char* const kVertexShader =
    "attribute vec2 position;\n"
    "attribute vec2 texCoord;\n"
    "attribute vec4 color;\n"
    "uniform vec2 scale;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vTexCoord;\n"
    "void main() {\n"
    "  gl_Position = vec4(position.x * scale.x - 1.0, 1.0 - position.y * scale.y, 0.0, 1.0);\n"
    "  gl_PointSize = 1.0;\n"
    "  vColor = color;\n"
    "  vTexCoord = texCoord;\n"
    "}\n";

// Texture coordinates need more than half precision on large textures where it exists.
const char* const kFragmentPrecision =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n";

const char* const kColouredFragmentShader =
    "varying vec4 vColor;\n"
    "void main() { gl_FragColor = vColor; }\n";

// The texel modulates the colour. Luminance textures sample as (L, L, L, 1) and RGB ones with
// alpha 1.
const char* const kTexturedFragmentShader =
    "uniform sampler2D image;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vTexCoord;\n"
    "void main() { gl_FragColor = vColor * texture2D(image, vTexCoord); }\n";

struct Program {
  GLuint name;
  GLint scale;            // uniform location
  unsigned frameVersion;  // the State::frameVersion whose scale was last uploaded
};

// Everything the backend keeps, for the current context.
struct State {
  bool made;
  bool broken;  // the shaders failed to build: nothing is drawn
  Program coloured, textured;
  const Program* current;
  GLuint vertexBuffer;
  GLuint quadIndexBuffer;
  float scaleX, scaleY;
  unsigned frameVersion;  // grows whenever the frame's size changes
  int width, height;
  // The quads held back: heldQuads of them in held, all textured alike.
  int heldQuads;
  bool heldTextured;
  unsigned heldTexture;
  GraphicsVertex held[kBufferVertices];
};

State state;

// ---- Objects ----

GLuint compileShader(GLenum kind, const char* precision, const char* source) {
  GLuint shader = glCreateShader(kind);
  const char* parts[] = {precision, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool makeProgram(Program& program, GLuint vertexShader, const char* fragmentSource) {
  GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, kFragmentPrecision, fragmentSource);
  if (vertexShader == 0 || fragmentShader == 0)
    return false;
  GLuint name = glCreateProgram();
  glAttachShader(name, vertexShader);
  glAttachShader(name, fragmentShader);
  glBindAttribLocation(name, kPositionAttribute, "position");
  glBindAttribLocation(name, kTexCoordAttribute, "texCoord");
  glBindAttribLocation(name, kColorAttribute, "color");
  glLinkProgram(name);
  glDeleteShader(fragmentShader);  // freed with the program
  GLint linked = GL_FALSE;
  glGetProgramiv(name, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(name);
    return false;
  }
  program.name = name;
  program.scale = glGetUniformLocation(name, "scale");
  program.frameVersion = 0;
  GLint image = glGetUniformLocation(name, "image");
  if (image >= 0) {
    glUseProgram(name);
    glUniform1i(image, 0);  // texture unit 0, the only one in use
  }
  return true;
}

void makeObjects() {
  state.made = true;
  GLuint vertexShader = compileShader(GL_VERTEX_SHADER, "", kVertexShader);
  bool built = makeProgram(state.coloured, vertexShader, kColouredFragmentShader) &&
               makeProgram(state.textured, vertexShader, kTexturedFragmentShader);
  if (vertexShader != 0)
    glDeleteShader(vertexShader);
  if (!built) {
    state.broken = true;
    return;
  }
  state.current = nullptr;
  glUseProgram(0);

  GLuint buffers[2];
  glGenBuffers(2, buffers);
  state.vertexBuffer = buffers[0];
  state.quadIndexBuffer = buffers[1];
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kBufferVertices) * kStride, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.quadIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kQuadListIndices * sizeof(uint16_t)),
               QuadIndexList(), GL_STATIC_DRAW);
}

// ---- Drawing ----

// Picks the program for the batch and binds its texture; false when nothing can be drawn.
bool prepare(bool textured, unsigned texture) {
  if (state.broken || !state.made)
    return false;
  Program& program = textured ? state.textured : state.coloured;
  if (state.current != &program) {
    glUseProgram(program.name);
    state.current = &program;
  }
  if (program.frameVersion != state.frameVersion) {
    glUniform2f(program.scale, state.scaleX, state.scaleY);
    program.frameVersion = state.frameVersion;
  }
  if (textured)
    glBindTexture(GL_TEXTURE_2D, texture);
  return true;
}

// Vertices go to the start of the vertex buffer, the used part only.
void upload(const GraphicsVertex* vertices, int count) {
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count) * kStride, vertices);
}

void drawHeld() {
  if (state.heldQuads == 0)
    return;
  int quads = state.heldQuads;
  state.heldQuads = 0;
  if (!prepare(state.heldTextured, state.heldTexture))
    return;
  upload(state.held, quads * kVerticesPerQuad);
  glDrawElements(GL_TRIANGLES, quads * kIndicesPerQuad, GL_UNSIGNED_SHORT, nullptr);
}

void holdQuads(const DrawBatch& batch) {
  int quads = batch.vertexCount / kVerticesPerQuad;
  if (state.heldQuads > 0 &&
      (batch.textured != state.heldTextured || batch.texture != state.heldTexture ||
       state.heldQuads + quads > kQuadListQuads)) {
    drawHeld();
  }
  std::memcpy(static_cast<void*>(&state.held[state.heldQuads * kVerticesPerQuad]), batch.vertices,
              size_t(quads) * kVerticesPerQuad * sizeof(GraphicsVertex));
  state.heldQuads += quads;
  state.heldTextured = batch.textured;
  state.heldTexture = batch.texture;
}

// ---- The device's calls ----

void beginFrame(int width, int height, const GraphicsVertex*) {
  drawHeld();
  if (!state.made)
    makeObjects();
  glViewport(0, 0, width, height);
  if (width != state.width || height != state.height) {
    state.width = width;
    state.height = height;
    state.scaleX = 2.0f / static_cast<float>(width);
    state.scaleY = 2.0f / static_cast<float>(height);
    state.frameVersion += 1;
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // colours are premultiplied by alpha
  if (state.broken)
    return;
  // One vertex layout for every batch, from the start of the one vertex buffer.
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.quadIndexBuffer);
  glEnableVertexAttribArray(kPositionAttribute);
  glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(GraphicsVertex, x)));
  glEnableVertexAttribArray(kTexCoordAttribute);
  glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(GraphicsVertex, u)));
  glEnableVertexAttribArray(kColorAttribute);
  glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                        reinterpret_cast<const void*>(offsetof(GraphicsVertex, color)));
}

void clear(float red, float green, float blue) {
  drawHeld();
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void setBlend(BlendMode mode) {
  drawHeld();
  glBlendFunc(GL_ONE, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void setScissor(bool clipped, int x, int y, int width, int height) {
  drawHeld();
  if (clipped) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

GLenum modeOf(BatchKind kind) {
  switch (kind) {
    case BatchKind::Points:
      return GL_POINTS;
    case BatchKind::Lines:
      return GL_LINES;
    default:
      return GL_TRIANGLE_FAN;
  }
}

void draw(const DrawBatch& batch) {
  if (batch.vertexCount <= 0)
    return;
  switch (batch.kind) {
    case BatchKind::Quads:
      holdQuads(batch);
      return;
    case BatchKind::Points:
    case BatchKind::Lines:
    case BatchKind::Fan:
      drawHeld();
      if (!prepare(batch.textured, batch.texture))
        return;
      upload(batch.vertices, batch.vertexCount);
      glDrawArrays(modeOf(batch.kind), 0, batch.vertexCount);
      return;
    default:
      return;  // no batch of another kind exists
  }
}

void endFrame() {
  drawHeld();
}

}  // namespace

const DrawBackend gles2DrawBackend = {beginFrame, clear, setBlend, setScissor, draw, endFrame};

void FlushGles2DrawBackend() {
  drawHeld();
}

void ResetGles2DrawBackend() {
  std::memset(static_cast<void*>(&state), 0, offsetof(State, held));
}
