// The written form of a runtime error's call stack, the same on every platform (host/platform.h):
//   Call stack, innermost first:
//     #0 (anonymous namespace)::DivideByZeroApp::OnUpdate() at /src/app.cpp:18
//     #1 gxtkApp::Update() (/usr/lib/libfoo.so+0x1f2c4)
//     #2 ?? (0x7f3a2c1b4000)
//     ...
//     ... outer frames left out
// one line a frame, innermost first, at most kCallStackMaxFrames. A frame gives its source file
// and line where they are known, else its place: a module and the offset in it, or an address.
//
// Use (a platform's stack_trace.cpp; nothing here allocates, so the desktop's fault handler may
// call it):
//   char line[256];
//   FormatCallStackSourceFrame(line, sizeof line, 0, "main", "/src/main.cpp", 12);
//   char place[128];
//   FormatCallStackPlace(place, sizeof place, "libc.so.6", 0x29d90);
//   FormatCallStackFrame(line, sizeof line, 1, "??", place);
#pragma once

#include <cstddef>
#include <cstdint>

// As many frames as a stack is written with; those beyond are left out.
constexpr int kCallStackMaxFrames = 64;

constexpr char kCallStackHeading[] = "Call stack, innermost first:\n";
constexpr char kCallStackOuterFramesLeftOut[] = "  ... outer frames left out\n";

// A line written into a fixed buffer, cut where it fills (the buffer always ends in a zero), with
// no allocation and no locale: safe in a fault handler.
class CallStackText {
 public:
  CallStackText(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0)
      buffer_[0] = '\0';
  }

  CallStackText& Add(const char* text) {
    while (*text != '\0' && used_ + 1 < size_) {
      buffer_[used_++] = *text++;
    }
    if (size_ > 0)
      buffer_[used_] = '\0';
    return *this;
  }

  CallStackText& AddDecimal(long value) {
    char digits[24];
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
      digits[count++] = '-';
    return addReversed(digits, count);
  }

  // Lower-case hexadecimal digits, without "0x".
  CallStackText& AddHex(uintptr_t value) {
    char digits[2 * sizeof value];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value % 16];
      value /= 16;
    } while (value != 0);
    return addReversed(digits, count);
  }

  size_t Length() const { return used_; }

 private:
  CallStackText& addReversed(const char* digits, int count) {
    char text[2] = {0, 0};
    while (count > 0) {
      text[0] = digits[--count];
      Add(text);
    }
    return *this;
  }

  char* buffer_;
  size_t size_;
  size_t used_ = 0;
};

// "  #<index> <name> at <file>:<line>\n" into buffer, cut to size. Returns the bytes written.
inline size_t FormatCallStackSourceFrame(char* buffer, size_t size, int index, const char* name,
                                         const char* file, int line) {
  CallStackText text(buffer, size);
  text.Add("  #").AddDecimal(index).Add(" ").Add(name).Add(" at ").Add(file).Add(":");
  return text.AddDecimal(line).Add("\n").Length();
}

// "  #<index> <name> (<place>)\n" into buffer, cut to size. Returns the bytes written.
inline size_t FormatCallStackFrame(char* buffer, size_t size, int index, const char* name,
                                   const char* place) {
  CallStackText text(buffer, size);
  return text.Add("  #")
      .AddDecimal(index)
      .Add(" ")
      .Add(name)
      .Add(" (")
      .Add(place)
      .Add(")\n")
      .Length();
}

// A frame's place for FormatCallStackFrame: "<module>+0x<offset>", or "0x<offset>" (then an
// address) when module is null. Returns the bytes written.
inline size_t FormatCallStackPlace(char* buffer, size_t size, const char* module,
                                   uintptr_t offset) {
  CallStackText text(buffer, size);
  if (module != nullptr)
    text.Add(module).Add("+");
  return text.Add("0x").AddHex(offset).Length();
}
