// Emitted at the start of every application's script: the browser-side half of the host layer.
//
// A fault that WebAssembly turns into a trap (integer division by zero, a memory access past the
// end of memory, a call through a bad function pointer) abandons the program up to the browser,
// where the runtime hands it to Module.quit. Here it is named as the desktop names the processor
// fault, and the program writes the desktop's report of it (host/web_fault_report.cpp). Any
// other failure goes on as before.
//
// The page's query parameters with upper-case names become environment variables of a program
// that reads any: stress.html?STRESS=text runs with STRESS=text.

var hurlbaneFaultCodes = [
  // Both a zero divisor and the one overflowing quotient (the most negative number divided by -1)
  // are the processor's divide fault on the desktop.
  {pattern: /divide by zero|division by zero|unrepresentable|integer overflow/i, code: 0xC0000094},
  // Addresses past the end of memory and bad function pointers; the desktop's access violation.
  {pattern: /out of bounds|null function|signature mismatch/i, code: 0xC0000005},
];

Module['quit'] = function(status, toThrow) {
  if (typeof WebAssembly == 'object' && toThrow instanceof WebAssembly.RuntimeError) {
    for (var i = 0; i < hurlbaneFaultCodes.length; ++i) {
      if (hurlbaneFaultCodes[i].pattern.test(toThrow.message)) {
        console.error(toThrow);
        Module['_hurlbane_web_report_fault'](hurlbaneFaultCodes[i].code);
        if (Module['onProgramEnd']) Module['onProgramEnd']();
        return;
      }
    }
  }
  if (Module['onProgramEnd']) Module['onProgramEnd']();
  throw toThrow;
};

Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  if (typeof location == 'undefined' || typeof ENV == 'undefined') return;
  new URLSearchParams(location.search).forEach(function(value, name) {
    if (/^[A-Z][A-Z0-9_]*$/.test(name)) ENV[name] = value;
  });
});
