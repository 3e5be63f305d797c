// The OpenGL ES 2.0 drawing backend: programs and buffers, the held-back quads, and the calls of
// the device.
#include "host/gles2/gles2_draw_backend.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Attribute locations, bound before linking.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;
constexpr GLuint kColorAttribute = 2;
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
// Vertices the vertex buffer holds: the quads of the whole index list, more than any other batch.
constexpr int kBufferVertices = kQuadListQuads * kVerticesPerQuad;
static_assert(kBufferVertices >= kGraphicsMaxVertices, "every batch fits the vertex buffer");

// Held quads go up in the smallest record that keeps their values: the upload and the vertex fetch
// are most of a frame in a browser's software WebGL. Coloured quads need no texture coordinates.
// Textured quads send theirs as 16-bit counts of 1/32768 when every one is such a count below 2:
// every texel edge of a texture up to 32768 texels wide is, since surfaces are made a power of two
// wide and high. Positions go as signed 16-bit counts of 1/8 pixel when every one is such a count
// (whole, half, quarter and eighth pixels within 4096 of the origin, as most drawing is). Other
// textured quads, and points, lines and fans, keep the device's own record. The units are powers
// of two, so the shaders turn the counts back into exactly the device's values.
struct ColouredVertex {
  float x, y;
  uint32_t color;
};
static_assert(sizeof(ColouredVertex) == 12, "coloured records are 12 bytes");

struct ShortColouredVertex {
  int16_t x, y;  // in 1/8ths of a pixel
  uint32_t color;
};
static_assert(sizeof(ShortColouredVertex) == 8, "short coloured records are 8 bytes");

struct TexturedVertex {
  float x, y;
  uint16_t u, v;  // in 1/32768ths
  uint32_t color;
};
static_assert(sizeof(TexturedVertex) == 16, "textured records are 16 bytes");

struct ShortTexturedVertex {
  int16_t x, y;   // in 1/8ths of a pixel
  uint16_t u, v;  // in 1/32768ths
  uint32_t color;
};
static_assert(sizeof(ShortTexturedVertex) == 12, "short textured records are 12 bytes");

// The records, narrowest first within each of the two families: a quad that fits a record fits
// every wider one of its family, so held quads take in later ones of any narrower record.
enum class Layout : uint8_t { None, ShortColoured, Coloured, ShortTextured, Textured, Device };

// Each layout's record: its size and the types of its position and texture coordinates (0: none).
// Every record holds the position first, the texture coordinates next and the colour's 4 bytes
// last, so the attributes' offsets follow from these. Indexed by Layout; None is never drawn.
struct Record {
  GLsizei size;
  GLenum positionType;
  GLenum texCoordType;
};
constexpr Record kRecords[] = {
    {sizeof(GraphicsVertex), GL_FLOAT, GL_FLOAT},
    {sizeof(ShortColouredVertex), GL_SHORT, 0},
    {sizeof(ColouredVertex), GL_FLOAT, 0},
    {sizeof(ShortTexturedVertex), GL_SHORT, GL_UNSIGNED_SHORT},
    {sizeof(TexturedVertex), GL_FLOAT, GL_UNSIGNED_SHORT},
    {sizeof(GraphicsVertex), GL_FLOAT, GL_FLOAT},
};
static_assert(sizeof(kRecords) / sizeof(Record) == size_t(Layout::Device) + 1, "a record a layout");
static_assert(offsetof(ShortColouredVertex, color) == sizeof(ShortColouredVertex) - 4 &&
                  offsetof(ColouredVertex, color) == sizeof(ColouredVertex) - 4 &&
                  offsetof(ShortTexturedVertex, color) == sizeof(ShortTexturedVertex) - 4 &&
                  offsetof(TexturedVertex, color) == sizeof(TexturedVertex) - 4 &&
                  offsetof(GraphicsVertex, color) == sizeof(GraphicsVertex) - 4,
              "colours come last");
static_assert(offsetof(ShortTexturedVertex, u) == 2 * sizeof(int16_t) &&
                  offsetof(TexturedVertex, u) == 2 * sizeof(float) &&
                  offsetof(GraphicsVertex, u) == 2 * sizeof(float),
              "texture coordinates follow the position");

const Record& recordOf(Layout layout) {
  return kRecords[static_cast<int>(layout)];
}

