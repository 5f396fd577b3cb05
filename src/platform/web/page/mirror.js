// The screen for a screen reader: a visually hidden copy of the page in the DOM, each of its
// rows as text (what the cells show, through the program's own code page 437 table), and
// where the cursor stands; and a polite live region that tells what the program writes as it
// appears: a prompt, "Redo from start", the equation and its roots, an error report, the key
// prompt, each once. What the user types is not told again (the screen reader tells keys
// itself), nor rows that only moved up as the screen scrolled.

import { kPageRows as kRows } from './keytables.js';
import { rowText } from './selection.js';
import { cursorLines } from './screen.js';

// Announcements kept in the live region; older ones are taken out (their removal is not told).
export const kAnnouncementsKept = 20;
// The lines told last, kept for a look from outside (tests).
export const kAnnouncedKept = 200;

export function rowsOf(cells) {
  return Array.from({ length: kRows }, (_, row) => rowText(cells, row));
}

// What a new page brings that the last did not show, in reading order. A row is new unless
// the last page had the same text on some row (a screen that scrolled); a change on the row
// where the cursor stood shown on both pages is the user's typing, not told; a row that grew
// from what it was tells the part added ("*Break*" after the typed text, a prompt written
// after a message).
export function newLines(before, after, cursor, cursorBefore) {
  const seen = new Set(before || []);
  const rowOf = (c) => (c && cursorLines(c) ? c.row : -1);
  const typingRow = rowOf(cursor) === rowOf(cursorBefore) ? rowOf(cursor) : -1;
  const lines = [];
  after.forEach((text, row) => {
    if (text.trim() === '' || seen.has(text)) return;
    const was = before ? before[row] : '';
    if (row === typingRow) return;
    const added = was.trim() !== '' && text.startsWith(was) ? text.slice(was.length) : text;
    if (added.trim() !== '') lines.push(added.trim());
  });
  return lines;
}

// The cursor told in words, 1-based as the program counts.
export function cursorText(cursor) {
  if (!cursor || !cursorLines(cursor)) return 'Cursor hidden';
  return `Cursor at row ${cursor.row + 1}, column ${cursor.column + 1}`;
}

export class ScreenMirror {
  // rowsElement: holds one element a row; live: the live region; cursorElement: the cursor's
  // line.
  constructor(rowsElement, live, cursorElement) {
    this.live = live;
    this.cursorElement = cursorElement;
    this.rows = null;
    this.cursor = null;
    this.announced = [];   // the lines told last, at most kAnnouncedKept
    const doc = rowsElement.ownerDocument;
    this.rowElements = Array.from({ length: kRows }, () => {
      const element = doc.createElement('div');
      rowsElement.append(element);
      return element;
    });
  }

  // A page the program presented: 4000 bytes, and the cursor.
  present(cells, cursor) {
    const rows = rowsOf(cells);
    rows.forEach((text, row) => {
      const shown = text.trim();
      if (!this.rows || this.rows[row].trim() !== shown) this.rowElements[row].textContent = shown;
    });
    this.announce(newLines(this.rows, rows, cursor, this.cursor));
    this.rows = rows;
    this.cursor = { ...cursor };
    const where = cursorText(cursor);
    if (this.cursorElement.textContent !== where) this.cursorElement.textContent = where;
  }

  announce(lines) {
    const doc = this.live.ownerDocument;
    for (const line of lines) {
      const element = doc.createElement('p');
      element.textContent = line;
      this.live.append(element);
      this.announced.push(line);
    }
    while (this.live.childElementCount > kAnnouncementsKept) this.live.firstElementChild.remove();
    if (this.announced.length > kAnnouncedKept) this.announced.splice(0, this.announced.length - kAnnouncedKept);
  }
}
