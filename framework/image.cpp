// Images and frames: loading a strip from data/, cutting frames from another image, the flags that
// pad and centre frames, and drawing one frame through the drawing context's matrix.
#include "framework/image.h"

#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/null_argument_check.h"
#include "host/graphics_device.h"
#include "host/surface.h"
#include "runtime/runtime_error.h"

#include <cmath>
#include <cstdint>

namespace {

// The cell border that PadX and PadY leave undrawn, on each side.
constexpr int kPadPixels = 1;

[[noreturn]] void raiseImageError(const char* message) { RaiseError(String::FromChars(message)); }

// Adds the frame's device call: the whole surface when the image is exactly that, else the frame's
// rectangle of the surface.
void addFrame(gxtkGraphics* device, qv_graphics_Image* image, qv_graphics_Frame* frame, float x,
              float y) {
  if (image->flags & qv_graphics_Image::WholeSurface) {
    device->DrawSurface(image->surface, x, y);
  } else {
    device->DrawSurfaceRect(image->surface, x, y, frame->x, frame->y, image->width, image->height);
  }
}

// The frame to draw, after the checks every frame draw makes.
qv_graphics_Frame* frameToDraw(qv_graphics_Image* image, int frame, const char* outsideMessage) {
  if (renderDevice == nullptr)
    raiseImageError(outsideMessage);
  if (frame < 0 || frame >= image->frames.Length())
    raiseImageError(kImageFrameIndexMessage);
  return image->frames.Get(frame);
}

// Sends the device the matrix that puts the handle on (x, y), turned by rotation and scaled about
// it, with the frame's top-left corner at the local origin.
void syncFrameMatrix(qv_graphics_Image* image, float x, float y, float rotation, float scaleX,
                     float scaleY) {
  float c = std::cos(rotation);
  float s = std::sin(rotation);
  float ix = c * scaleX, iy = s * scaleX;
  float jx = -s * scaleY, jy = c * scaleY;
  float hx = image->handleX, hy = image->handleY;
  qv_graphics_SyncLocalMatrix(ix, iy, jx, jy, x - (ix * hx + jx * hy), y - (iy * hx + jy * hy));
}

// Raises unless the part (sx, sy, sw, sh) lies inside a frame of image; the sums are made in 64
// bits so that no int overflows.
void checkFramePart(qv_graphics_Image* image, int sx, int sy, int sw, int sh) {
  bool inside = sx >= 0 && sy >= 0 && sw >= 0 && sh >= 0 &&
                static_cast<int64_t>(sx) + sw <= image->width &&
                static_cast<int64_t>(sy) + sh <= image->height;
  if (!inside)
    raiseImageError(kImageRectOutsideFrameMessage);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Image

qv_graphics_Image::qv_graphics_Image()
    : width(0), height(0), flags(0), handleX(0), handleY(0) {}

void qv_graphics_Image::mark_children() {
  gc_shade(surface);
  gc_shade(frames);
  gc_shade(source);
}

int qv_graphics_Image::SetHandle(float x, float y) {
  handleX = x;
  handleY = y;
  flags &= ~CenterHandle;
  return 0;
}

int qv_graphics_Image::ApplyFlags(int newFlags) {
  flags = newFlags;
  int count = frames.Length();
  if (flags & PadX) {
    for (int i = 0; i < count; ++i) frames.Get(i)->x += kPadPixels;
    width -= 2 * kPadPixels;
  }
  if (flags & PadY) {
    for (int i = 0; i < count; ++i) frames.Get(i)->y += kPadPixels;
    height -= 2 * kPadPixels;
  }
  if (flags & CenterHandle) SetHandle(width * 0.5f, height * 0.5f);
  if (count == 1) {
    qv_graphics_Frame* only = frames.Get(0);
    if (only->x == 0 && only->y == 0 && width == surface->Width() && height == surface->Height()) {
      flags |= WholeSurface;
    }
  }
  return 0;
}

qv_graphics_Image* qv_graphics_Image::Load(String path, int frameCount, int newFlags) {
  if (frameCount < 1) return nullptr;
  surface = graphicsContext->device->LoadSurface(path);
  if (surface == nullptr) return nullptr;
  width = surface->Width() / frameCount;
  height = surface->Height();
  frames = Array<qv_graphics_Frame*>(frameCount);
  for (int i = 0; i < frameCount; ++i) {
    qv_graphics_Frame* frame = new qv_graphics_Frame;
    frame->x = i * width;
    frames.Set(i, frame);
  }
  ApplyFlags(newFlags);
  return this;
}

qv_graphics_Image* qv_graphics_Image::Cut(int x, int y, int w, int h, int frameCount, int newFlags,
                                          qv_graphics_Image* from) {
  qv_check_NotNull(from, "qv_graphics_Image::Cut", "source image");
  source = from;
  surface = from->surface;
  width = w;
  height = h;
  frames = Array<qv_graphics_Frame*>(frameCount);
  // Frames are laid out row by row inside the source's own area: its first frame's rectangle on
  // the surface, which need not start at (0, 0) (a cut of a cut, a padded strip). Positions are
  // surface coordinates, compared in 64 bits so that no sum overflows.
  qv_graphics_Frame* first = from->frames.Get(0);
  const int64_t areaLeft = first->x;
  const int64_t areaTop = first->y;
  const int64_t areaRight = areaLeft + from->width;
  const int64_t areaBottom = areaTop + from->height;
  int64_t cx = areaLeft + x;
  int64_t cy = areaTop + y;
  for (int i = 0; i < frames.Length(); ++i) {
    if (cx + width > areaRight) {
      cx = areaLeft;
      cy += height;
    }
    if (cx < areaLeft || cy < areaTop || cx + width > areaRight || cy + height > areaBottom) {
      raiseImageError(kImageFrameOutsideSurfaceMessage);
    }
    qv_graphics_Frame* frame = new qv_graphics_Frame;
    frame->x = static_cast<int>(cx);
    frame->y = static_cast<int>(cy);
    frames.Set(i, frame);
    cx += width;
  }
  ApplyFlags(newFlags);
  return this;
}

qv_graphics_Image* qv_graphics_Image::CutImage(int x, int y, int w, int h, int frameCount,
                                               int newFlags) {
  if (frames.Length() != 1) return nullptr;
  return (new qv_graphics_Image)->Cut(x, y, w, h, frameCount, newFlags, this);
}

int qv_graphics_Image::Width() { return width; }

int qv_graphics_Image::Height() { return height; }

int qv_graphics_Image::FrameCount() { return frames.Length(); }

// ---------------------------------------------------------------------------------------------
// Loading and drawing

qv_graphics_Image* qv_graphics_LoadImage(String path, int frameCount, int flags) {
  qv_app_RequireDevice(graphicsContext);
  return (new qv_graphics_Image)->Load(path, frameCount, flags);
}

int qv_graphics_DrawImage(qv_graphics_Image* image, int frame, float x, float y) {
  if (renderDevice == nullptr) raiseImageError(kDrawImageOutsideRenderMessage);
  qv_check_NotNull(image, "qv_graphics_DrawImage", "image");
  if (frame < 0 || frame >= image->frames.Length()) raiseImageError(kImageFrameIndexMessage);
  qv_graphics_GraphicsContext* context = graphicsContext;
  gxtkGraphics* device = context->device;
  qv_graphics_Frame* f = image->frames.Get(frame);
  float left = x - image->handleX;
  float top = y - image->handleY;
  if (context->transformed == 0) {
    qv_graphics_SyncMatrix();
    addFrame(device, image, f, left, top);
    return 0;
  }
  // The frame is drawn in local coordinates with its handle on (x, y), so rotation and scale act
  // around that point; the restored matrix is left dirty and goes to the device again next draw.
  qv_graphics_PushDrawingMatrix();
  qv_graphics_Transform(1, 0, 0, 1, left, top);
  qv_graphics_SyncMatrix();
  addFrame(device, image, f, 0, 0);
  qv_graphics_PopMatrix();
  return 0;
}

int qv_graphics_DrawImage(qv_graphics_Image* image, int frame, float x, float y, float rotation,
                          float scaleX, float scaleY) {
  if (rotation == 0 && scaleX == 1 && scaleY == 1)
    return qv_graphics_DrawImage(image, frame, x, y);
  qv_graphics_Frame* f = frameToDraw(image, frame, kDrawImageOutsideRenderMessage);
  syncFrameMatrix(image, x, y, rotation, scaleX, scaleY);
  addFrame(renderDevice, image, f, 0, 0);
  return 0;
}

// Under a matrix the device moves the part's corners itself: no matrix of its own is needed.
int qv_graphics_DrawImageRect(qv_graphics_Image* image, int frame, float x, float y, int srcX,
                              int srcY, int srcWidth, int srcHeight) {
  qv_graphics_Frame* f = frameToDraw(image, frame, kDrawImageRectOutsideRenderMessage);
  checkFramePart(image, srcX, srcY, srcWidth, srcHeight);
  qv_graphics_SyncMatrix();
  renderDevice->DrawSurfaceRect(image->surface, x - image->handleX, y - image->handleY, f->x + srcX,
                                f->y + srcY, srcWidth, srcHeight);
  return 0;
}

int qv_graphics_DrawImageRect(qv_graphics_Image* image, int frame, float x, float y, int srcX,
                              int srcY, int srcWidth, int srcHeight, float rotation, float scaleX,
                              float scaleY) {
  if (rotation == 0 && scaleX == 1 && scaleY == 1) {
    return qv_graphics_DrawImageRect(image, frame, x, y, srcX, srcY, srcWidth, srcHeight);
  }
  qv_graphics_Frame* f = frameToDraw(image, frame, kDrawImageRectOutsideRenderMessage);
  checkFramePart(image, srcX, srcY, srcWidth, srcHeight);
  syncFrameMatrix(image, x, y, rotation, scaleX, scaleY);
  renderDevice->DrawSurfaceRect(image->surface, 0, 0, f->x + srcX, f->y + srcY, srcWidth,
                                srcHeight);
  return 0;
}
