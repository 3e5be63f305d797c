// RecordingGl: the fake OpenGL table's functions, the call log and the vertex read-back.
#include "tests/support/recording_gl.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// The fake whose table is in glApi; null when none is installed.
RecordingGl* current;

struct EnumName {
  unsigned value;
  const char* name;
};

// Names of the enums that are not primitive modes or blend factors; their values do not collide.
const EnumName kEnumNames[] = {
    {kGlUnsignedByte, "GL_UNSIGNED_BYTE"},
    {kGlUnsignedShort, "GL_UNSIGNED_SHORT"},
    {kGlUnsignedInt, "GL_UNSIGNED_INT"},
    {kGlFloat, "GL_FLOAT"},
    {kGlModelView, "GL_MODELVIEW"},
    {kGlProjection, "GL_PROJECTION"},
    {kGlVertexArray, "GL_VERTEX_ARRAY"},
    {kGlColorArray, "GL_COLOR_ARRAY"},
    {kGlTextureCoordArray, "GL_TEXTURE_COORD_ARRAY"},
    {kGlBlend, "GL_BLEND"},
    {kGlScissorTest, "GL_SCISSOR_TEST"},
    {kGlTexture2D, "GL_TEXTURE_2D"},
    {kGlColorBufferBit, "GL_COLOR_BUFFER_BIT"},
    {kGlTextureMagFilter, "GL_TEXTURE_MAG_FILTER"},
    {kGlTextureMinFilter, "GL_TEXTURE_MIN_FILTER"},
    {kGlTextureWrapS, "GL_TEXTURE_WRAP_S"},
    {kGlTextureWrapT, "GL_TEXTURE_WRAP_T"},
    {kGlLinear, "GL_LINEAR"},
    {kGlClampToEdge, "GL_CLAMP_TO_EDGE"},
    {kGlLuminance, "GL_LUMINANCE"},
    {kGlLuminanceAlpha, "GL_LUMINANCE_ALPHA"},
    {kGlRgb, "GL_RGB"},
    {kGlRgba, "GL_RGBA"},
    {kGlUnpackAlignment, "GL_UNPACK_ALIGNMENT"},
};

// Primitive modes have a table of their own because their small values overlap the blend factors:
// 1 is GL_LINES here and GL_ONE in kBlendNames.
const EnumName kModeNames[] = {
    {kGlPoints, "GL_POINTS"},
    {kGlLines, "GL_LINES"},
    {0x0002, "GL_LINE_LOOP"},
    {0x0003, "GL_LINE_STRIP"},
    {kGlTriangles, "GL_TRIANGLES"},
    {0x0005, "GL_TRIANGLE_STRIP"},
    {kGlTriangleFan, "GL_TRIANGLE_FAN"},
    {0x0007, "GL_QUADS"},
};

const EnumName kBlendNames[] = {
    {kGlZero, "GL_ZERO"},
    {kGlOne, "GL_ONE"},
    {kGlSrcAlpha, "GL_SRC_ALPHA"},
    {kGlOneMinusSrcAlpha, "GL_ONE_MINUS_SRC_ALPHA"},
};

