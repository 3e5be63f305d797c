// The start routines program entry runs: each added once, in order, up to the limit.
#include "host/program_entry.h"

#include <gtest/gtest.h>

namespace {

int first() {
  return 0;
}
int second() {
  return 0;
}
int third() {
  return 0;
}
int fourth() {
  return 0;
}
int fifth() {
  return 0;
}

TEST(ProgramStartRoutine, EachIsAddedOnceAndTheListEndsAtItsLimit) {
  // The framework, when linked, has added its reset already: count what fits from here.
  int (*const routines[])() = {first, second, third, fourth, fifth};
  int added = 0;
  bool refused = false;
  for (auto routine : routines) {
    if (AddProgramStartRoutine(routine)) {
      ++added;
      EXPECT_TRUE(AddProgramStartRoutine(routine)) << "adding one again keeps it";
    } else {
      refused = true;
    }
  }
  EXPECT_TRUE(refused) << "five more than the framework's cannot all fit";
  EXPECT_GE(added, kProgramStartRoutineLimit - 1);
  EXPECT_LE(added, kProgramStartRoutineLimit);
  EXPECT_TRUE(AddProgramStartRoutine(first)) << "one already on the list is there, even when full";
  EXPECT_FALSE(AddProgramStartRoutine(fifth)) << "the list stays full";
}

}  // namespace
