// The web platform (host/platform.h), in place of host/desktop/ in a web build: the canvas and
// WebGL context of Emscripten's GLFW 3 window, keyboard and mouse from the page's own events, the
// page's visibility and focus as the window's activation, and waits that return to the browser
// (Asyncify), so the unchanged main loop never holds the page.
//
// The page's events arrive whenever the browser runs them, which is only while the loop sleeps,
// waits or yields after a frame; they are queued here and handed to the input device at
// PollEvents, as the desktop's window callbacks run only inside its event poll. Keys are named by
// their physical key (KeyboardEvent.code) and translated to host numbers by the key table.
//
// No release is ever lost: a full queue drops what can be dropped (typed characters, repeats),
// and when only presses and releases are left the page's own record of the held keys and buttons
// is given to the input device at the next poll instead. Losing the focus or the page's
// visibility releases every held key and button, as the desktop's window system does.
//
// A key without a row in the key table still types its character (a layout's own keys such as
// IntlBackslash, a character the browser names no key for). The browser's own action for a key is
// prevented only where the game reads the key and the page would otherwise act on it (scrolling,
// moving the focus, going back, quick find); the browser's shortcuts (any key with Control, Meta
// or Alt, the function keys) keep theirs.
//
// The joystick is the first gamepad the browser's Gamepad API lists, sampled whenever the input
// device samples the joystick, its axes and buttons as the desktop passes on its first joystick's.
//
// Not done: closing: a page is never closed from inside, so the loop runs until
// RequestWindowClose.
#include "host/platform.h"

#include "host/app.h"
#include "host/input.h"
#include "host/key_table.h"
#include "host/program_entry.h"
#include "host/web/browser_keys.h"
#include "host/web/null_guard.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The page's events between two polls. Typing and holding keys brings a few per frame; more than
// this many in one turn of the browser only happens when events are generated (tests, scripts).
constexpr int kEventQueueSize = 256;

constexpr const char* kCanvasTarget = "#canvas";

// The host's mouse buttons: 1 left, 2 right, 3 middle.
constexpr int kMouseButtonCount = 3;

enum class EventKind { Key, Char, MouseButton };

struct PageEvent {
  EventKind kind;
  int code;    // host key number, character code point, or host mouse button
  int action;  // kInputPress, kInputRepeat or kInputRelease
};

// The one code point of a KeyboardEvent.key that names a printable character ("a", "A", " ",
// "é"), or 0 for a named key ("Enter", "ArrowLeft") or anything longer. The text is UTF-8.
int typedCharacter(const char* key) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(key);
  int length = 0;
  int codePoint = 0;
  if (bytes[0] < 0x80) {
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
  for (int i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
  }
  if (bytes[length] != 0) return 0;
  // The desktop's character callback delivers printable characters only.
  if (codePoint < 32 || (codePoint >= 127 && codePoint < 160)) return 0;
  return codePoint;
}

// Returns to the browser for one turn of its event loop: it shows what was drawn, runs the page's
// events and comes back at once. A message to the page itself is used, not a zero timeout, which
// browsers stretch to 4 ms when timeouts follow each other, nor an animation frame: drawing outside
// an animation frame's callback and then waiting for the next one showed every second frame only.
// The hook onSwap, when the page sets one, sees every buffer swap (frame pacing is measured so).
EM_ASYNC_JS(void, yieldToBrowser, (), {
  if (Module['onSwap']) Module['onSwap'](performance.now());
  await new Promise(function(resolve) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() { resolve(); };
    channel.port2.postMessage(0);
  });
});

// Returns to the browser until wakeWaiter is called: the next event of the page.
EM_ASYNC_JS(void, waitForWake, (), {
  await new Promise(function(resolve) { Module['hurlbaneWake'] = resolve; });
  Module['hurlbaneWake'] = null;
});

EM_JS(void, wakeWaiter, (), {
  if (Module['hurlbaneWake']) Module['hurlbaneWake']();
});

EM_JS(int, pageHasFocus, (), { return document.hasFocus() ? 1 : 0; });

// Tells the page which application runs, so it can show the title and size the canvas around it.
EM_JS(void, announceAppWindow, (const char* title, int width, int height), {
  if (Module['onAppWindow']) Module['onAppWindow'](UTF8ToString(title), width, height);
});

