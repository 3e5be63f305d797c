// The game's world objects: the block's draw-then-move step, the rectangle's inclusive point test
// and its kept edges, the shared position vector, and what the blocks shade for the collector.
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "game/block.h"
#include "game/vec2d.h"
#include "game/zol_rect.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A graphics device that keeps the colour and rectangle calls the drawing context forwards to it,
// and sends nothing to OpenGL.
class DeviceCallLog : public gxtkGraphics {
 public:
  struct Call {
    char kind;  // 'c' SetColor, 'r' DrawRect
    float a, b, c, d;
  };

  int SetColor(float r, float g, float b) override {
    calls.push_back({'c', r, g, b, 0});
    return 0;
  }
  int DrawRect(float x, float y, float w, float h) override {
    calls.push_back({'r', x, y, w, h});
    return 0;
  }

  std::vector<Call> calls;
};

// A fresh drawing context whose device, and the render device, is a call log.
DeviceCallLog* installCallLog() {
  InitFrameworkGlobals();
  DeviceCallLog* log = new DeviceCallLog();
  graphicsContext = new qv_graphics_GraphicsContext();
  graphicsContext->device = log;
  renderDevice = log;
  return log;
}

// Makes p unmarked again, so that the next gc_shade of it pushes it on the gray stack.
void makeUnmarked(gc_object* p) {
  if (static_cast<int>(p->sizeMark & kGcMarkBit) == gc_current_mark) {
    p->sizeMark ^= kGcMarkBit;
    gc_marked_count -= 1;
  }
}

TEST(Block, DrawAndMoveDrawsAtTheStartPositionThenStepsByDepth) {
  struct Case {
    const char* name;
    float cameraX, cameraY;
    float x, y, size, depth;
    float stepX, stepY;
    float left, top;      // rectangle drawn
    float movedX, movedY;  // position afterwards
  };
  static const Case kCases[] = {
      // The game's camera: the square is centred on the position.
      {"centred camera, falling block", 320, 240, 100, 50, 32, 2, 0, 1, 84, 34, 100, 52},
      {"player size, diagonal step", 320, 240, 320, 240, 8, 1, -2, 2, 316, 236, 318, 242},
      {"depth scales a rising step", 320, 240, 0, 480, 32, 0.5f, 0, -1, -16, 464, 0, 479.5f},
      // Another camera shifts the drawing by (320, 240) minus the camera, but not the move.
      {"camera left and above the centre", 300, 200, 100, 50, 32, 1, 1, 0, 104, 74, 101, 50},
      {"camera right and below the centre", 400, 300, 100, 50, 10, 3, 1, 1, 15, -15, 103, 53},
      // The products step * depth are rounded to float before they are added.
      {"fractional depth", 320, 240, 10, 0.25f, 32, 2.7486255f, 0, 1, -6, -15.75f, 10,
       0.25f + 2.7486255f},
  };
  for (const Case& c : kCases) {
    DeviceCallLog* log = installCallLog();
    qv_main_Block* block = (new qv_main_Block())->Init(c.x, c.y, c.size, c.depth);
    block->SetColor(10, 20, 30);
    qv_main_Vec2D* camera = new qv_main_Vec2D(c.cameraX, c.cameraY);
    qv_main_Vec2D* step = new qv_main_Vec2D(c.stepX, c.stepY);

    EXPECT_EQ(block->DrawAndMove(camera, step), 0) << c.name;

    ASSERT_EQ(log->calls.size(), 2u) << c.name;
    EXPECT_EQ(log->calls[0].kind, 'c') << c.name << ": the colour is set before the rectangle";
    EXPECT_EQ(log->calls[0].a, 10) << c.name;
    EXPECT_EQ(log->calls[0].b, 20) << c.name;
    EXPECT_EQ(log->calls[0].c, 30) << c.name;
    EXPECT_EQ(log->calls[1].kind, 'r') << c.name;
    EXPECT_FLOAT_EQ(log->calls[1].a, c.left) << c.name;
    EXPECT_FLOAT_EQ(log->calls[1].b, c.top) << c.name;
    EXPECT_EQ(log->calls[1].c, c.size) << c.name;
    EXPECT_EQ(log->calls[1].d, c.size) << c.name;
    EXPECT_EQ(block->position->x, c.movedX) << c.name;
    EXPECT_EQ(block->position->y, c.movedY) << c.name;
    // Neither the camera nor the step changes.
    EXPECT_EQ(camera->x, c.cameraX) << c.name;
    EXPECT_EQ(step->y, c.stepY) << c.name;
  }
  InitFrameworkGlobals();
}

TEST(Block, NewBlockIsWhiteWithUnitDepthAndAZeroVelocity) {
  qv_main_Block* block = new qv_main_Block();
  EXPECT_EQ(block->position.get(), nullptr);
  EXPECT_EQ(block->size, 0);
  EXPECT_EQ(block->depth, 1.0f);
  EXPECT_EQ(block->red, 255);
  EXPECT_EQ(block->green, 255);
  EXPECT_EQ(block->blue, 255);
  ASSERT_NE(block->velocity.get(), nullptr);
  EXPECT_EQ(block->velocity->x, 0);
  EXPECT_EQ(block->velocity->y, 0);

  EXPECT_EQ(block->Init(7, 9, 32, 2.5f), block) << "Init returns the block itself";
  ASSERT_NE(block->position.get(), nullptr);
  EXPECT_EQ(block->position->x, 7);
  EXPECT_EQ(block->position->y, 9);
  EXPECT_EQ(block->size, 32);
  EXPECT_EQ(block->depth, 2.5f);
}

