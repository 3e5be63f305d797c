// The web page's event queue (host/web/page_event_queue.h), natively: the order in which the page's
// keys, characters and mouse buttons reach the input device, what a full queue drops and what it
// never loses, and the release of everything held when the page loses its activation.
#include "host/web/page_event_queue.h"

#include "host/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kKeyA = 65;
constexpr int kShiftKey = 16;  // stands for both shift keys: the browser names no such key

// What the sink received, one line an event ("key 37 press", "char 97", "mouse 2 release"), and
// what it holds, as the input device would.
struct RecordingSink : PageEventSink {
  void KeyEvent(int hostKey, int action) override {
    lines.push_back("key " + std::to_string(hostKey) + " " + actionName(action));
    hold(keys, hostKey, action);
  }
  void CharEvent(int codePoint, int action) override {
    lines.push_back("char " + std::to_string(codePoint) +
                    (action == kInputPress ? "" : " " + actionName(action)));
  }
  void MouseButtonEvent(int pageButton, int action) override {
    lines.push_back("mouse " + std::to_string(pageButton) + " " + actionName(action));
    hold(buttons, pageButton, action);
  }
  bool KeyHeld(int hostKey) override { return keys.count(hostKey) != 0; }
  bool MouseButtonHeld(int pageButton) override { return buttons.count(pageButton) != 0; }

  static std::string actionName(int action) {
    return action == kInputPress ? "press" : action == kInputRepeat ? "repeat" : "release";
  }
  static void hold(std::set<int>& held, int code, int action) {
    if (action == kInputRelease)
      held.erase(code);
    else
      held.insert(code);
  }

  std::vector<std::string> lines;
  std::set<int> keys;
  std::set<int> buttons;
};

// One call of the page's callbacks on the queue.
struct PageCall {
  enum What { KeyDown, KeyRepeat, KeyUp, Char, MouseDown, MouseUp } what;
  int code;
};

void apply(PageEventQueue& queue, const PageCall& call) {
  switch (call.what) {
    case PageCall::KeyDown:
      queue.Key(call.code, true, false);
      break;
    case PageCall::KeyRepeat:
      queue.Key(call.code, true, true);
      break;
    case PageCall::KeyUp:
      queue.Key(call.code, false, false);
      break;
    case PageCall::Char:
      queue.Character(call.code);
      break;
    case PageCall::MouseDown:
      queue.MouseButton(call.code, true);
      break;
    case PageCall::MouseUp:
      queue.MouseButton(call.code, false);
      break;
  }
}

struct OrderCase {
  const char* name;
  std::vector<PageCall> calls;
  std::vector<std::string> delivered;
};

// -----------------------------------------------------------------------------------------------
// Order and the page's own rules for each kind of event

