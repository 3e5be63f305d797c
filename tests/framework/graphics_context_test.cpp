// Tests of the drawing context: construction, the per-frame reset, mirrored state, the lazy matrix
// with its save stack, the render bracket and the collector's view of the context.
#include "framework/graphics_context.h"

#include "framework/image.h"
#include "framework/text.h"
#include "tests/framework/drawing_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace {

// The six values in the order that SetMatrix takes them and that the device records them, so that
// expected matrices can be written as plain brace lists.
struct Matrix {
  float ix, iy, jx, jy, tx, ty;
};

// Reads the context's matrix, which may not have reached the device yet; what was sent has to be
// checked through the recorded calls.
Matrix CurrentMatrix(const qv_graphics_GraphicsContext* c) {
  return {c->ix, c->iy, c->jx, c->jy, c->tx, c->ty};
}

// Compares exactly, without a tolerance. That works because the tests use small whole numbers,
// which floats hold and multiply without rounding.
void ExpectMatrix(const Matrix& actual, const Matrix& expected, const std::string& name) {
  EXPECT_EQ(actual.ix, expected.ix) << name;
  EXPECT_EQ(actual.iy, expected.iy) << name;
  EXPECT_EQ(actual.jx, expected.jx) << name;
  EXPECT_EQ(actual.jy, expected.jy) << name;
  EXPECT_EQ(actual.tx, expected.tx) << name;
  EXPECT_EQ(actual.ty, expected.ty) << name;
}

