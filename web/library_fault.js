// The page's side of the web build's fault reports (host/web/null_guard.cpp,
// host/web/stack_trace.cpp), linked into every page's script as a JavaScript library: the null
// guard's copy of the lowest bytes of memory, the call stack of a runtime error as the browser
// sees it, and the report told to the page. The functions are the C++ side's extern "C" ones.

mergeInto(LibraryManager.library, {
  // The null guard's memory is read from the browser's side: in C++ a load through address 0 is
  // undefined.
  hurlbane_remember_low_memory: function(count) {
    Module['hurlbaneLowMemory'] = HEAPU8.slice(0, count);
  },

  // Whether the lowest count bytes changed since they were remembered; they are put back if so.
  hurlbane_low_memory_changed: function(count) {
    var kept = Module['hurlbaneLowMemory'];
    if (!kept) return 0;
    var now = HEAPU8.subarray(0, count);
    for (var i = 0; i < count; ++i) {
      if (now[i] !== kept[i]) {
        now.set(kept);
        return 1;
      }
    }
    return 0;
  },

  // Keeps the stack of a new Error as Module.hurlbaneErrorStack, with room for frames frames under
  // the capture's own (the browser keeps 10 by default), and the number of WebAssembly frames above
  // the erring one (the capture's and the raising function's) as Module.hurlbaneErrorSkip.
  hurlbane_capture_stack: function(frames, skip) {
    var limit = Error.stackTraceLimit;
    Error.stackTraceLimit = frames;
    Module['hurlbaneErrorStack'] = new Error().stack || '';
    Module['hurlbaneErrorSkip'] = skip;
    Error.stackTraceLimit = limit;
  },

  // The WebAssembly frames of the kept stack, innermost first, as lines "name\tlocation" with
  // location "wasm-function[N]+0xOFFSET"; the frames of the capture itself and of RaiseError are
  // dropped. Keeps the text as Module.hurlbaneFrames for hurlbane_copy_wasm_frames, forgets the
  // stack, and answers the text's size in bytes with its final 0.
  hurlbane_take_wasm_frames: function() {
    var stack = Module['hurlbaneErrorStack'] || '';
    Module['hurlbaneErrorStack'] = null;
    var frames = [];
    // Lines "at NAME (URL:wasm-function[N]:0xOFFSET)", or without NAME and brackets, where URL is
    // the .wasm file's; a frame without a name is "??".
    stack.split('\n').forEach(function(line) {
      var at = line.indexOf('wasm-function[');
      if (at < 0) return;
      var location = line.slice(at).split(')')[0].replace(':0x', '+0x');
      var text = line.trim();
      if (text.startsWith('at ')) text = text.slice(3);
      var open = text.lastIndexOf(' (');
      frames.push([open > 0 ? text.slice(0, open) : '??', location]);
    });
    // From the innermost frame of the program's own: the capture and the raising function lie
    // above it. Counted, not named, since a Release build has no names.
    var first = Module['hurlbaneErrorSkip'] || 0;
    Module['hurlbaneErrorSkip'] = 0;
    var lines = frames.slice(first).map(function(frame) { return frame.join('\t'); });
    var text = lines.join('\n');
    Module['hurlbaneFrames'] = text;
    return lengthBytesUTF8(text) + 1;
  },

  // The number of WebAssembly frames in the kept stack below the capture's own (0: none kept).
  hurlbane_kept_frame_count: function() {
    var stack = Module['hurlbaneErrorStack'] || '';
    var count = stack.split('wasm-function[').length - 1 - (Module['hurlbaneErrorSkip'] || 0);
    return count > 0 ? count : 0;
  },

  // Copies the text of hurlbane_take_wasm_frames into the size bytes at destination and lets it go.
  hurlbane_copy_wasm_frames: function(destination, size) {
    stringToUTF8(Module['hurlbaneFrames'] || '', destination, size);
    Module['hurlbaneFrames'] = null;
  },

  // Tells the page that the program ended with this report and stack (either may be empty).
  hurlbane_show_report_on_page: function(report, stack) {
    var hook = Module['onRuntimeError'];
    if (hook) hook(UTF8ToString(report), UTF8ToString(stack));
  },
});
