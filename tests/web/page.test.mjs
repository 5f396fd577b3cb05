// The page's scripts without a browser (node --test): the keyboard's translation on layouts
// and modifier states a real keyboard gives, paste, the key queue of the bridge (a paste of
// any length, a new run's empty keyboard), the cursor's scan lines and the scaling; the text
// field of touch devices, the on-screen keys, the selection and its text, the screen reader's
// mirror. ROOTFIND_PAGE_DIR names the built page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const page = process.env.ROOTFIND_PAGE_DIR;
const load = (name) => import(pathToFileURL(`${page}/${name}`).href);
const { pcKeyOf, pcKeysOfText, isPaste, listenForKeys, kEnter } = await load('keyboard.js');
const { PageBridge, kKeyLimit } = await load('bridge.js');
const { cursorLines, fitScale, kMaxScale } = await load('screen.js');
const { kBridgeCalls, kGlyphs, kNamedKeys, kCharacterKeys } = await load('keytables.js');
const { typingOf, listenForTyping, kBackspace, kDelete } = await load('touch.js');
const { kOnScreenKeys, makeOnScreenKeys } = await load('onscreenkeys.js');
const { spansOf, textOfSpans, screenText, cellAt, copyText, rowText, ScreenSelection, kLongPressMs } = await load('selection.js');
const { newLines, rowsOf, cursorText, ScreenMirror, kAnnouncementsKept } = await load('mirror.js');

const key = (character, scan) => character | scan << 8;
const event = (code, keyName, mods = '', extra = {}) => ({
  code, key: keyName, shiftKey: mods.includes('S'), ctrlKey: mods.includes('C'), altKey: mods.includes('A'),
  isComposing: false, getModifierState: (m) => m === 'AltGraph' && mods.includes('G'), ...extra,
});