// Comparing whole vectors also checks the number of arguments, and the operation's name is added
// to the failure text.
void ExpectArgs(const RecordingDevice::Call& call, const std::vector<float>& expected,
                const std::string& name) {
  EXPECT_EQ(call.args, expected) << name << ": " << call.op;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the per-frame reset

TEST(GraphicsContext, ConstructionValues) {
  // A bare context without the fixture: no device, and no BeginRender has run on it.
  qv_graphics_GraphicsContext* c = new qv_graphics_GraphicsContext;
  EXPECT_EQ(c->device.get(), nullptr);
  EXPECT_EQ(c->defaultFont.get(), nullptr);
  EXPECT_EQ(c->font.get(), nullptr);
  EXPECT_EQ(c->firstChar, 0);
  EXPECT_EQ(c->matrixTop, 0);
  // The matrix is the identity from the start, in keeping with the two flags below: nothing is
  // transformed and nothing waits to be sent.
  ExpectMatrix(CurrentMatrix(c), {1, 0, 0, 1, 0, 0}, "construction");
  EXPECT_EQ(c->transformed, 0);
  EXPECT_EQ(c->matrixDirty, 0);
  EXPECT_EQ(c->red, 0);
  EXPECT_EQ(c->green, 0);
  EXPECT_EQ(c->blue, 0);
  // Colour, alpha and the scissor size start at 0, not at drawable values; BeginRender is what
  // sets white, opaque and the full window.
  EXPECT_EQ(c->alpha, 0);
  EXPECT_EQ(c->blend, 0);
  EXPECT_EQ(c->scissorX, 0);
  EXPECT_EQ(c->scissorY, 0);
  EXPECT_EQ(c->scissorWidth, 0);
  EXPECT_EQ(c->scissorHeight, 0);
  // 32 application matrices and the one slot kept for the framework's own push, six floats each.
  ASSERT_EQ(c->matrixStack.Length(), 198);
  for (int i = 0; i < c->matrixStack.Length(); ++i) EXPECT_EQ(c->matrixStack[i], 0) << i;
  // Three corners with an x and a y each.
  EXPECT_EQ(c->triangleCorners.Length(), 6) << "the scratch corners of one triangle";
}

TEST_F(DrawingTest, BeginRenderResetsTheFrameState) {
  // Leave every piece of state away from its reset value first.
  qv_graphics_SetColor(10, 20, 30);
  qv_graphics_SetAlpha(0.25f);
  qv_graphics_SetBlend(1);
  qv_graphics_SetScissor(5, 6, 7, 8);
  qv_graphics_Translate(3, 4);
  qv_graphics_PushMatrix();
  // Sending the matrix clears its dirty flag, so the flag found set below must come from
  // BeginRender.
  qv_graphics_SyncMatrix();
  // Forgets the calls made by the preparation, so that the four recorded below are those of the
  // reset.
  device->calls.clear();

  qv_graphics_BeginRender();

  // A non-null renderDevice marks the render bracket as open; drawing calls raise without it.
  EXPECT_EQ(renderDevice.get(), device);
  EXPECT_EQ(context->red, 255);
  EXPECT_EQ(context->green, 255);
  EXPECT_EQ(context->blue, 255);
  EXPECT_EQ(context->alpha, 1);
  EXPECT_EQ(context->blend, 0);
  EXPECT_EQ(context->scissorX, 0);
  EXPECT_EQ(context->scissorY, 0);
  EXPECT_EQ(context->scissorWidth, kWidth);
  EXPECT_EQ(context->scissorHeight, kHeight);
  ExpectMatrix(CurrentMatrix(context), {1, 0, 0, 1, 0, 0}, "after BeginRender");
  EXPECT_EQ(context->transformed, 0);
  // Dirty although the matrix is the identity, because the device may still hold the last frame's
  // matrix.
  EXPECT_EQ(context->matrixDirty, 1);
  EXPECT_EQ(context->matrixTop, 0);
  // The identity waits for the first draw; the mirrored state reaches the device at once.
  EXPECT_EQ(device->Ops(),
            (std::vector<std::string>{"SetColor", "SetAlpha", "SetBlend", "SetScissor"}));
  // Fatal, since the lines below index the four calls.
  ASSERT_EQ(device->calls.size(), 4u);
  ExpectArgs(device->calls[0], {255, 255, 255}, "reset");
  ExpectArgs(device->calls[1], {1}, "reset");
  ExpectArgs(device->calls[2], {0}, "reset");
  ExpectArgs(device->calls[3], {0, 0, kWidth, kHeight}, "reset");
}

TEST_F(DrawingTest, BeginRenderOnRealDeviceSwitchesScissorTestOff) {
  // The real device, drawing into the recording OpenGL: a scissor left on by the last frame is
  // switched off because the reset scissor covers the whole window.
  gxtkGraphics* real = new gxtkGraphics;
  // The size is set by hand because no window stands behind this device; the reset scissor takes
  // its width and height from here.
  real->width = kWidth;
  real->height = kHeight;
  context->device = real;
  real->BeginRender();
  qv_graphics_SetScissor(10, 20, 100, 50);
  // Checks the starting point: a scissor smaller than the window has switched the test on. Without
  // this the final check could pass with nothing ever switched.
  ASSERT_TRUE(gl.IsEnabled(kGlScissorTest));
  qv_graphics_BeginRender();
  EXPECT_FALSE(gl.IsEnabled(kGlScissorTest));
  EXPECT_EQ(renderDevice.get(), real);
}

TEST_F(DrawingTest, BeginRenderOnUnreadyDeviceChangesNothing) {
  qv_graphics_SetColor(10, 20, 30);
  qv_graphics_Translate(3, 4);
  qv_graphics_PushMatrix();
  qv_graphics_SyncMatrix();
  device->calls.clear();
  // From here the device answers that it is not ready, and BeginRender must leave before it
  // touches any state.
  device->readyAnswer = 0;

  qv_graphics_BeginRender();

  // The bracket stays closed, so drawing calls go on raising as they do outside a frame.
  EXPECT_EQ(renderDevice.get(), nullptr);
  EXPECT_TRUE(device->calls.empty());
  EXPECT_EQ(context->red, 10);
  ExpectMatrix(CurrentMatrix(context), {1, 0, 0, 1, 3, 4}, "unready");
  EXPECT_EQ(context->matrixDirty, 0);
  // One saved matrix of six floats is still on the stack: a refused frame does not empty it.
  EXPECT_EQ(context->matrixTop, 6);
}

TEST_F(DrawingTest, EndRenderClearsRenderDevice) {
  qv_graphics_BeginRender();
  ASSERT_EQ(renderDevice.get(), device);
  qv_graphics_EndRender();
  EXPECT_EQ(renderDevice.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Mirrored state

TEST_F(DrawingTest, SettersStoreAndForwardAtOnce) {
  // The lambdas capture nothing and so convert to plain function pointers, which lets the table be
  // static. They reach the fixture's context through the free functions or through the parameter
  // of read.
  struct Case {
    const char* name;
    void (*set)();
    const char* op;
    std::vector<float> deviceArgs;
    std::vector<float> stored;  // the fields the setter writes, in declaration order
    std::vector<float> (*read)(qv_graphics_GraphicsContext*);
  };
  static const Case kCases[] = {
      {"colour", [] { qv_graphics_SetColor(1.5f, 128, 300); }, "SetColor", {1.5f, 128, 300},
       {1.5f, 128, 300}, [](qv_graphics_GraphicsContext* c) {
         return std::vector<float>{c->red, c->green, c->blue};
       }},
      {"alpha outside 0..1 passes unchanged", [] { qv_graphics_SetAlpha(1.5f); }, "SetAlpha",
       {1.5f}, {1.5f}, [](qv_graphics_GraphicsContext* c) { return std::vector<float>{c->alpha}; }},
      {"additive blend", [] { qv_graphics_SetBlend(1); }, "SetBlend", {1}, {1},
       [](qv_graphics_GraphicsContext* c) { return std::vector<float>{float(c->blend)}; }},
      {"other blend value", [] { qv_graphics_SetBlend(7); }, "SetBlend", {7}, {7},
       [](qv_graphics_GraphicsContext* c) { return std::vector<float>{float(c->blend)}; }},
      // The device gets integers truncated toward zero; the context keeps the floats.
      {"scissor truncates", [] { qv_graphics_SetScissor(10.7f, 20.2f, 100.9f, 50.5f); },
       "SetScissor", {10, 20, 100, 50}, {10.7f, 20.2f, 100.9f, 50.5f},
       [](qv_graphics_GraphicsContext* c) {
         return std::vector<float>{c->scissorX, c->scissorY, c->scissorWidth, c->scissorHeight};
       }},
      {"scissor truncates toward zero", [] { qv_graphics_SetScissor(-1.5f, -0.5f, 3.9f, 0.99f); },
       "SetScissor", {-1, 0, 3, 0}, {-1.5f, -0.5f, 3.9f, 0.99f},
       [](qv_graphics_GraphicsContext* c) {
         return std::vector<float>{c->scissorX, c->scissorY, c->scissorWidth, c->scissorHeight};
       }},
  };
  for (const Case& c : kCases) {
    device->calls.clear();
    c.set();  // outside the render events: setters work at any time
    // Exactly one call, made at once: unlike the matrix, these settings do not wait for a draw.
    ASSERT_EQ(device->calls.size(), 1u) << c.name;
    EXPECT_EQ(device->calls[0].op, c.op) << c.name;
    ExpectArgs(device->calls[0], c.deviceArgs, c.name);
    // Stored and sent values are checked apart because they differ for the scissor: 10.7 stays in
    // the context while the device gets 10.
    EXPECT_EQ(c.read(context), c.stored) << c.name;
  }
}

// Values a float holds but an int does not, and NaN, once reached the device through undefined
// conversions, and the device's height - y - h overflowed. The device now always gets a valid
// rectangle: each value clamped to +-2^24, a negative size empty, a NaN anywhere all empty.
TEST_F(DrawingTest, ScissorOutOfRangeReachesTheDeviceAsAValidRectangle) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // This is 2^24. A float holds every whole number up to it, so a clamped value turns into an int
  // and back without change.
  constexpr float kLimit = 16777216.0f;
  struct Case {
    const char* name;
    float x, y, w, h;
    std::vector<float> deviceArgs;
  };
  static const Case kCases[] = {
      {"past the int range", 3e9f, -3e9f, 5e9f, 1e20f, {kLimit, -kLimit, kLimit, kLimit}},
      {"infinite size", 0, 0, kInf, kInf, {0, 0, kLimit, kLimit}},
      {"infinite position", -kInf, kInf, 10, 10, {-kLimit, kLimit, 10, 10}},
      {"negative size is empty", 10, 20, -5, -1e12f, {10, 20, 0, 0}},
      {"NaN position", kNaN, 0, 100, 100, {0, 0, 0, 0}},
      {"NaN size", 0, 0, 100, kNaN, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    device->calls.clear();
    qv_graphics_SetScissor(c.x, c.y, c.w, c.h);
    ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetScissor"})) << c.name;
    // The expected lists hold no NaN, so plain vector equality works; a NaN that got through would
    // compare unequal and fail.
    ExpectArgs(device->calls[0], c.deviceArgs, c.name);
    // The device's own sum for OpenGL's bottom-left origin stays inside the int range.
    const long long bottom = static_cast<long long>(kHeight) - static_cast<long long>(
        device->calls[0].args[1]) - static_cast<long long>(device->calls[0].args[3]);
    // The sum is done in 64 bits so that the check itself cannot overflow. For the first case, y =
    // -2^24 and h = 2^24 cancel and leave kHeight; for the infinite position it is kHeight -
    // 16777226, far from either limit.
    EXPECT_GT(bottom, static_cast<long long>(INT_MIN)) << c.name;
    EXPECT_LT(bottom, static_cast<long long>(INT_MAX)) << c.name;
  }
  // The context keeps what the application gave.
  qv_graphics_SetScissor(3e9f, 1, 2, 3);
  // The clamping applies to what is sent, so reading the scissor back gives the application's own
  // number.
  EXPECT_EQ(context->scissorX, 3e9f);
}

TEST_F(DrawingTest, DeviceSizeComesFromTheDevice) {
  // The size is changed on the device directly, with no call to the context, so the functions must
  // read it from the device when asked.
  device->width = 321;
  device->height = 123;
  EXPECT_EQ(qv_graphics_DeviceWidth(), 321);
  EXPECT_EQ(qv_graphics_DeviceHeight(), 123);
}

// ---------------------------------------------------------------------------------------------
// The matrix

TEST_F(DrawingTest, MatrixOperationsCompose) {
  // Translate and Transform combine with the current matrix, SetMatrix replaces it, and Push and
  // Pop use no values.
  enum class Kind { Translate, Transform, SetMatrix, Push, Pop };
  struct Op {
    Kind kind;
    float v[6] = {};
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    Matrix expected;
    // Expected to be 0 when the result is the identity, whatever operations led there, and 1
    // otherwise.
    int transformed;
  };
  // The shear case traced: the new x row is (2*1 + 0*3, 2*2 + 0*4) = (2, 4), the new y row (1*1 +
  // 1*3, 1*2 + 1*4) = (4, 6), and the translation (1 + 3 + 5, 2 + 4 + 6) = (9, 12). Overwriting ix
  // with 2 before computing jx would give 5 instead of 4.
  static const Case kCases[] = {
      {"translate then scale: the scale acts in the moved local space",
       {{Kind::Translate, {100, 50}}, {Kind::Transform, {2, 0, 0, 2, 0, 0}}},
       {2, 0, 0, 2, 100, 50}, 1},
      {"scale then translate: the translation is scaled",
       {{Kind::Transform, {2, 0, 0, 2, 0, 0}}, {Kind::Translate, {100, 50}}},
       {2, 0, 0, 2, 200, 100}, 1},
      {"quarter turn then translate moves along the turned x axis",
       {{Kind::Transform, {0, 1, -1, 0, 0, 0}}, {Kind::Translate, {10, 0}}},
       {0, 1, -1, 0, 0, 10}, 1},
      {"shear rows use the old values only",
       {{Kind::SetMatrix, {1, 2, 3, 4, 5, 6}}, {Kind::Transform, {2, 0, 1, 1, 1, 1}}},
       {2, 4, 4, 6, 9, 12}, 1},
      {"identity after a transform clears transformed",
       {{Kind::Transform, {2, 0, 0, 2, 7, 7}}, {Kind::SetMatrix, {1, 0, 0, 1, 0, 0}}},
       {1, 0, 0, 1, 0, 0}, 0},
      {"translating back to the origin is the identity again",
       {{Kind::Translate, {5, -5}}, {Kind::Translate, {-5, 5}}}, {1, 0, 0, 1, 0, 0}, 0},
      {"pop restores in last-in first-out order",
       {{Kind::Translate, {1, 0}}, {Kind::Push}, {Kind::Translate, {2, 0}}, {Kind::Push},
        {Kind::Translate, {4, 0}}, {Kind::Pop}},
       {1, 0, 0, 1, 3, 0}, 1},
      {"two pops reach the first save",
       {{Kind::Translate, {1, 0}}, {Kind::Push}, {Kind::Translate, {2, 0}}, {Kind::Push},
        {Kind::Translate, {4, 0}}, {Kind::Pop}, {Kind::Pop}},
       {1, 0, 0, 1, 1, 0}, 1},
  };
  for (const Case& c : kCases) {
    // Starts each case from the identity and an empty stack; the first pop case leaves one matrix
    // saved, which would otherwise carry over to the next.
    qv_graphics_BeginRender();
    for (const Op& op : c.ops) {
      const float* v = op.v;
      switch (op.kind) {
        case Kind::Translate: qv_graphics_Translate(v[0], v[1]); break;
        case Kind::Transform: qv_graphics_Transform(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        case Kind::SetMatrix: qv_graphics_SetMatrix(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        case Kind::Push: qv_graphics_PushMatrix(); break;
        case Kind::Pop: qv_graphics_PopMatrix(); break;
      }
    }
    ExpectMatrix(CurrentMatrix(context), c.expected, c.name);
    EXPECT_EQ(context->transformed, c.transformed) << c.name;
    // No case draws, so the matrix stays unsent, even where it has come back to the identity.
    EXPECT_EQ(context->matrixDirty, 1) << c.name;
  }
}

TEST_F(DrawingTest, TranslatedScaleMapsLocalPointOneOneTo102And52) {
  BeginFrame();
  qv_graphics_Translate(100, 50);
  // The scale applies to local points before the translation does, so (1, 1) becomes (2*1 + 100,
  // 2*1 + 50) = (102, 52).
  qv_graphics_Transform(2, 0, 0, 2, 0, 0);
  qv_graphics_DrawRect(1, 1, 1, 1);
  ASSERT_EQ(device->Count("SetMatrix"), 1);
  std::vector<float> m = device->CallsOf("SetMatrix")[0].args;
  // The device maps (x, y) to (ix x + jx y + tx, iy x + jy y + ty).
  EXPECT_EQ(m[0] * 1 + m[2] * 1 + m[4], 102);
  EXPECT_EQ(m[1] * 1 + m[3] * 1 + m[5], 52);
}

TEST_F(DrawingTest, MatrixReachesTheDeviceOnlyWhenSomethingIsDrawn) {
  BeginFrame();
  qv_graphics_Translate(10, 20);
  qv_graphics_Transform(3, 0, 0, 3, 0, 0);
  EXPECT_EQ(device->Count("SetMatrix"), 0) << "setting the matrix sends nothing";
  qv_graphics_DrawRect(0, 0, 1, 1);
  qv_graphics_DrawRect(5, 5, 1, 1);
  ASSERT_EQ(device->Count("SetMatrix"), 1) << "two rectangles under one matrix send it once";
  // The scale follows the translation and leaves it as it was: 10 and 20, not 30 and 60.
  ExpectArgs(device->CallsOf("SetMatrix")[0], {3, 0, 0, 3, 10, 20}, "sent matrix");
  EXPECT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", "DrawRect", "DrawRect"}));
  // Sending clears the flag, which is why the second rectangle sent no matrix.
  EXPECT_EQ(context->matrixDirty, 0);
}

TEST_F(DrawingTest, FirstDrawOfAFrameSendsTheIdentity) {
  qv_graphics_Translate(9, 9);
  qv_graphics_SyncMatrix();  // the device holds the last frame's matrix
  BeginFrame();
  qv_graphics_DrawRect(1, 2, 3, 4);
  ASSERT_EQ(device->calls.size(), 2u);
  // Sent although the context is untransformed: otherwise the device would draw this rectangle
  // moved by the last frame's (9, 9).
  ExpectArgs(device->calls[0], {1, 0, 0, 1, 0, 0}, "identity");
  EXPECT_EQ(device->calls[1].op, "DrawRect");
  ExpectArgs(device->calls[1], {1, 2, 3, 4}, "rectangle");
}

TEST_F(DrawingTest, PushTranslatePopLeavesMatrixDirtyAndResendsIt) {
  BeginFrame();
  qv_graphics_Translate(7, 8);
  // This draw sends the matrix and clears the dirty flag, so the checks after the push start from
  // a clean state.
  qv_graphics_DrawRect(0, 0, 1, 1);
  ASSERT_EQ(device->Count("SetMatrix"), 1);
  qv_graphics_PushMatrix();
  EXPECT_EQ(context->matrixDirty, 0) << "pushing does not dirty the matrix";
  qv_graphics_Translate(5, 5);
  qv_graphics_PopMatrix();
  ExpectMatrix(CurrentMatrix(context), {1, 0, 0, 1, 7, 8}, "restored");
  // Pop marks the matrix dirty without comparing it with the one last sent. That costs a call at
  // times but cannot leave the device with a stale matrix.
  EXPECT_EQ(context->matrixDirty, 1) << "the restored matrix is dirty even though it was sent";
  qv_graphics_DrawRect(0, 0, 1, 1);
  std::vector<RecordingDevice::Call> sent = device->CallsOf("SetMatrix");
  ASSERT_EQ(sent.size(), 2u);
  ExpectArgs(sent[1], {1, 0, 0, 1, 7, 8}, "resent");

  // Even a pop that restores the very matrix the device holds marks it dirty.
  qv_graphics_PushMatrix();
  qv_graphics_PopMatrix();
  EXPECT_EQ(context->matrixDirty, 1);
  qv_graphics_DrawRect(0, 0, 1, 1);
  // One for the first draw and one after each of the two pops.
  EXPECT_EQ(device->Count("SetMatrix"), 3);
}

TEST_F(DrawingTest, PushWritesSixFloatsPerMatrix) {
  qv_graphics_SetMatrix(1, 2, 3, 4, 5, 6);
  qv_graphics_PushMatrix();
  qv_graphics_SetMatrix(7, 8, 9, 10, 11, 12);
  qv_graphics_PushMatrix();
  // matrixTop counts floats, not matrices, and points at the next free slot: 2 * 6 = 12.
  EXPECT_EQ(context->matrixTop, 12);
  // The first matrix fills slots 0 to 5 and the second 6 to 11, each in the order ix, iy, jx, jy,
  // tx, ty, so the values run from 1 to 12.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(context->matrixStack[i], float(i + 1)) << i;
}

// ---------------------------------------------------------------------------------------------
// Misuse: stack limits and drawing outside the render events

TEST_F(DrawingTest, ThirtyTwoPushesFitAndTheThirtyThirdRaises) {
  BeginFrame();
  for (int i = 0; i < kMatrixStackDepth; ++i) {
    // Moves before every push, so the saved matrices have tx 1 to 32 and can be told apart when
    // popped.
    qv_graphics_Translate(1, 0);
    // RaisedMessage gives an empty string when nothing was raised.
    ASSERT_EQ(RaisedMessage([] { qv_graphics_PushMatrix(); }), "") << "push " << i + 1;
  }
  // 32 * 6 = 192 of the 198 floats. The last six are the framework's slot, so the limit for
  // applications lies below the end of the array.
  EXPECT_EQ(context->matrixTop, 192);
  EXPECT_EQ(RaisedMessage([] { qv_graphics_PushMatrix(); }), kMatrixStackOverflowMessage);
  EXPECT_EQ(context->matrixTop, 192) << "a refused push leaves the stack as it was";
  // The 32 saved matrices are intact: popping them all walks back to the first.
  for (int i = kMatrixStackDepth; i >= 1; --i) {
    qv_graphics_PopMatrix();
    // The last push saved tx = 32, so the first pop restores 32 and the last one 1.
    EXPECT_EQ(context->tx, float(i)) << "pop down to level " << i;
  }
}

TEST_F(DrawingTest, PopOnEmptyStackRaises) {
  // Runs inside an open frame and must leave the stack empty, so that the pop under test is the
  // one too many.
  struct Case {
    const char* name;
    void (*before)();
  };
  static const Case kCases[] = {
      {"nothing pushed", [] {}},
      {"one push, two pops", [] {
         qv_graphics_PushMatrix();
         qv_graphics_PopMatrix();
       }},
      // The stack is emptied every frame: a push in one frame cannot be popped in the next.
      {"push left over from the last frame", [] {
         qv_graphics_PushMatrix();
         qv_graphics_EndRender();
         qv_graphics_BeginRender();
       }},
  };
  for (const Case& c : kCases) {
    qv_graphics_BeginRender();
    c.before();
    // A matrix unlike the identity, set after the preparation, shows that a refused pop leaves the
    // current matrix alone.
    qv_graphics_SetMatrix(2, 0, 0, 2, 1, 1);
    EXPECT_EQ(RaisedMessage([] { qv_graphics_PopMatrix(); }), kMatrixStackUnderflowMessage)
        << c.name;
    EXPECT_EQ(context->matrixTop, 0) << c.name;
    ExpectMatrix(CurrentMatrix(context), {2, 0, 0, 2, 1, 1}, c.name);
  }
}

TEST_F(DrawingTest, DrawingOutsideRenderRaises) {
  // DrawImage gets a null image and is still expected to give the message about the render
  // bracket.
  struct Case {
    const char* name;
    void (*draw)();
    const char* message;
  };
  static const Case kCases[] = {
      {"ClearScreen", [] { qv_graphics_ClearScreen(0, 0, 0); }, kClearScreenOutsideRenderMessage},
      {"DrawRect", [] { qv_graphics_DrawRect(0, 0, 8, 8); }, kDrawRectOutsideRenderMessage},
      {"DrawImage", [] { qv_graphics_DrawImage(nullptr, 0, 0, 0); },
       kDrawImageOutsideRenderMessage},
      {"DrawText", [] { qv_graphics_DrawText(String::FromChars("HI"), 0, 0, 0, 0); },
       kDrawTextOutsideRenderMessage},
  };
  for (const Case& c : kCases) {
    // Before the first frame, and after a frame has ended.
    for (bool afterFrame : {false, true}) {
      if (afterFrame) {
        qv_graphics_BeginRender();
        qv_graphics_EndRender();
      }
      // Opening the frame has sent the reset state to the device; forgetting that makes an empty
      // list mean that the refused draw sent nothing.
      device->calls.clear();
      EXPECT_EQ(RaisedMessage(c.draw), c.message) << c.name << (afterFrame ? " after a frame" : "");
      EXPECT_TRUE(device->calls.empty()) << c.name;
    }
  }
}

TEST_F(DrawingTest, ClearScreenForwardsAndKeepsTheContext) {
  BeginFrame();
  // Makes the matrix dirty, so a clear that sent it would show up as a SetMatrix call.
  qv_graphics_Translate(1, 1);
  qv_graphics_ClearScreen(10, 20, 30);
  ASSERT_EQ(device->Ops(), std::vector<std::string>{"Clear"});
  ExpectArgs(device->calls[0], {10, 20, 30}, "clear");
  // The clear colour is separate from the drawing colour, which is still the white set at the
  // start of the frame.
  EXPECT_EQ(context->red, 255);
  EXPECT_EQ(context->matrixDirty, 1) << "clearing sends no matrix";
}

// ---------------------------------------------------------------------------------------------
// The collector's view

TEST_F(DrawingTest, ContextKeepsDeviceFontsAndStackAlive) {
  qv_graphics_Image* defaultFont = new qv_graphics_Image;
  qv_graphics_Image* font = new qv_graphics_Image;
  // Nothing refers to this image, so it has to be gone after the collection; without it the other
  // checks would also pass if the collector did nothing.
  qv_graphics_Image* unreferenced = new qv_graphics_Image;
  context->defaultFont = defaultFont;
  context->font = font;
  // Reachable ballast, so that the collector's steps have a budget.
  constexpr int kBallast = 30;
  font->frames = Array<qv_graphics_Frame*>(kBallast);
  for (int i = 0; i < kBallast; ++i) font->frames.Set(i, new qv_graphics_Frame);
  // Reachable only along a chain: the context, its font, the font's frame array, the frame. It
  // survives only if the collector follows every link.
  qv_graphics_Frame* lastFrame = font->frames.Get(kBallast - 1);
  // An array's storage is a collected object of its own, so the context has to keep these two
  // blocks alive as well as its images and its device.
  gc_object* stackBlock = context->matrixStack.Block();
  gc_object* triangleBlock = context->triangleCorners.Block();

  CollectSeveralCycles();

  EXPECT_TRUE(OnObjectChain(context));
  EXPECT_TRUE(OnObjectChain(device));
  EXPECT_TRUE(OnObjectChain(defaultFont));
  EXPECT_TRUE(OnObjectChain(font));
  EXPECT_TRUE(OnObjectChain(lastFrame));
  EXPECT_TRUE(OnObjectChain(stackBlock));
  EXPECT_TRUE(OnObjectChain(triangleBlock));
  EXPECT_FALSE(OnObjectChain(unreferenced)) << "the collector did run";
}
