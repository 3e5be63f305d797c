// qv_graphics_GraphicsContext and the qv_graphics_* drawing-state functions: colour, alpha, blend
// and scissor mirrored to the device at once, the matrix with its 32-entry stack sent lazily.
//
// Use, inside an application's OnRender (the app device brackets it with Begin/EndRender):
//   qv_graphics_ClearScreen(0, 0, 0);
//   qv_graphics_SetColor(255, 0, 255);
//   qv_graphics_PushMatrix(); qv_graphics_Translate(100, 50);
//   qv_graphics_DrawRect(0, 0, 8, 8);
//   qv_graphics_PopMatrix();
//
// Drawing (ClearScreen, DrawRect, the shapes of framework/shapes.h, images, text) outside a render
// event, pushing more than 32 matrices and popping an empty stack are runtime errors. The state
// setters work at any time after the app device exists. Angles are in radians, as std::sin and
// std::cos take them; a positive angle turns the x axis toward the y axis, which is clockwise on
// the screen since y grows downwards.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"

class gxtkGraphics;
class qv_graphics_Image;

constexpr int kMatrixStackDepth = 32;  // saved matrices an application may push; six floats each
// One more slot, which only the framework's own push (qv_graphics_PushDrawingMatrix, for an image
// frame or a glyph drawn under a transform) reaches: an application within kMatrixStackDepth
// levels never sees the overflow error from inside a draw.
constexpr int kFrameworkMatrixSlots = 1;

// The runtime error messages of the drawing framework (context, images, text), in one list. Each
// says what to change; the frame-cut message keeps its fixed text.
inline constexpr char kMatrixStackOverflowMessage[] =
    "Matrix stack overflow: more than 32 PushMatrix without PopMatrix";
inline constexpr char kMatrixStackUnderflowMessage[] =
    "Matrix stack underflow: PopMatrix without a matching PushMatrix in this frame";
inline constexpr char kClearScreenOutsideRenderMessage[] =
    "ClearScreen outside rendering: clear the screen only inside the application's OnRender";
inline constexpr char kDrawRectOutsideRenderMessage[] =
    "DrawRect outside rendering: draw rectangles only inside the application's OnRender";
inline constexpr char kDrawImageOutsideRenderMessage[] =
    "DrawImage outside rendering: draw images only inside the application's OnRender";
inline constexpr char kDrawTextOutsideRenderMessage[] =
    "DrawText outside rendering: draw text only inside the application's OnRender";
inline constexpr char kDrawPointOutsideRenderMessage[] =
    "DrawPoint outside rendering: draw points only inside the application's OnRender";
inline constexpr char kDrawLineOutsideRenderMessage[] =
    "DrawLine outside rendering: draw lines only inside the application's OnRender";
inline constexpr char kDrawRectOutlineOutsideRenderMessage[] =
    "DrawRectOutline outside rendering: draw outlines only inside the application's OnRender";
inline constexpr char kDrawCircleOutsideRenderMessage[] =
    "DrawCircle or DrawCircleOutline outside rendering: draw circles only inside the "
    "application's OnRender";
inline constexpr char kDrawEllipseOutsideRenderMessage[] =
    "DrawEllipse or DrawEllipseOutline outside rendering: draw ellipses only inside the "
    "application's OnRender";
inline constexpr char kDrawPolyOutsideRenderMessage[] =
    "DrawPoly or DrawPolyOutline outside rendering: draw polygons only inside the application's "
    "OnRender";
inline constexpr char kDrawPolyTooManyCornersMessage[] =
    "DrawPoly of more than 1024 corners: fill a larger shape as several polygons";
inline constexpr char kDrawTriangleOutsideRenderMessage[] =
    "DrawTriangle or DrawTriangleOutline outside rendering: draw triangles only inside the "
    "application's OnRender";
inline constexpr char kDrawImageRectOutsideRenderMessage[] =
    "DrawImageRect outside rendering: draw images only inside the application's OnRender";
inline constexpr char kImageRectOutsideFrameMessage[] =
    "DrawImageRect part outside the frame: keep x, y, width and height of the part within the "
    "image's Width() and Height()";
inline constexpr char kImageFrameIndexMessage[] =
    "Image frame index out of range: DrawImage takes a frame from 0 to FrameCount() - 1";
inline constexpr char kImageFrameOutsideSurfaceMessage[] = "Image frame outside surface";

class qv_graphics_GraphicsContext : public Object {
 public:
  qv_graphics_GraphicsContext();
  void mark_children() override;

  gc_ptr<gxtkGraphics> device;
  gc_ptr<qv_graphics_Image> defaultFont;
  gc_ptr<qv_graphics_Image> font;
  int32_t firstChar;
  int32_t matrixTop;  // floats in use in matrixStack
  float ix, iy, jx, jy, tx, ty;
  int32_t transformed;
  int32_t matrixDirty;
  float red, green, blue;
  float alpha;
  int32_t blend;
  float scissorX, scissorY, scissorWidth, scissorHeight;
  Array<float> matrixStack;
  // Scratch corners for qv_graphics_DrawTriangle: the device fills polygons from an array whose
  // length gives the corner count, so a triangle is written here rather than into a new array.
  // Holds nothing between draws.
  Array<float> triangleCorners;
};

int qv_graphics_BeginRender();
int qv_graphics_EndRender();
int qv_graphics_DeviceWidth();
int qv_graphics_DeviceHeight();
int qv_graphics_SetColor(float r, float g, float b);
int qv_graphics_SetAlpha(float a);
int qv_graphics_SetBlend(int blend);
int qv_graphics_SetScissor(float x, float y, float w, float h);
int qv_graphics_SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
int qv_graphics_Transform(float ix, float iy, float jx, float jy, float tx, float ty);
int qv_graphics_Translate(float x, float y);
// Turns what is drawn next about the local origin: qv_graphics_Transform (c, s, -s, c, 0, 0) with
// c and s the cosine and sine of radians.
int qv_graphics_Rotate(float radians);
// Scales what is drawn next about the local origin: qv_graphics_Transform (x, 0, 0, y, 0, 0).
int qv_graphics_Scale(float x, float y);
int qv_graphics_PushMatrix();
// Pushes like qv_graphics_PushMatrix, but may use the slot kept for the framework's drawing. For
// the framework's own draws only, each popping its push before it returns.
int qv_graphics_PushDrawingMatrix();
int qv_graphics_PopMatrix();
int qv_graphics_SyncMatrix();
// Sends the device the current matrix times the local one (ix .. ty), for one primitive placed in
// local coordinates, without changing the context's matrix or using the stack; the context's own
// matrix is left dirty, so the next draw sends it again. For the framework's own draws only.
int qv_graphics_SyncLocalMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
int qv_graphics_ClearScreen(float r, float g, float b);
int qv_graphics_DrawRect(float x, float y, float w, float h);
