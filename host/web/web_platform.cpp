// The web platform (host/platform.h), in place of host/desktop/ in a web build: the canvas and
// WebGL context made on the page's canvas, keyboard and mouse from the page's own events, the
// page's visibility and focus as the window's activation, and waits that return to the browser
// (Asyncify), so the unchanged main loop never holds the page.
//
// The page's events arrive whenever the browser runs them, which is only while the loop sleeps,
// waits or yields after a frame; they are queued (host/web/page_event_queue.h, which never loses a
// release) and handed to the input device at PollEvents, as the desktop's window callbacks run
// only inside its event poll. Keys are named by their physical key (KeyboardEvent.code) and
// translated to host numbers by the key table. Losing the focus or the page's visibility releases
// every held key and button, as the desktop's window system does.
//
// The browser's side of the platform (waits, the page's focus, the gamepad) is JavaScript, in
// web/library_page.js.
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
#include "host/web/page_event_queue.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The page's side, web/library_page.js. hurlbane_yield_to_browser returns to the browser for one
// turn of its event loop (it shows what was drawn and runs the page's events) and
// hurlbane_wait_for_wake until hurlbane_wake_waiter is called: both wait through Asyncify.
extern "C" {
void hurlbane_yield_to_browser();
void hurlbane_wait_for_wake();
void hurlbane_wake_waiter();
int hurlbane_page_has_focus();
// Tells the page which application runs, so it can show the title and size the canvas around it.
void hurlbane_announce_app_window(const char* title, int width, int height);
// The first gamepad's axes and buttons (1 pressed, 0 not), at most max of each; each answers how
// many the gamepad has (0: no gamepad), as the desktop's joystick does.
int hurlbane_first_gamepad_axes(float* axes, int max);
int hurlbane_first_gamepad_buttons(unsigned char* pressed, int max);
}

namespace {

constexpr const char* kCanvasTarget = "#canvas";

// The input device as the page's event queue delivers to it, the browser's mouse buttons
// translated to the device's.
class InputSink : public PageEventSink {
 public:
  explicit InputSink(gxtkInput* input) : input(input) {}
  void KeyEvent(int hostKey, int action) override { input->OnHostKeyEvent(hostKey, action); }
  void CharEvent(int codePoint, int action) override { input->OnCharEvent(codePoint, action); }
  void MouseButtonEvent(int pageButton, int action) override {
    input->OnHostMouseButtonEvent(HostMouseButtonForBrowserButton(pageButton), action);
  }
  bool KeyHeld(int hostKey) override { return input->IsKeyDown(hostKey) != 0; }
  bool MouseButtonHeld(int pageButton) override {
    return input->IsKeyDown(HostMouseButtonForBrowserButton(pageButton)) != 0;
  }

 private:
  gxtkInput* input;
};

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
    if (input == nullptr) {
      events.Deliver(nullptr);
      return;
    }
    InputSink sink(input);
    events.Deliver(&sink);
  }

  // Returns to the browser until one of the page's events (a key, a button, a change of
  // visibility or focus) has come, then runs the queued ones.
  void WaitEvents() override {
    if (!events.Pending() && !activationChanged)
      hurlbane_wait_for_wake();
    activationChanged = false;
    PollEvents();
  }

  bool WindowOpen() override { return context > 0 && !closeRequested; }
  bool WindowActive() override { return context > 0 && visible && focused; }

  void WindowSize(int* width, int* height) override {
    *width = context > 0 ? clientWidth : 0;
    *height = context > 0 ? clientHeight : 0;
  }

  // The browser shows what was drawn once control returns to it, so the page gets control back
  // after every rendered frame.
  void SwapBuffers() override {
    CheckNullGuard();
    hurlbane_yield_to_browser();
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

  int JoystickAxes(float* axes, int max) override { return hurlbane_first_gamepad_axes(axes, max); }
  int JoystickButtons(unsigned char* pressed, int max) override {
    return hurlbane_first_gamepad_buttons(pressed, max);
  }

  // The page was hidden or shown, or lost or gained the focus: the loop's next pass must see it.
  void ActivationChanged() {
    activationChanged = true;
    hurlbane_wake_waiter();
  }

  void Track(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE newContext, int width, int height);

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;  // the canvas's WebGL context, once made
  bool closeRequested = false;
  bool visible = true;                    // kept by the visibilitychange event
  bool focused = true;                    // kept by the window's focus and blur events
  bool activationChanged = false;         // since the last WaitEvents
  int clientWidth = 0, clientHeight = 0;  // the canvas, fixed once the window is made
  double cursorX = 0, cursorY = 0;        // canvas pixels, kept by mouse motion over the canvas
  PageEventQueue events;  // the page's keys, characters and buttons until the next poll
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
  static const char* const kPageKeys[] = {
      "ArrowLeft", "ArrowUp",  "ArrowRight", "ArrowDown", " ", "Tab", "Backspace",
      "PageUp",    "PageDown", "Home",       "End",       "/", "'"};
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
  bool down = eventType != EMSCRIPTEN_EVENT_KEYUP;
  if (webPlatform.events.Key(key, down, event->repeat))
    hurlbane_wake_waiter();
  if (!down)
    return preventsBrowserAction(event);
  // The character comes from the key's own text, whether or not the table has a row for the key:
  // a prevented key sends no character event of its own.
  if (typesCharacter(event) && webPlatform.events.Character(TypedCharacter(event->key)))
    hurlbane_wake_waiter();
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
  bool press = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
  if (webPlatform.events.MouseButton(event->button, press))
    hurlbane_wake_waiter();
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  webPlatform.visible = !event->hidden;
  if (!webPlatform.visible)
    webPlatform.events.ReleaseHeld();
  webPlatform.ActivationChanged();
  return EM_FALSE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void*) {
  webPlatform.focused = eventType == EMSCRIPTEN_EVENT_FOCUS;
  if (!webPlatform.focused)
    webPlatform.events.ReleaseHeld();
  webPlatform.ActivationChanged();
  return EM_FALSE;
}

void WebPlatform::Track(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE newContext, int width, int height) {
  context = newContext;
  clientWidth = width;
  clientHeight = height;
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
    visible = !visibility.hidden;
  }
  focused = hurlbane_page_has_focus() != 0;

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

}  // namespace

// The window is the page's canvas at the given size, drawn through a WebGL 1 context made on it
// directly (the page centres it itself): an alpha channel, no depth or stencil buffer (never used,
// as on the desktop), no antialiasing, the browser's defaults otherwise. The start-failure
// messages are the desktop's.
void OpenPlatformWindow(const char* title, int width, int height) {
  if (width <= 0 || height <= 0)
    FailPlatformStart("glfwOpenWindow failed");
  emscripten_set_canvas_element_size(kCanvasTarget, width, height);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = EM_TRUE;
  attributes.depth = kPlatformWindowDepthBits > 0 ? EM_TRUE : EM_FALSE;
  attributes.stencil = kPlatformWindowStencilBits > 0 ? EM_TRUE : EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.majorVersion = 1;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(kCanvasTarget, &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
    FailPlatformStart("glfwOpenWindow failed");
  ArmNullGuard();
  webPlatform.Track(context, width, height);
  hurlbane_announce_app_window(title, webPlatform.clientWidth, webPlatform.clientHeight);
  hostPlatform = &webPlatform;
}

// The canvas is left at one pixel, as the window's end leaves it; the page shows the program's end.
void ClosePlatform() {
  emscripten_set_canvas_element_size(kCanvasTarget, 1, 1);
  webPlatform.context = 0;
}

void RequestWindowClose() {
  if (webPlatform.context > 0) webPlatform.closeRequested = true;
}