// Takes the first entry with this value and falls back to hex, so an unlisted enum still gives a
// readable log line. The match is on the whole value, not on single bits: a clear mask of colour
// and depth together, 0x4100, is logged as "0x4100".
template <size_t N>
std::string nameOf(const EnumName (&names)[N], unsigned value) {
  for (const EnumName& entry : names) {
    if (entry.value == value) return entry.name;
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string enumName(unsigned value) { return nameOf(kEnumNames, value); }

// %g keeps six significant digits and drops trailing zeros, so 800.0 is logged as "800" and 0.5 as
// "0.5". Expected log lines in tests have to be written that way.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string number(int value) { return std::to_string(value); }

void note(const std::string& text) { current->calls.push_back(text); }

// With unsigned byte data this is also the number of bytes in a pixel. The 0 for other formats
// makes TexSubImage2D record the upload without its pixels.
int componentsOf(unsigned format) {
  switch (format) {
    case kGlLuminance:
      return 1;
    case kGlLuminanceAlpha:
      return 2;
    case kGlRgb:
      return 3;
    case kGlRgba:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

// The table's functions; a struct so that the class can name it a friend.
struct RecordingGlCalls {
  static RecordingGl& gl() {
    assert(current != nullptr);  // the table is only in glApi while a RecordingGl exists
    return *current;
  }

  static void Viewport(int x, int y, int width, int height) {
    note("glViewport(" + number(x) + ", " + number(y) + ", " + number(width) + ", " +
        number(height) + ")");
    int* box = gl().viewport;
    box[0] = x;
    box[1] = y;
    box[2] = width;
    box[3] = height;
  }
  static void MatrixMode(unsigned mode) { note("glMatrixMode(" + enumName(mode) + ")"); }
  static void LoadIdentity() { note("glLoadIdentity()"); }
  static void Ortho(double left, double right, double bottom, double top, double zNear,
                    double zFar) {
    note("glOrtho(" + number(left) + ", " + number(right) + ", " + number(bottom) + ", " +
        number(top) + ", " + number(zNear) + ", " + number(zFar) + ")");
  }
  static void EnableClientState(unsigned array) {
    note("glEnableClientState(" + enumName(array) + ")");
    if (RecordingGl::ArrayPointer* pointer = arrayOf(array)) pointer->enabled = true;
  }
  // Maps a client array enum to the fake's own record of it, so a change through the result is
  // what the next draw sees. For any other array the result is null, and EnableClientState then
  // only logs the call.
  static RecordingGl::ArrayPointer* arrayOf(unsigned array) {
    switch (array) {
      case kGlVertexArray:
        return &gl().vertexArray_;
      case kGlTextureCoordArray:
        return &gl().texCoordArray_;
      case kGlColorArray:
        return &gl().colorArray_;
      default:
        return nullptr;
    }
  }
  // Keeps the caller's address, not the data behind it. ReadVertex follows it when a draw is
  // recorded, so the array must stay alive until then, and changes made to it before the draw are
  // seen. The address is left out of the log line.
  static void setPointer(RecordingGl::ArrayPointer& array, const char* function, int size,
                         unsigned type, int stride, const void* pointer) {
    note(std::string(function) + "(" + number(size) + ", " + enumName(type) + ", " +
        number(stride) + ")");
    array.size = size;
    array.type = type;
    array.stride = stride;
    array.pointer = pointer;
  }
  static void VertexPointer(int size, unsigned type, int stride, const void* pointer) {
    setPointer(gl().vertexArray_, "glVertexPointer", size, type, stride, pointer);
  }
  static void TexCoordPointer(int size, unsigned type, int stride, const void* pointer) {
    setPointer(gl().texCoordArray_, "glTexCoordPointer", size, type, stride, pointer);
  }
  static void ColorPointer(int size, unsigned type, int stride, const void* pointer) {
    setPointer(gl().colorArray_, "glColorPointer", size, type, stride, pointer);
  }
  static void Enable(unsigned capability) {
    note("glEnable(" + enumName(capability) + ")");
    gl().enabled_.insert(capability);
  }
  static void Disable(unsigned capability) {
    note("glDisable(" + enumName(capability) + ")");
    gl().enabled_.erase(capability);
  }
  static void BlendFunc(unsigned source, unsigned destination) {
    note("glBlendFunc(" + nameOf(kBlendNames, source) + ", " + nameOf(kBlendNames, destination) +
        ")");
    gl().blendSource = source;
    gl().blendDestination = destination;
  }
  static void BindTexture(unsigned target, unsigned texture) {
    note("glBindTexture(" + enumName(target) + ", " + number(static_cast<int>(texture)) + ")");
    // Only the 2D binding is tracked; it is the texture that later draws and image uploads are
    // recorded against.
    if (target == kGlTexture2D) gl().boundTexture = texture;
  }
  static void DrawArrays(unsigned mode, int first, int count) {
    note("glDrawArrays(" + nameOf(kModeNames, mode) + ", " + number(first) + ", " + number(count) +
        ")");
    gl().RecordDraw(false, mode, first, count, 0, nullptr);
  }
  static void DrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    note("glDrawElements(" + nameOf(kModeNames, mode) + ", " + number(count) + ", " +
        enumName(type) + ")");
    gl().RecordDraw(true, mode, 0, count, type, indices);
  }
  static void ClearColor(float red, float green, float blue, float alpha) {
    note("glClearColor(" + number(red) + ", " + number(green) + ", " + number(blue) + ", " +
        number(alpha) + ")");
    float* color = gl().clearColor;
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    color[3] = alpha;
  }
  static void Clear(unsigned mask) { note("glClear(" + enumName(mask) + ")"); }
  static void Scissor(int x, int y, int width, int height) {
    note("glScissor(" + number(x) + ", " + number(y) + ", " + number(width) + ", " +
        number(height) + ")");
    int* box = gl().scissorBox;
    box[0] = x;
    box[1] = y;
    box[2] = width;
    box[3] = height;
  }
  static void GenTextures(int count, unsigned* textures) {
    note("glGenTextures(" + number(count) + ")");
    for (int i = 0; i < count; ++i) {
      // Names come from a counter that deletion does not wind back, so a deleted texture's name is
      // not handed out again and a stale use of it stays recognisable in the records.
      unsigned name = gl().nextTexture_++;
      textures[i] = name;
      gl().liveTextures.insert(name);
      gl().texturesCreated += 1;
    }
  }
  static void DeleteTextures(int count, const unsigned* textures) {
    std::string text = "glDeleteTextures(" + number(count);
    for (int i = 0; i < count; ++i) {
      text += ", " + number(static_cast<int>(textures[i]));
      // erase returns 0 for a name that is not live, so deleting a texture twice, or deleting name
      // 0, is logged but not counted.
      if (gl().liveTextures.erase(textures[i]) != 0) gl().texturesDeleted += 1;
      // As in OpenGL, deleting the bound texture puts the binding back to 0.
      if (gl().boundTexture == textures[i]) gl().boundTexture = 0;
    }
    note(text + ")");
  }
  static void TexParameteri(unsigned target, unsigned name, int value) {
    note("glTexParameteri(" + enumName(target) + ", " + enumName(name) + ", " +
        enumName(static_cast<unsigned>(value)) + ")");
  }
  static void TexImage2D(unsigned target, int level, int internalFormat, int width, int height,
                         int border, unsigned format, unsigned type, const void* pixels) {
    note("glTexImage2D(" + enumName(target) + ", " + number(level) + ", " +
        enumName(static_cast<unsigned>(internalFormat)) + ", " + number(width) + ", " +
        number(height) + ", " + number(border) + ", " + enumName(format) + ", " + enumName(type) +
        ")");
    (void)pixels;
    RecordingGl& fake = gl();
    // An allocation is recorded against the texture bound now, at offset 0, 0 and with an empty
    // pixel list; the contents of uploads are kept by TexSubImage2D alone.
    RecordedTexImage image{fake.boundTexture, level, 0, 0, width, height, internalFormat,
                           format, type, false, {}};
    // Each call uses up one of the failures asked for through FailTexImages. After
    // FailTexImages(2) the next two allocations are recorded with failed set and raise out of
    // memory, and the third succeeds.
    if (fake.failingTexImages_ > 0) {
      fake.failingTexImages_ -= 1;
      image.failed = true;
      setError(kGlOutOfMemory);
    }
    fake.allocations.push_back(std::move(image));
  }
  static void TexSubImage2D(unsigned target, int level, int x, int y, int width, int height,
                            unsigned format, unsigned type, const void* pixels) {
    note("glTexSubImage2D(" + enumName(target) + ", " + number(level) + ", " + number(x) + ", " +
        number(y) + ", " + number(width) + ", " + number(height) + ", " + enumName(format) + ", " +
        enumName(type) + ")");
    RecordingGl& fake = gl();
    RecordedTexImage image{fake.boundTexture, level, x, y, width, height, 0, format, type, false,
                           {}};
    int components = componentsOf(format);
    // Pixels are copied only when their layout can be worked out: byte components in a known
    // format and a size above zero. Otherwise the upload is still recorded, with no pixels.
    if (pixels != nullptr && type == kGlUnsignedByte && components > 0 && width > 0 &&
        height > 0) {
      size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
      size_t alignment = static_cast<size_t>(fake.unpackAlignment);
      // Rounds the row up to the unpack alignment, as OpenGL does when it reads client memory. An
      // RGB row 3 pixels wide has 9 bytes: at alignment 4 the rows start 12 bytes apart, at
      // alignment 1 they start 9 apart.
      size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
      const uint8_t* source = static_cast<const uint8_t*>(pixels);
      for (int row = 0; row < height; ++row) {
        const uint8_t* start = source + stride * static_cast<size_t>(row);
        // Copies the row without its padding, so the recorded pixels are tightly packed whatever
        // the alignment, and the padding after the last row is not read.
        image.pixels.insert(image.pixels.end(), start, start + rowBytes);
      }
    }
    fake.uploads.push_back(std::move(image));
  }
  // Reading the error also clears it, so a second call returns kGlNoError unless something failed
  // in between.
  static unsigned GetError() {
    unsigned error = gl().errorFlag_;
    gl().errorFlag_ = kGlNoError;
    note("glGetError()");
    return error;
  }
  static void PixelStorei(unsigned name, int value) {
    note("glPixelStorei(" + enumName(name) + ", " + number(value) + ")");
    if (name == kGlUnpackAlignment) gl().unpackAlignment = value;
  }

  // Keeps the first error until GetError collects it, as an OpenGL error flag does. SetError on
  // the fake differs: it overwrites whatever is pending.
  static void setError(unsigned error) {
    if (gl().errorFlag_ == kGlNoError) gl().errorFlag_ = error;
  }
};

namespace {

// The entries are matched to the members of GlApi by position, so the order here must follow that
// struct. Neighbours such as Enable and Disable have the same signature, and the compiler would
// not notice if they were swapped.
const GlApi kRecordingTable = {
    RecordingGlCalls::Viewport,
    RecordingGlCalls::MatrixMode,
    RecordingGlCalls::LoadIdentity,
    RecordingGlCalls::Ortho,
    RecordingGlCalls::EnableClientState,
    RecordingGlCalls::VertexPointer,
    RecordingGlCalls::TexCoordPointer,
    RecordingGlCalls::ColorPointer,
    RecordingGlCalls::Enable,
    RecordingGlCalls::Disable,
    RecordingGlCalls::BlendFunc,
    RecordingGlCalls::BindTexture,
    RecordingGlCalls::DrawArrays,
    RecordingGlCalls::DrawElements,
    RecordingGlCalls::ClearColor,
    RecordingGlCalls::Clear,
    RecordingGlCalls::Scissor,
    RecordingGlCalls::GenTextures,
    RecordingGlCalls::DeleteTextures,
    RecordingGlCalls::TexParameteri,
    RecordingGlCalls::TexImage2D,
    RecordingGlCalls::TexSubImage2D,
    RecordingGlCalls::GetError,
    RecordingGlCalls::PixelStorei,
};

// Reads component i of a float array element; 0 for other types or missing components.
float readFloat(const uint8_t* element, unsigned type, int size, int i) {
  // Asking past the array's size gives 0, so a caller can ask for component 1 of a one-component
  // array without reading into the next element.
  if (type != kGlFloat || i >= size) return 0.0f;
  float value;
  // memcpy because client arrays may be interleaved at a stride that leaves the float unaligned.
  std::memcpy(&value, element + sizeof(float) * static_cast<size_t>(i), sizeof value);
  return value;
}

int bytesOf(unsigned type) {
  switch (type) {
    case kGlUnsignedByte:
      return 1;
    case kGlUnsignedShort:
      return 2;
    case kGlUnsignedInt:
    case kGlFloat:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

// saved_ takes the table in the initialiser, before the body overwrites glApi; the destructor puts
// it back. Code under test that calls through glApi reaches this fake only between the two.
RecordingGl::RecordingGl() : saved_(glApi) {
  assert(current == nullptr);  // one fake at a time: the table has one place to report to
  current = this;
  glApi = kRecordingTable;
}

RecordingGl::~RecordingGl() {
  glApi = saved_;
  current = nullptr;
}

void RecordingGl::SetError(unsigned error) { errorFlag_ = error; }

void RecordingGl::FailTexImages(int count) { failingTexImages_ = count; }

int RecordingGl::CallCount(const std::string& function) const {
  int count = 0;
  for (const std::string& call : calls) {
    // The bracket must follow the name directly, so counting "glEnable" does not pick up
    // "glEnableClientState(" lines.
    if (call.size() > function.size() && call.compare(0, function.size(), function) == 0 &&
        call[function.size()] == '(') {
      count += 1;
    }
  }
  return count;
}

bool RecordingGl::IsEnabled(unsigned capability) const { return enabled_.count(capability) != 0; }

// Empties the records only. Enabled capabilities, bindings, array pointers, live textures and the
// texture counters stay, so a test can clear the log after setup and still have later draws
// recorded with the right state.
void RecordingGl::ClearLog() {
  calls.clear();
  draws.clear();
  allocations.clear();
  uploads.clear();
}

// Rebuilds one vertex from the client arrays as they are set at this moment. Fields whose array is
// disabled, has no pointer or has a type not handled here stay 0.
RecordedVertex RecordingGl::ReadVertex(uint32_t index) const {
  RecordedVertex vertex{0, 0, 0, 0, 0, 0, 0, 0};
  auto element = [index](const ArrayPointer& array, int naturalStride) -> const uint8_t* {
    if (!array.enabled || array.pointer == nullptr) return nullptr;
    // A stride of 0 means tightly packed, as in OpenGL. For two floats the natural stride is 8, so
    // index 3 starts at byte 24; with an explicit stride of 20 it starts at byte 60.
    size_t stride = static_cast<size_t>(array.stride != 0 ? array.stride : naturalStride);
    return static_cast<const uint8_t*>(array.pointer) + stride * index;
  };
  const int floatStride = 4;
  if (const uint8_t* p = element(vertexArray_, vertexArray_.size * floatStride)) {
    vertex.x = readFloat(p, vertexArray_.type, vertexArray_.size, 0);
    vertex.y = readFloat(p, vertexArray_.type, vertexArray_.size, 1);
  }
  if (const uint8_t* p = element(texCoordArray_, texCoordArray_.size * floatStride)) {
    vertex.u = readFloat(p, texCoordArray_.type, texCoordArray_.size, 0);
    vertex.v = readFloat(p, texCoordArray_.type, texCoordArray_.size, 1);
  }
  if (const uint8_t* p = element(colorArray_, colorArray_.size)) {
    if (colorArray_.type == kGlUnsignedByte && colorArray_.size >= 3) {
      vertex.red = p[0];
      vertex.green = p[1];
      vertex.blue = p[2];
      // A three-component colour is opaque, as OpenGL defines it, hence 255 for the missing alpha.
      vertex.alpha = colorArray_.size >= 4 ? p[3] : 255;
    }
  }
  return vertex;
}

// Copies the state that affects the draw into the record, because later calls change the fake's
// fields. With keepVertices set it also reads indices and vertices now, while the caller's arrays
// are still valid.
void RecordingGl::RecordDraw(bool indexed, unsigned mode, int first, int count,
                             unsigned indexType, const void* indices) {
  RecordedDraw draw;
  draw.indexed = indexed;
  draw.mode = mode;
  draw.first = first;
  draw.count = count;
  draw.indexType = indexType;
  draw.texturing = IsEnabled(kGlTexture2D);
  draw.texture = boundTexture;
  draw.blending = IsEnabled(kGlBlend);
  draw.blendSource = blendSource;
  draw.blendDestination = blendDestination;
  draw.scissorTest = IsEnabled(kGlScissorTest);
  if (keepVertices && count > 0) {
    if (indexed) {
      int size = bytesOf(indexType);
      const uint8_t* source = static_cast<const uint8_t*>(indices);
      uint32_t largest = 0;
      // An unknown index type has size 0 and skips the loop, as does a null pointer, which leaves
      // both indices and vertices empty.
      for (int i = 0; size != 0 && source != nullptr && i < count; ++i) {
        uint32_t index = 0;
        if (size == 1) {
          index = source[i];
        } else if (size == 2) {
          uint16_t value;
          std::memcpy(&value, source + 2 * i, 2);
          index = value;
        } else {
          std::memcpy(&index, source + 4 * i, 4);
        }
        draw.indices.push_back(index);
        if (index > largest) largest = index;
      }
      if (!draw.indices.empty()) {
        // Reads every element from 0 to the largest index, so that a recorded index can be used
        // directly on draw.vertices. Indices 0, 1 and 5 give six vertices, and the arrays must be
        // readable for the unused 2, 3 and 4 as well.
        for (uint32_t i = 0; i <= largest; ++i) draw.vertices.push_back(ReadVertex(i));
      }
    } else if (first >= 0) {
      for (int i = 0; i < count; ++i) {
        // Here the vertices are stored from the start of the draw, not of the array: with first 4
        // and count 3, draw.vertices[0] is array element 4 and the last one is element 6.
        draw.vertices.push_back(ReadVertex(static_cast<uint32_t>(first + i)));
      }
    }
  }
  draws.push_back(std::move(draw));
}
