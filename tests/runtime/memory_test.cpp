// Running out of memory: every kind of allocation ends the process the same way, with the one
// "Out of memory" line on standard output and an abort. Each case runs in a forked child, under a
// small address-space limit where the allocation must really fail, so the parent keeps its memory.
// Sizes: block sizes are measured without wrapping, and a request too large to measure or to hold
// takes the same ending before anything is written.
#include "runtime/memory.h"

#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/string.h"
#include "runtime/text_codec.h"
#include "tests/support/sanitizer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

enum class AddressSpace { Capped, Free };

// Runs allocate in a child with its standard output going to a pipe. Capped: the child's address
// space is capped just above its current size. Free: no cap, for requests that must be refused
// before any allocation, and which must be refused under AddressSanitizer too.
template <class Allocate>
ChildResult runInChild(Allocate allocate, AddressSpace space = AddressSpace::Capped) {
  int out[2];
  ChildResult result;
  if (pipe(out) != 0) return result;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    dup2(out[1], STDOUT_FILENO);
    if (space == AddressSpace::Capped) {
      rlimit cap = {mappedBytes() + kAddressSpaceHeadroom, RLIM_INFINITY};
      cap.rlim_max = cap.rlim_cur;
      if (setrlimit(RLIMIT_AS, &cap) != 0)
        _exit(90);
    }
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
    ChildResult result = runInChild(c.allocate);
    EXPECT_EQ(result.signal, SIGABRT) << c.name << " (exit code " << result.exitCode << ")";
    EXPECT_EQ(result.output, "Out of memory\n") << c.name;
  }
}

// --- Sizes ---

constexpr std::size_t kSizeMax = SIZE_MAX;
constexpr int64_t kInt64Max = INT64_MAX;

