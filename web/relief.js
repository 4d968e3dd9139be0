// The shaded relief of `orv --render FILE.png`, in JavaScript: the colour
// ramp from lowland green to snow, light from the upper left at 45 degrees,
// and the automatic exaggeration (the slopes against the grid's own tilt,
// their spread at 45 degrees). Heights come rows top to bottom.
'use strict';

const orvRelief = (() => {
  const ambient = 0.3;
  const ramp = [
    [0.00, 34, 85, 51],
    [0.30, 96, 145, 72],
    [0.55, 196, 180, 118],
    [0.75, 139, 104, 72],
    [0.90, 160, 156, 150],
    [1.00, 250, 250, 250],
  ];

  function rampColour(unit) {
    let upper = 1;
    while (upper + 1 < ramp.length && ramp[upper][0] < unit) upper++;
    const lower = ramp[upper - 1];
    const high = ramp[upper];
    const t = Math.min(Math.max((unit - lower[0]) / (high[0] - lower[0]), 0), 1);
    return [1, 2, 3].map((k) => lower[k] + t * (high[k] - lower[k]));
  }

  function findRange(heights) {
    let low = Infinity;
    let high = -Infinity;
    for (const h of heights) {
      if (Number.isFinite(h)) {
        low = Math.min(low, h);
        high = Math.max(high, h);
      }
    }
    if (!(low <= high)) return { low: 0, high: 0 };
    return { low, high };
  }

  function median(values) {
    const sorted = Float64Array.from(values).sort();
    return sorted[Math.floor(sorted.length / 2)];
  }

  // The exaggeration and tilt that --render chooses when none is given.
  function autoShading(relief, columns, rows, spacingX, spacingY) {
    const shading = { exaggeration: 1, tiltX: 0, tiltY: 0 };
    if (columns < 3 || rows < 3) return shading;
    const stride = Math.max(1, Math.floor(Math.sqrt(((columns - 2) * (rows - 2)) / 1e6)));
    const gx = [];
    const gy = [];
    for (let row = 1; row + 1 < rows; row += stride) {
      for (let column = 1; column + 1 < columns; column += stride) {
        gx.push((relief[row * columns + column + 1] - relief[row * columns + column - 1]) / (2 * spacingX));
        gy.push((relief[(row - 1) * columns + column] - relief[(row + 1) * columns + column]) / (2 * spacingY));
      }
    }
    const tiltX = median(gx);
    const tiltY = median(gy);
    let squares = 0;
    for (let k = 0; k < gx.length; k++) squares += (gx[k] - tiltX) ** 2 + (gy[k] - tiltY) ** 2;
    const spread = Math.sqrt(squares / gx.length);
    if (!(spread > 0) || !Number.isFinite(spread)) return shading;
    return { exaggeration: 1 / spread, tiltX, tiltY };
  }

  // RGBA bytes of the relief; `exaggeration` null for the automatic one.
  function shade(heights, columns, rows, extentX, extentY, exaggeration) {
    const { low, high } = findRange(heights);
    const range = high - low;
    const relief = new Float64Array(heights.length);
    for (let k = 0; k < heights.length; k++) relief[k] = range > 0 ? ((heights[k] - low) / range) * range : 0;
    const spacingX = extentX / columns;
    const spacingY = extentY / rows;
    const shading = exaggeration
      ? { exaggeration, tiltX: 0, tiltY: 0 }
      : autoShading(relief, columns, rows, spacingX, spacingY);
    const lightX = -0.5;
    const lightY = 0.5;
    const lightZ = Math.sqrt(0.5);
    const pixels = new Uint8ClampedArray(columns * rows * 4);
    for (let row = 0; row < rows; row++) {
      const above = Math.max(row - 1, 0);
      const below = Math.min(row + 1, rows - 1);
      for (let column = 0; column < columns; column++) {
        const left = Math.max(column - 1, 0);
        const right = Math.min(column + 1, columns - 1);
        const gradientX = (relief[row * columns + right] - relief[row * columns + left]) / (spacingX * Math.max(1, right - left));
        const gradientY = (relief[above * columns + column] - relief[below * columns + column]) / (spacingY * Math.max(1, below - above));
        const slopeX = shading.exaggeration * (gradientX - shading.tiltX);
        const slopeY = shading.exaggeration * (gradientY - shading.tiltY);
        const length = Math.sqrt(slopeX * slopeX + slopeY * slopeY + 1);
        const lit = Math.max(0, (-slopeX * lightX - slopeY * lightY + lightZ) / length);
        const brightness = ambient + ((1 - ambient) * lit) / lightZ;
        const unit = range > 0 ? (heights[row * columns + column] - low) / range : 0;
        const colour = rampColour(unit);
        const at = (row * columns + column) * 4;
        pixels[at] = colour[0] * brightness;
        pixels[at + 1] = colour[1] * brightness;
        pixels[at + 2] = colour[2] * brightness;
        pixels[at + 3] = 255;
      }
    }
    return { pixels, low, high };
  }

  return { shade, findRange };
})();
