// Gles2GlApi: the fixed-function state of the GlApi calls kept on the CPU, and each draw carried
// out with a vertex buffer, an index buffer and one of two shader programs.
#include "host/gles2/gles2_gl_api.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// ---- State ----

constexpr int kMatrixSize = 16;  // 4 x 4, column-major as OpenGL stores it
constexpr int kArrayCount = 3;   // vertex, colour, texture coordinates
// Attribute locations, bound before linking; also the indices of State::arrays.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 1;
constexpr GLuint kTexCoordAttribute = 2;
// Quads the static index buffer covers: four times the graphics device's largest batch, so that
// its batches always fit; longer quad lists are streamed like any other index list.
constexpr int kStaticQuads = 1024;
constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;
// The first vertex buffer's size in bytes: a full batch of the device's 20-byte records. It grows
// by doubling when a draw needs more.
constexpr GLsizeiptr kInitialVertexBytes = 1024 * 20;

const char* const kVertexShader =
    "attribute vec4 position;\n"
    "attribute vec4 color;\n"
    "attribute vec4 texCoord;\n"
    "uniform mat4 transform;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vTexCoord;\n"
    "void main() {\n"
    "  gl_Position = transform * position;\n"
    "  gl_PointSize = 1.0;\n"
    "  vColor = color;\n"
    "  vTexCoord = texCoord.xy;\n"
    "}\n";

// Texture coordinates need more than half precision on large textures where it exists.
const char* const kFragmentPrecision =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n";

const char* const kUntexturedFragmentShader =
    "varying vec4 vColor;\n"
    "varying vec2 vTexCoord;\n"
    "void main() { gl_FragColor = vColor; }\n";

// The fixed-function default texture environment: the texel modulates the colour. Luminance
// textures sample as (L, L, L, 1) and RGB ones with alpha 1, as there.
const char* const kTexturedFragmentShader =
    "uniform sampler2D image;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vTexCoord;\n"
    "void main() { gl_FragColor = vColor * texture2D(image, vTexCoord); }\n";

struct ClientArray {
  bool enabled;
  GLint size;
  GLenum type;
  GLsizei stride;  // as given: 0 means tightly packed
  const uint8_t* pointer;
};

// What glVertexAttribPointer was last told for one attribute, to skip repeating it.
struct AttributeBinding {
  bool enabled;
  GLint size;
  GLenum type;
  GLboolean normalized;
  GLsizei stride;
  uintptr_t offset;
};

struct Program {
  GLuint name;
  GLint transform;            // uniform location
  unsigned transformVersion;  // the State::transformVersion last uploaded
};

struct State {
  // Fixed-function state.
  float projection[kMatrixSize];
  float modelView[kMatrixSize];
  bool projectionSelected;
  unsigned transformVersion;  // grows whenever either matrix changes
  ClientArray arrays[kArrayCount];
  bool textureEnabled;
  GLenum pendingError;  // an error of an emulated call, reported before the driver's

  // Objects of the current context, made at the first draw.
  bool made;
  bool broken;  // the shaders failed to build: nothing is drawn
  Program untextured, textured;
  const Program* current;
  GLuint vertexBuffer;
  GLsizeiptr vertexBufferBytes;
  GLuint quadIndexBuffer, streamIndexBuffer;
  GLuint boundIndexBuffer;
  AttributeBinding bindings[kArrayCount];
};

uint16_t quadPattern[kStaticQuads * kQuadIndices];

void setIdentity(float* m) {
  for (int i = 0; i < kMatrixSize; ++i)
    m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The state before any call, as a new context has it.
State initialState() {
  State s;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  setIdentity(s.projection);
  setIdentity(s.modelView);
  s.transformVersion = 1;  // programs start at 0: the first draw uploads
  s.pendingError = GL_NO_ERROR;
  for (ClientArray& array : s.arrays) {
    array.size = 4;
    array.type = GL_FLOAT;
  }
  return s;
}

State state = initialState();

void recordError(GLenum error) {
  if (state.pendingError == GL_NO_ERROR)
    state.pendingError = error;
}

// m = m * other, both column-major.
void multiply(float* m, const double* other) {
  float result[kMatrixSize];
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += double(m[k * 4 + row]) * other[column * 4 + k];
      result[column * 4 + row] = static_cast<float>(sum);
    }
  }
  std::memcpy(m, result, sizeof result);
}

float* selectedMatrix() {
  return state.projectionSelected ? state.projection : state.modelView;
}