TEST(PageEventQueue, DeliversThePagesEventsInTheirOrder) {
  const OrderCase cases[] = {
      {"a key typed, then let go",
       {{PageCall::KeyDown, kKeyA}, {PageCall::Char, 'a'}, {PageCall::KeyUp, kKeyA}},
       {"key 65 press", "char 97", "key 65 release"}},
      {"a held key's repeats, each with its character",
       {{PageCall::KeyDown, kKeyA},
        {PageCall::Char, 'a'},
        {PageCall::KeyRepeat, kKeyA},
        {PageCall::Char, 'a'},
        {PageCall::KeyUp, kKeyA}},
       {"key 65 press", "char 97", "key 65 repeat", "char 97", "key 65 release"}},
      {"a repeat of a key never seen pressed (held before the page had focus) is a press",
       {{PageCall::KeyRepeat, kLeft}, {PageCall::KeyRepeat, kLeft}},
       {"key 37 press", "key 37 repeat"}},
      {"a release of a key never seen pressed still goes out",
       {{PageCall::KeyUp, kRight}},
       {"key 39 release"}},
      {"keys the table does not name and characters of 0 are not queued",
       {{PageCall::KeyDown, 0}, {PageCall::KeyUp, 0}, {PageCall::Char, 0}, {PageCall::Char, 0xE9}},
       {"char 233"}},
      {"two keys interleaved",
       {{PageCall::KeyDown, kLeft},
        {PageCall::KeyDown, kRight},
        {PageCall::KeyUp, kLeft},
        {PageCall::KeyUp, kRight}},
       {"key 37 press", "key 39 press", "key 37 release", "key 39 release"}},
      {"mouse buttons in the browser's numbering, between keys",
       {{PageCall::MouseDown, 0},
        {PageCall::KeyDown, kLeft},
        {PageCall::MouseDown, 2},
        {PageCall::MouseUp, 0},
        {PageCall::MouseUp, 2}},
       {"mouse 0 press", "key 37 press", "mouse 2 press", "mouse 0 release", "mouse 2 release"}},
      {"a button let go that was never pressed on the canvas, and a fourth button, are ignored",
       {{PageCall::MouseUp, 1},
        {PageCall::MouseDown, 3},
        {PageCall::MouseDown, -1},
        {PageCall::MouseDown, 1},
        {PageCall::MouseUp, 1},
        {PageCall::MouseUp, 1}},
       {"mouse 1 press", "mouse 1 release"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageEventQueue queue;
    for (const PageCall& call : c.calls)
      apply(queue, call);
    EXPECT_EQ(queue.Pending(), !c.delivered.empty());
    RecordingSink sink;
    queue.Deliver(&sink);
    EXPECT_EQ(sink.lines, c.delivered);
    EXPECT_FALSE(queue.Pending());
    // A second poll has nothing more.
    RecordingSink again;
    queue.Deliver(&again);
    EXPECT_TRUE(again.lines.empty());
  }
}

TEST(PageEventQueue, CallbacksAnswerWhetherTheyQueuedSoThePageWakesTheLoopOnlyThen) {
  PageEventQueue queue;
  EXPECT_FALSE(queue.Key(0, true, false));
  EXPECT_FALSE(queue.Key(kInputKeyCount, true, false));
  EXPECT_TRUE(queue.Key(kLeft, true, false));
  EXPECT_FALSE(queue.Character(0));
  EXPECT_TRUE(queue.Character('x'));
  EXPECT_FALSE(queue.MouseButton(0, false));
  EXPECT_FALSE(queue.MouseButton(kPageMouseButtonCount, true));
  EXPECT_TRUE(queue.MouseButton(0, true));
  EXPECT_EQ(queue.Queued(), 3);
}

TEST(PageEventQueue, APollWithNoInputDeviceDropsTheEvents) {
  PageEventQueue queue;
  queue.Key(kLeft, true, false);
  queue.ReleaseHeld();
  queue.Deliver(nullptr);
  EXPECT_FALSE(queue.Pending());
  RecordingSink sink;
  queue.Deliver(&sink);
  EXPECT_TRUE(sink.lines.empty());
}

// -----------------------------------------------------------------------------------------------
// A full queue

TEST(PageEventQueue, AFullQueueDropsCharactersAndRepeatsThatArrive) {
  PageEventQueue queue;
  queue.Key(kKeyA, true, false);
  for (int i = 1; i < PageEventQueue::kCapacity; ++i)
    queue.Key(kLeft, true, true);
  ASSERT_EQ(queue.Queued(), PageEventQueue::kCapacity);
  queue.Character('a');
  queue.Key(kLeft, true, true);
  EXPECT_EQ(queue.Queued(), PageEventQueue::kCapacity);
  RecordingSink sink;
  queue.Deliver(&sink);
  ASSERT_EQ(sink.lines.size(), static_cast<size_t>(PageEventQueue::kCapacity));
  EXPECT_EQ(sink.lines.front(), "key 65 press");
  EXPECT_EQ(sink.lines[1], "key 37 press");  // the first keydown of Left was not yet held
  EXPECT_EQ(sink.lines.back(), "key 37 repeat");
}

TEST(PageEventQueue, APressIntoAFullQueueMakesRoomByDroppingCharactersAndRepeats) {
  PageEventQueue queue;
  queue.Key(kLeft, true, false);
  for (int i = 1; i < PageEventQueue::kCapacity; ++i) {
    if (i % 2 == 0)
      queue.Character('a' + i % 26);
    else
      queue.Key(kLeft, true, true);
  }
  queue.Key(kLeft, false, false);
  queue.MouseButton(0, true);
  RecordingSink sink;
  queue.Deliver(&sink);
  // Only the presses and releases are left, in their order.
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"key 37 press", "key 37 release", "mouse 0 press"}));
}

