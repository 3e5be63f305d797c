// Tests of images and frames: frame layout from loading and cutting, the flags, and drawing a
// frame through the context's matrix, against the recording device and the real device on the
// recording OpenGL.
#include "framework/image.h"

#include "framework/text.h"
#include "host/surface.h"
#include "tests/framework/drawing_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

using Image = qv_graphics_Image;

// Writes an opaque white RGBA PNG of width x height into the data folder.
void WritePng(const DataFolder& folder, const std::string& name, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 255);
  ASSERT_NE(stbi_write_png(folder.Data(name).c_str(), width, height, 4, pixels.data(), width * 4), 0)
      << name;
}

struct FramePosition {
  int x, y;
};

std::vector<FramePosition> FramePositions(Image* image) {
  std::vector<FramePosition> positions;
  for (int i = 0; i < image->frames.Length(); ++i) {
    positions.push_back({image->frames.Get(i)->x, image->frames.Get(i)->y});
  }
  return positions;
}

void ExpectPositions(Image* image, const std::vector<FramePosition>& expected,
                     const std::string& name) {
  std::vector<FramePosition> actual = FramePositions(image);
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << name << ", frame " << i;
    EXPECT_EQ(actual[i].y, expected[i].y) << name << ", frame " << i;
  }
}

class ImageTest : public DrawingTest {
 protected:
  // A single-frame image of a width x height file, loaded with flags.
  Image* LoadSingle(const std::string& name, int width, int height, int flags) {
    WritePng(folder, name, width, height);
    return qv_graphics_LoadImage(String::FromChars(name.c_str()), 1, flags);
  }

