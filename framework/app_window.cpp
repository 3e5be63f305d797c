// qv_app_Window: the framework's name for the host's window settings.
#include "framework/app_window.h"

#include "host/app_window.h"

qv_app_Window::qv_app_Window(const char* title, int width, int height) {
  SetAppWindow(title, width, height);
}