int arrayIndex(unsigned array) {
  switch (array) {
    case kGlVertexArray:
      return kPositionAttribute;
    case kGlColorArray:
      return kColorAttribute;
    case kGlTextureCoordArray:
      return kTexCoordAttribute;
    default:
      return -1;
  }
}

GLsizei typeBytes(GLenum type) {
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
      return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
      return 2;
    default:
      return 4;  // float; the pointer calls accept nothing else
  }
}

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
  glBindAttribLocation(name, kColorAttribute, "color");
  glBindAttribLocation(name, kTexCoordAttribute, "texCoord");
  glLinkProgram(name);
  glDeleteShader(fragmentShader);  // freed with the program
  GLint linked = GL_FALSE;
  glGetProgramiv(name, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(name);
    return false;
  }
  program.name = name;
  program.transform = glGetUniformLocation(name, "transform");
  program.transformVersion = 0;
  GLint image = glGetUniformLocation(name, "image");
  if (image >= 0) {
    glUseProgram(name);
    glUniform1i(image, 0);  // texture unit 0, the only one the table binds
  }
  return true;
}

void makeObjects() {
  state.made = true;
  GLuint vertexShader = compileShader(GL_VERTEX_SHADER, "", kVertexShader);
  bool built = makeProgram(state.untextured, vertexShader, kUntexturedFragmentShader) &&
               makeProgram(state.textured, vertexShader, kTexturedFragmentShader);
  if (vertexShader != 0)
    glDeleteShader(vertexShader);
  if (!built) {
    state.broken = true;
    return;
  }
  state.current = nullptr;
  glUseProgram(0);

  glGenBuffers(1, &state.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, kInitialVertexBytes, nullptr, GL_STREAM_DRAW);
  state.vertexBufferBytes = kInitialVertexBytes;

  for (int q = 0; q < kStaticQuads; ++q) {
    uint16_t base = static_cast<uint16_t>(q * kQuadVertices);
    uint16_t* index = &quadPattern[q * kQuadIndices];
    index[0] = base;
    index[1] = static_cast<uint16_t>(base + 1);
    index[2] = static_cast<uint16_t>(base + 2);
    index[3] = base;
    index[4] = static_cast<uint16_t>(base + 2);
    index[5] = static_cast<uint16_t>(base + 3);
  }
  GLuint indexBuffers[2];
  glGenBuffers(2, indexBuffers);
  state.quadIndexBuffer = indexBuffers[0];
  state.streamIndexBuffer = indexBuffers[1];
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.quadIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadPattern, quadPattern, GL_STATIC_DRAW);
  state.boundIndexBuffer = state.quadIndexBuffer;
}

// ---- Drawing ----

void useProgram(Program& program) {
  if (state.current != &program) {
    glUseProgram(program.name);
    state.current = &program;
  }
  if (program.transformVersion != state.transformVersion) {
    float transform[kMatrixSize];
    std::memcpy(transform, state.projection, sizeof transform);
    double modelView[kMatrixSize];
    for (int i = 0; i < kMatrixSize; ++i)
      modelView[i] = state.modelView[i];
    multiply(transform, modelView);
    glUniformMatrix4fv(program.transform, 1, GL_FALSE, transform);
    program.transformVersion = state.transformVersion;
  }
}

