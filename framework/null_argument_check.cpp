// Checked engine only: the runtime error for a null object handed to a framework call.
#include "framework/null_argument_check.h"

#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <cstdio>

namespace {

// Call, argument.
constexpr char kNullArgumentFormat[] =
    "%s was given a null %s: a load that fails gives null, so check what it returned";

}  // namespace

const char* qv_check_NullArgumentMessage(const char* call, const char* argument) {
  static char message[256];
  std::snprintf(message, sizeof message, kNullArgumentFormat, call, argument);
  return message;
}

void qv_check_RaiseNullArgument(const char* call, const char* argument) {
  RaiseError(String::FromChars(qv_check_NullArgumentMessage(call, argument)));
}
