/*
 * Holds page input in a fixed array until the next poll, next to a record of held keys and buttons
 * that changes as soon as an event arrives. Key, Character and MouseButton check their input and
 * pass it to Push, which makes room or sets statesLost_. Deliver replays the array and, if
 * statesLost_ is set, lets DeliverStates send what still differs between sink and record.
 * TypedCharacter uses no queue state; it turns UTF-8 text into a code point such as Character
 * takes.
 */
#include "host/web/page_event_queue.h"

#include "host/key_table.h"

#include <algorithm>

bool PageEventQueue::Key(int hostKey, bool down, bool repeat) {
  if (hostKey <= 0 || hostKey >= kInputKeyCount)
    return false;
  if (!down) {
    keyDown_[hostKey] = false;
    Push(Kind::Key, hostKey, kInputRelease);
    return true;
  }
  // A repeat for a key not on record, such as one still held down after ReleaseHeld, goes out as a
  // new press.
  bool repeated = repeat && keyDown_[hostKey];
  keyDown_[hostKey] = true;
  Push(Kind::Key, hostKey, repeated ? kInputRepeat : kInputPress);
  return true;
}

bool PageEventQueue::Character(int codePoint) {
  if (codePoint == 0)
    return false;
  Push(Kind::Char, codePoint, kInputPress);
  return true;
}

bool PageEventQueue::MouseButton(int pageButton, bool down) {
  if (pageButton < 0 || pageButton >= kPageMouseButtonCount)
    return false;
  if (!down && !buttonDown_[pageButton])
    return false;
  buttonDown_[pageButton] = down;
  Push(Kind::MouseButton, pageButton, down ? kInputPress : kInputRelease);
  return true;
}

// Events already queued stay and are delivered first; the cleared record then makes DeliverStates
// release what the sink still holds.
void PageEventQueue::ReleaseHeld() {
  std::fill(std::begin(keyDown_), std::end(keyDown_), false);
  std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
  statesLost_ = true;
}

// Typed characters and repeats may be dropped; presses and releases may not: when a full queue
// holds none that can go, the page's record of held keys stands in for what follows.
void PageEventQueue::Push(Kind kind, int code, int action) {
  Event event{kind, code, action};
  if (queued_ == kCapacity) {
    if (Droppable(event))
      return;
    // Compacts in place, keeping the order: with 56 droppable events among 256, 200 stay and the
    // new one goes in at index 200.
    int kept = 0;
    for (int i = 0; i < queued_; ++i) {
      if (!Droppable(queue_[i]))
        queue_[kept++] = queue_[i];
    }
    queued_ = kept;
  }
  if (queued_ == kCapacity) {
    // The event itself is dropped, but its caller has already updated the held record, from which
    // DeliverStates makes up the difference.
    statesLost_ = true;
  } else {
    queue_[queued_++] = event;
  }
}

void PageEventQueue::Deliver(PageEventSink* sink) {
  for (int i = 0; sink != nullptr && i < queued_; ++i) {
    const Event& event = queue_[i];
    switch (event.kind) {
      case Kind::Key:
        sink->KeyEvent(event.code, event.action);
        break;
      case Kind::Char:
        sink->CharEvent(event.code, event.action);
        break;
      case Kind::MouseButton:
        sink->MouseButtonEvent(event.code, event.action);
        break;
    }
  }
  queued_ = 0;
  // Runs after the replay, because the comparison needs the sink's state with the queued events
  // applied.
  if (statesLost_ && sink != nullptr)
    DeliverStates(*sink);
  statesLost_ = false;
}

// Only keys the browser can name are ever recorded held, so only their rows are compared.
void PageEventQueue::DeliverStates(PageEventSink& sink) {
  for (const HostKeyRow& row : kHostKeyRows) {
    if (row.code[0] == 0)
      continue;
    if (sink.KeyHeld(row.host) != keyDown_[row.host])
      sink.KeyEvent(row.host, keyDown_[row.host] ? kInputPress : kInputRelease);
  }
  for (int button = 0; button < kPageMouseButtonCount; ++button) {
    if (sink.MouseButtonHeld(button) != buttonDown_[button])
      sink.MouseButtonEvent(button, buttonDown_[button] ? kInputPress : kInputRelease);
  }
}

int TypedCharacter(const char* key) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(key);
  int length = 0;
  int codePoint = 0;
  if (bytes[0] == 0) {
    return 0;  // no text at all
  } else if (bytes[0] < 0x80) {
    length = 1;
    codePoint = bytes[0];
  } else if ((bytes[0] & 0xE0) == 0xC0) {
    length = 2;
    codePoint = bytes[0] & 0x1F;
  } else if ((bytes[0] & 0xF0) == 0xE0) {
    length = 3;
    codePoint = bytes[0] & 0x0F;
  } else if ((bytes[0] & 0xF8) == 0xF0) {
    length = 4;
    codePoint = bytes[0] & 0x07;
  } else {
    return 0;
  }
  // The terminating zero fails this test too, so text cut short is not read past its end. For "é",
  // bytes C3 A9, 3 shifted left by 6 plus 0x29 gives 233.
  for (int i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80)
      return 0;
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
  }
  if (bytes[length] != 0)
    return 0;
  // The desktop's character callback delivers printable characters only.
  if (codePoint < 32 || (codePoint >= 127 && codePoint < 160))
    return 0;
  return codePoint;
}
