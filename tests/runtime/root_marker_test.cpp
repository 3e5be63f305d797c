// Root markers: the collector's registration point for roots held above the runtime. Markers run in
// registration order at each sweep and through gc_mark_roots; what a registered marker shades
// survives, what no marker reaches is swept.
#include "runtime/collector.h"

#include "runtime/object.h"
#include "tests/runtime/test_roots.h"
#include "tests/runtime/tracked_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The letters of the markers that ran, in the order they ran.
std::string ranMarkers;

template <char kLetter>
void recordingMarker() {
  ranMarkers.push_back(kLetter);
}

constexpr gc_root_marker kMarkerA = recordingMarker<'A'>;
constexpr gc_root_marker kMarkerB = recordingMarker<'B'>;
constexpr gc_root_marker kMarkerC = recordingMarker<'C'>;

// A root owned above the collector, as the framework's globals are, and its marker.
gc_ptr<Tracked> ownedRoot;
void markOwnedRoot() {
  gc_shade(ownedRoot);
}

// Markers a test may register; each test leaves none of them registered.
constexpr gc_root_marker kTestMarkers[] = {kMarkerA, kMarkerB, kMarkerC, markOwnedRoot};

void removeTestMarkers() {
  for (gc_root_marker marker : kTestMarkers)
    gc_remove_root_marker(marker);
}

// Every test starts from an empty heap, with the test programs' own marker the only one registered.
class RootMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    removeTestMarkers();
    testRoots.clear();
    ownedRoot = nullptr;
    CollectEverything();
    destroyedIds.clear();
    ranMarkers.clear();
  }
  void TearDown() override {
    removeTestMarkers();
    testRoots.clear();
    ownedRoot = nullptr;
    CollectEverything();
  }
};

TEST_F(RootMarkers, RunInRegistrationOrderThroughMarkRootsAndAtEachSweep) {
  struct Step {
    bool add;  // false: remove
    gc_root_marker marker;
    bool expectedResult;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;  // the letters one run of every marker records
  };
  const Case kCases[] = {
      {"in registration order",
       {{true, kMarkerA, true}, {true, kMarkerB, true}, {true, kMarkerC, true}},
       "ABC"},
      {"registration order, not any other", {{true, kMarkerC, true}, {true, kMarkerA, true}}, "CA"},
      {"a second registration keeps the first place",
       {{true, kMarkerA, true}, {true, kMarkerB, true}, {true, kMarkerA, true}},
       "AB"},
      {"a removal keeps the others in order",
       {{true, kMarkerA, true},
        {true, kMarkerB, true},
        {true, kMarkerC, true},
        {false, kMarkerB, true}},
       "AC"},
      {"registered again after a removal, a marker runs last",
       {{true, kMarkerA, true},
        {true, kMarkerB, true},
        {false, kMarkerA, true},
        {true, kMarkerA, true}},
       "BA"},
      {"removing a marker never registered changes nothing",
       {{true, kMarkerB, true}, {false, kMarkerC, false}},
       "B"},
      {"none registered", {}, ""},
  };
  for (const Case& c : kCases) {
    removeTestMarkers();
    for (const Step& step : c.steps) {
      const bool result =
          step.add ? gc_add_root_marker(step.marker) : gc_remove_root_marker(step.marker);
      EXPECT_EQ(result, step.expectedResult) << c.name;
    }
    ranMarkers.clear();
    gc_mark_roots();
    EXPECT_EQ(ranMarkers, c.expected) << c.name << ": gc_mark_roots";

    // A root keeps an object alive, so each full-budget step ends in a sweep: one run per sweep.
    AddRoot(new Tracked(1));
    ranMarkers.clear();
    const int markBefore = gc_current_mark;
    FinishCycle();
    EXPECT_NE(gc_current_mark, markBefore) << c.name << ": the step swept";
    FinishCycle();
    EXPECT_EQ(ranMarkers, std::string(c.expected) + c.expected) << c.name << ": two sweeps";
    testRoots.clear();
  }
}

TEST_F(RootMarkers, AFullListTakesNoMore) {
  // Distinct markers enough to fill whatever room the test programs' own marker leaves.
  static constexpr gc_root_marker kFillers[] = {
      recordingMarker<'0'>, recordingMarker<'1'>, recordingMarker<'2'>, recordingMarker<'3'>,
      recordingMarker<'4'>, recordingMarker<'5'>, recordingMarker<'6'>, recordingMarker<'7'>};
  static_assert(sizeof kFillers / sizeof kFillers[0] >= kGcRootMarkerLimit,
                "enough fillers to reach the limit");
  int registered = 0;
  for (gc_root_marker filler : kFillers) {
    if (!gc_add_root_marker(filler))
      break;
    ++registered;
  }
  EXPECT_EQ(registered, kGcRootMarkerLimit - 1) << "the test programs' marker holds one place";
  EXPECT_FALSE(gc_add_root_marker(kMarkerA)) << "a full list takes nothing";
  EXPECT_TRUE(gc_add_root_marker(kFillers[0])) << "a registered marker stays registered";

  ranMarkers.clear();
  gc_mark_roots();
  EXPECT_EQ(ranMarkers, std::string("0123456").substr(0, static_cast<size_t>(registered)));

  for (int i = 0; i < registered; ++i)
    EXPECT_TRUE(gc_remove_root_marker(kFillers[i]));
  EXPECT_TRUE(gc_add_root_marker(kMarkerA)) << "room again after the removals";
}

TEST_F(RootMarkers, WhatARegisteredMarkerShadesSurvivesAndTheRestIsSwept) {
  ASSERT_TRUE(gc_add_root_marker(markOwnedRoot));
  ownedRoot = new Tracked(1, new Tracked(2));
  new Tracked(3);  // reached by no marker
  CollectEverything();
  EXPECT_FALSE(wasDestroyed(1)) << "the registered root";
  EXPECT_FALSE(wasDestroyed(2)) << "reached from the registered root";
  EXPECT_TRUE(wasDestroyed(3)) << "reached from nothing";
  // The sweep starts the next cycle from the roots: the root is marked and waits to be scanned.
  EXPECT_TRUE(IsMarked(ownedRoot.get()));
  ASSERT_EQ(gc_gray_stack.size(), 1u);
  EXPECT_EQ(gc_gray_stack.back(), ownedRoot.get());

  ASSERT_TRUE(gc_remove_root_marker(markOwnedRoot));
  CollectEverything();
  EXPECT_TRUE(wasDestroyed(1)) << "a root whose marker is gone is an ordinary unreachable object";
  EXPECT_TRUE(wasDestroyed(2));
  ownedRoot = nullptr;
}

}  // namespace
