// The page's side of an application built for the web: the Module settings the program's script
// reads when it loads, its standard output (to the console, and to an onPrint hook), the report
// of a runtime error that the program signals (under the canvas, with its call stack), the title
// and canvas size the program announces, and the keyboard focus. Settings
// in a Module object made before this script runs are kept where these do not replace them.
'use strict';

var Module = Object.assign(window.Module || {}, (function() {
  var canvas = document.getElementById('canvas');
  var title = document.getElementById('title');
  var status = document.getElementById('status');
  var errorArea = document.getElementById('error');

  // The canvas takes the keys from the start; a click gives the focus back to it.
  canvas.addEventListener('mousedown', function() { canvas.focus(); });
  canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  canvas.focus();

  // Once the program has ended, the status says so whatever else would set it.
  var ended = false;
  function showStatus(text) {
    if (!ended) status.textContent = text;
  }
  function showProgramEnd() {
    status.textContent = 'The program has ended.';
    ended = true;
  }

  // The last line of standard output, which a program that aborts has written as its reason. No
  // other line is kept: a program may print for the page's whole life.
  var lastLine = null;

  return {
    canvas: canvas,
    // Each line of standard output goes to the console, and to the hook onPrint when a page's
    // earlier script sets one (the tests keep every line so).
    print: function(text) {
      console.log(text);
      lastLine = text;
      if (Module.onPrint) Module.onPrint(text);
    },
    printErr: function(text) { console.warn(text); },
    setStatus: showStatus,
    // Called by the program when it opens its window (host/web/web_platform.cpp).
    onAppWindow: function(name, width, height) {
      document.title = name;
      title.textContent = name;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      showStatus('');
      canvas.focus();
    },
    // Called by the program once it has written the report of a runtime error (as its standard
    // output holds it) and the call stack (empty when none is known); the program has ended.
    // Printed text never opens the area: only this call does.
    onRuntimeError: function(report, stack) {
      errorArea.textContent = report + '\n' + stack;
      errorArea.hidden = false;
      showProgramEnd();
    },
    // Called by the runtime when the program aborts: running out of memory, whose message the
    // program has just written as its last line. A stack overflow aborts too, and its report
    // follows through onRuntimeError.
    onAbort: function(reason) {
      errorArea.textContent = (lastLine !== null ? lastLine : String(reason)) + '\n';
      errorArea.hidden = false;
      showProgramEnd();
    },
    onProgramEnd: showProgramEnd,
  };
})());
