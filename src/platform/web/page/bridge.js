// The page as the program's host sees it: the one object the web host calls (from C++,
// through EM_JS and EM_ASYNC_JS on globalThis.rootfindPage). The calls the host makes, with
// their arguments and what each does, are written once in src/platform/web/Bridge.h; the build
// hands that list on as kBridgeCalls (keytables.js), and the page's tests hold this object
// to it.
//
// The page's own side: pushKey(code) for every key typed, pushText(text) for every paste,
// startRun() as a run starts (with an empty keyboard, as a new program), endRun(exitCode) when
// it is over (the screen stays, the exit code and a control to run again show beside it),
// onRunAgain(callback), shownThisRun() for the test hook, and onPresent (a function, or null)
// told of every page the host presents, after the screen (the screen reader's mirror).
//
// The keys wait here, in the order given, as a terminal's input buffer holds them: the host
// takes them as its own 15-key buffer has room. A paste waits as its text, its keys made as
// they are read, so the whole of a paste of any length reaches the program.

import { TextKeys } from './keyboard.js';
import { kPageColumns, kPageRows } from './keytables.js';

export const kPageBytes = kPageColumns * kPageRows * 2;
// Typed keys that may wait; one more rings the bell and is dropped, as the PC's keyboard
// does when its buffer is full. A paste is one entry, however long.
export const kKeyLimit = 4096;

export class PageBridge {
  constructor(screen, endArea) {
    this.screen = screen;
    this.endArea = endArea;
    this.keys = [];         // typed keys (numbers) and pastes (TextKeys) in the order given
    this.typed = 0;         // the typed keys among them
    this.breaks = 0;
    this.waiters = [];
    this.runAgain = null;
    this.audio = null;
    this.presented = false;
    this.onPresent = null;
  }

  present(cells, cursor) {
    if (cells.length < kPageBytes) throw new RangeError(`a page has ${kPageBytes} bytes, not ${cells.length}`);
    this.screen.present(cells, cursor);
    this.presented = true;
    if (this.onPresent) this.onPresent(this.screen.cells, this.screen.cursor);
  }

  // The page the run last started presented last, as the screen holds it, or null before its
  // first: the test hook's view.
  shownThisRun() {
    return this.presented ? { cells: this.screen.cells, cursor: this.screen.cursor } : null;
  }

  keyWaiting() {
    return this.breaks > 0 || this.nextKey() !== undefined;
  }

  readKey() {
    if (this.breaks > 0) {
      this.breaks--;
      return 0;
    }
    const key = this.nextKey();
    if (key === undefined) return -1;
    if (typeof this.keys[0] === 'number') {
      this.keys.shift();
      this.typed--;
    } else {
      this.keys[0].take();
    }
    return key;
  }

  // The key at the head of the queue without taking it; a paste that gives no more is gone.
  nextKey() {
    while (this.keys.length > 0) {
      const head = this.keys[0];
      if (typeof head === 'number') return head;
      const key = head.peek();
      if (key !== undefined) return key;
      this.keys.shift();
    }
    return undefined;
  }

  waitForKey(milliseconds) {
    if (this.keyWaiting()) return Promise.resolve(true);
    return new Promise((resolve) => {
      const waiter = { resolve, timer: null };
      if (milliseconds >= 0) {
        waiter.timer = setTimeout(() => {
          this.waiters = this.waiters.filter((w) => w !== waiter);
          resolve(false);
        }, milliseconds);
      }
      this.waiters.push(waiter);
    });
  }

  flushKeys() {
    this.keys.length = 0;
    this.typed = 0;
    this.breaks = 0;
  }

  bell() {
    try {
      this.audio = this.audio || new AudioContext();
      const tone = this.audio.createOscillator();
      tone.type = 'square';
      tone.frequency.value = 800;
      const gain = this.audio.createGain();
      gain.gain.value = 0.05;
      tone.connect(gain).connect(this.audio.destination);
      tone.start();
      tone.stop(this.audio.currentTime + 0.1);
    } catch (e) {
      // No sound where the page may not make one.
    }
  }

  endRun(exitCode) {
    this.flushKeys();
    if (this.endArea) this.endArea.show(exitCode);
  }

  startRun() {
    this.flushKeys();
    this.presented = false;
  }

  onRunAgain(callback) {
    this.runAgain = callback;
  }

  pushKey(code) {
    if (code === 0) {
      this.breaks++;
    } else if (this.typed < kKeyLimit) {
      this.keys.push(code);
      this.typed++;
    } else {
      this.bell();
      return;
    }
    this.wake();
  }

  pushText(text) {
    this.keys.push(new TextKeys(text));
    this.wake();
  }

  wake() {
    if (!this.keyWaiting()) return;
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) {
      clearTimeout(w.timer);
      w.resolve(true);
    }
  }
}
