// The page's scripts without a browser (node --test): the keyboard's translation on layouts
// and modifier states a real keyboard gives, paste, the key queue of the bridge (a paste of
// any length, a new run's empty keyboard), the cursor's scan lines and the scaling.
// ROOTFIND_PAGE_DIR names the built page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const page = process.env.ROOTFIND_PAGE_DIR;
const load = (name) => import(pathToFileURL(`${page}/${name}`).href);
const { pcKeyOf, pcKeysOfText, isPaste } = await load('keyboard.js');
const { PageBridge, kKeyLimit } = await load('bridge.js');
const { cursorLines, fitScale, kMaxScale } = await load('screen.js');
const { kBridgeCalls } = await load('keytables.js');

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
