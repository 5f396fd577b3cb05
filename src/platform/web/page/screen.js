// The PC text page on a canvas: 80 x 25 cells of 8 x 16 pixels from the code page 437 font,
// the sixteen colours of the PC palette, blinking characters and cursor at the VGA's rates,
// scaled by a whole number to the window and sharp on high-density screens. Only the cells
// whose look changed are drawn again.

// The PC's sixteen text colours, by colour number, the page's size and the scan lines of a
// cell: the program's own tables, made at build time.
import { kCellScanLines, kPageColumns, kPageRows, kPalette } from './keytables.js';

export { kPalette };
export const kColumns = kPageColumns;
export const kRows = kPageRows;
export const kCellWidth = 8;
export const kCellHeight = 16;

// The VGA counts frames at 70 a second: the cursor changes every 8 frames, blinking characters
// every 16 (IBM VGA Technical Reference, attribute controller).
export const kCursorPhaseMs = 8000 / 70;
export const kCharacterPhaseMs = 16000 / 70;

// The cursor as the firmware keeps it: 0-based row and column, start and stop scan lines of a
// cell of `lines` scan lines (8 on the colour text modes, 14 on the monochrome one); bit 5 of
// the start line hides it.
export const kCursorOff = 0x20;
export const kHiddenCursor = { row: 0, column: 0, start: kCursorOff, stop: 0, lines: kCellScanLines[0] };

// The scan lines of the 16-line cell that a cursor shape covers, or null when it is hidden.
export function cursorLines(cursor) {
  if (!cursor || (cursor.start & kCursorOff) !== 0) return null;
  const lines = cursor.lines || 8;
  const start = cursor.start & 0x1F, stop = cursor.stop & 0x1F;
  if (start > stop || start >= lines) return null;
  const top = Math.floor(start * kCellHeight / lines);
  const bottom = Math.min(kCellHeight, Math.floor((Math.min(stop, lines - 1) + 1) * kCellHeight / lines));
  return { top, bottom };  // rows top .. bottom - 1
}

// The largest canvas the browser keeps: Chromium loses the context of a canvas over 2^28
// pixels (16384 x 16384, or 20480 x 12800 at scale 32) or 65535 on a side, and the canvas
// is then black. The page is drawn no larger, whatever the window and the pixel density.
export const kMaxCanvasPixels = 2 ** 28;
export const kMaxCanvasSide = 65535;
export const kMaxScale = Math.min(
  Math.floor(Math.sqrt(kMaxCanvasPixels / (kColumns * kCellWidth * kRows * kCellHeight))),
  Math.floor(kMaxCanvasSide / (kColumns * kCellWidth)));

// The largest whole scale at which the page fits the space given (in CSS pixels), counted in
// device pixels so that every font pixel is a square of whole device pixels; at most
// maxScale.
export function fitScale(width, height, devicePixelRatio, maxScale = kMaxScale) {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const across = Math.floor(width * ratio / (kColumns * kCellWidth));
  const down = Math.floor(height * ratio / (kRows * kCellHeight));
  return Math.max(1, Math.min(across, down, maxScale));
}

// A canvas lost that is not given back within this time is taken to be too large for the
// browser to keep: the page is drawn at a smaller scale. Chromium tries to give a lost
// canvas back every half second.
export const kRestoreWaitMs = 1500;

function rgba(colour) {
  // ImageData as a Uint32Array on a little-endian machine: A B G R from the top byte down.
  return (0xFF000000 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF)) >>> 0;
}
const kPixels = kPalette.map(rgba);

export class Screen {
  // font: 256 glyphs x 16 rows, one byte a row, the leftmost pixel in the top bit.
  constructor(canvas, font) {
    this.canvas = canvas;
    this.font = font;
    this.context = canvas.getContext('2d', { alpha: false });
    this.cells = new Uint8Array(kColumns * kRows * 2);
    for (let i = 0; i < this.cells.length; i += 2) this.cells[i] = 0x20, this.cells[i + 1] = 0x07;
    this.cursor = kHiddenCursor;
    this.shown = new Float64Array(kColumns * kRows).fill(-1);  // the look drawn in each cell
    this.scale = 0;
    this.cellsDrawn = 0;   // counters for tests and measurements
    this.framesDrawn = 0;
    this.frameRequested = false;
    this.presented = false;
    this.firstPaintMarked = false;
    this.onFrame = null;   // called after every frame that drew something
    this.maxScale = kMaxScale;
    this.space = null;     // the space of the last fit: width, height, device pixel ratio
    this.restoreTimer = null;
    // A lost canvas is black, and so is one given back: it is drawn again whole. One not
    // given back is drawn smaller, at half the area, until the browser keeps it.
    canvas.addEventListener('contextlost', () => {
      clearTimeout(this.restoreTimer);
      this.restoreTimer = setTimeout(() => this.shrink(), kRestoreWaitMs);
    });
    canvas.addEventListener('contextrestored', () => {
      clearTimeout(this.restoreTimer);
      this.repaint();
    });
  }