union HeldVertices {
  GraphicsVertex device[kBufferVertices];
  ColouredVertex coloured[kBufferVertices];
  ShortColouredVertex shortColoured[kBufferVertices];
  TexturedVertex textured[kBufferVertices];
  ShortTexturedVertex shortTextured[kBufferVertices];
};

constexpr uint32_t kOpaqueAlpha = 0xFF;     // the colour's top byte is its alpha
constexpr float kTexCoordUnits = 32768.0f;  // a record's u and v units in one
constexpr float kLargestTexCoordCount = 65535.0f;
constexpr float kPositionUnits = 8.0f;  // a short record's x and y units in one pixel
constexpr float kSmallestPositionCount = -32768.0f;
constexpr float kLargestPositionCount = 32767.0f;

// Window pixels (y down) to clip space: scale = (2 / width, 2 / height). The coloured program's
// vertices carry no texture coordinates: none are read, and none are interpolated.
const char* const kColouredVertexShader =
    "attribute vec2 position;\n"
    "attribute vec4 color;\n"
    "uniform vec2 scale;\n"
    "uniform float positionUnit;\n"
    "varying vec4 vColor;\n"
    "void main() {\n"
    "  vec2 pixel = position * positionUnit;\n"
    "  gl_Position = vec4(pixel.x * scale.x - 1.0, 1.0 - pixel.y * scale.y, 0.0, 1.0);\n"
    "  gl_PointSize = 1.0;\n"
    "  vColor = color;\n"
    "}\n";

const char* const kTexturedVertexShader =
    "attribute vec2 position;\n"
    "attribute vec2 texCoord;\n"
    "attribute vec4 color;\n"
    "uniform vec2 scale;\n"
    "uniform float positionUnit;\n"
    "uniform float texCoordUnit;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vTexCoord;\n"
    "void main() {\n"
    "  vec2 pixel = position * positionUnit;\n"
    "  gl_Position = vec4(pixel.x * scale.x - 1.0, 1.0 - pixel.y * scale.y, 0.0, 1.0);\n"
    "  gl_PointSize = 1.0;\n"
    "  vColor = color;\n"
    "  vTexCoord = texCoord * texCoordUnit;\n"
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
  GLint positionUnit;     // uniform location
  float positionUnitSet;  // its value, 0 before the first upload
  GLint texCoordUnit;     // uniform location, -1 in the coloured program
  float texCoordUnitSet;  // its value, 0 before the first upload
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
  Layout boundLayout;  // the record the attribute pointers read; None at each frame's start
  BlendMode blendMode;
  bool blending;  // GL_BLEND is on
  // The quads held back: heldQuads of them in held, all in heldLayout with heldTexture (the
  // coloured records mean untextured); heldOpaque when every one of them is coloured with alpha 1.
  int heldQuads;
  Layout heldLayout;
  bool heldOpaque;
  unsigned heldTexture;
  HeldVertices held;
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

bool makeProgram(Program& program, const char* vertexSource, const char* fragmentSource) {
  GLuint vertexShader = compileShader(GL_VERTEX_SHADER, "", vertexSource);
  GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, kFragmentPrecision, fragmentSource);
  if (vertexShader == 0 || fragmentShader == 0) {
    if (vertexShader != 0)
      glDeleteShader(vertexShader);
    if (fragmentShader != 0)
      glDeleteShader(fragmentShader);
    return false;
  }
  GLuint name = glCreateProgram();
  glAttachShader(name, vertexShader);
  glAttachShader(name, fragmentShader);
  glBindAttribLocation(name, kPositionAttribute, "position");
  glBindAttribLocation(name, kTexCoordAttribute, "texCoord");
  glBindAttribLocation(name, kColorAttribute, "color");
  glLinkProgram(name);
  glDeleteShader(vertexShader);  // both freed with the program
  glDeleteShader(fragmentShader);
  GLint linked = GL_FALSE;
  glGetProgramiv(name, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(name);
    return false;
  }
  program.name = name;
  program.scale = glGetUniformLocation(name, "scale");
  program.frameVersion = 0;
  program.positionUnit = glGetUniformLocation(name, "positionUnit");
  program.positionUnitSet = 0;
  program.texCoordUnit = glGetUniformLocation(name, "texCoordUnit");
  program.texCoordUnitSet = 0;
  GLint image = glGetUniformLocation(name, "image");
  if (image >= 0) {
    glUseProgram(name);
    glUniform1i(image, 0);  // texture unit 0, the only one in use
  }
  return true;
}