TEST(Memory, BlockBytesNeverWrapsAndHoldsToItsLimit) {
  struct Case {
    const char* name;
    std::size_t header;
    std::size_t unitBytes;
    int64_t count;
    std::size_t limit;
    bool fits;
    std::size_t bytes;  // when it fits
  };
  // An int array's block, under the collector's limit.
  constexpr std::size_t kHeader = sizeof(Array<int>::Rep);
  constexpr int64_t kLargestIntCount = (kGcLargestBlock - kHeader) / 4;
  static const Case kCases[] = {
      // --- At the limit ---
      {"no elements", kHeader, 4, 0, kGcLargestBlock, true, kHeader},
      {"largest count that fits", kHeader, 4, kLargestIntCount, kGcLargestBlock, true,
       kHeader + 4 * static_cast<std::size_t>(kLargestIntCount)},
      {"one element past it", kHeader, 4, kLargestIntCount + 1, kGcLargestBlock, false, 0},
      {"a sum of exactly the limit", 1, 1, 9, 10, true, 10},
      {"a sum one past the limit", 2, 1, 9, 10, false, 0},
      {"a header alone past the limit", 11, 1, 0, 10, false, 0},
      {"no unit size: the header alone", 16, 0, kInt64Max, kGcLargestBlock, true, 16},
      // --- Counts whose byte count wraps ---
      // 600000000 ints once indexed the size classes with a negative number.
      {"2.4 GB of ints: past an int", 32, 4, 600000000, kGcLargestBlock, false, 0},
      // 1073741840 ints once came to 88 bytes: 4 GiB + 64 wraps 32 bits.
      {"4 GiB + 64 of ints: wraps 32 bits", 32, 4, 1073741840, kGcLargestBlock, false, 0},
      {"the same under no limit but size_t's", 32, 4, 1073741840, kSizeMax, sizeof(std::size_t) > 4,
       sizeof(std::size_t) > 4 ? 32 + std::size_t{4} * 1073741840 : 0},
      {"a product of 2^64 wraps to 0", 8, 8, int64_t{1} << 61, kSizeMax, false, 0},
      {"the largest count's product wraps 64 bits", 8, 4, kInt64Max, kSizeMax, false, 0},
      {"header + product of exactly SIZE_MAX", 1, 2, kInt64Max, kSizeMax, sizeof(std::size_t) == 8,
       sizeof(std::size_t) == 8 ? kSizeMax : 0},
      {"header + product one past SIZE_MAX", 2, 2, kInt64Max, kSizeMax, false, 0},
      // --- Negative lengths ---
      {"count -1", 32, 4, -1, kGcLargestBlock, false, 0},
      {"count INT_MIN", 8, 2, INT_MIN, kSizeMax, false, 0},
      {"count INT64_MIN", 8, 2, INT64_MIN, kSizeMax, false, 0},
  };
  for (const Case& c : kCases) {
    std::size_t bytes = 12345;
    EXPECT_EQ(BlockBytes(c.header, c.unitBytes, c.count, c.limit, &bytes), c.fits) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

// Requests no allocator can meet end the process with the one message before anything is
// allocated or written: with no address-space cap, a request that slipped through as a short
// block would write past it (a crash, or a report under AddressSanitizer), and one that reached
// the system as a huge size would not stop here.
TEST(Memory, SizesThatCannotBeHeldEndWithTheOneMessage) {
  struct Case {
    const char* name;
    void (*allocate)();
    // The case first makes strings of gigabytes, never touched. AddressSanitizer writes the
    // shadow of every byte allocated, half a minute for these: they run without it.
    bool gigabyteOperands = false;
  };
  static const Case kCases[] = {
      // --- Arrays ---
      // Once indexed the collector's size classes with a negative number.
      {"600000000 ints", [] { sink = static_cast<char>(Array<int>(600000000).Length()); }},
      // Once wrote 4 GiB into an 88-byte block.
      {"1073741840 ints", [] { sink = static_cast<char>(Array<int>(1073741840).Length()); }},
      {"one int past the largest block",
       [] {
         constexpr std::size_t kLargestCount = (kGcLargestBlock - sizeof(Array<int>::Rep)) / 4;
         sink = static_cast<char>(Array<int>(static_cast<int>(kLargestCount) + 1).Length());
       }},
      {"INT_MAX chars, header and all past the largest block",
       [] { sink = static_cast<char>(Array<char>(INT_MAX).Length()); }},
      {"INT_MAX doubles", [] { sink = static_cast<char>(Array<double>(INT_MAX).Length()); }},
      {"INT_MAX references", [] { sink = static_cast<char>(Array<gc_object*>(INT_MAX).Length()); }},
      {"a block for a negative count",
       [] { sink = static_cast<char>(Array<int>::Rep::Create(-1)->elementCount); }},
      // --- The collector ---
      {"one byte past the largest block",
       [] { sink = static_cast<char>(gc_allocate(kGcLargestBlock + 1) != nullptr); }},
      {"a size whose rounding wraps",
       [] { sink = static_cast<char>(gc_allocate(kSizeMax) != nullptr); }},
      // --- Strings: the lengths are ints ---
      // Each operand is 2^30 units, 2 GiB never touched; their sum is one past INT_MAX.
      {"a concatenation whose length passes INT_MAX",
       [] {
         String half = String::WithLength(1 << 30);
         sink = static_cast<char>((half + half).Length());
       },
       true},
      {"a concatenation of INT_MAX and one unit",
       [] {
         String most = String::WithLength(INT_MAX);
         sink = static_cast<char>((most + String::FromChars("x")).Length());
       },
       true},
      // The terminator made INT_MAX + 1, a negative length, and an empty array written past.
      {"the C text of INT_MAX units", [] { sink = *String::WithLength(INT_MAX).ToCString(); },
       true},
      {"the wide text of INT_MAX units",
       [] { sink = static_cast<char>(*String::WithLength(INT_MAX).ToWideCString()); }, true},
  };
  for (const Case& c : kCases) {
#ifdef HURLBANE_UNDER_ASAN
    if (c.gigabyteOperands)
      continue;
#endif
    ChildResult result = runInChild(c.allocate, AddressSpace::Free);
    EXPECT_EQ(result.signal, SIGABRT) << c.name << " (exit code " << result.exitCode << ")";
    EXPECT_EQ(result.output, "Out of memory\n") << c.name;
  }
}

}  // namespace
