// Fuzz target for the text decoder: any bytes must decode without a crash to a text no longer than
// the input, and that text must survive an encode and decode round trip unchanged.
#include "runtime/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) return 0;
  int n = static_cast<int>(size);
  String text = DecodeText(data, n);
  if (text.Length() > n) __builtin_trap();

  std::vector<unsigned char> bytes = EncodeText(text);
  String again = DecodeText(bytes.data(), static_cast<int>(bytes.size()));
  if (!(again == text)) __builtin_trap();
  return 0;
}
