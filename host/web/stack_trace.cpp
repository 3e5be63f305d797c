// Call stack and report of a runtime error, web build (host/platform.h). The compiler's unwinder
// cannot walk WebAssembly's stack from inside, but the browser can: the capture keeps the stack
// text of a fresh JavaScript Error, whose WebAssembly frames carry the function names of the
// module's name section (kept in Debug builds; a Release build shows "wasm-function[N]" only). A
// trap keeps the stack of its own error instead (web/hurlbane_pre.js).
//
// The stack is written in the desktop's form, one frame a line, innermost first, at most 64:
//   Call stack, innermost first:
//     #0 (anonymous namespace)::DivideByZeroApp::OnUpdate() (wasm-function[812]+0x2f1c4)
// where the module offset is the byte offset of the call in the .wasm file. The report itself
// goes to standard output as on the desktop, and the page is told that a report follows
// (Module.onRuntimeError): the page opens its error area for the report and the stack, never for
// a printed line that merely looks like one, and says that the program has ended.
#include "host/platform.h"

#include "host/call_stack_format.h"
#include "runtime/runtime_error.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The page's side, web/library_fault.js: the stack of a new JavaScript Error kept for the report,
// its WebAssembly frames as text, and the report told to the page.
extern "C" {
void hurlbane_capture_stack(int frames, int skip);
int hurlbane_take_wasm_frames();
int hurlbane_kept_frame_count();
void hurlbane_copy_wasm_frames(char* destination, int size);
void hurlbane_show_report_on_page(const char* report, const char* stack);
}

namespace {

// As many frames as the desktop writes; one more is captured to know that some were left out.
constexpr int kMaxFrames = kCallStackMaxFrames;
// A frame's line beyond its name and place: "  #", the index, " (", ")\n" and the final zero.
constexpr size_t kFrameLineExtraBytes = 32;

// The WebAssembly frames above the erring function when the capture starts: captureCallStack's
// own and that of RaiseError (or of the null guard's check), which calls it.
constexpr int kCaptureFrames = 2;

// A web build has no fault handler: inFaultHandler is always false.
void captureCallStack(bool /*inFaultHandler*/) {
  hurlbane_capture_stack(kMaxFrames + 1 + kCaptureFrames, kCaptureFrames);
}

// Armed when this file is linked, which program entry's call of WriteRuntimeErrorReport ensures.
const bool captureArmed = (errorStackCapture = captureCallStack, true);

// The name of a frame demangled where it is a mangled C++ name (a name section may hold either).
// Only a Debug page keeps the name section (--profiling-funcs), so only its build links the
// demangler, about 150 KB of WebAssembly that a Release page, with no names to demangle, is spared.
std::string readableName(const std::string& name) {
#ifdef NDEBUG
  return name;
#else
  int status = -1;
  char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string readable = status == 0 && demangled != nullptr ? demangled : name;
  std::free(demangled);
  return readable;
#endif
}

// The kept stack in the desktop's form, or the empty text when none was kept.
std::string formatCallStack() {
  int size = hurlbane_take_wasm_frames();
  std::string all(size, '\0');
  hurlbane_copy_wasm_frames(&all[0], size);
  all.resize(size - 1);
  if (all.empty())
    return std::string();
  std::string text = kCallStackHeading;
  int index = 0;
  size_t start = 0;
  while (start <= all.size() && index < kMaxFrames) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos)
      end = all.size();
    std::string frame = all.substr(start, end - start);
    size_t tab = frame.find('\t');
    if (tab != std::string::npos) {
      std::string name = readableName(frame.substr(0, tab));
      std::string place = frame.substr(tab + 1);
      std::string line(name.size() + place.size() + kFrameLineExtraBytes, '\0');
      size_t length = FormatCallStackFrame(&line[0], line.size(), index, name.c_str(), place.c_str());
      text.append(line.data(), length);
      index += 1;
    }
    start = end + 1;
  }
  if (start < all.size())
    text += kCallStackOuterFramesLeftOut;
  return text;
}

}  // namespace

void WriteErrorCallStack(std::FILE* out) {
  std::string stack = formatCallStack();
  std::fputs(stack.c_str(), out);
  std::fflush(out);
}

int ErrorCallStackDepth() {
  return hurlbane_kept_frame_count();
}

void WriteRuntimeErrorReport(const char* message) {
  String report = RuntimeErrorReport(message);
  std::puts(report.ToCString());
  std::string stack = formatCallStack();
  std::fputs(stack.c_str(), stderr);
  std::fflush(stderr);
  hurlbane_show_report_on_page(report.ToCString(), stack.c_str());
}

// A page ends with no process to end: a trap abandons the program's frames up to the browser,
// whose script reports it (host/web/fault_report.cpp), and nothing there can hang.
void ArmFatalErrorReports(int /*exitCode*/) {}

void BoundErrorReport(int /*exitCode*/) {}
