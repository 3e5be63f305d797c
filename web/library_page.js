// The page's side of the web platform (host/web/web_platform.cpp), linked into every page's script
// as a JavaScript library: returning to the browser and waking from a wait, the page's focus, the
// application's window, and the first gamepad. The functions are the C++ side's extern "C" ones.

mergeInto(LibraryManager.library, {
  // Returns to the browser for one turn of its event loop: it shows what was drawn, runs the
  // page's events and comes back at once. A message to the page itself is used, not a zero
  // timeout, which browsers stretch to 4 ms when timeouts follow each other, nor an animation
  // frame: drawing outside an animation frame's callback and then waiting for the next one showed
  // every second frame only. The hook onSwap, when the page sets one, sees every buffer swap (frame
  // pacing is measured so). Asyncify waits here (an import listed in ASYNCIFY_IMPORTS).
  hurlbane_yield_to_browser__deps: ['$Asyncify'],
  hurlbane_yield_to_browser: function() {
    return Asyncify.handleAsync(async function() {
      if (Module['onSwap']) Module['onSwap'](performance.now());
      await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(0);
      });
    });
  },

  // Returns to the browser until hurlbane_wake_waiter is called: the next event of the page.
  hurlbane_wait_for_wake__deps: ['$Asyncify'],
  hurlbane_wait_for_wake: function() {
    return Asyncify.handleAsync(async function() {
      await new Promise(function(resolve) { Module['hurlbaneWake'] = resolve; });
      Module['hurlbaneWake'] = null;
    });
  },

  hurlbane_wake_waiter: function() {
    if (Module['hurlbaneWake']) Module['hurlbaneWake']();
  },

  hurlbane_page_has_focus: function() {
    return document.hasFocus() ? 1 : 0;
  },

  // Tells the page which application runs, so it can show the title and size the canvas around it.
  hurlbane_announce_app_window: function(title, width, height) {
    if (Module['onAppWindow']) Module['onAppWindow'](UTF8ToString(title), width, height);
  },

  // The first gamepad the browser lists (a connected one; the list may hold gaps), or null when
  // there is none or the page may not read gamepads.
  $hurlbaneFirstGamepad: function() {
    var pads;
    try {
      pads = navigator.getGamepads ? navigator.getGamepads() : null;
    } catch (error) {
      return null;  // refused by the page's permissions
    }
    if (!pads) return null;
    for (var i = 0; i < pads.length; ++i) {
      if (pads[i] && pads[i].connected !== false) return pads[i];
    }
    return null;
  },

  // The axes of the first gamepad, at most max of them into axes; answers how many it has (0: no
  // gamepad), as the desktop's joystick does.
  hurlbane_first_gamepad_axes__deps: ['$hurlbaneFirstGamepad'],
  hurlbane_first_gamepad_axes: function(axes, max) {
    var pad = hurlbaneFirstGamepad();
    if (!pad) return 0;
    var count = pad.axes.length;
    for (var i = 0; i < Math.min(count, max); ++i) HEAPF32[(axes >> 2) + i] = Number(pad.axes[i]);
    return count;
  },

  // The buttons of the first gamepad, at most max of them into pressed, each 1 (kInputPress) when
  // pressed and 0 (kInputRelease) when not; answers how many it has (0: no gamepad).
  hurlbane_first_gamepad_buttons__deps: ['$hurlbaneFirstGamepad'],
  hurlbane_first_gamepad_buttons: function(pressed, max) {
    var pad = hurlbaneFirstGamepad();
    if (!pad) return 0;
    var count = pad.buttons.length;
    for (var i = 0; i < Math.min(count, max); ++i) {
      var button = pad.buttons[i];
      var down = typeof button == 'object' ? button.pressed : button == 1;
      HEAPU8[pressed + i] = down ? 1 : 0;
    }
    return count;
  },
});