  DataFolder folder;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(ImageTest, LoadLaysFramesSideBySide) {
  struct Case {
    const char* name;
    int fileWidth, fileHeight, frameCount, flags;
    int width, height;          // of each frame
    int firstX, firstY, stepX;  // frame i at (firstX + i * stepX, firstY)
    int resultFlags;
    float handleX, handleY;
  };
  static const Case kCases[] = {
      // The default font's layout.
      {"font strip with PadX", 960, 16, 96, Image::PadX, 8, 16, 1, 0, 10, Image::PadX, 0, 0},
      {"leftover columns belong to no frame", 100, 20, 3, 0, 33, 20, 0, 0, 33, 0, 0, 0},
      {"one frame covering the surface", 64, 64, 1, 0, 64, 64, 0, 0, 0, Image::WholeSurface, 0, 0},
      // Setting the handle clears CenterHandle, so only WholeSurface is left.
      {"centred whole surface", 64, 64, 1, Image::CenterHandle, 64, 64, 0, 0, 0,
       Image::WholeSurface, 32, 32},
      {"centre after padding", 34, 10, 1, Image::CenterHandle | Image::PadX, 32, 10, 1, 0, 0,
       Image::PadX, 16, 5},
      {"PadY moves frames down", 30, 12, 3, Image::PadY, 10, 10, 0, 1, 10, Image::PadY, 0, 0},
      {"padding on both axes", 24, 12, 2, Image::PadX | Image::PadY, 10, 10, 1, 1, 12,
       Image::PadX | Image::PadY, 0, 0},
      {"odd centre", 9, 7, 1, Image::CenterHandle, 9, 7, 0, 0, 0, Image::WholeSurface, 4.5f,
       3.5f},
  };
  for (const Case& c : kCases) {
    std::string file = std::string("layout") + std::to_string(&c - kCases) + ".png";
    WritePng(folder, file, c.fileWidth, c.fileHeight);
    Image* image = qv_graphics_LoadImage(String::FromChars(file.c_str()), c.frameCount, c.flags);
    ASSERT_NE(image, nullptr) << c.name;
    ASSERT_NE(image->surface.get(), nullptr) << c.name;
    EXPECT_EQ(image->surface->Width(), c.fileWidth) << c.name;
    EXPECT_EQ(image->Width(), c.width) << c.name;
    EXPECT_EQ(image->Height(), c.height) << c.name;
    EXPECT_EQ(image->FrameCount(), c.frameCount) << c.name;
    std::vector<FramePosition> expected;
    for (int i = 0; i < c.frameCount; ++i) expected.push_back({c.firstX + i * c.stepX, c.firstY});
    ExpectPositions(image, expected, c.name);
    EXPECT_EQ(image->flags, c.resultFlags) << c.name;
    EXPECT_EQ(image->handleX, c.handleX) << c.name;
    EXPECT_EQ(image->handleY, c.handleY) << c.name;
    EXPECT_EQ(image->source.get(), nullptr) << c.name;
  }
}

TEST_F(ImageTest, LoadFailuresGiveNull) {
  WritePng(folder, "present.png", 8, 8);
  std::filesystem::create_directory(folder.Data("folder.png"));
  {
    std::FILE* junk = std::fopen(folder.Data("junk.png").c_str(), "wb");
    ASSERT_NE(junk, nullptr);
    std::fputs("not an image", junk);
    std::fclose(junk);
  }
  struct Case {
    const char* name;
    const char* path;
    int frameCount;
  };
  static const Case kCases[] = {
      {"missing file", "absent.png", 1},
      {"undecodable file", "junk.png", 1},
      {"a folder", "folder.png", 1},
      // Checked before loading: no division by zero, no texture made.
      {"zero frames", "present.png", 0},
      {"negative frame count", "present.png", -3},
  };
  for (const Case& c : kCases) {
    int texturesBefore = gl.texturesCreated;
    EXPECT_EQ(qv_graphics_LoadImage(String::FromChars(c.path), c.frameCount, 0), nullptr) << c.name;
    EXPECT_EQ(gl.texturesCreated, texturesBefore) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Cutting

TEST_F(ImageTest, CutReadsFramesRowByRowInsideTheSource) {
  struct Case {
    const char* name;
    int x, y, w, h, frameCount, flags;
    std::vector<FramePosition> frames;
    int resultFlags;
    float handleX, handleY;
  };
  static const Case kCases[] = {
      {"four quarters", 0, 0, 16, 16, 4, 0, {{0, 0}, {16, 0}, {0, 16}, {16, 16}}, 0, 0, 0},
      // The wrap goes back to the source's left edge, not to the starting x.
      {"start right of the edge wraps to the left", 16, 0, 16, 16, 2, 0, {{16, 0}, {0, 16}}, 0, 0,
       0},
      {"centred cut", 8, 8, 8, 8, 1, Image::CenterHandle, {{8, 8}}, 0, 4, 4},
      {"one frame as large as the surface", 0, 0, 32, 32, 1, 0, {{0, 0}}, Image::WholeSurface, 0,
       0},
      {"padded cut", 0, 0, 16, 16, 2, Image::PadX | Image::PadY, {{1, 1}, {17, 1}},
       Image::PadX | Image::PadY, 0, 0},
  };
  Image* sheet = LoadSingle("sheet.png", 32, 32, 0);
  ASSERT_NE(sheet, nullptr);
  for (const Case& c : kCases) {
    Image* cut = sheet->CutImage(c.x, c.y, c.w, c.h, c.frameCount, c.flags);
    ASSERT_NE(cut, nullptr) << c.name;
    ExpectPositions(cut, c.frames, c.name);
    EXPECT_EQ(cut->source.get(), sheet) << c.name;
    EXPECT_EQ(cut->surface.get(), sheet->surface.get()) << c.name;
    EXPECT_EQ(cut->flags, c.resultFlags) << c.name;
    EXPECT_EQ(cut->handleX, c.handleX) << c.name;
    EXPECT_EQ(cut->handleY, c.handleY) << c.name;
  }
}

TEST_F(ImageTest, CutFrameOutsideTheSourceRaises) {
  struct Case {
    const char* name;
    int x, y, w, h, frameCount;
  };
  static const Case kCases[] = {
      {"a fifth quarter", 0, 0, 16, 16, 5},
      {"wider than the source", 0, 0, 33, 8, 1},
      {"below the bottom edge", 0, 20, 16, 16, 1},
      {"starts past the right edge and wraps into the bottom", 32, 16, 16, 17, 1},
  };
  Image* sheet = LoadSingle("sheet.png", 32, 32, 0);
  ASSERT_NE(sheet, nullptr);
  for (const Case& c : kCases) {
    EXPECT_EQ(RaisedMessage([&] { sheet->CutImage(c.x, c.y, c.w, c.h, c.frameCount, 0); }),
              "Image frame outside surface")
        << c.name;
  }
}

// A source whose own frame does not start at the surface's (0, 0): its cuts are checked against
// its own area. They were once checked against the source's size as if it began at (0, 0), so
// that cuts inside it were refused.
TEST_F(ImageTest, CutOfASourceAwayFromTheSurfaceOriginStaysInsideThatSource) {
  // The 16 x 16 quarter cut at (16, 16) of the unpadded 32 x 32 sheet, or the 34 x 34 sheet loaded
  // with PadX and PadY, whose area is 32 x 32 at (1, 1).
  enum class Source { Quarter, PaddedSheet };
  struct Case {
    const char* name;
    Source source;
    int x, y, w, h, frameCount;
    std::vector<FramePosition> frames;  // empty: "Image frame outside surface"
  };
  static const Case kCases[] = {
      {"8 x 8 at (0, 0) of the quarter", Source::Quarter, 0, 0, 8, 8, 1, {{16, 16}}},
      {"the quarter's four 8 x 8 frames", Source::Quarter, 0, 0, 8, 8, 4,
       {{16, 16}, {24, 16}, {16, 24}, {24, 24}}},
      {"the whole area of the padded sheet", Source::PaddedSheet, 0, 0, 32, 32, 1, {{1, 1}}},
      {"16 x 16 frames of the padded sheet", Source::PaddedSheet, 16, 16, 16, 16, 1, {{17, 17}}},
      // outside the source's area
      {"a fifth frame of the quarter", Source::Quarter, 0, 0, 8, 8, 5, {}},
      {"left of the quarter, though inside the surface", Source::Quarter, -8, 0, 8, 8, 1, {}},
      {"above the quarter, though inside the surface", Source::Quarter, 0, -8, 8, 8, 1, {}},
      {"one pixel wider than the padded area", Source::PaddedSheet, 0, 0, 33, 32, 1, {}},
      {"one pixel taller than the padded area", Source::PaddedSheet, 0, 0, 32, 33, 1, {}},
  };
  WritePng(folder, "sheet.png", 32, 32);
  WritePng(folder, "sheet34.png", 34, 34);
  for (const Case& c : kCases) {
    Image* source = nullptr;
    if (c.source == Source::Quarter) {
      Image* sheet = qv_graphics_LoadImage(String::FromChars("sheet.png"), 1, 0);
      ASSERT_NE(sheet, nullptr);
      source = sheet->CutImage(16, 16, 16, 16, 1, 0);
    } else {
      source = qv_graphics_LoadImage(String::FromChars("sheet34.png"), 1,
                                     Image::PadX | Image::PadY);
    }
    ASSERT_NE(source, nullptr) << c.name;
    Image* cut = nullptr;
    std::string raised =
        RaisedMessage([&] { cut = source->CutImage(c.x, c.y, c.w, c.h, c.frameCount, 0); });
    if (c.frames.empty()) {
      EXPECT_EQ(raised, "Image frame outside surface") << c.name;
      continue;
    }
    EXPECT_EQ(raised, "") << c.name;
    ASSERT_NE(cut, nullptr) << c.name;
    ExpectPositions(cut, c.frames, c.name);
  }
}

// The 32 x 10 area of a 34 x 10 strip loaded with PadX, which once read "Image frame outside
// surface".
TEST_F(ImageTest, CutOfTheWholeAreaOfAPaddedStrip) {
  WritePng(folder, "padded.png", 34, 10);
  Image* padded = qv_graphics_LoadImage(String::FromChars("padded.png"), 1, Image::PadX);
  ASSERT_NE(padded, nullptr);
  ASSERT_EQ(padded->Width(), 32);
  Image* cut = nullptr;
  EXPECT_EQ(RaisedMessage([&] { cut = padded->CutImage(0, 0, 32, 10, 1, 0); }), "");
  ASSERT_NE(cut, nullptr);
  ExpectPositions(cut, {{1, 0}}, "the padded strip's area");
}

TEST_F(ImageTest, CutImageOfAStripGivesNull) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->CutImage(0, 0, 8, 8, 1, 0), nullptr);
}

TEST_F(ImageTest, SetHandleClearsCenterHandle) {
  Image* image = new Image;
  image->flags = Image::CenterHandle | Image::PadX;
  image->SetHandle(3, 4);
  EXPECT_EQ(image->flags, Image::PadX);
  EXPECT_EQ(image->handleX, 3);
  EXPECT_EQ(image->handleY, 4);
}

// ---------------------------------------------------------------------------------------------
// Drawing against the recording device

TEST_F(ImageTest, DrawImageWithIdentityPlacesHandleAtThePoint) {
  Image* whole = LoadSingle("whole.png", 16, 16, 0);
  WritePng(folder, "strip.png", 48, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 3, 0);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(strip, nullptr);
  whole->SetHandle(8, 8);
  strip->SetHandle(8, 8);
  struct Case {
    const char* name;
    Image* image;
    int frame;
    float x, y;
    const char* op;
    std::vector<float> args;
  };
  const Case kCases[] = {
      {"whole surface", whole, 0, 100, 100, "DrawSurface", {92, 92}},
      {"frame of a strip", strip, 2, 100, 100, "DrawSurfaceRect", {92, 92, 32, 0, 16, 16}},
      {"fractional position", strip, 1, 10.25f, 0.5f, "DrawSurfaceRect",
       {2.25f, -7.5f, 16, 0, 16, 16}},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_DrawImage(c.image, c.frame, c.x, c.y);
    ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", c.op})) << c.name;
    EXPECT_EQ(device->calls[0].args, (std::vector<float>{1, 0, 0, 1, 0, 0})) << c.name;
    EXPECT_EQ(device->calls[1].args, c.args) << c.name;
    EXPECT_EQ(device->calls[1].surface, c.image->surface.get()) << c.name;
  }
}

TEST_F(ImageTest, DrawImageUnderAMatrixDrawsInLocalSpaceAndLeavesMatrixDirty) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  strip->SetHandle(8, 8);
  BeginFrame();
  qv_graphics_SetMatrix(2, 0, 0, 2, 0, 0);
  qv_graphics_PushMatrix();  // one level in use: the draw must not disturb it
  qv_graphics_DrawImage(strip, 1, 100, 100);
  ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", "DrawSurfaceRect"}));
  // The frame's top-left corner (92, 92) goes through the scale: local origin at (184, 184).
  EXPECT_EQ(device->calls[0].args, (std::vector<float>{2, 0, 0, 2, 184, 184}));
  EXPECT_EQ(device->calls[1].args, (std::vector<float>{0, 0, 16, 0, 16, 16}));
  EXPECT_EQ(context->matrixTop, 6);
  EXPECT_EQ(context->tx, 0);
  EXPECT_EQ(context->matrixDirty, 1) << "the restored matrix goes to the device at the next draw";
  qv_graphics_DrawRect(0, 0, 1, 1);
  ASSERT_EQ(device->Count("SetMatrix"), 2);
  EXPECT_EQ(device->CallsOf("SetMatrix")[1].args, (std::vector<float>{2, 0, 0, 2, 0, 0}));
}

