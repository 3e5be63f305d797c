// The null guard of a web build: in WebAssembly, address 0 is ordinary memory, so a store through
// a null pointer does not fault. The lowest kNullPageBytes of memory hold nothing of the program;
// the guard remembers them at start and, at each check, turns any change into the runtime error
// the desktop raises for an invalid memory access.
//
// Use (the browser platform does this):
//   ArmNullGuard();     // once, before the application runs
//   CheckNullGuard();   // once per pass of the main loop, inside the guarded routine
//
// Not caught: loads through a null pointer (they read whatever is there), and stores beyond the
// guarded bytes. A store is seen at the next check, after the rest of that pass has run, not at
// the faulting instruction.
#pragma once

// Below Emscripten's first static data: nothing of the program lives there.
constexpr int kNullPageBytes = 1024;

// Remembers the guarded bytes as they are now.
void ArmNullGuard();

// If a guarded byte has changed since ArmNullGuard: restores them, writes the fault message with
// puts and throws it, as RunGuarded does for an invalid memory access on the desktop.
void CheckNullGuard();
