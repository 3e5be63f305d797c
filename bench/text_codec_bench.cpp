// Text codec: decoding 64 KiB of each input form, and encoding the same text back.
#include "runtime/text_codec.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kTextBytes = 64 * 1024;

enum class Form { kLatin1, kUtf16Le, kUtf16Be, kUtf8Mixed };

// Input bytes of about kTextBytes in the given form. The UTF-8 text mixes one-, two-, three- and
// four-byte sequences, as a text with accents, symbols and emoji would.
std::vector<unsigned char> makeInput(Form form) {
  std::vector<unsigned char> bytes;
  switch (form) {
    case Form::kLatin1:
      for (int i = 0; i < kTextBytes; ++i) bytes.push_back(static_cast<unsigned char>('a' + i % 26));
      break;
    case Form::kUtf16Le:
    case Form::kUtf16Be:
      // The byte order mark comes first and is the only difference between the two inputs; it
      // brings the size to 65,538 bytes.
      bytes = form == Form::kUtf16Le ? std::vector<unsigned char>{0xFF, 0xFE} : std::vector<unsigned char>{0xFE, 0xFF};
      for (int i = 0; i < kTextBytes / 2; ++i) {
        // The same byte pair goes in for both orders. For 'a' it reads as 0x2061 in little-endian
        // and 0x6120 in big-endian; neither fits in one byte, so the text needs two-byte units.
        bytes.push_back(static_cast<unsigned char>('a' + i % 26));
        bytes.push_back(0x20);
      }
      break;
    case Form::kUtf8Mixed: {
      static const unsigned char kPieces[] = {'h', 'i', ' ', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80};
      // Whole 12-byte groups follow the 3-byte mark, so no sequence is cut short at the end: 5,461
      // groups give 65,535 bytes, still under the limit, and one more gives 65,547.
      bytes = {0xEF, 0xBB, 0xBF};
      while (static_cast<int>(bytes.size()) < kTextBytes) bytes.insert(bytes.end(), kPieces, kPieces + sizeof kPieces);
      break;
    }
  }
  return bytes;
}

void BM_DecodeText(benchmark::State& state, Form form) {
  std::vector<unsigned char> bytes = makeInput(form);
  for (auto _ : state) {
    String text = DecodeText(bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(text.Block());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_DecodeText, latin1, Form::kLatin1);
BENCHMARK_CAPTURE(BM_DecodeText, utf16le, Form::kUtf16Le);
BENCHMARK_CAPTURE(BM_DecodeText, utf16be, Form::kUtf16Be);
BENCHMARK_CAPTURE(BM_DecodeText, utf8_mixed, Form::kUtf8Mixed);

void BM_EncodeText(benchmark::State& state, Form form) {
  std::vector<unsigned char> input = makeInput(form);
  // Decoded once, ahead of the loop, so that only encoding is timed.
  String text = DecodeText(input.data(), static_cast<int>(input.size()));
  for (auto _ : state) {
    std::vector<unsigned char> bytes = EncodeText(text);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Throughput counts two bytes for each unit of text, whatever size the encoder produced, so both
  // forms are measured on the same scale.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.Length()) * 2);
}
BENCHMARK_CAPTURE(BM_EncodeText, one_byte_form, Form::kLatin1);
BENCHMARK_CAPTURE(BM_EncodeText, two_byte_form, Form::kUtf16Le);

}  // namespace

BENCHMARK_MAIN();
