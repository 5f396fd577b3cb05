// Copying what the screen shows: a drag with the mouse (or a long press and a drag with a
// finger) chooses a run of cells, in reading order, or with Alt held a rectangle; the choice
// is drawn inverted over the canvas by an overlay of its own, and the program's page is never
// touched. The text of cells is what they show, through the program's own code page 437
// table; each row's trailing blanks are dropped and rows are joined by line ends.

import { kGlyphs, kPageColumns as kColumns, kPageRows as kRows } from './keytables.js';

// A long press on a touch screen that starts a selection, and how far the finger may move
// meanwhile (CSS pixels) and still be pressing rather than moving.
export const kLongPressMs = 500;
export const kLongPressSlop = 10;

// The cells chosen between two cells ({ row, column }), as one span a row: { row, from, to },
// `to` included.
export function spansOf(anchor, head, rectangle) {
  const top = Math.min(anchor.row, head.row), bottom = Math.max(anchor.row, head.row);
  const spans = [];
  if (rectangle) {
    const from = Math.min(anchor.column, head.column), to = Math.max(anchor.column, head.column);
    for (let row = top; row <= bottom; row++) spans.push({ row, from, to });
    return spans;
  }
  const [first, last] = anchor.row * kColumns + anchor.column <= head.row * kColumns + head.column
    ? [anchor, head] : [head, anchor];
  for (let row = top; row <= bottom; row++) {
    spans.push({ row, from: row === first.row ? first.column : 0, to: row === last.row ? last.column : kColumns - 1 });
  }
  return spans;
}

// The text the cells of a row show from column `from` to `to` (included), trailing blanks
// dropped. cells: the page's bytes, character and attribute, row by row.
export function rowText(cells, row, from = 0, to = kColumns - 1) {
  let text = '';
  for (let column = from; column <= to; column++) text += String.fromCodePoint(kGlyphs[cells[(row * kColumns + column) * 2]]);
  return text.replace(/ +$/, '');
}

export function textOfSpans(cells, spans) {
  return spans.map(({ row, from, to }) => rowText(cells, row, from, to)).join('\n');
}

// The whole page as text: its 25 rows.
export function screenText(cells) {
  return textOfSpans(cells, spansOf({ row: 0, column: 0 }, { row: kRows - 1, column: kColumns - 1 }, true));
}

// The cell under a point of the window, for a canvas at `rect` (its client rectangle: the size
// it is shown at, whatever its backing store's, so a fractional scale maps as a whole one); a
// point outside is taken to the nearest cell.
export function cellAt(rect, x, y) {
  const clamp = (value, limit) => Math.min(limit - 1, Math.max(0, Math.floor(value)));
  return {
    row: clamp((y - rect.top) / rect.height * kRows, kRows),
    column: clamp((x - rect.left) / rect.width * kColumns, kColumns),
  };
}

// Text to the clipboard: the asynchronous clipboard where the page may use it, else the
// browser's copy command on the text (a copy event the page fills). Resolves to whether it
// was copied.
export async function copyText(text, doc = globalThis.document, nav = globalThis.navigator) {
  try {
    if (nav && nav.clipboard && nav.clipboard.writeText) {
      await nav.clipboard.writeText(text);
      return true;
    }
  } catch (e) {
    // Not allowed here (no permission, not focused, an insecure page): the copy command.
  }
  const fill = (event) => {
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  };
  doc.addEventListener('copy', fill);
  try {
    return doc.execCommand('copy');
  } catch (e) {
    return false;
  } finally {
    doc.removeEventListener('copy', fill);
  }
}

// The choice of cells on the screen and its overlay. onTap(pointerType) is told of a press
// that chose nothing (a click, a tap), onChange(active) of every change of the choice.
export class ScreenSelection {
  constructor(canvas, overlay, onTap = () => {}, onChange = () => {}) {
    this.canvas = canvas;
    this.overlay = overlay;
    this.onTap = onTap;
    this.onChange = onChange;
    this.anchor = null;
    this.head = null;
    this.rectangle = false;
    this.active = false;     // something is chosen
    this.pressing = null;    // the press under way: pointer, where it began, its long-press timer
    canvas.addEventListener('pointerdown', (event) => this.down(event));
    canvas.addEventListener('pointermove', (event) => this.move(event));
    canvas.addEventListener('pointerup', (event) => this.up(event));
    canvas.addEventListener('pointercancel', () => this.cancelPress());
    // A long press is a selection here, not the browser's menu.
    canvas.addEventListener('contextmenu', (event) => { if (this.active || this.pressing) event.preventDefault(); });
  }

  get spans() {
    return this.active ? spansOf(this.anchor, this.head, this.rectangle) : [];
  }

  text(cells) {
    return textOfSpans(cells, this.spans);
  }

  clear() {
    this.active = false;
    this.draw();
  }

  cellOf(event) {
    return cellAt(this.canvas.getBoundingClientRect(), event.clientX, event.clientY);
  }

  down(event) {
    if (event.button !== 0) return;
    this.cancelPress();
    const touch = event.pointerType !== 'mouse';
    const cell = this.cellOf(event);
    this.pressing = { id: event.pointerId, x: event.clientX, y: event.clientY, cell, touch, choosing: !touch, timer: null };
    this.canvas.setPointerCapture?.(event.pointerId);
    if (touch) {
      // No mouse events after it: their focus would go to the canvas, not to the text field.
      event.preventDefault();
      this.pressing.timer = setTimeout(() => {
        if (!this.pressing) return;
        this.pressing.choosing = true;
        this.start(cell, false);  // a finger chooses a run of cells
      }, kLongPressMs);
    } else {
      this.clear();
      this.rectangle = event.altKey;
    }
  }

  start(cell, rectangle) {
    this.anchor = cell;
    this.head = cell;
    this.rectangle = rectangle;
    this.active = true;
    this.draw();
  }

  move(event) {
    const press = this.pressing;
    if (!press || press.id !== event.pointerId) return;
    if (!press.choosing) {
      // A finger that moves before the long press is up is no selection.
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > kLongPressSlop) this.cancelPress();
      return;
    }
    const cell = this.cellOf(event);
    if (!this.active || press.cell !== this.anchor) {
      if (cell.row === press.cell.row && cell.column === press.cell.column) return;
      this.start(press.cell, this.rectangle);
    }
    event.preventDefault();
    this.head = cell;
    this.draw();
  }

  up(event) {
    const press = this.pressing;
    if (!press || press.id !== event.pointerId) return;
    const chose = press.choosing && this.active && this.anchor === press.cell;
    this.cancelPress();
    if (!chose) {
      this.clear();
      this.onTap(event.pointerType);
    }
  }

  cancelPress() {
    if (this.pressing) clearTimeout(this.pressing.timer);
    this.pressing = null;
  }

  // The overlay: one box a span, inverting what the canvas shows under it, placed in shares of
  // the overlay's size. The overlay covers the canvas exactly (the page keeps both in one box),
  // so the boxes stay on their cells at every size and place the layout gives the screen.
  draw() {
    this.onChange(this.active);
    const overlay = this.overlay;
    if (!overlay) return;
    const spans = this.spans;
    overlay.hidden = spans.length === 0;
    overlay.replaceChildren();
    if (spans.length === 0) return;
    const doc = overlay.ownerDocument;
    for (const { row, from, to } of spans) {
      const box = doc.createElement('div');
      Object.assign(box.style, {
        left: `${from / kColumns * 100}%`, width: `${(to - from + 1) / kColumns * 100}%`,
        top: `${row / kRows * 100}%`, height: `${100 / kRows}%`,
      });
      overlay.append(box);
    }
  }
}