  // Everything is drawn again in the next frame.
  repaint() {
    this.shown.fill(-1);
    this.requestFrame();
  }

  shrink() {
    if (this.scale <= 1 || !this.space || !this.context.isContextLost?.()) return;
    this.maxScale = Math.max(1, Math.floor(this.scale / Math.SQRT2));
    this.fit(...this.space);
  }

  // The page to show: 4000 bytes (character, attribute) row by row, and the cursor.
  present(cells, cursor) {
    this.cells.set(cells.subarray(0, this.cells.length));
    this.presented = true;
    this.cursor = { ...kHiddenCursor, ...cursor };
    this.requestFrame();
  }

  // Sizes the canvas for the space given; everything is drawn again when the scale changes.
  fit(width, height, devicePixelRatio) {
    this.space = [width, height, devicePixelRatio];
    const scale = fitScale(width, height, devicePixelRatio, this.maxScale);
    const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    if (scale !== this.scale) {
      this.scale = scale;
      this.canvas.width = kColumns * kCellWidth * scale;
      this.canvas.height = kRows * kCellHeight * scale;
      this.cellImage = this.context.createImageData(kCellWidth * scale, kCellHeight * scale);
      this.cellPixels = new Uint32Array(this.cellImage.data.buffer);
      this.shown.fill(-1);  // a canvas sized again is blank
    }
    this.canvas.style.width = `${kColumns * kCellWidth * scale / ratio}px`;
    this.canvas.style.height = `${kRows * kCellHeight * scale / ratio}px`;
    this.requestFrame();
  }

  requestFrame() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame((time) => this.frame(time));
  }

  // Blinking goes on by itself: a frame is asked for while anything on the page blinks.
  frame(time) {
    this.frameRequested = false;
    const now = performance.now();
    const drawn = this.draw(now);
    if (drawn > 0) {
      this.framesDrawn++;
      // The first frame that shows a page the program presented (not the blank page before it).
      if (this.presented && !this.firstPaintMarked) {
        this.firstPaintMarked = true;
        performance.mark('rootfind-first-paint');
      }
      if (this.onFrame) this.onFrame(time, drawn);
    }
    if (this.blinks()) this.requestFrame();
  }

  blinks() {
    if (cursorLines(this.cursor)) return true;
    for (let i = 1; i < this.cells.length; i += 2) if (this.cells[i] & 0x80) return true;
    return false;
  }

  // Draws every cell whose look differs from what the canvas shows; returns how many.
  draw(now) {
    if (this.scale === 0) return 0;
    const characterOn = Math.floor(now / kCharacterPhaseMs) % 2 === 0;
    const cursorOn = Math.floor(now / kCursorPhaseMs) % 2 === 0;
    const lines = cursorLines(this.cursor);
    const cursorCell = lines && cursorOn ? this.cursor.row * kColumns + this.cursor.column : -1;
    let drawn = 0;
    for (let cell = 0; cell < kColumns * kRows; cell++) {
      const code = this.cells[cell * 2], attribute = this.cells[cell * 2 + 1];
      const hidden = (attribute & 0x80) !== 0 && !characterOn;
      const cursorRows = cell === cursorCell ? lines.top * 32 + lines.bottom : 0;
      const look = code + 256 * (attribute + 256 * ((hidden ? 1 : 0) + 2 * cursorRows));
      if (this.shown[cell] === look) continue;
      this.drawCell(cell, code, attribute, hidden, cell === cursorCell ? lines : null);
      this.shown[cell] = look;
      drawn++;
    }
    this.cellsDrawn += drawn;
    return drawn;
  }

  drawCell(cell, code, attribute, hidden, cursorRows) {
    const s = this.scale, width = kCellWidth * s;
    const background = kPixels[attribute >> 4 & 0x07];
    const foreground = kPixels[attribute & 0x0F];
    const ink = hidden ? background : foreground;
    const pixels = this.cellPixels;
    for (let row = 0; row < kCellHeight; row++) {
      // The cursor takes the character's colour over the scan lines it covers.
      const inCursor = cursorRows !== null && row >= cursorRows.top && row < cursorRows.bottom;
      const bits = inCursor ? 0xFF : this.font[code * kCellHeight + row];
      const colour = inCursor ? foreground : ink;
      for (let y = row * s; y < (row + 1) * s; y++) {
        let at = y * width;
        for (let bit = 0x80; bit !== 0; bit >>= 1) {
          const pixel = (bits & bit) !== 0 ? colour : background;
          for (let x = 0; x < s; x++) pixels[at++] = pixel;
        }
      }
    }
    const column = cell % kColumns, row = Math.floor(cell / kColumns);
    this.context.putImageData(this.cellImage, column * width, row * kCellHeight * s);
  }
}
