// Sets or unsets one environment variable for the life of the object, and puts back the value it
// had (or its absence) at the end.
#pragma once

#include <string>

class ScopedVariable {
 public:
  // value nullptr unsets the variable.
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  // Sets the variable to value, or unsets it for nullptr; the end still restores the first value.
  void Set(const char* value);

 private:
  const char* name_;
  bool hadOld_ = false;
  std::string old_;
};
