// Drawing state: the one qv_graphics_GraphicsContext, its per-frame reset, the state mirrored to the
// graphics device, and the matrix with its save stack, sent to the device only before a draw.
#include "framework/graphics_context.h"

#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "framework/image.h"
#include "host/graphics_device.h"
#include "runtime/runtime_error.h"

#include <cmath>

namespace {

constexpr int kMatrixFloats = 6;  // ix, iy, jx, jy, tx, ty
constexpr int kApplicationMatrixFloats = kMatrixStackDepth * kMatrixFloats;
constexpr int kMatrixStackFloats = (kMatrixStackDepth + kFrameworkMatrixSlots) * kMatrixFloats;
// A scissor rectangle reaches the device as ints, and the device computes height - y - h. Each
// value is clamped to +-2^24 (exact in a float, and far past any window) so that the conversion is
// defined and that sum cannot overflow.
constexpr float kScissorLimit = 16777216.0f;
// Every frame starts drawing in opaque white with alpha blending.
constexpr float kFrameStartColor = 255;
constexpr float kFrameStartAlpha = 1;
constexpr int kFrameStartBlend = 0;
constexpr int kTriangleFloats = 6;  // three corners, x and y each

[[noreturn]] void raiseDrawingError(const char* message) { RaiseError(String::FromChars(message)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The context object

qv_graphics_GraphicsContext::qv_graphics_GraphicsContext()
    : firstChar(0),
      matrixTop(0),
      ix(1),
      iy(0),
      jx(0),
      jy(1),
      tx(0),
      ty(0),
      transformed(0),
      matrixDirty(0),
      red(0),
      green(0),
      blue(0),
      alpha(0),
      blend(0),
      scissorX(0),
      scissorY(0),
      scissorWidth(0),
      scissorHeight(0),
      matrixStack(kMatrixStackFloats),
      triangleCorners(kTriangleFloats) {}

void qv_graphics_GraphicsContext::mark_children() {
  gc_shade(device);
  gc_shade(defaultFont);
  gc_shade(font);
  gc_shade(matrixStack);
  gc_shade(triangleCorners);
}

// ---------------------------------------------------------------------------------------------
// Render bracket

int qv_graphics_BeginRender() {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  gxtkGraphics* device = context->device;
  if (device->IsReady() == 0) return 0;
  renderDevice = device;
  context->matrixTop = 0;
  qv_graphics_SetMatrix(1, 0, 0, 1, 0, 0);
  context->red = kFrameStartColor;
  context->green = kFrameStartColor;
  context->blue = kFrameStartColor;
  device->SetColor(kFrameStartColor, kFrameStartColor, kFrameStartColor);
  context->alpha = kFrameStartAlpha;
  device->SetAlpha(kFrameStartAlpha);
  context->blend = kFrameStartBlend;
  device->SetBlend(kFrameStartBlend);
  int height = device->Height();
  int width = device->Width();
  context->scissorX = 0;
  context->scissorY = 0;
  context->scissorWidth = static_cast<float>(width);
  context->scissorHeight = static_cast<float>(height);
  device->SetScissor(0, 0, width, height);  // the whole window: the device switches the test off
  return 0;
}

int qv_graphics_EndRender() {
  renderDevice = nullptr;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Mirrored state: stored here, passed to the device at once

int qv_graphics_DeviceWidth() {
  qv_app_RequireDevice(graphicsContext);
  return graphicsContext->device->Width();
}

int qv_graphics_DeviceHeight() {
  qv_app_RequireDevice(graphicsContext);
  return graphicsContext->device->Height();
}

int qv_graphics_SetColor(float r, float g, float b) {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  context->red = r;
  context->green = g;
  context->blue = b;
  context->device->SetColor(r, g, b);
  return 0;
}

int qv_graphics_SetAlpha(float a) {
  qv_app_RequireDevice(graphicsContext);
  graphicsContext->alpha = a;
  graphicsContext->device->SetAlpha(a);
  return 0;
}

int qv_graphics_SetBlend(int blend) {
  qv_app_RequireDevice(graphicsContext);
  graphicsContext->blend = blend;
  graphicsContext->device->SetBlend(blend);
  return 0;
}

namespace {

// Truncated toward zero and clamped into -kScissorLimit .. kScissorLimit; the caller screens NaN.
int scissorInt(float value) {
  if (value >= kScissorLimit) return static_cast<int>(kScissorLimit);
  if (value <= -kScissorLimit) return -static_cast<int>(kScissorLimit);
  return static_cast<int>(value);
}

}  // namespace

// The context keeps the floats as given; the device gets a valid rectangle: a negative size
// counts as empty, and a NaN anywhere makes the whole rectangle empty.
int qv_graphics_SetScissor(float x, float y, float w, float h) {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  context->scissorX = x;
  context->scissorY = y;
  context->scissorWidth = w;
  context->scissorHeight = h;
  if (std::isnan(x) || std::isnan(y) || std::isnan(w) || std::isnan(h)) {
    context->device->SetScissor(0, 0, 0, 0);
    return 0;
  }
  int width = scissorInt(w);
  int height = scissorInt(h);
  context->device->SetScissor(scissorInt(x), scissorInt(y), width < 0 ? 0 : width,
                              height < 0 ? 0 : height);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The matrix: held here, sent to the device by qv_graphics_SyncMatrix only

int qv_graphics_SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  context->ix = ix;
  context->iy = iy;
  context->jx = jx;
  context->jy = jy;
  context->tx = tx;
  context->ty = ty;
  bool identity = ix == 1 && iy == 0 && jx == 0 && jy == 1 && tx == 0 && ty == 0;
  context->transformed = identity ? 0 : 1;
  context->matrixDirty = 1;
  return 0;
}

// The given matrix acts first, in the current local coordinates, then the current one.
int qv_graphics_Transform(float a, float b, float c, float d, float e, float f) {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  float ix = context->ix, iy = context->iy, jx = context->jx, jy = context->jy;
  float tx = context->tx, ty = context->ty;
  float newIx = a * ix + b * jx;
  float newIy = a * iy + b * jy;
  float newJx = c * ix + d * jx;
  float newJy = c * iy + d * jy;
  float newTx = e * ix + f * jx + tx;
  float newTy = e * iy + f * jy + ty;
  return qv_graphics_SetMatrix(newIx, newIy, newJx, newJy, newTx, newTy);
}

int qv_graphics_Translate(float x, float y) { return qv_graphics_Transform(1, 0, 0, 1, x, y); }

int qv_graphics_Rotate(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return qv_graphics_Transform(c, s, -s, c, 0, 0);
}

int qv_graphics_Scale(float x, float y) {
  return qv_graphics_Transform(x, 0, 0, y, 0, 0);
}

namespace {

// Saves the current matrix unless that would take the stack past limitFloats.
void pushMatrix(int limitFloats) {
  qv_graphics_GraphicsContext* context = graphicsContext;
  int top = context->matrixTop;
  if (top + kMatrixFloats > limitFloats) raiseDrawingError(kMatrixStackOverflowMessage);
  float* saved = context->matrixStack.Data() + top;
  saved[0] = context->ix;
  saved[1] = context->iy;
  saved[2] = context->jx;
  saved[3] = context->jy;
  saved[4] = context->tx;
  saved[5] = context->ty;
  context->matrixTop = top + kMatrixFloats;
}

}  // namespace

int qv_graphics_PushMatrix() {
  qv_app_RequireDevice(graphicsContext);
  pushMatrix(kApplicationMatrixFloats);
  return 0;
}

int qv_graphics_PushDrawingMatrix() {
  pushMatrix(kMatrixStackFloats);
  return 0;
}

// The restored matrix is always marked dirty, even when it equals the current one.
int qv_graphics_PopMatrix() {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  int top = context->matrixTop - kMatrixFloats;
  if (top < 0) raiseDrawingError(kMatrixStackUnderflowMessage);
  context->matrixTop = top;
  const float* saved = context->matrixStack.Data() + top;
  return qv_graphics_SetMatrix(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

int qv_graphics_SyncMatrix() {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  if (context->matrixDirty != 0) {
    context->device->SetMatrix(context->ix, context->iy, context->jx, context->jy, context->tx,
                               context->ty);
    context->matrixDirty = 0;
  }
  return 0;
}

// The product is formed as qv_graphics_Transform forms it, but goes to the device only.
int qv_graphics_SyncLocalMatrix(float a, float b, float c, float d, float e, float f) {
  qv_graphics_GraphicsContext* context = graphicsContext;
  float ix = context->ix, iy = context->iy, jx = context->jx, jy = context->jy;
  context->device->SetMatrix(a * ix + b * jx, a * iy + b * jy, c * ix + d * jx, c * iy + d * jy,
                             e * ix + f * jx + context->tx, e * iy + f * jy + context->ty);
  context->matrixDirty = 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing: only between qv_graphics_BeginRender and qv_graphics_EndRender

int qv_graphics_ClearScreen(float r, float g, float b) {
  gxtkGraphics* device = renderDevice;
  if (device == nullptr) raiseDrawingError(kClearScreenOutsideRenderMessage);
  device->Clear(r, g, b);
  return 0;
}

int qv_graphics_DrawRect(float x, float y, float w, float h) {
  gxtkGraphics* device = renderDevice;
  if (device == nullptr) raiseDrawingError(kDrawRectOutsideRenderMessage);
  qv_graphics_SyncMatrix();
  device->DrawRect(x, y, w, h);
  return 0;
}