void bindAttribute(GLuint index, const AttributeBinding& wanted) {
  AttributeBinding& had = state.bindings[index];
  if (!wanted.enabled) {
    if (had.enabled)
      glDisableVertexAttribArray(index);
    had.enabled = false;
    // What a disabled array leaves to the fixed-function current values: white, (0, 0).
    if (index == kColorAttribute)
      glVertexAttrib4f(index, 1.0f, 1.0f, 1.0f, 1.0f);
    if (index == kTexCoordAttribute)
      glVertexAttrib4f(index, 0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  if (!had.enabled)
    glEnableVertexAttribArray(index);
  if (!had.enabled || had.size != wanted.size || had.type != wanted.type ||
      had.normalized != wanted.normalized || had.stride != wanted.stride ||
      had.offset != wanted.offset) {
    glVertexAttribPointer(index, wanted.size, wanted.type, wanted.normalized, wanted.stride,
                          reinterpret_cast<const void*>(wanted.offset));
  }
  had = wanted;
}

// Colour components in integers are fractions of their type's maximum, as glColorPointer takes
// them; positions and texture coordinates are taken as they are.
GLboolean normalized(int index) {
  return index == int(kColorAttribute) && state.arrays[index].type != GL_FLOAT ? GL_TRUE : GL_FALSE;
}

void reserveVertexBytes(GLsizeiptr bytes) {
  if (bytes <= state.vertexBufferBytes)
    return;
  GLsizeiptr size = state.vertexBufferBytes;
  while (size < bytes)
    size *= 2;
  glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STREAM_DRAW);
  state.vertexBufferBytes = size;
}

// Uploads vertices first .. first + count - 1 of the enabled arrays to the start of the vertex
// buffer and points the attributes there. False when nothing can be drawn.
bool uploadVertices(int first, int count) {
  const ClientArray& positions = state.arrays[kPositionAttribute];
  if (!positions.enabled || positions.pointer == nullptr)
    return false;
  // The vertex buffer stays bound from its making on: no call of the table binds another.
  // The arrays' records: interleaved when every enabled array has the same stride and lies
  // within one record of the lowest pointer.
  GLsizei strides[kArrayCount] = {};
  GLsizei sizes[kArrayCount] = {};
  const uint8_t* base = nullptr;
  for (int i = 0; i < kArrayCount; ++i) {
    const ClientArray& array = state.arrays[i];
    if (!array.enabled)
      continue;
    sizes[i] = array.size * typeBytes(array.type);
    strides[i] = array.stride != 0 ? array.stride : sizes[i];
    if (base == nullptr || array.pointer < base)
      base = array.pointer;
  }
  GLsizei stride = strides[kPositionAttribute];
  bool interleaved = true;
  ptrdiff_t recordEnd = 0;  // bytes of the last record that any array reads
  for (int i = 0; i < kArrayCount && interleaved; ++i) {
    if (!state.arrays[i].enabled)
      continue;
    ptrdiff_t offset = state.arrays[i].pointer - base;
    interleaved = strides[i] == stride && offset + sizes[i] <= stride;
    if (offset + sizes[i] > recordEnd)
      recordEnd = offset + sizes[i];
  }

  AttributeBinding wanted[kArrayCount] = {};
  if (interleaved) {
    GLsizeiptr bytes = GLsizeiptr(count - 1) * stride + recordEnd;
    reserveVertexBytes(bytes);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, base + ptrdiff_t(first) * stride);
    for (int i = 0; i < kArrayCount; ++i) {
      const ClientArray& array = state.arrays[i];
      if (!array.enabled)
        continue;
      wanted[i] = {true,          array.size, array.type,
                   normalized(i), stride,     uintptr_t(array.pointer - base)};
    }
  } else {
    // Each array in a block of its own, one after the other, kept 4-byte aligned.
    GLsizeiptr offsets[kArrayCount] = {};
    GLsizeiptr total = 0;
    for (int i = 0; i < kArrayCount; ++i) {
      if (!state.arrays[i].enabled)
        continue;
      offsets[i] = total;
      total += (GLsizeiptr(count - 1) * strides[i] + sizes[i] + 3) & ~GLsizeiptr(3);
    }
    reserveVertexBytes(total);
    for (int i = 0; i < kArrayCount; ++i) {
      const ClientArray& array = state.arrays[i];
      if (!array.enabled)
        continue;
      glBufferSubData(GL_ARRAY_BUFFER, offsets[i], GLsizeiptr(count - 1) * strides[i] + sizes[i],
                      array.pointer + ptrdiff_t(first) * strides[i]);
      wanted[i] = {true, array.size, array.type, normalized(i), strides[i], uintptr_t(offsets[i])};
    }
  }
  for (GLuint i = 0; i < kArrayCount; ++i)
    bindAttribute(i, wanted[i]);
  return true;
}

// Makes the objects and picks the program; false when nothing can be drawn.
bool prepareDraw() {
  if (!state.made)
    makeObjects();
  if (state.broken) {
    recordError(GL_INVALID_OPERATION);
    return false;
  }
  useProgram(state.textureEnabled ? state.textured : state.untextured);
  return true;
}

void bindIndexBuffer(GLuint buffer) {
  if (state.boundIndexBuffer != buffer) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    state.boundIndexBuffer = buffer;
  }
}

// ---- The table's functions ----

void matrixMode(unsigned mode) {
  if (mode == kGlProjection) {
    state.projectionSelected = true;
  } else if (mode == kGlModelView) {
    state.projectionSelected = false;
  } else {
    recordError(GL_INVALID_ENUM);
  }
}

void loadIdentity() {
  setIdentity(selectedMatrix());
  state.transformVersion += 1;
}