// An application may push all 32 matrices; an image or a text drawn under a transform then
// pushes one more of its own, into the slot kept for it. That push once raised "Matrix stack
// overflow" in a program that had made only 32 pushes.
TEST_F(ImageTest, DrawingUnderThirtyTwoApplicationPushesKeepsItsOwnSlot) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  std::filesystem::copy_file(std::filesystem::path(HURLBANE_SOURCE_DIR) / "data" / "vexo_font.png",
                             folder.Data("vexo_font.png"));
  qv_graphics_UseDefaultFont();
  ASSERT_NE(context->font.get(), nullptr);
  struct Case {
    const char* name;
    void (*draw)(Image* strip);
    int drawnFrames;
  };
  static const Case kCases[] = {
      {"an image frame", [](Image* strip) { qv_graphics_DrawImage(strip, 1, 10, 10); }, 1},
      {"a line of text", [](Image*) { qv_graphics_DrawText(String::FromChars("HI"), 0, 0, 0, 0); },
       2},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_SetMatrix(2, 0, 0, 2, 0, 0);  // a transform: the draw pushes its own matrix
    for (int i = 0; i < kMatrixStackDepth; ++i) qv_graphics_PushMatrix();
    ASSERT_EQ(context->matrixTop, kMatrixStackDepth * 6) << c.name;
    EXPECT_EQ(RaisedMessage([&] { c.draw(strip); }), "") << c.name;
    EXPECT_EQ(device->Count("DrawSurfaceRect"), c.drawnFrames) << c.name;
    EXPECT_EQ(context->matrixTop, kMatrixStackDepth * 6) << c.name << ": the draw pops its push";
    EXPECT_EQ(context->ix, 2) << c.name << ": the application's matrix is back";
    // The kept slot is no application's: the 33rd push still raises.
    EXPECT_EQ(RaisedMessage([] { qv_graphics_PushMatrix(); }), kMatrixStackOverflowMessage)
        << c.name;
    qv_graphics_EndRender();
  }
}