// The first gamepad the browser lists (a connected one; the list may hold gaps), or null when
// there is none or the page may not read gamepads.
EM_JS(void, defineFirstGamepad, (), {
  if (Module['hurlbaneFirstGamepad']) return;
  Module['hurlbaneFirstGamepad'] = function() {
    var pads;
    try {
      pads = navigator.getGamepads ? navigator.getGamepads() : null;
    } catch (error) {
      return null;  // refused by the page's permissions
    }
    if (!pads) return null;
    for (var i = 0; i < pads.length; ++i) {
      if (pads[i] && pads[i].connected !== false) return pads[i];
    }
    return null;
  };
});

// The axes of the first gamepad, at most max of them into axes; answers how many it has (0: no
// gamepad), as the desktop's joystick does.
EM_JS(int, firstGamepadAxes, (float* axes, int max), {
  var pad = Module['hurlbaneFirstGamepad']();
  if (!pad) return 0;
  var count = pad.axes.length;
  for (var i = 0; i < Math.min(count, max); ++i) HEAPF32[(axes >> 2) + i] = Number(pad.axes[i]);
  return count;
});

// The buttons of the first gamepad, at most max of them into pressed, each kInputPress (1) when
// pressed and kInputRelease (0) when not; answers how many it has (0: no gamepad).
EM_JS(int, firstGamepadButtons, (unsigned char* pressed, int max), {
  var pad = Module['hurlbaneFirstGamepad']();
  if (!pad) return 0;
  var count = pad.buttons.length;
  for (var i = 0; i < Math.min(count, max); ++i) {
    var button = pad.buttons[i];
    var down = typeof button == 'object' ? button.pressed : button == 1;
    HEAPU8[pressed + i] = down ? 1 : 0;
  }
  return count;
});

class WebPlatform : public HostPlatform {
 public:
  double Time() override { return emscripten_get_now() / 1000.0; }

  // Returns to the browser for the whole wait, rounded up to whole milliseconds so that the loop
  // does not wake just before its deadline and wait again.
  void Sleep(double seconds) override {
    if (!(seconds > 0)) return;
    emscripten_sleep(static_cast<unsigned>(std::ceil(seconds * 1000.0)));
  }

  // Also where a store through a null pointer in the pass before is found: the poll starts every
  // pass that runs updates.
  void PollEvents() override {
    CheckNullGuard();
    gxtkInput* input = hostApp != nullptr ? hostApp->input : nullptr;
    DeliverQueue(input);
    if (statesLost && input != nullptr)
      DeliverStates(input);
    statesLost = false;
  }

  void DeliverQueue(gxtkInput* input) {
    for (int i = 0; i < queued; ++i) {
      const PageEvent& event = queue[i];
      if (input == nullptr) continue;
      switch (event.kind) {
        case EventKind::Key:
          input->OnHostKeyEvent(event.code, event.action);
          break;
        case EventKind::Char:
          input->OnCharEvent(event.code, event.action);
          break;
        case EventKind::MouseButton:
          input->OnHostMouseButtonEvent(event.code, event.action);
          break;
      }
    }
    queued = 0;
  }

  // Returns to the browser until one of the page's events (a key, a button, a change of
  // visibility or focus) has come, then runs the queued ones.
  void WaitEvents() override {
    if (queued == 0 && !activationChanged && !statesLost)
      waitForWake();
    activationChanged = false;
    PollEvents();
  }

  bool WindowOpen() override { return window != nullptr && !closeRequested; }
  bool WindowActive() override { return window != nullptr && visible && focused; }

  void WindowSize(int* width, int* height) override {
    *width = window != nullptr ? clientWidth : 0;
    *height = window != nullptr ? clientHeight : 0;
  }

  // The browser shows what was drawn once control returns to it, so the page gets control back
  // after every rendered frame.
  void SwapBuffers() override {
    CheckNullGuard();
    glfwSwapBuffers(window);
    yieldToBrowser();
  }

  void InstallCallbacks() override {}

  bool MousePosition(int* x, int* y) override {
    *x = 0;
    *y = 0;
    if (!WindowOpen()) return false;
    *x = static_cast<int>(cursorX);
    *y = static_cast<int>(cursorY);
    return true;
  }

  int JoystickAxes(float* axes, int max) override { return firstGamepadAxes(axes, max); }
  int JoystickButtons(unsigned char* pressed, int max) override {
    return firstGamepadButtons(pressed, max);
  }

