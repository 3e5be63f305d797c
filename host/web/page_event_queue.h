// The page's input events between two polls of the web platform, in plain C++: the browser's
// callbacks (host/web/web_platform.cpp) put keys, typed characters and mouse buttons in as the page
// delivers them, and the platform's poll hands them to the input device in their order.
//
// The page's events arrive whenever the browser runs them, which is only while the main loop
// sleeps, waits or yields after a frame, so they wait here until the next poll, as the desktop's
// window callbacks run only inside its event poll.
//
// No release is ever lost: a full queue drops what can be dropped (typed characters, repeats), and
// when only presses and releases are left the page's own record of the held keys and buttons is
// given to the input device at the next poll instead. Losing the focus or the page's visibility
// releases every held key and button (ReleaseHeld), as the desktop's window system does.
//
// Use:
//   queue.Key(kKeyLeft, true, false);    // keydown of a key the key table names
//   queue.Character('a');                // the character that key typed
//   queue.MouseButton(0, false);         // mouseup of the browser's left button
//   queue.Deliver(sink);                 // at the poll: every event, in order, to the sink
#pragma once

#include "host/input.h"

// The page's mouse buttons in the browser's numbering: 0 left, 1 middle, 2 right.
constexpr int kPageMouseButtonCount = 3;

// Where a poll delivers the page's events: the input device, through the platform's translation
// of the browser's mouse buttons. Actions are kInputPress, kInputRepeat or kInputRelease.
class PageEventSink {
 public:
  virtual ~PageEventSink() = default;
  virtual void KeyEvent(int hostKey, int action) = 0;
  virtual void CharEvent(int codePoint, int action) = 0;
  virtual void MouseButtonEvent(int pageButton, int action) = 0;
  // Whether the input device holds the key or the button now.
  virtual bool KeyHeld(int hostKey) = 0;
  virtual bool MouseButtonHeld(int pageButton) = 0;
};

class PageEventQueue {
 public:
  // The page's events between two polls. Typing and holding keys brings a few per frame; more than
  // this many in one turn of the browser only happens when events are generated (tests, scripts).
  static constexpr int kCapacity = 256;

  enum class Kind { Key, Char, MouseButton };
  struct Event {
    Kind kind;
    int code;    // host key number, character code point, or the page's mouse button
    int action;  // kInputPress, kInputRepeat or kInputRelease
  };

  // A keydown (down) or keyup of the key with host number hostKey; repeat is the browser's flag
  // of a held key's repeated keydown, which repeats only a key this queue has seen pressed.
  // Answers whether anything was queued or dropped (0, a key the table does not name: nothing).
  bool Key(int hostKey, bool down, bool repeat);
  // A typed character (a code point); answers false for 0, which types nothing.
  bool Character(int codePoint);
  // A mousedown or mouseup of the page's button (0 left, 1 middle, 2 right). A release of a
  // button the page has not seen pressed, and any other button, are ignored: answers false.
  bool MouseButton(int pageButton, bool down);
  // Every held key and button is released at the next poll, whatever the queue carries.
  void ReleaseHeld();

  // Whether the next poll has anything to deliver.
  bool Pending() const { return queued_ > 0 || statesLost_; }
  // Hands every queued event to sink in order, then, when the queue could not carry them all (or
  // ReleaseHeld was called), brings every key and button the sink holds to the page's record.
  // The queue is empty afterwards, even with no sink (nullptr: the events are dropped).
  void Deliver(PageEventSink* sink);

  int Queued() const { return queued_; }
  bool KeyDown(int hostKey) const { return keyDown_[hostKey]; }

 private:
  static bool Droppable(const Event& event) {
    return event.kind == Kind::Char || event.action == kInputRepeat;
  }
  void Push(Kind kind, int code, int action);
  void DeliverStates(PageEventSink& sink);

  Event queue_[kCapacity];
  int queued_ = 0;
  // The keys and buttons held as the page's events last said, and whether the sink must be
  // brought to them at the next poll (a full queue, or the activation lost).
  bool keyDown_[kInputKeyCount] = {};
  bool buttonDown_[kPageMouseButtonCount] = {};
  bool statesLost_ = false;
};

// The one code point of a KeyboardEvent.key that names a printable character ("a", "A", " ",
// "é"), or 0 for a named key ("Enter", "ArrowLeft"), anything longer, or a control character. The
// text is UTF-8.
int TypedCharacter(const char* key);