test('keys give the codes of the PC keyboard firmware', () => {
  const cases = [
    // [physical key, key, modifiers, expected, why]
    ['KeyA', 'a', '', key(0x61, 0x1E), 'a letter'],
    ['KeyA', 'A', 'S', key(0x41, 0x1E), 'Shift'],
    ['Digit1', '!', 'S', key(0x21, 0x02), 'a shifted digit'],
    ['KeyY', 'z', '', key(0x7A, 0x15), 'German layout: z on the physical Y key keeps that scan code'],
    ['KeyQ', 'a', 'C', key(0x01, 0x1E), 'French layout: Ctrl with the key that types a is Ctrl-A'],
    ['Digit2', '\u00e9', '', key(0x82, 0x03), 'French layout: \u00e9 is code 82h'],
    ['KeyQ', '@', 'CAG', key(0x40, 0x10), 'AltGr (Ctrl+Alt on some systems) types its character'],
    ['KeyE', '\u20ac', 'G', -1, 'a character outside code page 437 gives nothing'],
    ['KeyC', 'c', 'C', key(0x03, 0x2E), 'Ctrl-C'],
    ['Digit2', '2', 'C', key(0x00, 0x03), 'Ctrl-2'],
    ['Digit6', '6', 'C', key(0x1E, 0x07), 'Ctrl-6 is Ctrl-^'],
    ['BracketLeft', '[', 'C', key(0x1B, 0x1A), 'Ctrl-['],
    ['Minus', '-', 'C', key(0x1F, 0x0C), 'Ctrl--'],
    ['Digit1', '1', 'C', -1, 'Ctrl-1 gives nothing'],
    ['KeyX', 'x', 'A', key(0x00, 0x2D), 'Alt-X'],
    ['Equal', '=', 'A', key(0x00, 0x83), 'Alt-='],
    ['Space', ' ', 'A', key(0x20, 0x39), 'Alt-Space types a space'],
    ['KeyX', 'x', 'CA', -1, 'Ctrl with Alt gives nothing'],
    ['Numpad7', '7', '', key(0x37, 0x47), 'a keypad digit keeps the keypad scan code'],
    ['Numpad7', 'Home', '', key(0x00, 0x47), 'the keypad without Num Lock'],
    ['NumpadEnter', 'Enter', '', key(0x0D, 0x1C), 'the keypad Enter'],
    ['Enter', 'Enter', 'C', key(0x0A, 0x1C), 'Ctrl-Enter'],
    ['Backspace', 'Backspace', 'C', key(0x7F, 0x0E), 'Ctrl-Backspace'],
    ['ArrowRight', 'ArrowRight', 'C', key(0x00, 0x74), 'Ctrl-Right'],
    ['PageDown', 'PageDown', 'C', key(0x00, 0x76), 'Ctrl-PgDn'],
    ['F11', 'F11', 'S', key(0x00, 0x87), 'Shift-F11'],
    ['F12', 'F12', 'A', key(0x00, 0x8C), 'Alt-F12'],
    ['Escape', 'Escape', 'C', -1, 'Ctrl-Esc gives nothing'],
    ['Pause', 'Pause', 'C', 0, 'Ctrl+Pause is Ctrl-Break'],
    ['Pause', 'Cancel', 'C', 0, 'as some systems report it'],
    ['ShiftLeft', 'Shift', 'S', undefined, 'a modifier alone is left to the browser'],
    ['CapsLock', 'CapsLock', '', undefined, 'so is Caps Lock'],
    ['KeyV', 'v', 'C', undefined, 'Ctrl-V pastes'],
    ['Insert', 'Insert', 'S', undefined, 'Shift-Insert pastes'],
    ['Insert', 'Insert', '', key(0x00, 0x52), 'Insert alone is the key'],
  ];
  for (const [code, name, mods, expected, why] of cases) {
    assert.equal(pcKeyOf(event(code, name, mods)), expected, `${why} (${code} ${name} ${mods})`);
  }
  assert.equal(pcKeyOf(event('KeyA', 'a', '', { isComposing: true })), undefined, 'an input method composing');
  assert.equal(pcKeyOf(event('KeyC', 'c', '', { metaKey: true })), undefined, 'the system key with a letter');
  for (const [code, name, keyCode] of [['', 'Unidentified', 229], ['KeyA', 'a', 229], ['KeyA', 'Process', 0]]) {
    assert.equal(pcKeyOf(event(code, name, '', { keyCode })), undefined, `an input method's key (${name}, ${keyCode})`);
  }
  assert.ok(isPaste(event('KeyV', 'v', 'C')));
});

test('a paste is typed as the keys that type its text', () => {
  const cases = [
    ['1.5', [key(0x31, 0x02), key(0x2E, 0x34), key(0x35, 0x06)]],
    ['a\r\nb', [key(0x61, 0x1E), key(0x0D, 0x1C), key(0x62, 0x30)]],
    ['\r\r\n\n', [key(0x0D, 0x1C), key(0x0D, 0x1C), key(0x0D, 0x1C)]],
    ['\tZ', [key(0x09, 0x0F), key(0x5A, 0x2C)]],
    ['\u00e9\u00df\u2592', [0x82, 0xE1, 0xB1]],
    ['\u0007\u001b\u007f\u20ac\u263a', []],  // control characters, outside code page 437, a control code's glyph
  ];
  for (const [text, expected] of cases) assert.deepEqual(pcKeysOfText(text), expected, JSON.stringify(text));
});

test('the bridge gives every call the web host makes, with its arguments', () => {
  assert.ok(kBridgeCalls.length > 0);
  for (const { name, arguments: names } of kBridgeCalls) {
    assert.equal(typeof PageBridge.prototype[name], 'function', name);
    assert.equal(PageBridge.prototype[name].length, names.length, `${name}(${names.join(', ')})`);
  }
});

