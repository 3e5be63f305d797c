// Ending the application from its own code, as if its user had closed the window.
//
// Use:
//   int OnUpdate() override {
//     if (qv_input_KeyHit(kKeyEscape) > 0) qv_app_Quit();
//     return 0;
//   }
//
// The main loop ends before its next pass: the event under way finishes, and when it is an update
// the render of the same pass still follows. The program then exits as after a closed window.
// Raises a runtime error when called before the app device exists.
#pragma once

// Asks the main loop to end after the current event. Returns 0.
int qv_app_Quit();
