// gxtkSample: one loaded sound, its samples held in an OpenAL buffer, played on the channels of
// gxtkAudio (host/audio.h, which loads, plays and deletes it). A header of its own because
// applications hold samples in their fields (the framework's qv_audio_Sound) and need the class,
// not the audio device.
#pragma once

#include "runtime/object.h"

#include <cstdint>

class gxtkSample : public gxtkObject {
 public:
  explicit gxtkSample(uint32_t buffer);
  ~gxtkSample() override;

  // Queues the buffer for deletion and forgets it; a second Discard does nothing.
  virtual int Discard();

  uint32_t buffer;  // OpenAL buffer name; 0 once discarded
};