TEST_F(ImageTest, DrawImageFrameOutOfRangeRaises) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  BeginFrame();
  for (int frame : {-1, 2, 1000}) {
    EXPECT_EQ(RaisedMessage([&] { qv_graphics_DrawImage(strip, frame, 0, 0); }),
              kImageFrameIndexMessage)
        << "frame " << frame;
  }
  EXPECT_EQ(device->Count("DrawSurfaceRect"), 0);
}

// A frame turned and scaled about its handle: the device gets the matrix that puts the handle on
// the point, and the frame's corner at the local origin; the context's matrix and stack stay.
TEST_F(ImageTest, TurnedAndScaledFrameGetsAMatrixAboutItsHandle) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  strip->SetHandle(8, 4);
  struct Case {
    const char* name;
    float rotation, scaleX, scaleY;
    std::vector<float> matrix;
  };
  const float kHalfTurn = 3.14159265f;
  const Case kCases[] = {
      // The handle (8, 4) scaled to (16, 12) lands on (100, 50).
      {"scaled", 0, 2, 3, {2, 0, -0.0f, 3, 84, 38}},
      // Flipped across the handle's column.
      {"flipped", 0, -1, 1, {-1, 0, -0.0f, 1, 108, 46}},
      // Half a turn: the handle stays, the frame's corner goes to (108, 54).
      {"half a turn",
       kHalfTurn,
       1,
       1,
       {std::cos(kHalfTurn), std::sin(kHalfTurn), -std::sin(kHalfTurn), std::cos(kHalfTurn),
        100 - (std::cos(kHalfTurn) * 8 - std::sin(kHalfTurn) * 4),
        50 - (std::sin(kHalfTurn) * 8 + std::cos(kHalfTurn) * 4)}},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_DrawImage(strip, 1, 100, 50, c.rotation, c.scaleX, c.scaleY);
    ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", "DrawSurfaceRect"})) << c.name;
    EXPECT_EQ(device->calls[0].args, c.matrix) << c.name;
    EXPECT_EQ(device->calls[1].args, (std::vector<float>{0, 0, 16, 0, 16, 16})) << c.name;
    EXPECT_EQ(context->transformed, 0) << c.name << ": the context keeps its identity";
    EXPECT_EQ(context->matrixDirty, 1) << c.name << ": and sends it again at the next draw";
    qv_graphics_EndRender();
  }
}

