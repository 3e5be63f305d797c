// Injected by the tests into every page before the page's own scripts. Through the page's onSwap
// hook it sees each rendered frame at its buffer swap, while the drawing is still in the canvas:
// it keeps the swap times, and on request copies one frame's pixels and sums up what it shows.
// Through the page's onPrint hook it keeps every line of standard output as Module.output.
'use strict';

window.hurlbaneProbe = {
  swaps: [],      // performance.now() of every buffer swap
  wanted: null,   // callback waiting for the next frame's summary
  pixels: null,   // RGBA of the last copied frame
  width: 0,
  height: 0,
};

window.Module = {
  // Every line of standard output, in order (the page itself keeps none of them).
  output: [],
  onPrint: function(text) { window.Module.output.push(text); },
  onSwap: function(time) {
    var probe = window.hurlbaneProbe;
    probe.swaps.push(time);
    if (!probe.wanted) return;
    var canvas = document.getElementById('canvas');
    var copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    var context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    probe.pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    probe.width = copy.width;
    probe.height = copy.height;
    var wanted = probe.wanted;
    probe.wanted = null;
    wanted(hurlbaneSummary());
  },
};

// The game's end screen writes its four lines in these bands of 16 rows.
var hurlbaneBandTops = [100, 200, 300, 400];
var hurlbaneBandHeight = 16;
// The game's blocks are 32 x 32.
var hurlbaneBlockSize = 32;

function hurlbaneSummary() {
  var probe = window.hurlbaneProbe;
  var w = probe.width, h = probe.height, p = probe.pixels;
  var s = {
    width: w, height: h, magentaCount: 0, magentaLeft: w, magentaTop: h, magentaRight: -1,
    magentaBottom: -1, whiteCount: 0, otherCount: 0, fullWhiteSquare: false,
    bandWhite: [0, 0, 0, 0], bandLeft: [w, w, w, w], bandRight: [-1, -1, -1, -1],
    whiteOutsideBands: 0,
  };
  // Summed-area table of white pixels, for the test of a whole white block.
  var sum = new Int32Array((w + 1) * (h + 1));
  for (var y = 0; y < h; ++y) {
    var band = -1;
    for (var b = 0; b < 4; ++b) {
      if (y >= hurlbaneBandTops[b] && y < hurlbaneBandTops[b] + hurlbaneBandHeight) band = b;
    }
    for (var x = 0; x < w; ++x) {
      var i = 4 * (y * w + x);
      var r = p[i], g = p[i + 1], bl = p[i + 2];
      var white = r > 200 && g > 200 && bl > 200;
      var magenta = r > 200 && g < 60 && bl > 200;
      var black = r < 40 && g < 40 && bl < 40;
      sum[(y + 1) * (w + 1) + x + 1] = sum[(y + 1) * (w + 1) + x] + sum[y * (w + 1) + x + 1] -
                                       sum[y * (w + 1) + x] + (white ? 1 : 0);
      if (magenta) {
        s.magentaCount += 1;
        s.magentaLeft = Math.min(s.magentaLeft, x);
        s.magentaRight = Math.max(s.magentaRight, x);
        s.magentaTop = Math.min(s.magentaTop, y);
        s.magentaBottom = Math.max(s.magentaBottom, y);
      } else if (white) {
        s.whiteCount += 1;
        if (band < 0) {
          s.whiteOutsideBands += 1;
        } else {
          s.bandWhite[band] += 1;
          s.bandLeft[band] = Math.min(s.bandLeft[band], x);
          s.bandRight[band] = Math.max(s.bandRight[band], x);
        }
      } else if (!black) {
        s.otherCount += 1;
      }
    }
  }
  var n = hurlbaneBlockSize;
  for (var y = n; y <= h && !s.fullWhiteSquare; ++y) {
    for (var x = n; x <= w; ++x) {
      var whites = sum[y * (w + 1) + x] - sum[(y - n) * (w + 1) + x] -
                   sum[y * (w + 1) + x - n] + sum[(y - n) * (w + 1) + x - n];
      if (whites === n * n) {
        s.fullWhiteSquare = true;
        break;
      }
    }
  }
  return s;
}

// Which pixels of a rectangle of the last copied frame are lit: one '1' or '0' per pixel, rows
// joined by '/'.
function hurlbaneLitMask(left, top, width, height) {
  var probe = window.hurlbaneProbe;
  var rows = [];
  for (var y = top; y < top + height; ++y) {
    var row = '';
    for (var x = left; x < left + width; ++x) {
      var i = 4 * (y * probe.width + x);
      row += probe.pixels[i] + probe.pixels[i + 1] + probe.pixels[i + 2] > 384 ? '1' : '0';
    }
    rows.push(row);
  }
  return rows.join('/');
}
