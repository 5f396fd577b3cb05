// The PC text page on a canvas: 80 x 25 cells of 8 x 16 pixels from the code page 437 font,
// in the sixteen colours of the PC palette or in high contrast, blinking characters and
// cursor at the VGA's rates, drawn at a whole number of device pixels per font pixel (its
// size and place on the page are the layout's). Only the cells whose look changed are drawn
// again.

// The PC's sixteen text colours, by colour number, the page's size and the scan lines of a
// cell: the program's own tables, made at build time.
import { kCellScanLines, kPageColumns, kPageRows, kPalette } from './keytables.js';
import { kCellHeight, kCellWidth, kMaxScale } from './layout.js';

export { kCellHeight, kCellWidth, kMaxScale, kPalette };
export const kColumns = kPageColumns;
export const kRows = kPageRows;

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

// A canvas lost that is not given back within this time is taken to be too large for the
// browser to keep: the page is drawn at a smaller scale. Chromium tries to give a lost
// canvas back every half second.
export const kRestoreWaitMs = 1500;

function rgba(colour) {
  // ImageData as a Uint32Array on a little-endian machine: A B G R from the top byte down.
  return (0xFF000000 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF)) >>> 0;
}

// WCAG 2.x: the relative luminance of an sRGB colour, and the contrast ratio of two.
export function luminance(colour) {
  const linear = (c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  const [r, g, b] = [colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF].map((c) => linear(c / 255));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrastRatio(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// The colours (0xRRGGBB) an attribute's character and background are drawn in, by palette:
//   pc        the PC's sixteen colours as they are
//   contrast  black and white, 21:1: of each pair the lighter of the PC's two colours white,
//             the darker black, so that reverse video stays reverse and no two cells that
//             differ look alike more than their order of lightness makes them; a character in
//             its background's own colour stays unseen.
const kBlack = 0x000000, kWhite = 0xFFFFFF;
export const kPaletteNames = ['pc', 'contrast'];
export function attributeColours(palette, attribute) {
  const foreground = kPalette[attribute & 0x0F], background = kPalette[attribute >> 4 & 0x07];
  if (palette !== 'contrast') return { foreground, background };
  if (foreground === background) return { foreground: kBlack, background: kBlack };
  return luminance(foreground) >= luminance(background)
    ? { foreground: kWhite, background: kBlack } : { foreground: kBlack, background: kWhite };
}

// Each palette as pixels by attribute (its blink bit aside): foregrounds, then backgrounds.
const kPalettePixels = Object.fromEntries(kPaletteNames.map((name) => {
  const pixels = new Uint32Array(256);
  for (let attribute = 0; attribute < 128; attribute++) {
    const { foreground, background } = attributeColours(name, attribute);
    pixels[attribute] = rgba(foreground);
    pixels[128 + attribute] = rgba(background);
  }
  return [name, pixels];
}));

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
    this.onShrink = null;  // called when the canvas must be drawn smaller: the layout again
    this.palette = 'pc';
    this.pixels = kPalettePixels.pc;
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
    if (this.scale <= 1 || !this.context.isContextLost?.()) return;
    this.maxScale = Math.max(1, Math.floor(this.scale / Math.SQRT2));
    if (this.onShrink) this.onShrink();
  }

  // 'pc' or 'contrast': the same cells, drawn again in the other colours.
  setPalette(name) {
    if (!kPalettePixels[name] || name === this.palette) return;
    this.palette = name;
    this.pixels = kPalettePixels[name];
    this.repaint();
  }

  // The page to show: 4000 bytes (character, attribute) row by row, and the cursor.
  present(cells, cursor) {
    this.cells.set(cells.subarray(0, this.cells.length));
    this.presented = true;
    this.cursor = { ...kHiddenCursor, ...cursor };
    this.requestFrame();
  }

  // Sizes the canvas as the layout fitted it: drawn at `scale` device pixels per font pixel
  // (at most maxScale), shown `width` x `height` CSS pixels; everything is drawn again when
  // the scale changes.
  size({ scale: fitted, width, height }) {
    const scale = Math.max(1, Math.min(fitted, this.maxScale));
    if (scale !== this.scale) {
      this.scale = scale;
      this.canvas.width = kColumns * kCellWidth * scale;
      this.canvas.height = kRows * kCellHeight * scale;
      this.cellImage = this.context.createImageData(kCellWidth * scale, kCellHeight * scale);
      this.cellPixels = new Uint32Array(this.cellImage.data.buffer);
      this.shown.fill(-1);  // a canvas sized again is blank
    }
    this.canvas.style.width = `${width}px`;
    this.canvas.style.height = `${height}px`;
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
    const background = this.pixels[128 + (attribute & 0x7F)];
    const foreground = this.pixels[attribute & 0x7F];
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