TEST_F(ImageTest, UnturnedUnscaledFrameDrawsAsThePlainCall) {
  Image* whole = LoadSingle("whole.png", 16, 16, qv_graphics_Image::CenterHandle);
  ASSERT_NE(whole, nullptr);
  BeginFrame();
  qv_graphics_DrawImage(whole, 0, 100, 100, 0, 1, 1);
  ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", "DrawSurface"}));
  EXPECT_EQ(device->calls[1].args, (std::vector<float>{92, 92}));
}

// A turned frame takes no place on the stack: an application may have pushed all 32 matrices.
TEST_F(ImageTest, TurnedFrameUnderThirtyTwoPushesUsesNoStack) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  BeginFrame();
  for (int i = 0; i < kMatrixStackDepth; ++i)
    qv_graphics_PushMatrix();
  EXPECT_EQ(RaisedMessage([&] { qv_graphics_DrawImage(strip, 0, 10, 10, 1, 2, 2); }), "");
  EXPECT_EQ(
      RaisedMessage([&] { qv_graphics_DrawImageRect(strip, 0, 10, 10, 0, 0, 4, 4, 1, 2, 2); }), "");
  EXPECT_EQ(context->matrixTop, kMatrixStackDepth * 6);
  EXPECT_EQ(device->Count("DrawSurfaceRect"), 2);
}

