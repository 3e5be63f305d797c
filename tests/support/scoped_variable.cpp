/*
 * Keeps its own copy of the variable's old value, since setenv may invalidate the pointer getenv
 * returned; the destructor restores it through Set.
 */
#include "tests/support/scoped_variable.h"

#include <cstdlib>

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  hadOld_ = old != nullptr;
  if (hadOld_)
    old_ = old;
  Set(value);
}

ScopedVariable::~ScopedVariable() {
  Set(hadOld_ ? old_.c_str() : nullptr);
}

void ScopedVariable::Set(const char* value) {
  if (value != nullptr) {
    setenv(name_, value, 1);
  } else {
    unsetenv(name_);
  }
}
