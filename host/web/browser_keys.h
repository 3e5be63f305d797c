// The web's translation of the browser's keys and mouse buttons to host numbers, from its columns
// of the one key table (host/key_table.h). Plain C++, so that the desktop's tests check it too.
//
// Use (the page's event callbacks of host/web/web_platform.cpp):
//   int key = HostKeyForBrowserCode(event->code);          // KeyboardEvent.code
//   int button = HostMouseButtonForBrowserButton(event->button);   // MouseEvent.button
#pragma once

#include "host/key_table.h"

#include <cstring>

// The host number of a KeyboardEvent.code; 0 for a key the host does not report.
inline int HostKeyForBrowserCode(const char* code) {
  if (code == nullptr || code[0] == 0)
    return 0;
  for (const HostKeyRow& row : kHostKeyRows) {
    if (std::strcmp(row.code, code) == 0)
      return row.host;
  }
  return 0;
}

// The host number of a MouseEvent.button; 0 for a button the host does not report.
inline int HostMouseButtonForBrowserButton(int browserButton) {
  for (const HostMouseButtonRow& row : kHostMouseButtonRows) {
    if (row.browserButton == browserButton)
      return row.host;
  }
  return 0;
}
