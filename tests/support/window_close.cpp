// WM_DELETE_WINDOW through libX11 loaded at run time: the few declarations it needs are written
// out here, so that test programs neither link X nor take in the X headers' macros.
#include "tests/support/window_close.h"

#include <dlfcn.h>

#include <cstring>

namespace {

namespace x11 {
constexpr int kClientMessage = 33;       // event type
constexpr unsigned long kCurrentTime = 0;
constexpr long kNoEventMask = 0;
// XClientMessageEvent with 32-bit data, inside the 24-long XEvent union.
union Event {
  struct {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
  } client;
  long pad[24];
};
using OpenDisplay = void* (*)(const char*);
using InternAtom = unsigned long (*)(void*, const char*, int);
using SendEvent = int (*)(void*, unsigned long, int, long, Event*);
using Flush = int (*)(void*);
using CloseDisplay = int (*)(void*);
}  // namespace x11

}  // namespace

bool SendDeleteWindow(unsigned long window) {
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  if (lib == nullptr) return false;
  auto openDisplay = reinterpret_cast<x11::OpenDisplay>(dlsym(lib, "XOpenDisplay"));
  auto internAtom = reinterpret_cast<x11::InternAtom>(dlsym(lib, "XInternAtom"));
  auto sendEvent = reinterpret_cast<x11::SendEvent>(dlsym(lib, "XSendEvent"));
  auto flush = reinterpret_cast<x11::Flush>(dlsym(lib, "XFlush"));
  auto closeDisplay = reinterpret_cast<x11::CloseDisplay>(dlsym(lib, "XCloseDisplay"));
  if (!openDisplay || !internAtom || !sendEvent || !flush || !closeDisplay) return false;
  void* display = openDisplay(nullptr);
  if (display == nullptr) return false;
  x11::Event event;
  std::memset(&event, 0, sizeof event);
  event.client.type = x11::kClientMessage;
  event.client.window = window;
  event.client.messageType = internAtom(display, "WM_PROTOCOLS", 0);
  event.client.format = 32;
  event.client.data[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", 0));
  event.client.data[1] = static_cast<long>(x11::kCurrentTime);
  const bool sent = sendEvent(display, window, 0, x11::kNoEventMask, &event) != 0;
  flush(display);
  closeDisplay(display);
  return sent;
}