  // Brings every key and button the input device holds to the state the page recorded last: what
  // a full queue could not carry.
  void DeliverStates(gxtkInput* input) {
    for (const HostKeyRow& row : kHostKeyRows) {
      if (row.code[0] == 0)
        continue;
      bool held = input->IsKeyDown(row.host) != 0;
      if (held != keyDown[row.host]) {
        input->OnHostKeyEvent(row.host, keyDown[row.host] ? kInputPress : kInputRelease);
      }
    }
    for (int button = 1; button <= kMouseButtonCount; ++button) {
      bool held = input->IsKeyDown(button) != 0;
      if (held != buttonDown[button]) {
        input->OnHostMouseButtonEvent(button, buttonDown[button] ? kInputPress : kInputRelease);
      }
    }
  }

  // Typed characters and repeats may be dropped; presses and releases may not.
  static bool Droppable(const PageEvent& event) {
    return event.kind == EventKind::Char || event.action == kInputRepeat;
  }

  void Push(EventKind kind, int code, int action) {
    PageEvent event{kind, code, action};
    if (queued == kEventQueueSize) {
      if (Droppable(event))
        return;
      int kept = 0;
      for (int i = 0; i < queued; ++i) {
        if (!Droppable(queue[i]))
          queue[kept++] = queue[i];
      }
      queued = kept;
    }
    if (queued == kEventQueueSize) {
      statesLost = true;
    } else {
      queue[queued++] = event;
    }
    wakeWaiter();
  }

  // The page was hidden or shown, or lost or gained the focus: the loop's next pass must see it.
  void ActivationChanged() {
    activationChanged = true;
    wakeWaiter();
  }

  // What the desktop's window system does when its window loses activation: every key and button
  // the input device holds is released at the next poll, whatever the queue carried.
  void ReleaseHeld() {
    std::fill(std::begin(keyDown), std::end(keyDown), false);
    std::fill(std::begin(buttonDown), std::end(buttonDown), false);
    statesLost = true;
  }

  void Track(GLFWwindow* newWindow);

  GLFWwindow* window = nullptr;  // not owned: Emscripten's window over the page's canvas
  bool closeRequested = false;
  bool visible = true;   // kept by the visibilitychange event
  bool focused = true;   // kept by the window's focus and blur events
  bool activationChanged = false;  // since the last WaitEvents
  int clientWidth = 0, clientHeight = 0;  // the canvas, fixed once the window is made
  double cursorX = 0, cursorY = 0;        // canvas pixels, kept by mouse motion over the canvas
  PageEvent queue[kEventQueueSize];
  int queued = 0;
  // The keys and buttons held as the page's events last said, and whether the input device must
  // be brought to them at the next poll (a full queue, or the activation lost).
  bool keyDown[kInputKeyCount] = {};
  bool statesLost = false;
  bool buttonDown[kMouseButtonCount + 1] = {};  // by host button; [0] unused
};

WebPlatform webPlatform;

// ---------------------------------------------------------------------------------------------
// The page's events. Each answers whether the browser's own action for the event is to be
// prevented.

// Whether the browser's action for a key is prevented: only for keys the game reads that would
// otherwise act on the page (an arrow or a space scrolls it, Tab moves the focus, Backspace goes
// back in some browsers, / and ' start a quick find), named by KeyboardEvent.key, which is what
// the browser acts on (a keypad key without Num Lock is an arrow). A key with Control, Meta or Alt
// is the browser's shortcut (Alt+Left goes back) and keeps its action; so does every function key.
bool preventsBrowserAction(const EmscriptenKeyboardEvent* event) {
  static const char* const kPageKeys[] = {"ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown",
                                          " ",         "Tab",     "Backspace",  "PageUp",
                                          "PageDown",  "Home",    "End",        "/",
                                          "'"};
  if (event->ctrlKey || event->metaKey || event->altKey) return false;
  for (const char* key : kPageKeys) {
    if (std::strcmp(event->key, key) == 0) return true;
  }
  return false;
}