test('the bridge queues keys, Ctrl-Break first, and wakes the wait', async () => {
  const presented = [];
  const ended = [];
  const bridge = new PageBridge({ present: (cells, cursor) => presented.push([cells.length, cursor]) },
    { show: (code) => ended.push(code) });
  assert.equal(bridge.keyWaiting(), false);
  assert.equal(bridge.readKey(), -1);
  assert.equal(await bridge.waitForKey(10), false, 'the wait ends at its time');
  const waiting = bridge.waitForKey(-1);
  bridge.pushKey(key(0x61, 0x1E));
  assert.equal(await waiting, true);
  bridge.pushKey(key(0x62, 0x30));
  bridge.pushKey(0);
  assert.deepEqual([bridge.readKey(), bridge.readKey(), bridge.readKey(), bridge.readKey()],
    [0, key(0x61, 0x1E), key(0x62, 0x30), -1]);
  bridge.pushKey(0x20);
  bridge.pushKey(0);
  bridge.flushKeys();
  assert.equal(bridge.keyWaiting(), false, 'a flush forgets keys and breaks');
  let bells = 0;
  bridge.bell = () => bells++;
  for (let i = 0; i < kKeyLimit + 10; i++) bridge.pushKey(0x41);
  let count = 0;
  while (bridge.readKey() >= 0) count++;
  assert.deepEqual([count, bells], [kKeyLimit, 10], 'a typed key past the limit rings the bell and is dropped');
  assert.throws(() => bridge.present(new Uint8Array(100), {}), RangeError);
  bridge.present(new Uint8Array(4000), { row: 1 });
  assert.deepEqual(presented, [[4000, { row: 1 }]]);
  bridge.pushKey(0x41);
  bridge.endRun(3);
  assert.deepEqual(ended, [3]);
  assert.equal(bridge.keyWaiting(), false, 'keys typed during the run do not reach the next');
  bridge.pushKey(0);
  bridge.pushKey(0x41);
  bridge.pushText('1\r\n');
  bridge.startRun();
  assert.equal(bridge.keyWaiting(), false, 'nor keys, breaks and pastes given after its end');
});

test('a paste of any length reaches the program whole, typed as it is read', async () => {
  const bridge = new PageBridge({ present() {} }, null);
  const passes = '1\r\n-3\r\n2\r\ny'.repeat(1000) + 'n';
  const a = key(0x61, 0x1E), b = key(0x62, 0x30);
  bridge.pushKey(a);
  bridge.pushText(passes);
  bridge.pushText('\u0007\u20ac');  // gives no key
  bridge.pushKey(b);
  bridge.pushKey(0);
  assert.equal(bridge.keys.length, 4, 'a paste waits as its text, not as its keys');
  const read = [];
  while (bridge.keyWaiting()) read.push(bridge.readKey());
  assert.deepEqual(read, [0, a, ...pcKeysOfText(passes), b], 'every key, in order, Ctrl-Break first');
  assert.equal(bridge.readKey(), -1);

  bridge.pushText('\u0007');
  assert.equal(bridge.keyWaiting(), false, 'a paste that types nothing is no key');
  const waiting = bridge.waitForKey(20);
  bridge.pushText('\u20ac\n');
  assert.equal(bridge.keyWaiting(), true, 'a line end after what types nothing is Enter');
  assert.equal(await waiting, true, 'and wakes the wait');
  bridge.pushText('x'.repeat(100));
  bridge.flushKeys();
  assert.equal(bridge.keyWaiting(), false, 'a flush forgets the rest of a paste');
});

test('the cursor covers the scan lines of its shape, scaled to the 16-line cell', () => {
  const cases = [
    [{ start: 7, stop: 7 }, { top: 14, bottom: 16 }, 'overwrite: the underline'],
    [{ start: 4, stop: 7 }, { top: 8, bottom: 16 }, 'insert: the lower half'],
    [{ start: 6, stop: 7 }, { top: 12, bottom: 16 }, 'the firmware default'],
    [{ start: 12, stop: 12, lines: 14 }, { top: 13, bottom: 14 }, 'monochrome underline'],
    [{ start: 0, stop: 31 }, { top: 0, bottom: 16 }, 'a stop past the cell ends at its bottom'],
    [{ start: 0x20, stop: 7 }, null, 'bit 5 hides it'],
    [{ start: 7, stop: 4 }, null, 'start below stop shows nothing'],
    [null, null, 'no cursor'],
  ];
  for (const [cursor, expected, why] of cases) assert.deepEqual(cursorLines(cursor), expected, why);
});

