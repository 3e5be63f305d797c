// The page's side of an application built for the web: the Module settings the program's script
// reads when it loads, its standard output (to the console, and a runtime error's report under the
// canvas too), the title and canvas size the program announces, and the keyboard focus. Settings
// in a Module object made before this script runs are kept where these do not replace them.
'use strict';

var Module = Object.assign(window.Module || {}, (function() {
  var reportPrefix = 'Tavrik runtime error: ';
  var canvas = document.getElementById('canvas');
  var title = document.getElementById('title');
  var status = document.getElementById('status');
  var errorArea = document.getElementById('error');
  var reporting = false;  // from a report's first line on, every line goes to the error area

  // The canvas takes the keys from the start; a click gives the focus back to it.
  canvas.addEventListener('mousedown', function() { canvas.focus(); });
  canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  canvas.focus();

  function showLine(text) {
    if (text.startsWith(reportPrefix)) {
      reporting = true;
      errorArea.hidden = false;
    }
    if (reporting) errorArea.textContent += text + '\n';
  }

  return {
    canvas: canvas,
    output: [],  // every line of standard output, in order
    print: function(text) {
      console.log(text);
      Module.output.push(text);
      showLine(text);
    },
    printErr: function(text) { console.warn(text); },
    setStatus: function(text) { status.textContent = text; },
    // Called by the program when it opens its window (host/web/web_platform.cpp).
    onAppWindow: function(name, width, height) {
      document.title = name;
      title.textContent = name;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      status.textContent = '';
      canvas.focus();
    },
    onProgramEnd: function() { status.textContent = 'The program has ended.'; },
  };
})());