void ortho(double left, double right, double bottom, double top, double zNear, double zFar) {
  if (left == right || bottom == top || zNear == zFar) {
    recordError(GL_INVALID_VALUE);
    return;
  }
  double m[kMatrixSize] = {};
  m[0] = 2.0 / (right - left);
  m[5] = 2.0 / (top - bottom);
  m[10] = -2.0 / (zFar - zNear);
  m[12] = -(right + left) / (right - left);
  m[13] = -(top + bottom) / (top - bottom);
  m[14] = -(zFar + zNear) / (zFar - zNear);
  m[15] = 1.0;
  multiply(selectedMatrix(), m);
  state.transformVersion += 1;
}

void enableClientState(unsigned array) {
  int index = arrayIndex(array);
  if (index < 0) {
    recordError(GL_INVALID_ENUM);
    return;
  }
  state.arrays[index].enabled = true;
}

void setPointer(int index, int size, unsigned type, int stride, const void* pointer) {
  if (size < 1 || size > 4 || stride < 0) {
    recordError(GL_INVALID_VALUE);
    return;
  }
  ClientArray& array = state.arrays[index];
  array.size = size;
  array.type = type;
  array.stride = stride;
  array.pointer = static_cast<const uint8_t*>(pointer);
}

void vertexPointer(int size, unsigned type, int stride, const void* pointer) {
  setPointer(kPositionAttribute, size, type, stride, pointer);
}

void texCoordPointer(int size, unsigned type, int stride, const void* pointer) {
  setPointer(kTexCoordAttribute, size, type, stride, pointer);
}

void colorPointer(int size, unsigned type, int stride, const void* pointer) {
  setPointer(kColorAttribute, size, type, stride, pointer);
}

void enable(unsigned capability) {
  if (capability == kGlTexture2D) {
    state.textureEnabled = true;
  } else {
    glEnable(capability);
  }
}

void disable(unsigned capability) {
  if (capability == kGlTexture2D) {
    state.textureEnabled = false;
  } else {
    glDisable(capability);
  }
}

void drawArrays(unsigned mode, int first, int count) {
  if (first < 0 || count < 0) {
    recordError(GL_INVALID_VALUE);
    return;
  }
  if (count == 0 || !prepareDraw() || !uploadVertices(first, count))
    return;
  glDrawArrays(mode, 0, count);
}

void drawElements(unsigned mode, int count, unsigned type, const void* indices) {
  if (count < 0) {
    recordError(GL_INVALID_VALUE);
    return;
  }
  if (type != kGlUnsignedShort) {
    recordError(GL_INVALID_ENUM);
    return;
  }
  if (count == 0 || indices == nullptr || !prepareDraw())
    return;
  const uint16_t* list = static_cast<const uint16_t*>(indices);
  int vertexCount;
  size_t listBytes = sizeof(uint16_t) * size_t(count);
  if (count % kQuadIndices == 0 && count <= kStaticQuads * kQuadIndices &&
      std::memcmp(list, quadPattern, listBytes) == 0) {
    vertexCount = count / kQuadIndices * kQuadVertices;
    bindIndexBuffer(state.quadIndexBuffer);
  } else {
    int highest = 0;
    for (int i = 0; i < count; ++i) {
      if (list[i] > highest)
        highest = list[i];
    }
    vertexCount = highest + 1;
    bindIndexBuffer(state.streamIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(listBytes), list, GL_STREAM_DRAW);
  }
  if (!uploadVertices(0, vertexCount))
    return;
  glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
}

unsigned getError() {
  if (state.pendingError != GL_NO_ERROR) {
    GLenum error = state.pendingError;
    state.pendingError = GL_NO_ERROR;
    return error;
  }
  return glGetError();
}

// The calls OpenGL ES 2.0 has as they are go straight to it: the types match the table's, so a
// mismatch fails to compile. The order is the order of the fields.
constexpr GlApi gles2GlApi = {
    glViewport,
    matrixMode,
    loadIdentity,
    ortho,
    enableClientState,
    vertexPointer,
    texCoordPointer,
    colorPointer,
    enable,
    disable,
    glBlendFunc,
    glBindTexture,
    drawArrays,
    drawElements,
    glClearColor,
    glClear,
    glScissor,
    glGenTextures,
    glDeleteTextures,
    glTexParameteri,
    glTexImage2D,
    glTexSubImage2D,
    getError,
    glPixelStorei,
};

}  // namespace

const GlApi& Gles2GlApi() {
  return gles2GlApi;
}

void ResetGles2GlApi() {
  state = initialState();
}
