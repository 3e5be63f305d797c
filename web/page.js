// The page's side of an application built for the web: the Module settings the program's script
// reads when it loads, its standard output (to the console, and to an onPrint hook), the report
// of a runtime error that the program signals (under the canvas, with its call stack, named from
// the page's symbol map when the .wasm has no names), the title and canvas size the program
// announces, and the keyboard focus. Settings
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

  // A page built without function names (Release) has a symbol map beside its .wasm, lines
  // "index:name" with some characters of the name written "\XX" in hex; it is fetched only when a
  // report's call stack has frames without names, which then get theirs, cut to the desktop's
  // width around "...".
  var kMaxNameColumns = 200;
  var kNameTailColumns = 77;
  function shortName(name) {
    if (name.length <= kMaxNameColumns) return name;
    var head = kMaxNameColumns - kNameTailColumns - 3;
    return name.slice(0, head) + '...' + name.slice(name.length - kNameTailColumns);
  }
  function nameFrames(report, stack) {
    var unnamed = '?? (wasm-function[';
    var map = errorArea.getAttribute('data-symbols');
    if (!map || stack.indexOf(unnamed) < 0) return;
    fetch(map).then(function(response) {
      return response.ok ? response.text() : '';
    }).then(function(text) {
      var names = {};
      text.split('\n').forEach(function(line) {
        var colon = line.indexOf(':');
        if (colon <= 0) return;
        names[line.slice(0, colon)] = line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g,
            function(escape, hex) { return String.fromCharCode(parseInt(hex, 16)); });
      });
      var named = stack.split('\n').map(function(line) {
        var at = line.indexOf(unnamed);
        if (at < 0) return line;
        var index = line.slice(at + unnamed.length).split(']')[0];
        if (!names.hasOwnProperty(index)) return line;
        return line.slice(0, at) + shortName(names[index]) + line.slice(at + 2);
      }).join('\n');
      errorArea.textContent = report + '\n' + named;
      Module.namedStack = named;
    }).catch(function() {});
  }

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
      nameFrames(report, stack);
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
