// The quad index list, made once and shared by the device's backends.
#include "host/draw_backend.h"

namespace {

struct QuadIndices {
  uint16_t list[kQuadListIndices];

  QuadIndices() {
    for (int q = 0; q < kQuadListQuads; ++q) {
      uint16_t base = static_cast<uint16_t>(q * 4);
      uint16_t* index = &list[q * 6];
      index[0] = base;
      index[1] = static_cast<uint16_t>(base + 1);
      index[2] = static_cast<uint16_t>(base + 2);
      index[3] = base;
      index[4] = static_cast<uint16_t>(base + 2);
      index[5] = static_cast<uint16_t>(base + 3);
    }
  }
};

}  // namespace

const uint16_t* QuadIndexList() {
  static const QuadIndices indices;
  return indices.list;
}
