// The application's window settings, the game's own until the application's build sets others.
#include "host/app_window.h"

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

}  // namespace

AppWindow appWindow = {"HURLBANE", kDefaultWidth, kDefaultHeight};

bool SetAppWindow(const char* title, int width, int height) {
  if (title != nullptr) appWindow.title = title;
  if (width >= 1) appWindow.width = width;
  if (height >= 1) appWindow.height = height;
  return true;
}
