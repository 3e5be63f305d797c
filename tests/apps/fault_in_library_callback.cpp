// Test application: its first update writes to a std::ostream whose stream buffer divides by zero
// when it overflows. The call stack passes through the C++ library's frames (put, then the
// buffer's overflow), and the names of those need the library's symbols: they must come from the
// files on this machine, never from a symbol server named in DEBUGINFOD_URLS.
#include "framework/app.h"
#include "host/program_entry.h"

#include <ostream>
#include <streambuf>

namespace {

// Volatile operands keep the optimiser from folding or removing the division.
volatile int dividend = 1;
volatile int divisor = 0;

// A stream buffer with no room: every character written goes to overflow.
class DividingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type character) override {
    volatile int quotient = dividend / divisor;
    return character + quotient;
  }
};

class FaultInLibraryCallbackApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override {
    DividingBuffer buffer;
    std::ostream out(&buffer);
    out.put('x');
    return out.good();
  }
};

}  // namespace

int AppMain() {
  (new FaultInLibraryCallbackApp)->CreateAppDevice();
  return 0;
}
