// The default font's layout without its file, for benchmarks that draw text: a 960 x 16 surface
// (never a real texture) cut into 96 frames of 10 x 16 with PadX.
#pragma once

#include "framework/image.h"

// Makes the image and makes it the default and current font of graphicsContext, starting at
// character 32, as qv_graphics_UseDefaultFont would.
qv_graphics_Image* InstallFontLikeImage();
