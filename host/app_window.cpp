// The application's window settings, the game's own until the application's build sets others.
#include "host/app_window.h"

#include <cstring>

namespace {

// Whether SetAppWindow has run: a default title never replaces a stated one.
bool windowStated = false;
// Whether either setter gave a title: the program's name never replaces one.
bool titleGiven = false;

}  // namespace

AppWindow appWindow = {"HURLBANE", kAppWindowDefaultWidth, kAppWindowDefaultHeight};

bool SetAppWindow(const char* title, int width, int height) {
  if (title != nullptr) {
    appWindow.title = title;
    titleGiven = true;
  }
  if (width >= 1) appWindow.width = width;
  if (height >= 1) appWindow.height = height;
  windowStated = true;
  return true;
}

bool SetAppWindowDefaultTitle(const char* title) {
  if (title == nullptr) return true;
  if (!windowStated) appWindow.title = title;
  titleGiven = true;
  return true;
}

void SetAppWindowProgramTitle(const char* programPath) {
  if (titleGiven || programPath == nullptr) return;
  const char* name = std::strrchr(programPath, '/');
  name = name == nullptr ? programPath : name + 1;
  if (*name != 0) appWindow.title = name;
}
