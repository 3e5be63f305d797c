// Test support for the drawing framework: a graphics device that records the framework's calls
// instead of drawing, a fixture that makes a drawing context on it, and a catcher for runtime
// errors.
//
// Use:
//   TEST_F(DrawingTest, Something) {
//     BeginFrame();                        // qv_graphics_BeginRender, then forgets its calls
//     qv_graphics_DrawRect(1, 2, 3, 4);
//     EXPECT_EQ(device->Count("DrawRect"), 1);
//     EXPECT_EQ(RaisedMessage([] { qv_graphics_PopMatrix(); }), kMatrixStackUnderflowMessage);
//   }
//
// The recording device keeps the base class's LoadSurface (real decoding, OpenGL through the
// recording table that the fixture installs) and Width/Height (its width and height fields); every
// other operation the framework uses is recorded and does nothing else.
#pragma once

#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "runtime/collector.h"
#include "tests/support/recording_gl.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class RecordingDevice : public gxtkGraphics {
 public:
  struct Call {
    std::string op;
    std::vector<float> args;  // in order; int arguments converted
    gxtkSurface* surface;     // DrawSurface and DrawSurfaceRect only
  };

  int IsReady() override { return readyAnswer; }
  int Clear(float r, float g, float b) override { return Record("Clear", {r, g, b}); }
  int SetAlpha(float a) override { return Record("SetAlpha", {a}); }
  int SetColor(float r, float g, float b) override { return Record("SetColor", {r, g, b}); }
  int SetBlend(int blend) override { return Record("SetBlend", {float(blend)}); }
  int SetScissor(int x, int y, int w, int h) override {
    return Record("SetScissor", {float(x), float(y), float(w), float(h)});
  }
  int SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) override {
    return Record("SetMatrix", {ix, iy, jx, jy, tx, ty});
  }
  int DrawRect(float x, float y, float w, float h) override {
    return Record("DrawRect", {x, y, w, h});
  }
  int DrawPoint(float x, float y) override { return Record("DrawPoint", {x, y}); }
  int DrawLine(float x1, float y1, float x2, float y2) override {
    return Record("DrawLine", {x1, y1, x2, y2});
  }
  int DrawOval(float x, float y, float w, float h) override {
    return Record("DrawOval", {x, y, w, h});
  }
  // The array's values as they are at the call: a scratch array may be written again later.
  int DrawPoly(Array<float> verts) override {
    return Record("DrawPoly", std::vector<float>(verts.Data(), verts.Data() + verts.Length()));
  }
  int DrawSurface(gxtkSurface* surface, float x, float y) override {
    return Record("DrawSurface", {x, y}, surface);
  }
  int DrawSurfaceRect(gxtkSurface* surface, float x, float y, int sx, int sy, int sw,
                      int sh) override {
    return Record("DrawSurfaceRect", {x, y, float(sx), float(sy), float(sw), float(sh)}, surface);
  }

  int Count(const std::string& op) const {
    int n = 0;
    for (const Call& call : calls) n += call.op == op ? 1 : 0;
    return n;
  }
  std::vector<Call> CallsOf(const std::string& op) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const Call& call : calls) ops.push_back(call.op);
    return ops;
  }

  int readyAnswer = 1;
  std::vector<Call> calls;

 private:
  int Record(const char* op, std::vector<float> args, gxtkSurface* surface = nullptr) {
    calls.push_back({op, std::move(args), surface});
    return 0;
  }
};

// Runs action and returns the message of the runtime error it raised, or "" when it raised none.
template <class Action>
std::string RaisedMessage(Action action) {
  try {
    action();
  } catch (const char* message) {
    return message;
  }
  return "";
}

// True while object is on the collector's chain of live objects (not yet swept).
inline bool OnObjectChain(const gc_object* object) {
  for (gc_object* o = gc_all_objects; o != nullptr; o = o->chain) {
    if (o == object) return true;
  }
  return false;
}

// Runs enough collector steps for several whole cycles. A step marks a tenth of the live objects
// (and does nothing below ten), so callers keep a few dozen objects reachable while it runs.
inline void CollectSeveralCycles() {
  constexpr int kSteps = 300;
  for (int i = 0; i < kSteps; ++i) gc_collect_step();
}

// A temporary working directory with an empty data/ folder, entered for the object's lifetime;
// the previous working directory comes back and the folder is removed at the end.
class DataFolder {
 public:
  DataFolder() {
    // No temporary folder: nothing to test.
    if (!folder_.Enter() || !std::filesystem::create_directory("data")) std::abort();
  }

  // The path of name inside data/.
  std::filesystem::path Data(const std::string& name) const {
    return folder_.Path() / "data" / name;
  }

 private:
  TemporaryFolder folder_{"drawing"};
};

// A fresh drawing context on a 640 x 480 recording device, in graphicsContext, with OpenGL
// replaced by the recording table. Objects made here stay alive: no collector step runs unless a
// test runs one.
class DrawingTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override {
    InitFrameworkGlobals();
    device = new RecordingDevice;
    device->width = kWidth;
    device->height = kHeight;
    context = new qv_graphics_GraphicsContext;
    context->device = device;
    graphicsContext = context;
  }

  void TearDown() override { InitFrameworkGlobals(); }

  // Starts a frame and forgets the calls the per-frame reset made.
  void BeginFrame() {
    qv_graphics_BeginRender();
    device->calls.clear();
  }

  RecordingGl gl;  // installed for the test's lifetime
  RecordingDevice* device = nullptr;
  qv_graphics_GraphicsContext* context = nullptr;
};
