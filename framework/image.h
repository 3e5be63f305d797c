// qv_graphics_Image and qv_graphics_Frame: pictures made of equally sized frames cut from one
// surface, with a handle, loaded from data/ or cut from another image; and qv_graphics_DrawImage.
//
// Use:
//   qv_graphics_Image* strip = qv_graphics_LoadImage(String::FromChars("ship.png"), 4,
//                                                    qv_graphics_Image::CenterHandle);
//   if (strip != nullptr) qv_graphics_DrawImage(strip, frame, x, y);  // inside OnRender
//   qv_graphics_DrawImage(strip, frame, x, y, angle, 2, 2);           // turned, twice the size
//   qv_graphics_DrawImageRect(bar, 0, 10, 10, 0, 0, filled, 8);       // the left part of a frame
//   qv_graphics_Image* part = sheet->CutImage(0, 0, 16, 16, 4, 0);     // sheet has one frame
//
// Every frame of an image, and of every image cut from it, draws from one texture, so consecutive
// draws stay in one device batch. A file that cannot be loaded gives null. A cut frame outside the
// source image, a frame index out of range and drawing outside OnRender are runtime errors. Frames
// never change after Load or Cut; a frame is turned, scaled or flipped only as it is drawn.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"

#include <cstdint>

class gxtkSurface;

// A frame's top-left corner on its image's surface, in surface pixels.
class qv_graphics_Frame : public Object {
 public:
  int32_t x = 0;
  int32_t y = 0;
};

class qv_graphics_Image : public Object {
 public:
  // Image flags.
  static constexpr int32_t CenterHandle = 1;  // handle at the frame's centre (after padding)
  static constexpr int32_t PadX = 2;          // 1-pixel undrawn border left and right of each frame
  static constexpr int32_t PadY = 4;          // 1-pixel undrawn border above and below each frame
  // Set by ApplyFlags when the image is one frame covering its whole surface; never passed in.
  static constexpr int32_t WholeSurface = 0x10000;

  qv_graphics_Image();
  void mark_children() override;

  virtual int SetHandle(float x, float y);
  // Applies flags to the frames just made by Load or Cut.
  virtual int ApplyFlags(int flags);
  // Run once on a fresh image. This image, or null when the file cannot be loaded or frameCount
  // is below 1.
  virtual qv_graphics_Image* Load(String path, int frameCount, int flags);
  // Run once on a fresh image: frameCount frames of w x h read left to right, row by row, inside
  // source's area from (x, y) on. Returns this image.
  virtual qv_graphics_Image* Cut(int x, int y, int w, int h, int frameCount, int flags,
                                 qv_graphics_Image* source);
  // A new image cut from this one, or null when this image has more than one frame.
  virtual qv_graphics_Image* CutImage(int x, int y, int w, int h, int frameCount, int flags);
  virtual int Width();
  virtual int Height();
  virtual int FrameCount();

  gc_ptr<gxtkSurface> surface;
  int32_t width;   // of every frame, in pixels
  int32_t height;  // of every frame, in pixels
  Array<qv_graphics_Frame*> frames;
  int32_t flags;
  float handleX, handleY;  // from the frame's top-left corner, in pixels
  gc_ptr<qv_graphics_Image> source;  // the image this one was cut from, kept alive with its surface
};

// A new image of frameCount frames side by side in the file data/<path>, or null.
qv_graphics_Image* qv_graphics_LoadImage(String path, int frameCount, int flags);
// Draws frame number frame of image with its handle at (x, y), through the current matrix, colour
// and alpha. Only while rendering. Returns 0.
int qv_graphics_DrawImage(qv_graphics_Image* image, int frame, float x, float y);
// The same frame turned by rotation (radians, clockwise on the screen) and scaled by scaleX and
// scaleY about its handle, which stays on (x, y); then through the current matrix. A rotation of 0
// and scales of 1 draw exactly as the call above; a negative scale flips the frame.
int qv_graphics_DrawImage(qv_graphics_Image* image, int frame, float x, float y, float rotation,
                          float scaleX, float scaleY);
// Draws the part (srcX, srcY, srcWidth, srcHeight) of frame number frame, in pixels from the
// frame's top-left corner, as if it were a whole frame: its top-left corner goes to (x, y) less
// the image's handle. A part reaching outside the frame is a runtime error.
int qv_graphics_DrawImageRect(qv_graphics_Image* image, int frame, float x, float y, int srcX,
                              int srcY, int srcWidth, int srcHeight);
// The same part turned and scaled about (x, y) as qv_graphics_DrawImage turns and scales a frame.
int qv_graphics_DrawImageRect(qv_graphics_Image* image, int frame, float x, float y, int srcX,
                              int srcY, int srcWidth, int srcHeight, float rotation, float scaleX,
                              float scaleY);
