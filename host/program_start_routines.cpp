// The start routines program entry runs before AppMain (host/program_entry.h). Kept apart from
// program entry: the framework adds its reset from every program that links it, tests included,
// and those have no AppMain for program entry to call.
#include "host/program_entry.h"

namespace {

// In the order they were added: zero-initialised storage, ready before any dynamic initialisation
// adds to it.
ProgramStartRoutine routines[kProgramStartRoutineLimit];
int routineCount;

}  // namespace

bool AddProgramStartRoutine(ProgramStartRoutine routine) {
  for (int i = 0; i < routineCount; ++i) {
    if (routines[i] == routine)
      return true;
  }
  if (routineCount == kProgramStartRoutineLimit)
    return false;
  routines[routineCount++] = routine;
  return true;
}

int ProgramStartRoutineCount() {
  return routineCount;
}

ProgramStartRoutine ProgramStartRoutineAt(int index) {
  return routines[index];
}
