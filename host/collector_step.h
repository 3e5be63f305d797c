// The collector step the main loop runs after each event. An ordinary build runs the step
// (host/collector_step.cpp); a measurement build (HURLBANE_INSTRUMENT) builds host/step_timing.cpp
// instead, which also times every step and reports the figures once a second.
#pragma once

// One incremental step of the collector.
void RunCollectorStep();
