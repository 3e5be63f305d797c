// qv_list_ArrayList: the one out-of-line part, the message of an index out of range.
#include "framework/array_list.h"

#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <cstdio>

void qv_list_RaiseIndexError(const char* operation, int index, int count, int last) {
  // Long enough for the longest operation name and three ints of 11 characters.
  char message[128];
  if (last < 0) {
    std::snprintf(message, sizeof message,
                  "List index out of range: %s(%d) on an empty list (no index is valid)", operation,
                  index);
  } else {
    std::snprintf(message, sizeof message,
                  "List index out of range: %s(%d) on a list of %d element%s (valid: 0 to %d)",
                  operation, index, count, count == 1 ? "" : "s", last);
  }
  RaiseError(String::FromChars(message));
}
