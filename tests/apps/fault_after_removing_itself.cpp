// Test application: removes its own executable file, as a rebuild does while the program runs,
// then divides by zero. The call stack must still name the functions: the running image stays
// readable through /proc/self/exe. It once named every frame "??".
//
// The file is removed only when HURLBANE_REMOVE_OWN_FILE names it, so that running the
// application from the build folder by hand leaves the build alone.
#include "framework/app.h"
#include "host/program_entry.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool removeOwnFile() {
  const char* expected = std::getenv("HURLBANE_REMOVE_OWN_FILE");
  char own[4096];
  ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  if (expected == nullptr || length <= 0)
    return false;
  own[length] = '\0';
  return std::strcmp(own, expected) == 0 && unlink(own) == 0;
}

class FaultAfterRemovingItselfApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  // Volatile operands keep the optimiser from folding or removing the division.
  int OnUpdate() override {
    volatile bool removed = removeOwnFile();
    volatile int dividend = 1;
    volatile int divisor = 0;
    volatile int quotient = dividend / divisor;
    return quotient + removed;
  }
};

}  // namespace

int AppMain() {
  (new FaultAfterRemovingItselfApp)->CreateAppDevice();
  return 0;
}
