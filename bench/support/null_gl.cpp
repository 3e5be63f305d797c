// The empty OpenGL table.
#include "bench/support/null_gl.h"

#include <benchmark/benchmark.h>

namespace {

void noViewport(int, int, int, int) {}
// Shared by the entries that take one unsigned value and return nothing: MatrixMode,
// EnableClientState, Enable, Disable and Clear.
void noEnum(unsigned) {}
void noArguments() {}
void noOrtho(double, double, double, double, double, double) {}
// Serves the vertex, texture coordinate and colour arrays alike; the address is dropped without
// being read.
void noPointer(int, unsigned, int, const void*) {}
void noEnumPair(unsigned, unsigned) {}
void noDrawArrays(unsigned, int, int) {}
// The indices are the one thing a draw call reads that nothing else uses: keep them observable so
// the compiler cannot drop the work that filled them.
void noDrawElements(unsigned, int, unsigned, const void* indices) {
  benchmark::DoNotOptimize(indices);
}
void noClearColor(float, float, float, float) {}
void noScissor(int, int, int, int) {}
void noGenTextures(int count, unsigned* names) {
  // Textures made under this table all share the name 1. It is not 0, which OpenGL keeps for the
  // default texture.
  for (int i = 0; i < count; ++i) names[i] = 1;
}
void noDeleteTextures(int, const unsigned*) {}
void noTexParameteri(unsigned, unsigned, int) {}
// The pixels are never read, so an upload costs only what the caller spends preparing it.
void noTexImage2D(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
void noTexSubImage2D(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
// A caller that loops until no error is left stops at its first call.
unsigned noGetError() { return kGlNoError; }
void noPixelStorei(unsigned, int) {}

}  // namespace

GlApi NullGlApi() {
  // Entries are assigned one by one: one added to GlApi needs its own line here before a benchmark
  // calls it.
  GlApi api;
  api.Viewport = noViewport;
  api.MatrixMode = noEnum;
  api.LoadIdentity = noArguments;
  api.Ortho = noOrtho;
  api.EnableClientState = noEnum;
  api.VertexPointer = noPointer;
  api.TexCoordPointer = noPointer;
  api.ColorPointer = noPointer;
  api.Enable = noEnum;
  api.Disable = noEnum;
  api.BlendFunc = noEnumPair;
  api.BindTexture = noEnumPair;
  api.DrawArrays = noDrawArrays;
  api.DrawElements = noDrawElements;
  api.ClearColor = noClearColor;
  api.Clear = noEnum;
  api.Scissor = noScissor;
  api.GenTextures = noGenTextures;
  api.DeleteTextures = noDeleteTextures;
  api.TexParameteri = noTexParameteri;
  api.TexImage2D = noTexImage2D;
  api.TexSubImage2D = noTexSubImage2D;
  api.GetError = noGetError;
  api.PixelStorei = noPixelStorei;
  return api;
}