// A part of a frame is drawn as a frame of its own: its corner where the frame's would be less the
// handle, its texels from inside the frame, whatever the matrix.
TEST_F(ImageTest, DrawImageRectDrawsThePartFromInsideTheFrame) {
  Image* whole = LoadSingle("whole.png", 16, 16, 0);
  WritePng(folder, "strip.png", 48, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 3, qv_graphics_Image::PadY);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(strip, nullptr);
  strip->SetHandle(2, 1);
  struct Case {
    const char* name;
    Image* image;
    int frame;
    int sx, sy, sw, sh;
    std::vector<float> args;
  };
  const Case kCases[] = {
      {"part of a whole surface", whole, 0, 4, 5, 6, 7, {10, 20, 4, 5, 6, 7}},
      // Frame 2 starts at (32, 1) on the surface (PadY); the handle moves the corner.
      {"part of a padded strip's frame", strip, 2, 1, 2, 3, 4, {8, 19, 33, 3, 3, 4}},
      {"the whole frame", strip, 1, 0, 0, 16, 14, {8, 19, 16, 1, 16, 14}},
      {"an empty part", strip, 0, 16, 14, 0, 0, {8, 19, 16, 15, 0, 0}},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_Translate(5, 5);  // the device moves the corners: the matrix goes as it is
    qv_graphics_DrawImageRect(c.image, c.frame, 10, 20, c.sx, c.sy, c.sw, c.sh);
    ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", "DrawSurfaceRect"})) << c.name;
    EXPECT_EQ(device->calls[0].args, (std::vector<float>{1, 0, 0, 1, 5, 5})) << c.name;
    EXPECT_EQ(device->calls[1].args, c.args) << c.name;
    EXPECT_EQ(device->calls[1].surface, c.image->surface.get()) << c.name;
    qv_graphics_EndRender();
  }
  // Turned and scaled: the part's corner at the local origin, as a turned frame's.
  BeginFrame();
  qv_graphics_DrawImageRect(strip, 2, 100, 50, 1, 2, 3, 4, 0, 2, 2);
  ASSERT_EQ(device->Ops(), (std::vector<std::string>{"SetMatrix", "DrawSurfaceRect"}));
  EXPECT_EQ(device->calls[0].args, (std::vector<float>{2, 0, -0.0f, 2, 96, 48}));
  EXPECT_EQ(device->calls[1].args, (std::vector<float>{0, 0, 33, 3, 3, 4}));
}

