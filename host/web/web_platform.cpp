// The browser platform behind hostPlatform, in place of host/glfw_platform.cpp in a web build: the
// canvas and WebGL context of Emscripten's GLFW 3 window, keyboard and mouse from the page's own
// events, the page's visibility and focus as the window's activation, and waits that return to
// the browser (Asyncify), so the unchanged main loop never holds the page.
//
// The page's events arrive whenever the browser runs them, which is only while the loop sleeps,
// waits or yields after a frame; they are queued here and handed to the input device at
// PollEvents, as the desktop's window callbacks run only inside its event poll. Keys carry GLFW 3
// key codes into the input device, so they get the same host numbers as on the desktop.
//
// Not done: joysticks (the browser's gamepads are not read; they report no axes and no buttons),
// and closing: a page is never closed from inside, so the loop runs until RequestWindowClose.
#include "host/glfw_platform.h"

#include "host/app.h"
#include "host/app_window.h"
#include "host/host_platform.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "host/web_null_guard.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

namespace {

// The page's events between two polls. Typing and holding keys brings a few per frame; a full
// queue drops what comes after (a key then reads as it was before the dropped event).
constexpr int kEventQueueSize = 256;

constexpr const char* kCanvasTarget = "#canvas";

// GLFW's mouse buttons in the order of the browser's: left, middle, right.
constexpr int kMouseButtonForBrowser[] = {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_MIDDLE,
                                          GLFW_MOUSE_BUTTON_RIGHT};
constexpr int kMouseButtonCount = 3;

enum class EventKind { Key, Char, MouseButton };

struct PageEvent {
  EventKind kind;
  int code;    // GLFW key, character code point, or GLFW mouse button
  int action;  // GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE
};

// The keys the desktop reports, by the browser's name for the physical key (KeyboardEvent.code),
// which does not depend on the keyboard layout, as GLFW's key codes do not. Letters, digits and
// F1 to F12 are worked out in glfwKeyForCode.
struct NamedKey {
  const char* code;
  int glfwKey;
};
constexpr NamedKey kNamedKeys[] = {
    {"Space", GLFW_KEY_SPACE},
    {"Quote", GLFW_KEY_APOSTROPHE},
    {"Comma", GLFW_KEY_COMMA},
    {"Minus", GLFW_KEY_MINUS},
    {"Period", GLFW_KEY_PERIOD},
    {"Slash", GLFW_KEY_SLASH},
    {"Semicolon", GLFW_KEY_SEMICOLON},
    {"Equal", GLFW_KEY_EQUAL},
    {"BracketLeft", GLFW_KEY_LEFT_BRACKET},
    {"Backslash", GLFW_KEY_BACKSLASH},
    {"BracketRight", GLFW_KEY_RIGHT_BRACKET},
    {"Backquote", GLFW_KEY_GRAVE_ACCENT},
    {"Escape", GLFW_KEY_ESCAPE},
    {"Enter", GLFW_KEY_ENTER},
    {"Tab", GLFW_KEY_TAB},
    {"Backspace", GLFW_KEY_BACKSPACE},
    {"Insert", GLFW_KEY_INSERT},
    {"Delete", GLFW_KEY_DELETE},
    {"ArrowRight", GLFW_KEY_RIGHT},
    {"ArrowLeft", GLFW_KEY_LEFT},
    {"ArrowDown", GLFW_KEY_DOWN},
    {"ArrowUp", GLFW_KEY_UP},
    {"PageUp", GLFW_KEY_PAGE_UP},
    {"PageDown", GLFW_KEY_PAGE_DOWN},
    {"Home", GLFW_KEY_HOME},
    {"End", GLFW_KEY_END},
    {"ShiftLeft", GLFW_KEY_LEFT_SHIFT},
    {"ShiftRight", GLFW_KEY_RIGHT_SHIFT},
    {"ControlLeft", GLFW_KEY_LEFT_CONTROL},
    {"ControlRight", GLFW_KEY_RIGHT_CONTROL},
};

// GLFW 3 key code for a KeyboardEvent.code, 0 for a key the host does not report.
int glfwKeyForCode(const char* code) {
  size_t length = std::strlen(code);
  if (length == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z') {
    return GLFW_KEY_A + (code[3] - 'A');
  }
  if (length == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9') {
    return GLFW_KEY_0 + (code[5] - '0');
  }
  if ((length == 2 || length == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int number = code[1] - '0';
    if (length == 3) {
      if (code[2] < '0' || code[2] > '9') return 0;
      number = number * 10 + (code[2] - '0');
    }
    if (number <= 12) return GLFW_KEY_F1 + (number - 1);
    return 0;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (std::strcmp(code, key.code) == 0) return key.glfwKey;
  }
  return 0;
}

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
    for (int i = 0; i < queued; ++i) {
      const PageEvent& event = queue[i];
      if (input == nullptr) continue;
      switch (event.kind) {
        case EventKind::Key:
          input->OnKeyEvent(event.code, event.action);
          break;
        case EventKind::Char:
          input->OnCharEvent(event.code, event.action);
          break;
        case EventKind::MouseButton:
          input->OnMouseButtonEvent(event.code, event.action);
          break;
      }
    }
    queued = 0;
  }

