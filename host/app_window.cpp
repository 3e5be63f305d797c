// The application's window settings, the game's own until the application's build sets others.
#include "host/app_window.h"

namespace {

// Whether SetAppWindow has run: a default title never replaces a stated one.
bool windowStated = false;

}  // namespace

AppWindow appWindow = {"HURLBANE", kAppWindowDefaultWidth, kAppWindowDefaultHeight};

bool SetAppWindow(const char* title, int width, int height) {
  if (title != nullptr) appWindow.title = title;
  if (width >= 1) appWindow.width = width;
  if (height >= 1) appWindow.height = height;
  windowStated = true;
  return true;
}

bool SetAppWindowDefaultTitle(const char* title) {
  if (!windowStated && title != nullptr) appWindow.title = title;
  return true;
}