void makeObjects() {
  state.made = true;
  bool built = makeProgram(state.coloured, kColouredVertexShader, kColouredFragmentShader) &&
               makeProgram(state.textured, kTexturedVertexShader, kTexturedFragmentShader);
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
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(HeldVertices)), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.quadIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kQuadListIndices * sizeof(uint16_t)),
               QuadIndexList(), GL_STATIC_DRAW);
}

// ---- Drawing ----

// For held quads: coloured ones always fit a coloured record, so the device's record means
// textured there.
bool isTextured(Layout layout) {
  return layout >= Layout::ShortTextured;
}

// Sets a unit uniform of the program in use when it differs from the value last set.
void setUnit(GLint location, float& set, float unit) {
  if (set != unit) {
    glUniform1f(location, unit);
    set = unit;
  }
}

// Picks the program for the batch and binds its texture; false when nothing can be drawn.
// Positions and texture coordinates count in the layout's units.
bool prepare(bool textured, unsigned texture, Layout layout) {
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
  setUnit(program.positionUnit, program.positionUnitSet,
          recordOf(layout).positionType == GL_SHORT ? 1.0f / kPositionUnits : 1.0f);
  if (textured) {
    setUnit(program.texCoordUnit, program.texCoordUnitSet,
            layout == Layout::Device ? 1.0f : 1.0f / kTexCoordUnits);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  return true;
}

// Points the attributes at the layout's records, from the start of the vertex buffer.
void useLayout(Layout layout) {
  if (state.boundLayout == layout)
    return;
  state.boundLayout = layout;
  const Record& record = recordOf(layout);
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glVertexAttribPointer(kPositionAttribute, 2, record.positionType, GL_FALSE, record.size, at(0));
  if (record.texCoordType == 0) {
    glDisableVertexAttribArray(kTexCoordAttribute);  // the coloured program reads none
  } else {
    size_t positionBytes =
        record.positionType == GL_SHORT ? 2 * sizeof(int16_t) : 2 * sizeof(float);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glVertexAttribPointer(kTexCoordAttribute, 2, record.texCoordType, GL_FALSE, record.size,
                          at(positionBytes));
  }
  glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, record.size,
                        at(size_t(record.size) - sizeof(uint32_t)));
}

// Blending on or off. Opaque colour over anything under the alpha mode is the colour itself, so
// opaque coloured quads are drawn without it: the same pixels, without reading the frame's.
void useBlending(bool on) {
  if (state.blending == on)
    return;
  state.blending = on;
  if (on) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
}

// Records go to the start of the vertex buffer, the used part only.
void upload(const void* records, int count, size_t recordSize) {
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count) * GLsizeiptr(recordSize), records);
}

void drawHeld() {
  if (state.heldQuads == 0)
    return;
  int quads = state.heldQuads;
  state.heldQuads = 0;
  Layout layout = state.heldLayout;
  if (!prepare(isTextured(layout), state.heldTexture, layout))
    return;
  useBlending(!(state.heldOpaque && state.blendMode == BlendMode::Alpha));
  useLayout(layout);
  upload(&state.held, quads * kVerticesPerQuad, size_t(recordOf(layout).size));
  glDrawElements(GL_TRIANGLES, quads * kIndicesPerQuad, GL_UNSIGNED_SHORT, nullptr);
}

// True when a record holds the count exactly: a whole number from smallest to largest. Written so
// that NaN fails.
bool fitsCount(float count, float smallest, float largest) {
  return count >= smallest && count <= largest && count == std::floor(count);
}

// The units are powers of two, so the products are exact.
bool fitsTexCoord(float coordinate) {
  return fitsCount(coordinate * kTexCoordUnits, 0.0f, kLargestTexCoordCount);
}

bool fitsPosition(float coordinate) {
  return fitsCount(coordinate * kPositionUnits, kSmallestPositionCount, kLargestPositionCount);
}

