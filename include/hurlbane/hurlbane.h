// Everything an application may use, in one include:
//   #include <hurlbane/hurlbane.h>
//
// The framework (the application, its window and entry, drawing, text, fonts, images, input, sound,
// lists and files) and the runtime's values and collected-object rules (String, Array, Object,
// gc_ptr and mark_children, the random generator, runtime errors). Each header may also be included
// alone by its path, e.g. "framework/graphics_context.h". Nothing else of the engine is installed:
// the list is cmake/HurlbaneInstall.cmake's.
#pragma once

#include "framework/app.h"
#include "framework/app_files.h"
#include "framework/app_quit.h"
#include "framework/app_window.h"
#include "framework/array_list.h"
#include "framework/audio.h"
#include "framework/font.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/input.h"
#include "framework/keys.h"
#include "framework/list.h"
#include "framework/shapes.h"
#include "framework/text.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/object.h"
#include "runtime/random.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"