test('the scale is the largest whole number of device pixels that fits', () => {
  const cases = [
    [[640, 400, 1], 1], [[639, 400, 1], 1], [[1280, 800, 1], 2], [[1279, 800, 1], 1], [[1400, 790, 1], 1],
    [[640, 400, 2], 2], [[1000, 700, 1.5], 2], [[100, 100, 1], 1], [[2000, 2000, 0], 3],
    // No larger than the canvas the browser keeps: 20480 x 12800, 2^28 pixels at most.
    [[6827, 4267, 3], 32], [[7500, 4800, 3], 32], [[1e6, 1e6, 1], 32], [[1e6, 400, 1], 1],
  ];
  for (const [[w, h, r], scale] of cases) assert.equal(fitScale(w, h, r), scale, `${w}x${h} at ${r}`);
  assert.equal(kMaxScale, 32);
  assert.equal(fitScale(7500, 4800, 3, 22), 22, 'a smaller limit, once the browser kept no larger');
});

// --- A fake of the few DOM calls the page's pieces make ------------------------------------

class FakeElement extends EventTarget {
  constructor(doc, tag) {
    super();
    Object.assign(this, { ownerDocument: doc, tagName: tag, children: [], dataset: {}, attributes: {}, style: {},
      textContent: '', value: '', hidden: false, parent: null });
  }
  append(...elements) {
    for (const e of elements) { e.parent = this; this.children.push(e); }
  }
  remove() { this.parent.children.splice(this.parent.children.indexOf(this), 1); }
  replaceChildren() { this.children = []; }
  setAttribute(name, value) { this.attributes[name] = String(value); }
  get childElementCount() { return this.children.length; }
  get firstElementChild() { return this.children[0]; }
}

function fakeDocument() {
  const doc = new EventTarget();
  doc.createElement = (tag) => new FakeElement(doc, tag);
  return doc;
}

const inputEvent = (type, inputType, data, { cancelable = type === 'beforeinput', ...extra } = {}) =>
  Object.assign(new Event(type, { cancelable }), { inputType, data, isComposing: false, ...extra });

// A page of 25 rows from text (code page 437 codes for characters past ASCII), attribute 07h.
function pageOf(lines) {
  const cells = new Uint8Array(4000);
  for (let i = 0; i < 2000; i++) cells[i * 2] = 0x20, cells[i * 2 + 1] = 0x07;
  lines.forEach((line, row) => [...line].forEach((ch, column) => { cells[(row * 80 + column) * 2] = ch.charCodeAt(0); }));
  return cells;
}

// --- touch.js ------------------------------------------------------------------------------

test('an edit of the text field types what the PC keys type', () => {
  const cases = [
    ['insertText', '1', { text: '1' }], ['insertText', '', null], ['insertFromPaste', '-3\n', { text: '-3\n' }],
    ['insertReplacementText', 'the', null], ['insertLineBreak', null, { key: kEnter }],
    ['insertParagraph', null, { key: kEnter }], ['deleteContentBackward', null, { key: kBackspace }],
    ['deleteContentForward', null, { key: kDelete }], ['deleteWordBackward', null, null], ['historyUndo', null, null],
    ['formatBold', null, null],
  ];
  for (const [inputType, data, expected] of cases) assert.deepEqual(typingOf(inputType, data), expected, inputType);
  assert.equal(kBackspace, kNamedKeys.Backspace[0]);
});