// The narrowest record a quad batch fits: see ColouredVertex.
Layout layoutOf(const DrawBatch& batch) {
  if (batch.textured) {
    for (int i = 0; i < batch.vertexCount; ++i) {
      if (!fitsTexCoord(batch.vertices[i].u) || !fitsTexCoord(batch.vertices[i].v))
        return Layout::Device;
    }
  }
  bool shortPositions = true;
  for (int i = 0; i < batch.vertexCount && shortPositions; ++i)
    shortPositions = fitsPosition(batch.vertices[i].x) && fitsPosition(batch.vertices[i].y);
  if (batch.textured)
    return shortPositions ? Layout::ShortTextured : Layout::Textured;
  return shortPositions ? Layout::ShortColoured : Layout::Coloured;
}

// True when quads that fit the record narrow can be held in the record held: the same family, and
// held as wide or wider.
bool holdsAlso(Layout held, Layout narrow) {
  return isTextured(held) == isTextured(narrow) && held >= narrow;
}

int16_t positionOf(float coordinate) {
  return static_cast<int16_t>(coordinate * kPositionUnits);
}

uint16_t texCoordOf(float coordinate) {
  return static_cast<uint16_t>(coordinate * kTexCoordUnits);
}

// Appends count vertices at held vertex first in the layout; true when every colour is opaque.
bool appendHeld(Layout layout, const GraphicsVertex* from, int first, int count) {
  uint32_t alphas = kOpaqueAlpha;
  switch (layout) {
    case Layout::ShortColoured: {
      ShortColouredVertex* to = &state.held.shortColoured[first];
      for (int i = 0; i < count; ++i) {
        to[i] = {positionOf(from[i].x), positionOf(from[i].y), from[i].color};
        alphas &= from[i].color >> 24;
      }
      return alphas == kOpaqueAlpha;
    }
    case Layout::Coloured: {
      ColouredVertex* to = &state.held.coloured[first];
      for (int i = 0; i < count; ++i) {
        to[i] = {from[i].x, from[i].y, from[i].color};
        alphas &= from[i].color >> 24;
      }
      return alphas == kOpaqueAlpha;
    }
    case Layout::ShortTextured: {
      ShortTexturedVertex* to = &state.held.shortTextured[first];
      for (int i = 0; i < count; ++i) {
        to[i] = {positionOf(from[i].x), positionOf(from[i].y), texCoordOf(from[i].u),
                 texCoordOf(from[i].v), from[i].color};
      }
      return false;
    }
    case Layout::Textured: {
      TexturedVertex* to = &state.held.textured[first];
      for (int i = 0; i < count; ++i) {
        to[i] = {from[i].x, from[i].y, texCoordOf(from[i].u), texCoordOf(from[i].v), from[i].color};
      }
      return false;
    }
    default:
      std::memcpy(static_cast<void*>(&state.held.device[first]), from,
                  size_t(count) * sizeof(GraphicsVertex));
      return false;
  }
}

// Holds the batch's quads with those held, in their record when it is as wide as the batch needs,
// so that a batch that fits a narrower record does not split the draw; otherwise draws the held
// quads first.
void holdQuads(const DrawBatch& batch) {
  int quads = batch.vertexCount / kVerticesPerQuad;
  Layout layout = layoutOf(batch);
  if (state.heldQuads > 0) {
    if (holdsAlso(state.heldLayout, layout) && batch.texture == state.heldTexture &&
        state.heldQuads + quads <= kQuadListQuads) {
      layout = state.heldLayout;
    } else {
      drawHeld();
    }
  }
  bool opaque = appendHeld(layout, batch.vertices, state.heldQuads * kVerticesPerQuad,
                           quads * kVerticesPerQuad);
  state.heldOpaque = (state.heldQuads == 0 || state.heldOpaque) && opaque;
  state.heldQuads += quads;
  state.heldLayout = layout;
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
  state.blending = true;
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // colours are premultiplied by alpha
  state.blendMode = BlendMode::Alpha;
  if (state.broken)
    return;
  // Every batch's records start at the start of the one vertex buffer; useLayout points the
  // attributes at them.
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.quadIndexBuffer);
  glEnableVertexAttribArray(kPositionAttribute);
  glEnableVertexAttribArray(kColorAttribute);
  state.boundLayout = Layout::None;
}

void clear(float red, float green, float blue) {
  drawHeld();
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void setBlend(BlendMode mode) {
  drawHeld();
  glBlendFunc(GL_ONE, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  state.blendMode = mode;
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
      if (!prepare(batch.textured, batch.texture, Layout::Device))
        return;
      useBlending(true);
      useLayout(Layout::Device);
      upload(batch.vertices, batch.vertexCount, sizeof(GraphicsVertex));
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
