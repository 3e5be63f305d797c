// The reports that end a run without unwinding it, desktop build: a converted fault, written from
// the fault handler before anything that could fault or wait, and a C++ exception that nothing
// catches, written where std::terminate runs. Both end the process with the runtime error's exit
// status, and a timer bounds them and the shutdown after a runtime error's report.
#include "host/platform.h"

#include "host/desktop/error_call_stack.h"
#include "runtime/runtime_error.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

namespace {

// Seconds a report (and the shutdown after a runtime error's) may take before the process ends
// anyway: far more than looking up the names of 64 frames takes, far less than a network timeout
// or a user's patience with a frozen window.
constexpr unsigned kReportBoundSeconds = 10;

// The exit status of a run that ended in a report; set by ArmFatalErrorReports.
int reportExitCode = 1;

// The report of a fault: the bare message line, the report and its newlines; the messages are
// short and the location text is a single newline, so this is ample (a longer text is cut).
constexpr size_t kFaultReportBytes = 1024;

// The signals that end a report early: a fault inside the report itself (the heap or the stack
// may be broken), an abort from a heap check, and the bound's timer.
constexpr int kReportEndingSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGALRM};

// The entry points of the memory allocator. A fault with one of them on its innermost frames
// happened inside the allocator, which may hold its lock or walk a broken free list; then nothing
// that allocates may run, and the names of the frames (looked up with allocations) are left out.
constexpr const char* kAllocatorEntries[] = {
    "malloc",         "free",          "calloc", "realloc", "reallocarray",       "memalign",
    "posix_memalign", "aligned_alloc", "valloc", "pvalloc", "malloc_usable_size", "malloc_trim"};
constexpr int kAllocatorEntryCount = sizeof kAllocatorEntries / sizeof kAllocatorEntries[0];
// How deep the allocator's own frames may lie under its entry point (its internal routines).
constexpr int kAllocatorFramesChecked = 6;

struct CodeRange {
  uintptr_t start;
  uintptr_t end;
};
CodeRange allocatorCode[kAllocatorEntryCount];
int allocatorCodeCount;

// Whether the fault came from inside the allocator; set in the fault handler.
bool faultInAllocator;

// Looked up once, when the reports are armed, since the lookup itself may allocate.
void findAllocatorCode() {
  allocatorCodeCount = 0;
  for (const char* entry : kAllocatorEntries) {
    void* address = dlsym(RTLD_DEFAULT, entry);
    Dl_info info;
    void* symbolEntry = nullptr;
    if (address == nullptr || dladdr1(address, &info, &symbolEntry, RTLD_DL_SYMENT) == 0)
      continue;
    const auto* symbol = static_cast<const ElfW(Sym)*>(symbolEntry);
    if (symbol == nullptr || info.dli_saddr == nullptr)
      continue;
    auto start = reinterpret_cast<uintptr_t>(info.dli_saddr);
    allocatorCode[allocatorCodeCount++] = {start, start + symbol->st_size};
  }
}

bool keptStackEntersAllocator() {
  int frames =
      KeptFrameCount() < kAllocatorFramesChecked ? KeptFrameCount() : kAllocatorFramesChecked;
  for (int i = 0; i < frames; ++i) {
    uintptr_t address = KeptFrame(i);
    for (int r = 0; r < allocatorCodeCount; ++r) {
      if (address >= allocatorCode[r].start && address < allocatorCode[r].end)
        return true;
    }
  }
  return false;
}

// Any of kReportEndingSignals while a report runs. A fault inside the capture of the call stack
// only ends the capture. Anything else ends the process: the report itself is out already, so
// what is left is the frames not yet written, without names.
void onReportEndingSignal(int signal, siginfo_t*, void*) {
  if (signal != SIGALRM)
    AbandonRunningCapture();
  static volatile sig_atomic_t ending = 0;
  if (ending == 0) {
    ending = 1;
    WriteRestOfCallStackWithoutNames(STDERR_FILENO);
  }
  _exit(reportExitCode);
}

// From here on a fault or an abort ends the report early instead of the process without its
// status. SA_NODEFER: a fault inside this handler's own writing reaches it again and ends the
// process at once. Installed again after RunGuarded has put back the handlers it replaced.
void catchReportEndingSignals() {
  struct sigaction action = {};
  action.sa_sigaction = onReportEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  for (int signal : kReportEndingSignals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&unblocked, signal);
  }
  pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
}

// From here on nothing can hold the process: the timer runs too.
void boundReport() {
  catchReportEndingSignals();
  alarm(kReportBoundSeconds);
}

// FaultReportHooks::report, in the fault handler: the report first, then the bound, then the
// call stack as far as it can be read. Nothing here allocates or takes a lock.
void reportFault(const char* message, void* signalContext) {
  char report[kFaultReportBytes];
  size_t length = std::strlen(message);
  if (length > sizeof report / 2)
    length = sizeof report / 2;
  std::memcpy(report, message, length);
  report[length++] = '\n';
  length += FormatRuntimeErrorReport(message, report + length, sizeof report - length);
  if (length > sizeof report)
    length = sizeof report;
  WriteAllText(STDOUT_FILENO, report, length);
  boundReport();
  CaptureFaultCallStack(signalContext);
  faultInAllocator = keptStackEntersAllocator();
}

// FaultReportHooks::finish, back on the guarded thread's stack: the call stack, then the end.
// Neither the shutdown nor the unwinding run: either may wait on a lock the fault left held.
void finishFault(const char*) {
  catchReportEndingSignals();
  WriteKeptCallStack(STDERR_FILENO, !faultInAllocator);
  _exit(reportExitCode);
}

const FaultReportHooks kFaultReportHooks = {reportFault, finishFault};

// "Uncaught exception <type>: <what()>", the type demangled; what() only for a std::exception.
std::string uncaughtExceptionMessage() {
  std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr)
    return "std::terminate called without an exception";
  int status = -1;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string message =
      std::string("Uncaught exception ") + (status == 0 ? demangled : type->name());
  std::free(demangled);
  try {
    throw;
  } catch (const std::exception& exception) {
    const char* what = exception.what();
    if (what != nullptr && what[0] != '\0')
      message += std::string(": ") + what;
  } catch (...) {
  }
  return message;
}

// std::terminate's handler. An exception that nothing catches reaches it where it was thrown,
// with the thrower's frames still on the stack (RunGuarded leaves its guard in a destructor, not
// a catch-all, and program entry catches only runtime errors).
[[noreturn]] void onTerminate() {
  CaptureCallStackAboveTerminate();
  boundReport();
  std::string message = uncaughtExceptionMessage();
  size_t length = FormatRuntimeErrorReport(message.c_str(), nullptr, 0);
  std::string report(length, '\0');
  FormatRuntimeErrorReport(message.c_str(), &report[0], length);
  std::fflush(stdout);
  WriteAllText(STDOUT_FILENO, report.data(), report.size());
  WriteKeptCallStack(STDERR_FILENO, true);
  _exit(reportExitCode);
}

}  // namespace

void ArmFatalErrorReports(int exitCode) {
  reportExitCode = exitCode;
  findAllocatorCode();
  faultReportHooks = &kFaultReportHooks;
  std::set_terminate(onTerminate);
}

void BoundErrorReport(int exitCode) {
  reportExitCode = exitCode;
  boundReport();
}