test('the text field types each edit once, whichever way the browser tells it', () => {
  const field = new FakeElement(fakeDocument(), 'textarea');
  const typed = [];
  listenForTyping(field, (key) => typed.push(key), (text) => typed.push(text));
  const dispatch = (...args) => { const e = inputEvent(...args); field.dispatchEvent(e); return e; };

  // Cancellable edits: typed and cancelled, so no input event follows and the field stays empty.
  assert.equal(dispatch('beforeinput', 'insertText', '1').defaultPrevented, true);
  dispatch('beforeinput', 'insertLineBreak', null);
  dispatch('beforeinput', 'deleteContentBackward', null);
  assert.equal(dispatch('beforeinput', 'historyUndo', null).defaultPrevented, false, 'no key: left to the browser');
  assert.deepEqual(typed.splice(0), ['1', kEnter, kBackspace]);

  // A virtual keyboard that edits before it tells (a key event of keyCode 229, then input):
  // the text is taken from the field, once, and the field is emptied.
  dispatch('beforeinput', 'insertText', '-', { cancelable: false });
  field.value = '-';
  dispatch('input', 'insertText', '-');
  field.value = '3\n';
  dispatch('input', 'insertText', '3\n');
  assert.deepEqual(typed.splice(0), ['-', '3\n']);
  assert.equal(field.value, '');
  dispatch('input', 'deleteContentBackward', null);
  assert.deepEqual(typed.splice(0), [kBackspace], 'a delete the field no longer shows');

  // A composition (an input method, dictation): typed as a whole when it ends.
  field.dispatchEvent(new Event('compositionstart'));
  dispatch('beforeinput', 'insertCompositionText', 'y', { isComposing: true, cancelable: false });
  field.value = 'ye';
  dispatch('input', 'insertCompositionText', 'ye', { isComposing: true });
  field.dispatchEvent(Object.assign(new Event('compositionend'), { data: 'yes' }));
  assert.deepEqual(typed.splice(0), ['yes']);
  assert.equal(field.value, '');
});

test('keys of an input method are left to the text field, other keys go to the program', () => {
  const field = new FakeElement(fakeDocument(), 'textarea');
  const keys = [];
  let taking = false;
  listenForKeys(field, (k) => keys.push(k), () => {}, () => taking);
  const down = (extra) => {
    const e = Object.assign(new Event('keydown', { cancelable: true }), event('', '', '', extra));
    field.dispatchEvent(e);
    return e.defaultPrevented;
  };
  assert.equal(down({ key: 'Unidentified', keyCode: 229 }), false, 'its text comes as input: not cancelled');
  assert.equal(down({ code: 'Enter', key: 'Enter', keyCode: 13 }), true);
  taking = true;
  assert.equal(down({ code: 'KeyC', key: 'c', ctrlKey: true }), true, 'a key the page takes (a copy) is kept from the browser');
  assert.deepEqual(keys, [kEnter], 'and from the program');
});

// --- onscreenkeys.js -----------------------------------------------------------------------

test('each on-screen key is a named button that gives its PC key', () => {
  const doc = fakeDocument();
  const row = doc.createElement('div');
  const given = [];
  let after = 0;
  makeOnScreenKeys(row, (code) => given.push(code), () => after++);
  const expected = {
    esc: kNamedKeys.Escape[0], tab: kNamedKeys.Tab[0], left: key(0, 0x4B), right: key(0, 0x4D), home: key(0, 0x47),
    end: key(0, 0x4F), ins: key(0, 0x52), del: key(0, 0x53), enter: key(0x0D, 0x1C), 'ctrl-break': 0,
    'ctrl-t': key(0x14, 0x14), 'ctrl-w': key(0x17, 0x11), 'ctrl-n': key(0x0E, 0x31),
  };
  assert.deepEqual(row.children.map((b) => b.dataset.onscreenKey), Object.keys(expected));
  for (const button of row.children) {
    assert.equal(button.tagName, 'button');
    assert.equal(button.type, 'button');
    const name = button.attributes['aria-label'];
    assert.match(name, /^[^:]+: \S/, `${button.dataset.onscreenKey} says what it does`);
    const down = new Event('pointerdown', { cancelable: true });
    button.dispatchEvent(down);
    assert.ok(down.defaultPrevented, 'a press leaves the focus where it is');
    button.dispatchEvent(new Event('click'));
  }
  assert.deepEqual(given, Object.values(expected));
  assert.equal(after, kOnScreenKeys.length);
  assert.equal(kCharacterKeys.n[4], key(0x0E, 0x31));
});