TEST_F(ImageTest, DrawImageRectRaisesForAPartOutsideTheFrame) {
  WritePng(folder, "strip.png", 48, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 3, 0);
  ASSERT_NE(strip, nullptr);
  struct Case {
    const char* name;
    int sx, sy, sw, sh;
  };
  const Case kBadParts[] = {
      {"left of the frame", -1, 0, 4, 4},
      {"above the frame", 0, -1, 4, 4},
      {"past the right edge, into the next frame", 13, 0, 4, 4},
      {"past the bottom", 0, 13, 4, 4},
      {"negative width", 4, 4, -1, 4},
      {"negative height", 4, 4, 4, -1},
      {"a sum past the largest int", 8, 0, 2147483647, 4},
  };
  BeginFrame();
  for (const Case& c : kBadParts) {
    EXPECT_EQ(
        RaisedMessage([&] { qv_graphics_DrawImageRect(strip, 1, 0, 0, c.sx, c.sy, c.sw, c.sh); }),
        kImageRectOutsideFrameMessage)
        << c.name;
    EXPECT_EQ(RaisedMessage([&] {
                qv_graphics_DrawImageRect(strip, 1, 0, 0, c.sx, c.sy, c.sw, c.sh, 1, 1, 1);
              }),
              kImageRectOutsideFrameMessage)
        << c.name << ", turned";
  }
  EXPECT_EQ(RaisedMessage([&] { qv_graphics_DrawImageRect(strip, 3, 0, 0, 0, 0, 1, 1); }),
            kImageFrameIndexMessage);
  EXPECT_EQ(device->Count("DrawSurfaceRect"), 0);
  qv_graphics_EndRender();
  struct Outside {
    const char* name;
    std::function<void()> draw;
    const char* message;
  };
  const Outside kOutside[] = {
      {"turned frame", [&] { qv_graphics_DrawImage(strip, 0, 0, 0, 1, 1, 1); },
       kDrawImageOutsideRenderMessage},
      {"part", [&] { qv_graphics_DrawImageRect(strip, 0, 0, 0, 0, 0, 1, 1); },
       kDrawImageRectOutsideRenderMessage},
      {"turned part", [&] { qv_graphics_DrawImageRect(strip, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1); },
       kDrawImageRectOutsideRenderMessage},
  };
  for (const Outside& c : kOutside)
    EXPECT_EQ(RaisedMessage(c.draw), c.message) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Drawing through the real device on the recording OpenGL

class RealDeviceImageTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    real = new gxtkGraphics;
    real->width = kWidth;
    real->height = kHeight;
    context->device = real;
  }
  void BeginRealFrame() {
    real->BeginRender();
    qv_graphics_BeginRender();
    gl.ClearLog();
  }

  gxtkGraphics* real = nullptr;
};

TEST_F(RealDeviceImageTest, ScaledFrameIsTwiceAsLargeAroundItsHandle) {
  WritePng(folder, "strip.png", 32, 16);
  Image* strip = qv_graphics_LoadImage(String::FromChars("strip.png"), 2, 0);
  ASSERT_NE(strip, nullptr);
  strip->SetHandle(8, 8);
  BeginRealFrame();
  qv_graphics_SetMatrix(2, 0, 0, 2, 0, 0);
  qv_graphics_DrawImage(strip, 1, 100, 100);
  real->EndRender();
  ASSERT_EQ(gl.draws.size(), 1u);
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  ASSERT_GE(v.size(), 4u);
  // 32 x 32 pixels on screen with the handle point (local (8, 8)) on (200, 200).
  struct Corner {
    float x, y, u, v;
  };
  const Corner kCorners[] = {{184, 184, 0.5f, 0}, {216, 184, 1, 0}, {216, 216, 1, 1},
                             {184, 216, 0.5f, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, kCorners[i].x) << "corner " << i;
    EXPECT_EQ(v[i].y, kCorners[i].y) << "corner " << i;
    EXPECT_EQ(v[i].u, kCorners[i].u) << "corner " << i;
    EXPECT_EQ(v[i].v, kCorners[i].v) << "corner " << i;
  }
  EXPECT_EQ((v[0].x + v[2].x) / 2, 200);
  EXPECT_EQ((v[0].y + v[2].y) / 2, 200);
  EXPECT_EQ(gl.draws[0].texture, strip->surface->texture);
}

