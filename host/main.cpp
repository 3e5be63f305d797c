// The executable's entry point: chooses the data folder, then the whole program runs in
// RunProgram.
#include "host/data_folder.h"
#include "host/program_entry.h"

int main(int argc, char** argv) {
  ChooseDataFolder();
  return RunProgram(argc, argv);
}