// --- selection.js --------------------------------------------------------------------------

test('a selection is a run of cells in reading order or a rectangle', () => {
  const at = (row, column) => ({ row, column });
  const cases = [
    [at(10, 17), at(10, 28), false, [{ row: 10, from: 17, to: 28 }], 'one row'],
    [at(10, 28), at(10, 17), false, [{ row: 10, from: 17, to: 28 }], 'dragged leftwards'],
    [at(11, 5), at(9, 70), false, [{ row: 9, from: 70, to: 79 }, { row: 10, from: 0, to: 79 }, { row: 11, from: 0, to: 5 }],
      'upwards over three rows: to the end of the first, the middle whole, the last from its start'],
    [at(9, 70), at(11, 5), true, [9, 10, 11].map((row) => ({ row, from: 5, to: 70 })), 'a rectangle'],
    [at(3, 3), at(3, 3), false, [{ row: 3, from: 3, to: 3 }], 'one cell'],
  ];
  for (const [anchor, head, rectangle, spans, why] of cases) assert.deepEqual(spansOf(anchor, head, rectangle), spans, why);
});

test('the text of cells is what they show, each row without its trailing blanks', () => {
  const cells = pageOf(['', 'Hello   world   ', '\u0082t\u00e9'.replace('\u00e9', '\u00db') + '\u0000\u0001', '                 X =  2 or  1']);
  assert.equal(rowText(cells, 2), '\u00e9t\u2588 \u263a', 'through the code page 437 table: 00h a blank, 01h a face');
  assert.equal(textOfSpans(cells, [{ row: 1, from: 0, to: 79 }, { row: 0, from: 0, to: 79 }, { row: 3, from: 17, to: 28 }]),
    'Hello   world\n\nX =  2 or  1');
  assert.equal(textOfSpans(cells, [{ row: 1, from: 3, to: 9 }]), 'lo   wo');
  const whole = screenText(cells).split('\n');
  assert.equal(whole.length, 25);
  assert.deepEqual(whole.slice(0, 5), ['', 'Hello   world', '\u00e9t\u2588 \u263a', '                 X =  2 or  1', '']);
  assert.equal(kGlyphs.length, 256);
  assert.deepEqual([kGlyphs[0x00], kGlyphs[0x16], kGlyphs[0x41], kGlyphs[0xB1], kGlyphs[0xFF]], [0x20, 0x25AC, 0x41, 0x2592, 0x20]);
});

test('a point is taken to the cell under it, or the nearest', () => {
  const rect = { left: 100, top: 50, width: 1280, height: 800 };  // 16 x 32 CSS pixels a cell
  const cases = [[[100, 50], [0, 0]], [[115.9, 81.9], [0, 0]], [[116, 82], [1, 1]], [[1379, 849], [24, 79]],
    [[0, 0], [0, 0]], [[5000, 5000], [24, 79]], [[100 + 17 * 16 + 8, 50 + 10 * 32 + 16], [10, 17]]];
  for (const [[x, y], [row, column]] of cases) assert.deepEqual(cellAt(rect, x, y), { row, column }, `${x}, ${y}`);
});

