// OpenGL that does nothing, for benchmarks that measure our own CPU work without a driver: every
// entry point returns at once, texture names are handed out, glGetError reports no error.
#pragma once

#include "host/gl_api.h"

GlApi NullGlApi();

// Puts the empty table in glApi for the lifetime of the object, then restores the previous one.
class ScopedNullGl {
 public:
  ScopedNullGl() : saved_(glApi) { glApi = NullGlApi(); }
  ~ScopedNullGl() { glApi = saved_; }
  ScopedNullGl(const ScopedNullGl&) = delete;
  ScopedNullGl& operator=(const ScopedNullGl&) = delete;

 private:
  GlApi saved_;
};
