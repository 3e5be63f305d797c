# The engine's source files, one explicit list per layer and per platform: adding a file to the
# engine, or a platform's files, is an edit here and nowhere else. Included by the top
# CMakeLists.txt, which builds the runtime, framework and shared-host lists everywhere, and exactly
# one platform's list: the web's under Emscripten, the desktop's otherwise. Paths are relative to
# the source tree.

# The garbage-collected runtime. The collector check (HURLBANE_GC_CHECK) adds its own file.
set(HURLBANE_RUNTIME_SOURCES
  runtime/collector.cpp
  runtime/memory.cpp
  runtime/object.cpp
  runtime/random.cpp
  runtime/runtime_error.cpp
  runtime/string.cpp
  runtime/text_codec.cpp)
set(HURLBANE_RUNTIME_CHECK_SOURCES runtime/collector_check.cpp)

# The framework applications are written against.
set(HURLBANE_FRAMEWORK_SOURCES
  framework/app.cpp
  framework/app_device_check.cpp
  framework/app_files.cpp
  framework/app_quit.cpp
  framework/app_window.cpp
  framework/audio.cpp
  framework/font.cpp
  framework/framework_globals.cpp
  framework/graphics_context.cpp
  framework/image.cpp
  framework/input.cpp
  framework/array_list.cpp
  framework/list.cpp
  framework/shapes.cpp
  framework/text.cpp)
# The checked engine's guard on null objects handed to the framework (HURLBANE_GC_CHECK).
set(HURLBANE_FRAMEWORK_CHECK_SOURCES framework/null_argument_check.cpp)

# The host every platform shares: main loop, input device, audio, surfaces, decoders, files and
# program entry. host/main.cpp is not here: it is the hurlbane_main library of its own.
set(HURLBANE_SHARED_HOST_SOURCES
  host/app.cpp
  host/app_window.cpp
  host/audio.cpp
  host/data_file.cpp
  host/data_folder.cpp
  host/draw_backend.cpp
  host/font_file_check.cpp
  host/glyph_atlas.cpp
  host/graphics_device.cpp
  host/platform.cpp
  host/image_decoding.cpp
  host/image_formats.cpp
  host/input.cpp
  host/load_failure.cpp
  host/music_stream.cpp
  host/ogg_decoder.cpp
  host/program_entry.cpp
  host/program_start_routines.cpp
  host/regular_file.cpp
  host/sound_log.cpp
  host/state_folder.cpp
  host/surface.cpp
  host/truetype_font.cpp
  host/vorbis_library.cpp
  host/wav_loader.cpp)
# The Ogg Vorbis decoder compiled in host/vorbis_library.cpp shifts negative values left in its bit
# reader when a packet ends early. C++20 defines that shift, and g++ and clang++ compile it so in
# every standard: builds with the undefined-behaviour sanitizer leave that one check out there.
set(HURLBANE_SHIFT_OF_NEGATIVE_SOURCES host/vorbis_library.cpp)
# The image and Ogg Vorbis decoders: run once for each file loaded, and the largest part of the
# engine's code. A web page compiles them for size, which its download feels, and the rest for
# speed.
set(HURLBANE_DECODER_SOURCES host/image_decoding.cpp host/vorbis_library.cpp)
# The collector step after each event: plain, or timed in a measurement build (HURLBANE_INSTRUMENT).
set(HURLBANE_COLLECTOR_STEP_SOURCES host/collector_step.cpp)
set(HURLBANE_STEP_TIMING_SOURCES host/step_timing.cpp)

# The desktop platform: GLFW 3 window and events, OpenGL 1.1 drawing, the state file in the working
# directory, and the call stack of a runtime error read with elfutils.
set(HURLBANE_DESKTOP_HOST_SOURCES
  host/desktop/gl_api.cpp
  host/desktop/fault_guard.cpp
  host/desktop/fault_report.cpp
  host/gl11/gl11_draw_backend.cpp
  host/desktop/glfw_platform.cpp
  host/desktop/process_environment.cpp
  host/desktop/stack_trace.cpp
  host/desktop/state_file_store.cpp)

# The web platform: the page's canvas and events, the state in the browser's storage, and the
# report of the faults WebAssembly raises as traps or not at all; batches are drawn by the OpenGL
# ES 2.0 backend over WebGL.
set(HURLBANE_WEB_HOST_SOURCES
  host/gles2/gles2_draw_backend.cpp
  host/gles2/gles2_gl_api.cpp
  host/web/fault_guard.cpp
  host/web/fault_report.cpp
  host/web/gl_api.cpp
  host/web/null_guard.cpp
  host/web/page_event_queue.cpp
  host/web/process_environment.cpp
  host/web/stack_trace.cpp
  host/web/state_file_store.cpp
  host/web/web_platform.cpp)

# The one platform this build is for.
if(EMSCRIPTEN)
  set(HURLBANE_PLATFORM_HOST_SOURCES ${HURLBANE_WEB_HOST_SOURCES})
else()
  set(HURLBANE_PLATFORM_HOST_SOURCES ${HURLBANE_DESKTOP_HOST_SOURCES})
endif()

# The game on the engine; game/app_main.cpp is the game program's own.
set(HURLBANE_GAME_SOURCES
  game/block.cpp
  game/drovex.cpp
  game/vec2d.cpp
  game/zol_rect.cpp)
