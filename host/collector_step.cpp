// The collector step of an ordinary build: the step alone, nothing measured.
#include "host/collector_step.h"

#include "runtime/collector.h"

void RunCollectorStep() {
  gc_collect_step();
}
