// Programs that end in a fault the runtime converts, or in a C++ exception nothing catches, as
// child processes on the virtual display: the report on standard output byte for byte, status
// 70, and the call stack on standard error as far as it can be read, whatever state the fault
// left the stack and the heap in.
#include "tests/support/child_process.h"
#include "tests/support/sanitizer.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Seconds a faulting child may go silent before the test counts it as hung: a report takes well
// under a second, and the report's own bound ends the process after 10.
constexpr int kHungAfterSeconds = 60;

constexpr char kAccessViolationReport[] =
    "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n";
constexpr char kDivideByZeroReport[] =
    "Integer divide by zero\nTavrik runtime error: Integer divide by zero\n\n\n";
constexpr char kHeading[] = "Call stack, innermost first:\n";

std::string appPath(const std::string& name) {
  return std::string(HURLBANE_TEST_APPS_DIR) + "/app_" + name;
}

// The first frame's line under the heading, or "" when there is none.
std::string firstFrame(const std::string& err) {
  size_t heading = err.find(kHeading);
  if (heading == std::string::npos)
    return "";
  size_t start = heading + sizeof kHeading - 1;
  return err.substr(start, err.find('\n', start) - start);
}

TEST(FaultProgram, EveryFaultEndsWithItsReportStatus70AndWhatCanBeReadOfItsStack) {
  struct Case {
    const char* name;
    const char* app;
    const char* out;
    const char* firstFrame;  // a text of the first frame's line; nullptr: no frame is named
    const char* errContains;
    bool underAddressSanitizer;  // false: the sanitizer stops the mistake before the fault
  };
  static const Case kCases[] = {
      // The handler once faulted reading the instruction bytes at the wild address, and the kernel
      // ended the process (status 139) with no report.
      {"call through a wild pointer", "wild_call", kAccessViolationReport,
       "WildCallApp::OnUpdate() at ", "The program counter 0x1ead0000beef lies outside", true},
      // The stack once showed only the handler's own frames.
      {"call through a null pointer shows its caller", "null_call", kAccessViolationReport,
       "NullCallApp::OnUpdate() at ", "The program counter 0x0 lies outside", true},
      // The unwinder faults on the wild return address; the capture keeps what it had.
      {"return through a smashed return address", "smashed_return", kAccessViolationReport,
       "overrunAndReturn() at ", "  ... the rest of the stack could not be read\n", false},
      // The report's first allocation once waited for ever on the allocator's lock.
      {"heap overflow over a freed chunk's links", "heap_overflow_freed_chunk",
       kAccessViolationReport, nullptr,
       "Function names left out: the fault came from inside the memory allocator.\n", false},
      // Once abort (status 134) with no report.
      {"std::out_of_range from vector::at", "out_of_range_exception",
       "Tavrik runtime error: Uncaught exception std::out_of_range: vector::_M_range_check: __n "
       "(which is 5) >= this->size() (which is 3)\n\n\n",
       "OutOfRangeApp::OnUpdate() at ", kHeading, true},
  };
  for (const Case& c : kCases) {
    if (kUnderAddressSanitizer && !c.underAddressSanitizer)
      continue;
    ChildResult result =
        Child(appPath(c.app), {{"ALSOFT_DRIVERS", "null"}}, kHungAfterSeconds).Finish();
    EXPECT_EQ(result.out, c.out) << c.name << "\nstandard error:\n" << result.err;
    EXPECT_EQ(result.exitCode, 70) << c.name << "\nstandard error:\n" << result.err;
    EXPECT_NE(result.err.find(c.errContains), std::string::npos) << c.name << "\nstandard error:\n"
                                                                 << result.err;
    if (c.firstFrame != nullptr) {
      std::string first = firstFrame(result.err);
      EXPECT_EQ(first.rfind("  #0 ", 0), 0u) << c.name << "\n" << result.err;
      EXPECT_NE(first.find(c.firstFrame), std::string::npos) << c.name << "\n" << result.err;
    }
  }
}

// A TCP listener on the loopback that notes whether anything connected, and hangs up at once.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd ready = {fd_, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0)
          continue;
        int client = accept(fd_, nullptr, nullptr);
        if (client >= 0) {
          connected_ = true;
          close(client);
        }
      }
    });
  }
  ~Listener() {
    stop_ = true;
    if (thread_.joinable())
      thread_.join();
    if (fd_ >= 0)
      close(fd_);
  }
  int Port() const { return port_; }
  bool Connected() const { return connected_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::thread thread_;
};

// Many systems name debuginfod servers in every login's environment. The call stack's names come
// from the files on this machine only: a report once waited 20 s on a slow server, and sent it
// the program's build ID.
TEST(FaultProgram, ASymbolServerNamedInTheEnvironmentIsNeverAsked) {
  struct Case {
    const char* name;
    const char* app;
  };
  static const Case kCases[] = {
      // The C++ library's frames under the stream buffer need its symbols, which this machine
      // does not have in full: the old lookup asked the server for them.
      {"converted fault under the C++ library's frames", "fault_in_library_callback"},
      {"raised error", "raise_in_create"},
  };
  for (const Case& c : kCases) {
    Listener server;
    ASSERT_GT(server.Port(), 0);
    TemporaryFolder cache("debuginfod_cache");  // no answer remembered from an earlier run
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port());
    ChildResult result = Child(appPath(c.app),
                               {{"ALSOFT_DRIVERS", "null"},
                                {"DEBUGINFOD_URLS", url.c_str()},
                                {"DEBUGINFOD_CACHE_PATH", cache.Path().c_str()}},
                               kHungAfterSeconds)
                             .Finish();
    EXPECT_FALSE(server.Connected()) << c.name << ": the symbol server was asked";
    EXPECT_EQ(result.exitCode, 70) << c.name << "\n" << result.err;
    EXPECT_NE(firstFrame(result.err).find(" at "), std::string::npos) << c.name << "\n"
                                                                      << result.err;
  }
}

// A program whose file was removed (or replaced by a new build) while it ran still names its
// frames: the running image is read through /proc/self/exe.
TEST(FaultProgram, ARemovedExecutableStillNamesItsFrames) {
  TemporaryFolder folder("removed_executable");
  ASSERT_TRUE(folder.Created());
  const std::filesystem::path copy = folder.Path() / "app";
  std::filesystem::copy_file(appPath("fault_after_removing_itself"), copy);
  ChildResult result =
      Child(copy.string(), {{"ALSOFT_DRIVERS", "null"}, {"HURLBANE_REMOVE_OWN_FILE", copy.c_str()}},
            kHungAfterSeconds)
          .Finish();
  EXPECT_FALSE(std::filesystem::exists(copy)) << "the application did not remove its file";
  EXPECT_EQ(result.out, kDivideByZeroReport) << result.err;
  EXPECT_EQ(result.exitCode, 70);
  std::string first = firstFrame(result.err);
  EXPECT_NE(first.find("FaultAfterRemovingItselfApp::OnUpdate() at "), std::string::npos)
      << result.err;
}

}  // namespace
