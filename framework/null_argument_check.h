// The checked engine's guard on the objects an application hands to the framework: a null image
// given to a drawing or cutting call ends with a runtime error that names the call and the
// argument, instead of a memory access violation somewhere inside the call.
//
// Use, as one line near the top of a framework function:
//   int qv_graphics_DrawImage(qv_graphics_Image* image, int frame, float x, float y) {
//     qv_check_NotNull(image, "qv_graphics_DrawImage", "image");
//
// Only builds with HURLBANE_GC_CHECK (Debug builds on the checked engine) look, with
// framework/null_argument_check.cpp; shipped builds compile the call to nothing and keep each
// function's own behaviour for null. Not guarded: qv_audio_PlaySound, whose null sound is the
// documented result of running without a sound device and plays nothing in every build; and the
// list, which no framework function takes (a call on a null list faults before any code of the
// list runs).
#pragma once

#ifdef HURLBANE_GC_CHECK

// "<call> was given a null <argument>: a load that fails gives null, so check what it returned".
const char* qv_check_NullArgumentMessage(const char* call, const char* argument);

// Raises the runtime error for a null argument. Out of line, so the check stays a test and a call.
[[noreturn]] void qv_check_RaiseNullArgument(const char* call, const char* argument);

inline void qv_check_NotNull(const void* value, const char* call, const char* argument) {
  if (value == nullptr)
    qv_check_RaiseNullArgument(call, argument);
}

#else

inline void qv_check_NotNull(const void*, const char*, const char*) {}

#endif
