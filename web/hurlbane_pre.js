// Emitted at the start of every application's script: the browser-side half of the host layer.
//
// A fault that WebAssembly turns into a trap (integer division by zero, a memory access past the
// end of memory, a call through a bad function pointer) or a stack overflow (the browser's own
// stack exhausted by WebAssembly frames) abandons the program up to the browser, where the
// runtime hands it to Module.quit. Here it is named as the desktop names the processor fault, and
// the program writes the desktop's report of it with the trap's stack
// (host/web/fault_report.cpp). Any other failure goes on as before.
//
// A page's environment is its program's own: the address does not set it, except on measurement
// and test pages built to take it (web/address_environment.js).

var hurlbaneFaultCodes = [
  // Both a zero divisor and the one overflowing quotient (the most negative number divided by -1)
  // are the processor's divide fault on the desktop.
  {pattern: /divide by zero|division by zero|unrepresentable|integer overflow/i, code: 0xC0000094},
  // Addresses past the end of memory and bad function pointers, and a stack overflow (the guard
  // page under the stack on the desktop): the desktop's access violation.
  {pattern: /out of bounds|null function|signature mismatch|stack overflow/i, code: 0xC0000005},
];
// The browser's own stack exhausted: a RangeError rather than a trap.
var hurlbaneStackExhausted = /maximum call stack size exceeded/i;

// The stack of a trap names up to this many frames: the 64 that a report writes at most, and one
// more to know that some were left out (the browser keeps 10 by default).
Error.stackTraceLimit = 65;

// The fault code of a trap or a stack overflow, or 0 for any other error.
function hurlbaneFaultCode(error) {
  if (error instanceof RangeError && hurlbaneStackExhausted.test(error.message)) return 0xC0000005;
  if (typeof WebAssembly != 'object' || !(error instanceof WebAssembly.RuntimeError)) return 0;
  for (var i = 0; i < hurlbaneFaultCodes.length; ++i) {
    if (hurlbaneFaultCodes[i].pattern.test(error.message)) return hurlbaneFaultCodes[i].code;
  }
  return 0;
}

// Reports a trap as its fault; answers whether the error was one.
function hurlbaneReportTrap(error) {
  var code = hurlbaneFaultCode(error);
  if (!code) return false;
  console.error(error);
  Module['hurlbaneErrorStack'] = String(error.stack || '');
  Module['hurlbaneErrorSkip'] = 0;  // the trap's own frame is the erring one
  Module['_hurlbane_web_report_fault'](code);
  return true;
}

// A trap in code the browser called (a timer, an event) reaches the runtime's quit. So does main's
// first wait for the browser, which returns from main with the program only asleep (Asyncify
// keeps its frames): that is no end.
Module['quit'] = function(status, toThrow) {
  if (hurlbaneReportTrap(toThrow)) return;
  var asleep = typeof Asyncify == 'object' && Asyncify.currData;
  if (!asleep && Module['onProgramEnd']) Module['onProgramEnd']();
  throw toThrow;
};

// A trap in code resumed after a wait for a promise is that promise's unhandled rejection.
if (typeof window == 'object') {
  window.addEventListener('unhandledrejection', function(event) {
    if (hurlbaneReportTrap(event.reason)) event.preventDefault();
  });
}
