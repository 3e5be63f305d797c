// Load failure lines: the escape that keeps a file's name on one readable line, and the line
// itself.
#include "host/load_failure.h"

#include "host/data_folder.h"
#include "runtime/string.h"
#include "tests/support/captured_stderr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::string escaped;
};

TEST(LoadFailure, EscapeKeepsPrintableTextAndWellFormedUtf8) {
  static const Case kCases[] = {
      {"plain name", "data/blip.wav", "data/blip.wav"},
      {"empty", "", ""},
      {"space and punctuation", "my data/a b~!.png", "my data/a b~!.png"},
      {"two-byte letters", "caf\xC3\xA9/\xC3\xBC.png", "caf\xC3\xA9/\xC3\xBC.png"},
      {"three-byte symbol", "\xE2\x98\xBA.wav", "\xE2\x98\xBA.wav"},
      {"four-byte character", "\xF0\x9D\x84\x9E.wav", "\xF0\x9D\x84\x9E.wav"},
      {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"first non-C1 two-byte character", "\xC2\xA0", "\xC2\xA0"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(EscapeForLine(c.bytes), c.escaped) << c.name;
}

// A folder named with a newline printed a second, forged line; other control bytes and invalid
// UTF-8 reached the terminal as they were.
TEST(LoadFailure, EscapeWritesControlBytesAndInvalidUtf8Readably) {
  static const Case kCases[] = {
      // Control characters
      {"newline forging a second line", "/tmp/x\nCannot load image \"y\": z/data/",
       "/tmp/x\\nCannot load image \\\"y\\\": z/data/"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"escape sequence of a terminal", "\x1B[2J", "\\x1B[2J"},
      {"NUL-free C0 byte and DEL", "\x01\x7F", "\\x01\\x7F"},
      {"C1 control CSI, well-formed UTF-8",
       "a\xC2\x9B"
       "b",
       "a\\xC2\\x9Bb"},
      {"first C1 control", "\xC2\x80", "\\xC2\\x80"},
      // The escape itself stays unambiguous
      {"backslash", "a\\nb", "a\\\\nb"},
      {"double quote", "say \"hi\"", "say \\\"hi\\\""},
      // Invalid UTF-8, each bad byte on its own
      {"stray continuation byte",
       "a\x80"
       "b",
       "a\\x80b"},
      {"Latin-1 byte", "caf\xE9", "caf\\xE9"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"surrogate, as a lone UTF-16 unit becomes", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"sequence cut short at the end", "a\xE2\x98", "a\\xE2\\x98"},
      {"sequence cut short by ASCII",
       "\xE2\x98"
       "a",
       "\\xE2\\x98a"},
      {"bytes never in UTF-8", "\xF8\xFF", "\\xF8\\xFF"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(EscapeForLine(c.bytes), c.escaped) << c.name;
}

// The whole line: one line whatever the name holds, the name escaped and the rest as it was.
TEST(LoadFailure, ReportIsOneLineWithTheNameEscaped) {
  struct LineCase {
    const char* name;
    std::u16string path;
    std::string line;
  };
  static const LineCase kCases[] = {
      {"plain path", u"blip.wav", "Cannot load sound \"data/blip.wav\": not found\n"},
      {"newline in the path", u"a\nb.wav", "Cannot load sound \"data/a\\nb.wav\": not found\n"},
      {"lone surrogate unit", u"\xD800.wav",
       "Cannot load sound \"data/\\xED\\xA0\\x80.wav\": "
       "not found\n"},
  };
  ASSERT_EQ(DataFolder(), "data/");
  for (const LineCase& c : kCases) {
    String path = String::FromUnits(c.path.data(), static_cast<int>(c.path.size()));
    std::string line = CapturedStderr([&] { ReportLoadFailure("sound", path, "not found"); });
    EXPECT_EQ(line, c.line) << c.name;
  }
}

}  // namespace