TEST(PageEventQueue, NoReleaseIsLostWhenOnlyPressesAndReleasesFillTheQueue) {
  PageEventQueue queue;
  // Left pressed and released over and over: the queue fills with what cannot be dropped.
  for (int i = 0; i < PageEventQueue::kCapacity / 2; ++i) {
    queue.Key(kLeft, true, false);
    queue.Key(kLeft, false, false);
  }
  ASSERT_EQ(queue.Queued(), PageEventQueue::kCapacity);
  // What follows no longer fits: A and the right button pressed, then Left held once more and
  // let go, then Right pressed.
  queue.Key(kKeyA, true, false);
  queue.MouseButton(2, true);
  queue.Key(kLeft, true, false);
  queue.Key(kLeft, false, false);
  queue.Key(kRight, true, false);
  EXPECT_EQ(queue.Queued(), PageEventQueue::kCapacity);
  EXPECT_TRUE(queue.Pending());

  RecordingSink sink;
  queue.Deliver(&sink);
  // The queued events first, then the page's record of what is held: A, Right and the right
  // button, and not Left.
  ASSERT_EQ(sink.lines.size(), static_cast<size_t>(PageEventQueue::kCapacity) + 3);
  EXPECT_EQ(sink.lines[PageEventQueue::kCapacity - 1], "key 37 release");
  EXPECT_EQ(sink.keys, (std::set<int>{kKeyA, kRight}));
  EXPECT_EQ(sink.buttons, (std::set<int>{2}));
  EXPECT_FALSE(queue.Pending());
}

// -----------------------------------------------------------------------------------------------
// Activation lost

TEST(PageEventQueue, LosingTheActivationReleasesEveryHeldKeyAndButtonAtTheNextPoll) {
  PageEventQueue queue;
  RecordingSink sink;
  queue.Key(kLeft, true, false);
  queue.Key(kKeyA, true, false);
  queue.MouseButton(0, true);
  queue.Deliver(&sink);
  ASSERT_EQ(sink.keys.size(), 2u);
  // A key the browser cannot name (either Shift) that the input device holds from elsewhere is
  // not the page's to release.
  sink.keys.insert(kShiftKey);

  queue.ReleaseHeld();
  EXPECT_TRUE(queue.Pending());
  EXPECT_FALSE(queue.KeyDown(kLeft));
  sink.lines.clear();
  queue.Deliver(&sink);
  EXPECT_EQ(sink.keys, (std::set<int>{kShiftKey}));
  EXPECT_TRUE(sink.buttons.empty());
  EXPECT_EQ(sink.lines.size(), 3u);
  // A release after the loss is not repeated by the record: it was already given.
  queue.Key(kLeft, false, false);
  sink.lines.clear();
  queue.Deliver(&sink);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"key 37 release"}));
}

// -----------------------------------------------------------------------------------------------
// Characters from KeyboardEvent.key

TEST(PageEventQueue, TypedCharacterTakesOnePrintableCodePointOfTheKeysText) {
  struct Case {
    const char* key;
    int codePoint;
  };
  const Case cases[] = {
      {"a", 'a'},
      {"A", 'A'},
      {" ", ' '},
      {"~", '~'},
      {"\xC3\xA9", 0xE9},             // é, two bytes
      {"\xE2\x82\xAC", 0x20AC},       // €, three bytes
      {"\xF0\x9F\x98\x80", 0x1F600},  // an emoji, four bytes
      {"", 0},
      {"Enter", 0},
      {"ArrowLeft", 0},
      {"ab", 0},
      {"\x7F", 0},
      {"\x1B", 0},
      {"\xC2\x85", 0},     // DEL, ESC, a C1 control
      {"\xC2\xA0", 0xA0},  // the first printable after the C1 controls
      {"\xC3", 0},
      {"\xC3(", 0},
      {"\x80", 0},
      {"\xFF", 0},
      {"\xC3\xA9x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key text \"") + c.key + "\"");
    EXPECT_EQ(TypedCharacter(c.key), c.codePoint);
  }
}

}  // namespace