TEST_F(RealDeviceImageTest, FramesOfOneImageShareOneDrawCall) {
  WritePng(folder, "sheet.png", 32, 32);
  Image* sheet = qv_graphics_LoadImage(String::FromChars("sheet.png"), 1, 0);
  ASSERT_NE(sheet, nullptr);
  Image* quarters = sheet->CutImage(0, 0, 16, 16, 4, 0);
  ASSERT_NE(quarters, nullptr);
  BeginRealFrame();
  for (int frame = 0; frame < 4; ++frame) qv_graphics_DrawImage(quarters, frame, frame * 20.0f, 0);
  qv_graphics_DrawImage(sheet, 0, 0, 100);
  qv_graphics_SetColor(255, 0, 0);  // a colour change never breaks the batch
  qv_graphics_DrawImage(quarters, 3, 0, 200);
  real->EndRender();
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].count, 6 * 6) << "six quads in one indexed draw";
}

// Each turned frame sends its own matrix to the device, which never breaks the batch: a full batch
// of 256 turned and scaled frames is one draw call, with each frame's corners where its matrix
// puts them.
TEST_F(RealDeviceImageTest, TurnedFramesShareOneDrawCall) {
  WritePng(folder, "sprite.png", 16, 16);
  Image* sprite = qv_graphics_LoadImage(String::FromChars("sprite.png"), 1, Image::CenterHandle);
  ASSERT_NE(sprite, nullptr);
  BeginRealFrame();
  for (int i = 0; i < 257; ++i) {
    qv_graphics_DrawImage(sprite, 0, 100, 100, 0.01f * static_cast<float>(i), 2, 2);
  }
  real->EndRender();
  ASSERT_EQ(gl.draws.size(), 2u);
  EXPECT_EQ(gl.draws[0].count, 256 * 6);
  EXPECT_EQ(gl.draws[1].count, 1 * 6);
  // The last frame of the first batch, turned by 2.55 radians about (100, 100): its top-left
  // corner is the handle's offset (-16, -16) turned.
  const RecordedVertex& corner = gl.draws[0].vertices[4 * 255];
  float c = std::cos(2.55f), s = std::sin(2.55f);
  EXPECT_NEAR(corner.x, 100 + (-16 * c + 16 * s), 1e-3f);
  EXPECT_NEAR(corner.y, 100 + (-16 * s - 16 * c), 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// The collector's view

TEST_F(ImageTest, CutImageKeepsSourceSurfaceAndFramesAlive) {
  Image* sheet = LoadSingle("sheet.png", 64, 64, 0);
  ASSERT_NE(sheet, nullptr);
  // Sixteen frames: with the rest, enough live objects for the collector's steps to have a budget.
  Image* cut = sheet->CutImage(0, 0, 16, 16, 16, 0);
  ASSERT_NE(cut, nullptr);
  context->font = cut;  // the sheet is reachable only through the cut image
  gxtkSurface* surface = sheet->surface;
  gc_object* frames = cut->frames.Block();
  qv_graphics_Frame* lastFrame = cut->frames.Get(15);
  Image* unreferenced = LoadSingle("other.png", 4, 4, 0);
  ASSERT_NE(unreferenced, nullptr);
  gxtkSurface* unreferencedSurface = unreferenced->surface;

  CollectSeveralCycles();

  EXPECT_TRUE(OnObjectChain(cut));
  EXPECT_TRUE(OnObjectChain(sheet));
  EXPECT_TRUE(OnObjectChain(surface));
  EXPECT_TRUE(OnObjectChain(frames));
  EXPECT_TRUE(OnObjectChain(lastFrame));
  EXPECT_FALSE(OnObjectChain(unreferenced)) << "the collector did run";
  EXPECT_FALSE(OnObjectChain(unreferencedSurface)) << "its surface went with it";
}
