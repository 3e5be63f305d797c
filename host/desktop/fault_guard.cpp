// The fault guard of the desktop: POSIX signal handlers, the signal stack they run on and the jump
// back into the innermost running guard.
#include "host/platform.h"

#include "runtime/runtime_error.h"

#include <pthread.h>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {

// One running RunGuarded. Guards nest through RunGuarded's own stack frames, innermost first; a
// fault resumes the innermost one. Each frame lives on the stack of its RunGuarded call and is
// unlinked before that call returns or throws.
struct GuardFrame {
  sigjmp_buf resume;
  GuardFrame* outer;
};

GuardFrame* innermostGuard;  // null while no guard runs; then no handler of ours is installed

// The thread that runs the guards. Faults on other threads (a driver's worker thread, say) are not
// the guarded routine's and must not jump into its stack.
pthread_t guardedThread;

// The signals a processor fault arrives as, and the handlers they had before the outermost guard
// installed ours; those come back when the outermost guard ends, or at once for a fault that is
// not ours to handle.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
struct sigaction previousActions[kFaultSignalCount];

// Set by the handler just before it jumps back into RunGuarded; read there.
volatile uint32_t pendingFaultCode;

// The stack the fault handler runs on, installed for the guarded thread while a guard runs. On the
// thread's own stack a handler could not start after a stack overflow: the fault is the stack's
// guard page, and the kernel would end the process with no report. 64 KiB holds the handler, the
// stack capture it calls (the unwinder keeps a few kilobytes of register state per step) and the
// sanitizer build's larger frames with room to spare; the system's minimum, MINSIGSTKSZ, is 2 KiB.
constexpr size_t kFaultStackBytes = 64 * 1024;
alignas(16) char faultStack[kFaultStackBytes];
// The signal stack the thread had before the outermost guard (the sanitizers install one of their
// own), given back when that guard ends.
stack_t previousFaultStack;

// The exception code for a fault, or 0 for one RunGuarded does not handle. Only the processor's
// own reports are faults: a signal sent by kill, raise or sigqueue carries an si_code of 0 or
// less and takes the handling it had before (by default it ends the process). Jumping out of the
// interrupted code instead could abandon the window system's code with its lock held.
uint32_t faultCodeFor(int signal, const siginfo_t* info) {
  if (info->si_code <= 0) return 0;
  if (signal == SIGSEGV || signal == SIGBUS) return kAccessViolationCode;
  if (signal == SIGFPE && info->si_code == FPE_INTDIV) return kIntegerDivideByZeroCode;
  return 0;
}

int signalIndex(int signal) {
  for (int i = 0; i < kFaultSignalCount; ++i) {
    if (kFaultSignals[i] == signal) return i;
  }
  return -1;
}

// Runs on the faulting thread's stack, in the middle of the guarded routine. It only records the
// code and jumps: throwing from a signal handler is not allowed, so RunGuarded throws after the
// jump. sigsetjmp saved the signal mask, so the jump also unblocks the signal for the next fault.
void onFault(int signal, siginfo_t* info, void* context) {
  uint32_t code = faultCodeFor(signal, info);
  if (code == 0 || innermostGuard == nullptr || !pthread_equal(pthread_self(), guardedThread)) {
    // Not ours: the previous handler takes this signal from now on. A real fault happens again
    // when its instruction re-runs after this return; a signal that was sent must be sent again.
    int index = signalIndex(signal);
    if (index >= 0) sigaction(signal, &previousActions[index], nullptr);
    if (info->si_code <= 0) raise(signal);
    return;
  }
  if (faultReportHooks != nullptr) {
    faultReportHooks->report(FaultMessage(code), context);
  } else if (errorStackCapture != nullptr) {
    errorStackCapture(true);
  }
  pendingFaultCode = code;
  siglongjmp(innermostGuard->resume, 1);
}

void installHandlers() {
  struct sigaction action = {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kFaultSignalCount; ++i) sigaction(kFaultSignals[i], &action, &previousActions[i]);
}

void restoreHandlers() {
  for (int i = 0; i < kFaultSignalCount; ++i) sigaction(kFaultSignals[i], &previousActions[i], nullptr);
}

void installFaultStack() {
  stack_t stack = {};
  stack.ss_sp = faultStack;
  stack.ss_size = kFaultStackBytes;
  sigaltstack(&stack, &previousFaultStack);
}

// The previous stack comes back, or none when the thread had none (its flags say SS_DISABLE).
void restoreFaultStack() {
  sigaltstack(&previousFaultStack, nullptr);
}

void enterGuard(GuardFrame* frame) {
  frame->outer = innermostGuard;
  if (frame->outer == nullptr) {
    guardedThread = pthread_self();
    installFaultStack();
    installHandlers();
  }
  innermostGuard = frame;
}

void leaveGuard(GuardFrame* frame) {
  innermostGuard = frame->outer;
  if (innermostGuard == nullptr) {
    restoreHandlers();
    restoreFaultStack();
  }
}

// A running guard, left when its RunGuarded call ends by any way. A destructor rather than a
// catch-all: an exception that nothing catches then reaches std::terminate where it was thrown,
// with its stack still there to be reported, instead of at a rethrow here.
struct GuardScope {
  GuardFrame frame;
  bool left = false;
  GuardScope() { enterGuard(&frame); }
  ~GuardScope() { Leave(); }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;
  void Leave() {
    if (!left) leaveGuard(&frame);
    left = true;
  }
};

}  // namespace

int RunGuarded(int (*routine)()) {
  GuardScope scope;
  if (sigsetjmp(scope.frame.resume, 1) != 0) {
    scope.Leave();
    const char* message = FaultMessage(pendingFaultCode);
    if (faultReportHooks != nullptr) faultReportHooks->finish(message);
    std::puts(message);
    throw message;
  }
  return routine();
}