test('a drag, or a long press and a drag of a finger, chooses cells; a click or a tap chooses none', async () => {
  const longPress = () => new Promise((resolve) => setTimeout(resolve, kLongPressMs + 20));
  const doc = fakeDocument();
  const canvas = Object.assign(new FakeElement(doc, 'canvas'), {
    getBoundingClientRect: () => ({ left: 0, top: 0, width: 640, height: 400 }), setPointerCapture() {} });
  const overlay = doc.createElement('div');
  const taps = [], changes = [];
  const selection = new ScreenSelection(canvas, overlay, (type) => taps.push(type), (active) => changes.push(active));
  const pointer = (type, pointerType, column, row, extra = {}) => {
    const e = Object.assign(new Event(type, { cancelable: true }), {
      button: 0, pointerId: 1, pointerType, clientX: column * 8 + 4, clientY: row * 16 + 8, altKey: false, ...extra });
    canvas.dispatchEvent(e);
    return e;
  };
  const cells = pageOf(['', '', '', '', '', '', '', '', '', '', '                 X =  2 or  1']);

  pointer('pointerdown', 'mouse', 17, 10);
  pointer('pointermove', 'mouse', 17, 10);
  assert.equal(selection.active, false, 'no choice while the mouse stays in its cell');
  pointer('pointermove', 'mouse', 22, 10);
  pointer('pointermove', 'mouse', 28, 10);
  pointer('pointerup', 'mouse', 28, 10);
  assert.equal(selection.text(cells), 'X =  2 or  1');
  assert.deepEqual([overlay.hidden, overlay.children.length, overlay.children[0].style.left], [false, 1, `${17 / 80 * 100}%`]);
  assert.deepEqual(taps, []);

  pointer('pointerdown', 'mouse', 5, 5);
  pointer('pointerup', 'mouse', 5, 5);
  assert.deepEqual([selection.active, overlay.hidden, taps], [false, true, ['mouse']], 'a click clears the choice');

  pointer('pointerdown', 'mouse', 20, 12, { altKey: true });
  pointer('pointermove', 'mouse', 17, 10);
  pointer('pointerup', 'mouse', 17, 10);
  assert.deepEqual(selection.spans, [10, 11, 12].map((row) => ({ row, from: 17, to: 20 })), 'Alt: a rectangle');

  // A finger: a tap, a swipe, a long press.
  pointer('pointerdown', 'touch', 17, 10);
  pointer('pointerup', 'touch', 17, 10);
  assert.deepEqual([selection.active, taps.at(-1)], [false, 'touch']);
  pointer('pointerdown', 'touch', 17, 10);
  pointer('pointermove', 'touch', 19, 10);
  await longPress();
  pointer('pointermove', 'touch', 28, 10);
  pointer('pointerup', 'touch', 28, 10);
  assert.equal(selection.active, false, 'a finger that moved before the long press chose nothing');
  assert.equal(taps.length, 2, 'nor was it a tap');
  const down = pointer('pointerdown', 'touch', 17, 10);
  assert.ok(down.defaultPrevented, 'no mouse events after a finger: their focus would go to the canvas');
  await longPress();
  assert.deepEqual(selection.spans, [{ row: 10, from: 17, to: 17 }], 'the long press chooses its cell');
  pointer('pointermove', 'touch', 28, 10);
  pointer('pointerup', 'touch', 28, 10);
  assert.equal(selection.text(cells), 'X =  2 or  1');
  assert.equal(taps.length, 2);
  selection.clear();
  assert.deepEqual([overlay.hidden, changes.at(-1)], [true, false]);
});

test('a copy goes to the clipboard, or through the copy command where the clipboard refuses', async () => {
  const written = [];
  assert.equal(await copyText('X', fakeDocument(), { clipboard: { writeText: async (t) => written.push(t) } }), true);
  assert.deepEqual(written, ['X']);
  const doc = fakeDocument();
  const copied = [];
  doc.execCommand = (command) => {
    const e = Object.assign(new Event('copy', { cancelable: true }), { clipboardData: { setData: (type, text) => copied.push([type, text]) } });
    doc.dispatchEvent(e);
    return command === 'copy' && e.defaultPrevented;
  };
  const refused = { clipboard: { writeText: () => Promise.reject(new Error('not allowed')) } };
  assert.equal(await copyText('a\nb', doc, refused), true);
  assert.equal(await copyText('c', doc, {}), true, 'no clipboard at all');
  assert.deepEqual(copied, [['text/plain', 'a\nb'], ['text/plain', 'c']]);
});

