// Running out of memory: every kind of allocation ends the process the same way, with the one
// "Out of memory" line on standard output and an abort. Each case runs in a forked child under a
// small address-space limit, so the parent keeps its memory.
#include "runtime/memory.h"

#include "runtime/text_codec.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HURLBANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HURLBANE_UNDER_ASAN 1
#endif
#endif

namespace {

// Room above what the child maps already: enough for the child's own small allocations, far below
// the requests below.
constexpr rlim_t kAddressSpaceHeadroom = 64u << 20;
constexpr size_t kHugeRequest = size_t{1} << 31;  // 2 GiB, well past the headroom
constexpr int kThrewExitCode = 91;  // the child's allocation threw instead of ending the process

rlim_t mappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

struct ChildResult {
  int signal = 0;      // the signal that ended the child, 0 if it exited
  int exitCode = -1;
  std::string output;  // what it wrote to standard output
};

// Runs allocate in a child whose address space is capped just above its current size, with its
// standard output going to a pipe.
template <class Allocate>
ChildResult runCapped(Allocate allocate) {
  int out[2];
  ChildResult result;
  if (pipe(out) != 0) return result;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    dup2(out[1], STDOUT_FILENO);
    rlimit cap = {mappedBytes() + kAddressSpaceHeadroom, RLIM_INFINITY};
    cap.rlim_max = cap.rlim_cur;
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(90);
    // An exception must not reach the test framework, which would go on running tests here.
    try {
      allocate();
    } catch (...) {
      _exit(kThrewExitCode);
    }
    _exit(0);  // the allocation succeeded: no out-of-memory path was taken
  }
  close(out[1]);
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// Keeps the optimiser from dropping an allocation whose result is never read.
volatile char sink;

TEST(Memory, EveryAllocationThatFailsEndsWithTheOneMessage) {
#ifdef HURLBANE_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so an address-space "
                  "limit cannot make one allocation fail under it";
#endif
  struct Case {
    const char* name;
    void (*allocate)();
  };
  static const Case kCases[] = {
      {"the runtime's own blocks", [] { sink = *static_cast<char*>(AllocateOrDie(kHugeRequest)); }},
      {"operator new", [] { sink = *new char[kHugeRequest]; }},
      // Once ended in std::terminate with an uncaught std::bad_alloc.
      {"std::vector growth", [] {
         std::vector<char> bytes;
         bytes.resize(kHugeRequest);
         sink = bytes[0];
       }},
      // An endless file makes LoadText grow its buffer until memory runs out.
      {"LoadText's buffer", [] {
         std::FILE* endless = std::fopen("/dev/zero", "rb");
         if (endless != nullptr) sink = static_cast<char>(LoadText(endless).Length());
       }},
  };
  for (const Case& c : kCases) {
    ChildResult result = runCapped(c.allocate);
    EXPECT_EQ(result.signal, SIGABRT) << c.name << " (exit code " << result.exitCode << ")";
    EXPECT_EQ(result.output, "Out of memory\n") << c.name;
  }
}

}  // namespace
