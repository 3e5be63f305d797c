// Call stack of a runtime error: the capture with the unwinder into a fixed buffer, and the
// lookup of names and lines with elfutils' libdwfl.
#include "host/stack_trace.h"

#include "runtime/runtime_error.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>
#include <unwind.h>

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Frames kept, innermost first: an application's frames sit under about a dozen of the main
// loop's, so 64 shows them all; a runaway recursion shows its innermost 64. The bound keeps the
// walk short in the fault handler.
constexpr int kMaxErrorFrames = 64;

// The C start-up code below main tells nothing: its frames are not written. (main itself may have
// no frame of its own when it ends in a tail call.)
constexpr char kOutermostSymbol[] = "main";
constexpr const char* kStartUpSymbolPrefixes[] = {"__libc_start", "_start"};

// The captured frames: for each, an address inside the instruction being executed (the faulting
// one, or the call a return address follows), so that its line is the line of that instruction.
// Written only by captureCallStack, on the thread of the guarded code.
// Room for the frames above the erring one too (the capture's, RaiseError's or the fault handler's
// and the kernel's signal frame), which are dropped after the walk.
constexpr int kMaxFramesAbove = 8;
uintptr_t errorFrames[kMaxErrorFrames + kMaxFramesAbove];
int errorFrameCount;
bool errorFramesCut;  // the stack went on beyond kMaxErrorFrames

struct Walk {
  bool inFaultHandler;
  int firstOfError;  // the index in errorFrames of the erring frame; -1 until it is met
};

// The frames above the erring one when RaiseError calls the capture: the capture itself and
// RaiseError.
constexpr int kRaiseFramesAbove = 2;

_Unwind_Reason_Code onFrame(_Unwind_Context* context, void* data) {
  auto* walk = static_cast<Walk*>(data);
  int beforeInstruction = 0;
  uintptr_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
  if (address == 0)
    return _URC_END_OF_STACK;
  // The frame a signal interrupted holds the faulting instruction's own address; every other
  // frame holds a return address, the instruction after its call.
  if (walk->inFaultHandler && beforeInstruction != 0 && walk->firstOfError < 0) {
    walk->firstOfError = errorFrameCount;
  }
  if (beforeInstruction == 0)
    address -= 1;
  if (errorFrameCount == kMaxErrorFrames + kMaxFramesAbove) {
    errorFramesCut = true;
    return _URC_END_OF_STACK;
  }
  errorFrames[errorFrameCount++] = address;
  return _URC_NO_REASON;
}

// errorStackCapture: walks the stack into errorFrames and drops the frames above the erring one.
// A walk that never met the signal's frame keeps them all rather than none.
void captureCallStack(bool inFaultHandler) {
  errorFrameCount = 0;
  errorFramesCut = false;
  Walk walk = {inFaultHandler, inFaultHandler ? -1 : kRaiseFramesAbove};
  _Unwind_Backtrace(onFrame, &walk);
  int first = walk.firstOfError < 0 ? 0 : walk.firstOfError;
  if (first > errorFrameCount)
    first = errorFrameCount;
  std::memmove(errorFrames, errorFrames + first, (errorFrameCount - first) * sizeof errorFrames[0]);
  errorFrameCount -= first;
  if (errorFrameCount > kMaxErrorFrames) {
    errorFrameCount = kMaxErrorFrames;
    errorFramesCut = true;
  }
}

// Armed when this file is linked, which program entry's call of WriteRuntimeErrorReport ensures.
const bool captureArmed = (errorStackCapture = captureCallStack, true);

// Where separate debug information is looked for: null, the library's default places.
char* debuginfoPath = nullptr;

// The modules of this process as its mappings show them, found by their files, with their debug
// information where it exists.
const Dwfl_Callbacks kOwnModules = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                    &debuginfoPath};

// The process's own modules, for looking up addresses; null when they cannot be read.
Dwfl* openOwnModules() {
  Dwfl* dwfl = dwfl_begin(&kOwnModules);
  if (dwfl == nullptr)
    return nullptr;
  if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
    dwfl_end(dwfl);
    return nullptr;
  }
  return dwfl;
}

bool isStartUpCode(const char* symbol) {
  for (const char* prefix : kStartUpSymbolPrefixes) {
    if (std::strncmp(symbol, prefix, std::strlen(prefix)) == 0)
      return true;
  }
  return false;
}

// Writes frame number index at address; returns false when the frame is below main and nothing
// more is to be written.
bool writeFrame(std::FILE* out, Dwfl* dwfl, int index, uintptr_t address) {
  Dwfl_Module* module = dwfl != nullptr ? dwfl_addrmodule(dwfl, address) : nullptr;
  const char* symbol = module != nullptr ? dwfl_module_addrname(module, address) : nullptr;
  if (symbol != nullptr && isStartUpCode(symbol))
    return false;
  int status = -1;
  char* demangled =
      symbol != nullptr ? abi::__cxa_demangle(symbol, nullptr, nullptr, &status) : nullptr;
  const char* name = status == 0 ? demangled : symbol != nullptr ? symbol : "??";
  bool outermost = symbol != nullptr && std::strcmp(symbol, kOutermostSymbol) == 0;

  Dwfl_Line* line = module != nullptr ? dwfl_module_getsrc(module, address) : nullptr;
  int lineNumber = 0;
  const char* file = line != nullptr
                         ? dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr)
                         : nullptr;
  if (file != nullptr) {
    std::fprintf(out, "  #%d %s at %s:%d\n", index, name, file, lineNumber);
  } else {
    Dwarf_Addr start = 0;
    const char* moduleName =
        module != nullptr
            ? dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr)
            : nullptr;
    if (moduleName != nullptr) {
      std::fprintf(out, "  #%d %s (%s+0x%" PRIxPTR ")\n", index, name, moduleName,
                   address - static_cast<uintptr_t>(start));
    } else {
      std::fprintf(out, "  #%d %s (0x%" PRIxPTR ")\n", index, name, address);
    }
  }
  std::free(demangled);
  return !outermost;
}

}  // namespace

void WriteErrorCallStack(std::FILE* out) {
  if (errorFrameCount == 0)
    return;
  Dwfl* dwfl = openOwnModules();
  std::fputs("Call stack, innermost first:\n", out);
  int written = 0;
  while (written < errorFrameCount && writeFrame(out, dwfl, written, errorFrames[written])) {
    written += 1;
  }
  if (written == errorFrameCount && errorFramesCut)
    std::fputs("  ... outer frames left out\n", out);
  if (dwfl != nullptr)
    dwfl_end(dwfl);
  std::fflush(out);
  errorFrameCount = 0;
}

int ErrorCallStackDepth() {
  return errorFrameCount;
}

void WriteRuntimeErrorReport(const char* message) {
  std::puts(RuntimeErrorReport(message).ToCString());
  WriteErrorCallStack(stderr);
}