// --- mirror.js -----------------------------------------------------------------------------

test('the live region tells what a new page brings, once', () => {
  const blank = Array(25).fill('');
  const page = (rows) => Object.assign([...blank], rows);
  const at = (row, column) => ({ row, column, start: 7, stop: 7, lines: 8 });
  const hidden = { row: 0, column: 0, start: 0x20, stop: 0, lines: 8 };
  const entry = page({ 4: '         Welcome', 9: '   Enter a value for a =' });
  const cases = [  // the page before and its cursor, the page after and its cursor, the lines told
    [null, null, entry, at(9, 22), ['Welcome', 'Enter a value for a ='], 'the first page: all its rows'],
    [entry, at(9, 22), page({ 4: '         Welcome', 9: '   Enter a value for a = x' }), at(9, 24), [], 'typing on the cursor row'],
    [page({ 9: '   Enter a value for a = x' }), at(9, 24), page({ 9: '   Enter a value for a =' }), at(9, 22), [], 'Esc on it'],
    [page({ 9: '   Enter a value for a = x' }), at(9, 24),
      page({ 9: '   Enter a value for a = x', 11: 'Redo from start', 12: 'Enter a value for a =' }), at(12, 22),
      ['Redo from start', 'Enter a value for a ='], 'a message and a prompt, in order'],
    [page({ 10: 'b = -3', 11: 'Redo from start' }), at(10, 6), page({ 10: 'b = -3', 11: 'Redo from start    c =' }), at(11, 22),
      ['c ='], 'a prompt written on the row of a message, where the cursor has come to'],
    [page({ 9: 'a = 12' }), at(9, 6), page({ 9: 'a = 12*Break*', 10: 'Hit any key to return to system' }), at(10, 31),
      ['*Break*', 'Hit any key to return to system'], 'a row the program wrote on: the part added'],
    [page({ 23: 'X =  2 or  1', 24: 'again ? n' }), hidden, page({ 22: 'X =  2 or  1', 23: 'again ? n' }), at(23, 0), [],
      'a scroll: the rows only moved'],
    [entry, at(9, 22), entry, at(9, 22), [], 'the same page'],
    [page({ 9: 'a = 1' }), hidden, page({ 9: 'a = 7' }), hidden, ['a = 7'], 'a row changed with the cursor hidden'],
  ];
  for (const [before, cursorBefore, after, cursor, lines, why] of cases) {
    assert.deepEqual(newLines(before, after, cursor, cursorBefore), lines, why);
  }
  assert.equal(cursorText(at(9, 22)), 'Cursor at row 10, column 23');
  assert.equal(cursorText(hidden), 'Cursor hidden');
});

test('the mirror holds the rows as text, the cursor and what was told', () => {
  const doc = fakeDocument();
  const rows = doc.createElement('div'), live = doc.createElement('div'), cursor = doc.createElement('p');
  const mirror = new ScreenMirror(rows, live, cursor);
  mirror.update(pageOf(['', ' Enter a value for a =  ']), { row: 1, column: 23, start: 7, stop: 7, lines: 8 });
  assert.equal(rows.children.length, 25);
  assert.deepEqual(rows.children.slice(0, 3).map((r) => r.textContent), ['', 'Enter a value for a =', '']);
  assert.equal(cursor.textContent, 'Cursor at row 2, column 24');
  assert.deepEqual(live.children.map((p) => p.textContent), ['Enter a value for a =']);
  for (let i = 0; i < kAnnouncementsKept + 5; i++) mirror.update(pageOf([`line ${i}`]), { start: 0x20 });
  assert.equal(live.childElementCount, kAnnouncementsKept, 'the oldest announcements are taken out');
  assert.equal(live.children.at(-1).textContent, `line ${kAnnouncementsKept + 4}`);
  assert.deepEqual(rowsOf(pageOf(['ab  '])).slice(0, 2), ['ab', '']);
});
