// The check that the app device exists, at the top of every framework function that reaches a
// device: called earlier (from an application's constructor, or before AppMain has run
// CreateAppDevice) such a function raises one runtime error that says what to do, instead of
// following a null root into a memory access violation.
//
// Use, as the first line of a framework function:
//   int qv_graphics_SetAlpha(float a) {
//     qv_app_RequireDevice(graphicsContext);
//     ...
//
// Each function checks the root it reads (graphicsContext, inputDevice, audioDevice or appDevice);
// CreateAppDevice fills all four together, so any of them answers the same question. Drawing
// functions that already require a render event need no check: outside one they raise their own
// "outside rendering" error.
#pragma once

#include "runtime/collector.h"

inline constexpr char kFrameworkBeforeAppDeviceMessage[] =
    "Framework used before CreateAppDevice: call the framework from OnCreate or a later hook, "
    "not from the application's constructor";

// Raises kFrameworkBeforeAppDeviceMessage. Out of line, so the check stays one test and a call.
[[noreturn]] void qv_app_RaiseBeforeAppDevice();

template <class T>
inline void qv_app_RequireDevice(const gc_ptr<T>& root) {
  if (root.get() == nullptr) qv_app_RaiseBeforeAppDevice();
}