  // Returns to the browser until one of the page's events (a key, a button, a change of
  // visibility or focus) has come, then runs the queued ones.
  void WaitEvents() override {
    if (queued == 0 && !activationChanged) waitForWake();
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

  int JoystickAxes(float* /*axes*/, int /*max*/) override { return 0; }
  int JoystickButtons(unsigned char* /*pressed*/, int /*max*/) override { return 0; }

  void Push(EventKind kind, int code, int action) {
    if (queued == kEventQueueSize) return;
    queue[queued++] = PageEvent{kind, code, action};
    wakeWaiter();
  }

  // The page was hidden or shown, or lost or gained the focus: the loop's next pass must see it.
  void ActivationChanged() {
    activationChanged = true;
    wakeWaiter();
  }

  // What the desktop's window system does when its window loses activation: held keys and
  // buttons are reported released.
  void ReleaseHeld() {
    for (int key = 0; key <= GLFW_KEY_LAST; ++key) {
      if (keyDown[key]) {
        keyDown[key] = false;
        Push(EventKind::Key, key, GLFW_RELEASE);
      }
    }
    for (int button = 0; button < kMouseButtonCount; ++button) {
      if (buttonDown[button]) {
        buttonDown[button] = false;
        Push(EventKind::MouseButton, button, GLFW_RELEASE);
      }
    }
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
  bool keyDown[GLFW_KEY_LAST + 1] = {};
  bool buttonDown[kMouseButtonCount] = {};
};

WebPlatform webPlatform;

// ---------------------------------------------------------------------------------------------
// The page's events. Each answers whether the browser's own action for the event is to be
// prevented: every key the game can read, so that no arrow scrolls and no Tab moves the focus.

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
  int key = glfwKeyForCode(event->code);
  if (key == 0) return EM_FALSE;
  if (eventType == EMSCRIPTEN_EVENT_KEYUP) {
    webPlatform.keyDown[key] = false;
    webPlatform.Push(EventKind::Key, key, GLFW_RELEASE);
    return EM_TRUE;
  }
  bool repeat = event->repeat && webPlatform.keyDown[key];
  webPlatform.keyDown[key] = true;
  webPlatform.Push(EventKind::Key, key, repeat ? GLFW_REPEAT : GLFW_PRESS);
  // Preventing the key's default also prevents the character event: the character comes from the
  // key's own text instead. Shortcuts with Control or Meta type nothing, as on the desktop.
  int character = typedCharacter(event->key);
  if (character != 0 && !event->ctrlKey && !event->metaKey) {
    webPlatform.Push(EventKind::Char, character, GLFW_PRESS);
  }
  return EM_TRUE;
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
  if (event->button >= kMouseButtonCount) return EM_FALSE;
  int button = kMouseButtonForBrowser[event->button];
  bool press = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
  if (!press && !webPlatform.buttonDown[button]) return EM_FALSE;
  webPlatform.buttonDown[button] = press;
  webPlatform.Push(EventKind::MouseButton, button, press ? GLFW_PRESS : GLFW_RELEASE);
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
  announceAppWindow(appWindow.title, clientWidth, clientHeight);
}

}  // namespace

void InstallGlfwPlatform(GLFWwindow* window) {
  ArmNullGuard();
  webPlatform.Track(window);
  hostPlatform = &webPlatform;
}

void RequestWindowClose() {
  if (webPlatform.window != nullptr) webPlatform.closeRequested = true;
}
