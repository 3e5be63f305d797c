// Strings: concatenation of short texts (file paths, screen texts), with an empty operand, and a
// text built up one piece at a time.
#include "runtime/string.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ConcatenateShort(benchmark::State& state) {
  String folder = String::FromChars("data/");
  String name = String::FromChars("graphics/vexo_font.png");
  for (auto _ : state) {
    String path = folder + name;
    benchmark::DoNotOptimize(path.Block());
  }
}
BENCHMARK(BM_ConcatenateShort);

void BM_ConcatenateWithEmpty(benchmark::State& state) {
  String empty;
  String text = String::FromChars("YOU LASTED");
  for (auto _ : state) {
    String same = empty + text;
    benchmark::DoNotOptimize(same.Block());
  }
}
BENCHMARK(BM_ConcatenateWithEmpty);

void BM_ConcatenateFloatText(benchmark::State& state) {
  String suffix = String::FromChars(" SECONDS");
  float seconds = 12.345f;
  for (auto _ : state) {
    String text = String::FromFloat(seconds) + suffix;
    benchmark::DoNotOptimize(text.Block());
  }
}
BENCHMARK(BM_ConcatenateFloatText);

// A text of `pieces` parts appended one after another: each step copies everything so far.
void BM_ConcatenateRepeatedly(benchmark::State& state) {
  int pieces = static_cast<int>(state.range(0));
  String piece = String::FromChars("ab");
  for (auto _ : state) {
    String text;
    for (int i = 0; i < pieces; ++i) text = text + piece;
    benchmark::DoNotOptimize(text.Block());
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_ConcatenateRepeatedly)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
