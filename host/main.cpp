// The executable's entry point: the whole program runs in RunProgram.
#include "host/program_entry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