TEST(Block, SetPositionWritesIntoTheSharedVector) {
  qv_main_Block* block = (new qv_main_Block())->Init(1, 2, 32, 1);
  qv_main_Vec2D* held = block->position;
  EXPECT_EQ(block->SetPosition(320, 240), 0);
  EXPECT_EQ(block->position.get(), held) << "SetPosition must not make a new vector";
  EXPECT_EQ(held->x, 320);
  EXPECT_EQ(held->y, 240);
}

TEST(Block, MarkChildrenShadesPositionThenVelocity) {
  qv_main_Block* block = (new qv_main_Block())->Init(1, 2, 32, 1);
  makeUnmarked(block->position);
  makeUnmarked(block->velocity);
  const size_t before = gc_gray_stack.size();
  const int markedBefore = gc_marked_count;
  block->mark_children();
  ASSERT_EQ(gc_gray_stack.size(), before + 2);
  EXPECT_EQ(gc_gray_stack[before], block->position.get());
  EXPECT_EQ(gc_gray_stack[before + 1], block->velocity.get());
  EXPECT_EQ(gc_marked_count, markedBefore + 2);
}

TEST(Block, InitShadesTheNewPosition) {
  // A block that is already scanned must not end up pointing at an unmarked vector.
  qv_main_Block* block = new qv_main_Block();
  block->Init(1, 2, 32, 1);
  EXPECT_EQ(static_cast<int>(block->position->sizeMark & kGcMarkBit), gc_current_mark);
  EXPECT_EQ(static_cast<int>(block->velocity->sizeMark & kGcMarkBit), gc_current_mark);
}

TEST(Vec2D, SetAndAdd) {
  qv_main_Vec2D* v = new qv_main_Vec2D();
  EXPECT_EQ(v->x, 0);
  EXPECT_EQ(v->y, 0);
  EXPECT_EQ(v->Set(1.5f, -2), 0);
  EXPECT_EQ(v->x, 1.5f);
  EXPECT_EQ(v->y, -2);
  EXPECT_EQ(v->Add(0.25f, 4), 0);
  EXPECT_EQ(v->x, 1.75f);
  EXPECT_EQ(v->y, 2);
  qv_main_Vec2D* w = new qv_main_Vec2D(3, 4);
  EXPECT_EQ(w->x, 3);
  EXPECT_EQ(w->y, 4);
}

TEST(ZolRect, ContainsIsInclusiveOnAllFourEdges) {
  struct Case {
    const char* name;
    int px, py;
    bool inside;
  };
  // The game's keep area: (-16, -240) to (656, 720).
  static const Case kCases[] = {
      {"top-left corner", -16, -240, true},
      {"bottom-right corner", 656, 720, true},
      {"centre", 320, 240, true},
      {"one past the right edge", 657, 0, false},
      {"one past the bottom edge", 0, 721, false},
      {"one before the left edge", -17, 0, false},
      {"one above the top edge", 0, -241, false},
      {"top-right corner", 656, -240, true},
      {"bottom-left corner", -16, 720, true},
  };
  qv_main_zolRect* area = new qv_main_zolRect();
  area->Set(-16, -240, 672, 960);
  EXPECT_EQ(area->right, 656);
  EXPECT_EQ(area->bottom, 720);
  for (const Case& c : kCases) {
    EXPECT_EQ(area->Contains(c.px, c.py), c.inside) << c.name;
  }
}

TEST(ZolRect, ConstructionWithValuesKeepsTheEdges) {
  qv_main_zolRect* empty = new qv_main_zolRect();
  EXPECT_EQ(empty->width, 0);
  EXPECT_EQ(empty->right, 0);
  EXPECT_EQ(empty->bottom, 0);
  qv_main_zolRect* area = new qv_main_zolRect(10, 20, 30, 40);
  EXPECT_EQ(area->x, 10);
  EXPECT_EQ(area->y, 20);
  EXPECT_EQ(area->width, 30);
  EXPECT_EQ(area->height, 40);
  EXPECT_EQ(area->right, 40);
  EXPECT_EQ(area->bottom, 60);
}

TEST(ZolRect, FieldsWrittenWithoutUpdateEdgesTestAgainstStaleEdges) {
  qv_main_zolRect* area = new qv_main_zolRect();
  area->Set(0, 0, 10, 10);
  area->width = 100;
  area->height = 100;
  EXPECT_FALSE(area->Contains(50, 50)) << "right and bottom are still 10";
  EXPECT_TRUE(area->Contains(10, 10));
  area->UpdateEdges();
  EXPECT_EQ(area->right, 100);
  EXPECT_TRUE(area->Contains(50, 50));

  // Shrinking without UpdateEdges keeps the old, larger edges.
  area->width = 5;
  EXPECT_TRUE(area->Contains(50, 0));
}

// Set reaches UpdateEdges through the virtual slot, so a subclass that keeps its edges otherwise
// is honoured.
TEST(ZolRect, SetCallsUpdateEdgesThroughItsSlot) {
  class CountingRect : public qv_main_zolRect {
   public:
    int UpdateEdges() override {
      calls += 1;
      return qv_main_zolRect::UpdateEdges();
    }
    int calls = 0;
  };
  CountingRect* area = new CountingRect();
  area->Set(1, 2, 3, 4);
  EXPECT_EQ(area->calls, 1);
  EXPECT_EQ(area->right, 4);
  EXPECT_EQ(area->bottom, 6);
}

}  // namespace