// Whether a key's character is typed: not with Control or Meta, whose keys are shortcuts that type
// nothing on the desktop either, but with Control and Alt together, which is how some browsers
// report AltGr (AltGr+Q types @ on a German layout).
bool typesCharacter(const EmscriptenKeyboardEvent* event) {
  if (event->metaKey) return false;
  if (event->ctrlKey) return event->altKey;
  return true;
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
  int key = HostKeyForBrowserCode(event->code);
  if (eventType == EMSCRIPTEN_EVENT_KEYUP) {
    if (key != 0) {
      webPlatform.keyDown[key] = false;
      webPlatform.Push(EventKind::Key, key, kInputRelease);
    }
    return preventsBrowserAction(event);
  }
  if (key != 0) {
    bool repeat = event->repeat && webPlatform.keyDown[key];
    webPlatform.keyDown[key] = true;
    webPlatform.Push(EventKind::Key, key, repeat ? kInputRepeat : kInputPress);
  }
  // The character comes from the key's own text, whether or not the table has a row for the key:
  // a prevented key sends no character event of its own.
  int character = typedCharacter(event->key);
  if (character != 0 && typesCharacter(event)) {
    webPlatform.Push(EventKind::Char, character, kInputPress);
  }
  return preventsBrowserAction(event);
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* event, void*) {
  // The canvas may be drawn larger or smaller than its pixels (page zoom, CSS): positions are
  // scaled from the element's size on the page to the canvas's own.
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvasTarget, &cssWidth, &cssHeight);
  double scaleX = cssWidth > 0 ? webPlatform.clientWidth / cssWidth : 1;
  double scaleY = cssHeight > 0 ? webPlatform.clientHeight / cssHeight : 1;
  webPlatform.cursorX = event->targetX * scaleX;
  webPlatform.cursorY = event->targetY * scaleY;
  return EM_FALSE;
}

EM_BOOL onMouseButton(int eventType, const EmscriptenMouseEvent* event, void*) {
  int button = HostMouseButtonForBrowserButton(event->button);
  if (button == 0) return EM_FALSE;
  bool press = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
  if (!press && !webPlatform.buttonDown[button]) return EM_FALSE;
  webPlatform.buttonDown[button] = press;
  webPlatform.Push(EventKind::MouseButton, button, press ? kInputPress : kInputRelease);
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  webPlatform.visible = !event->hidden;
  if (!webPlatform.visible) webPlatform.ReleaseHeld();
  webPlatform.ActivationChanged();
  return EM_FALSE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void*) {
  webPlatform.focused = eventType == EMSCRIPTEN_EVENT_FOCUS;
  if (!webPlatform.focused) webPlatform.ReleaseHeld();
  webPlatform.ActivationChanged();
  return EM_FALSE;
}

void WebPlatform::Track(GLFWwindow* newWindow) {
  window = newWindow;
  glfwGetWindowSize(window, &clientWidth, &clientHeight);
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
    visible = !visibility.hidden;
  }
  focused = pageHasFocus() != 0;

  const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(page, nullptr, EM_TRUE, onKey);
  emscripten_set_keyup_callback(page, nullptr, EM_TRUE, onKey);
  emscripten_set_mousemove_callback(kCanvasTarget, nullptr, EM_TRUE, onMouseMove);
  emscripten_set_mousedown_callback(kCanvasTarget, nullptr, EM_TRUE, onMouseButton);
  // A button let go outside the canvas is still released.
  emscripten_set_mouseup_callback(page, nullptr, EM_TRUE, onMouseButton);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
  // In the bubbling phase only: the page's own focus, not that of an element inside it.
  emscripten_set_focus_callback(page, nullptr, EM_FALSE, onFocus);
  emscripten_set_blur_callback(page, nullptr, EM_FALSE, onFocus);
}

// The window system's own account of a failure, beside the fixed message on standard output.
void onGlfwError(int /*code*/, const char* description) {
  std::fprintf(stderr, "GLFW: %s\n", description);
}

}  // namespace

// Emscripten's GLFW window is the page's canvas at the given size; the page centres it itself.
// Depth and stencil buffers are never used, as on the desktop.
void OpenPlatformWindow(const char* title, int width, int height) {
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit())
    FailPlatformStart("glfwInit failed");
  glfwWindowHint(GLFW_RESIZABLE, kPlatformWindowResizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, kPlatformWindowDepthBits);
  glfwWindowHint(GLFW_STENCIL_BITS, kPlatformWindowStencilBits);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
  if (window == nullptr)
    FailPlatformStart("glfwOpenWindow failed");
  glfwSetWindowTitle(window, title);
  glfwShowWindow(window);
  glfwMakeContextCurrent(window);
  ArmNullGuard();
  defineFirstGamepad();
  webPlatform.Track(window);
  announceAppWindow(title, webPlatform.clientWidth, webPlatform.clientHeight);
  hostPlatform = &webPlatform;
}

void ClosePlatform() {
  glfwTerminate();
  webPlatform.window = nullptr;
}

void RequestWindowClose() {
  if (webPlatform.window != nullptr) webPlatform.closeRequested = true;
}
