// The checked engine's guard on null images handed to the framework: each call ends with the
// runtime error naming the call and the argument. Shipped builds keep each call's own behaviour
// and have no tests here.
#include "framework/null_argument_check.h"

#include "framework/image.h"
#include "tests/framework/drawing_fixture.h"

#include <gtest/gtest.h>

#include <string>

#ifdef HURLBANE_GC_CHECK

namespace {

using NullArgumentCheck = DrawingTest;

TEST_F(NullArgumentCheck, NullImageNamesTheCallAndTheArgument) {
  struct Case {
    const char* name;
    void (*call)();
    const char* function;
    const char* argument;
  };
  static const Case kCases[] = {
      {"drawing a null image", [] { qv_graphics_DrawImage(nullptr, 0, 10, 10); },
       "qv_graphics_DrawImage", "image"},
      {"cutting from a null source",
       [] { (new qv_graphics_Image)->Cut(0, 0, 8, 8, 1, 0, nullptr); }, "qv_graphics_Image::Cut",
       "source image"},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    EXPECT_EQ(RaisedMessage(c.call), qv_check_NullArgumentMessage(c.function, c.argument))
        << c.name;
    EXPECT_EQ(device->Count("DrawSurfaceRect"), 0) << c.name << ": nothing drawn";
  }
}

TEST(NullArgumentMessage, SaysWhatToCheck) {
  EXPECT_EQ(std::string(qv_check_NullArgumentMessage("qv_graphics_DrawImage", "image")),
            "qv_graphics_DrawImage was given a null image: a load that fails gives null, so check "
            "what it returned");
}

}  // namespace

#endif  // HURLBANE_GC_CHECK
