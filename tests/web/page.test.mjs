// The page's scripts without a browser (node --test): the keyboard's translation on layouts
// and modifier states a real keyboard gives, paste, the key queue of the bridge (a paste of
// any length, a new run's empty keyboard), the cursor's scan lines, the layout, the palettes,
// the page in one file; the text field of touch devices, the on-screen keys, the selection and
// its text, the screen reader's mirror. ROOTFIND_PAGE_DIR names the built page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const page = process.env.ROOTFIND_PAGE_DIR;
const load = (name) => import(pathToFileURL(`${page}/${name}`).href);
const { pcKeyOf, pcKeysOfText, isPaste, listenForKeys, kEnter } = await load('keyboard.js');
const { PageBridge, kKeyLimit } = await load('bridge.js');
const { cursorLines, kMaxScale, attributeColours, contrastRatio, kPalette } = await load('screen.js');
const { arrange, fitScreen, wholeScale } = await load('layout.js');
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
    [[640, 400, 1], 1], [[639, 400, 1], 0], [[1280, 800, 1], 2], [[1279, 800, 1], 1], [[1400, 790, 1], 1],
    [[640, 400, 2], 2], [[1000, 700, 1.5], 2], [[100, 100, 1], 0], [[2000, 2000, 0], 3],
    // No larger than the canvas the browser keeps: 20480 x 12800, 2^28 pixels at most.
    [[6827, 4267, 3], 32], [[7500, 4800, 3], 32], [[1e6, 1e6, 1], 32], [[1e6, 400, 1], 1],
  ];
  for (const [[w, h, r], scale] of cases) assert.equal(wholeScale(w, h, r), scale, `${w}x${h} at ${r}`);
  assert.equal(kMaxScale, 32);
  assert.equal(wholeScale(7500, 4800, 3, 22), 22, 'a smaller limit, once the browser kept no larger');
});

// --- the layout: the screen and the bar in any window ------------------------------------

// A bar as the page's is: about two lines under the screen at a desktop's width, more on a
// narrow window; 16em beside it.
const kBar = (width) => ({ barBelow: width >= 1200 ? 72 : width >= 600 ? 100 : 160, barBeside: 224 });
const layoutOf = (width, height, devicePixelRatio) =>
  arrange({ width, height, devicePixelRatio }, kBar(width));

test('the screen is as large as the window allows, sharp where a whole scale is large enough', () => {
  const cases = [
    // [window, device pixel ratio, scale the canvas is drawn at, sharp, CSS width, why]
    [[1280, 900], 1, 2, true, 1280, 'a laptop: 2x with the bar under it'],
    [[1920, 1080], 1, 2, true, 1280, 'a desktop: 2x'],
    [[1280, 720], 2, 3, true, 960, '2560 x 1440 at 200 %: 3 device pixels per font pixel'],
    [[1400, 1000], 1, 2, true, 1280, ''],
    [[700, 600], 1, 1, true, 640, 'a small window: 1x, more than half of its width'],
    [[1000, 700], 1, 1, true, 640, 'a whole 1x, not a blurred 1.5x, while it fills half the width'],
    [[390, 844], 3, 1, false, 390, 'a phone at 3x: 1 device pixel is 213 CSS px; it fills the width'],
    [[400, 700], 2.625, 1, false, 400, 'a phone at 2.625x'],
    [[320, 568], 2, 1, true, 320, 'a small phone at 2x: 1 device pixel per font pixel is its width'],
    [[320, 568], 1, 1, false, 320, 'narrower than the screen: it fills the width, shrunk'],
    [[400, 700], 1, 1, false, 400, ''],
    [[1400, 300], 1, 1, false, 480, 'too low for 1x: the height binds, the bar beside it'],
    [[3000, 900], 1, 2, true, 1280, 'a whole 2x under half of a very wide window: the larger fractional fit'],
  ];
  for (const [[width, height], ratio, scale, sharp, cssWidth, why] of cases) {
    const { screen, bar, place } = layoutOf(width, height, ratio);
    const name = `${width}x${height} at ${ratio}: ${why}`;
    assert.equal(screen.scale, scale, `${name}: scale`);
    assert.equal(screen.sharp, sharp, `${name}: sharp`);
    assert.ok(Math.abs(screen.width - cssWidth) < 0.01, `${name}: width ${screen.width}`);
    if (sharp) assert.equal(screen.width * ratio, 640 * scale, `${name}: a whole scale in device pixels`);
    assert.ok(Math.abs(screen.height / screen.width - 400 / 640) < 1e-9, `${name}: the screen's shape`);
    // Nothing outside the window: the screen, and the bar's start.
    assert.ok(screen.left >= 0 && screen.top >= 0, `${name}: inside at the top left`);
    assert.ok(screen.left + screen.width <= width + 1e-9 && screen.top + screen.height <= height + 1e-9,
      `${name}: inside at the bottom right`);
    if (place === 'below') assert.ok(bar.top + kBar(width).barBelow <= height + 1e-9 || !sharp, `${name}: the bar in the window`);
    else assert.ok(bar.left + bar.width <= width + 1e-9, `${name}: the bar beside it in the window`);
  }
});

test('the bar goes beside the screen where under it would cost a step of scale', () => {
  // 1600 x 840: under the screen the bar leaves 768 px of height, 1x; beside it 2x fits.
  assert.deepEqual([layoutOf(1600, 840, 1).place, layoutOf(1600, 840, 1).screen.scale], ['beside', 2]);
  assert.deepEqual([layoutOf(1280, 900, 1).place, layoutOf(1280, 900, 1).screen.scale], ['below', 2],
    'under it where both give the same');
  const { screen, bar } = layoutOf(1600, 840, 1);
  assert.equal(bar.left, screen.left + screen.width, 'the bar starts where the screen ends');
  assert.equal(bar.top, screen.top);
});

test('where the window is too small for the screen and the bar, the screen comes first', () => {
  // A phone with its keyboard up: 260 CSS px of height left, the bar 210 high at its width.
  const { screen, bar, place } = arrange({ width: 320, height: 260, devicePixelRatio: 2 }, { barBelow: 210, barBeside: 224 });
  assert.deepEqual([place, screen.width, screen.top, screen.sharp], ['below', 320, 0, true]);
  assert.equal(bar.top, 200, 'the bar under it, past the bottom of the window');
  // A bar that costs less than half keeps its place.
  assert.equal(arrange({ width: 320, height: 400, devicePixelRatio: 2 }, { barBelow: 210, barBeside: 224 }).screen.width, 304);
});

test('the help folds away where the whole bar would cost the screen a step of scale', () => {
  // 1280 x 900 with the on-screen keys shown: a bar of 114 leaves 786 px, 1x; folded to 58, 2x.
  const keysShown = { barBelow: 114, barBeside: 192, barFolded: 58 };
  const folded = arrange({ width: 1280, height: 900, devicePixelRatio: 1 }, keysShown);
  assert.deepEqual([folded.place, folded.folded, folded.screen.scale, folded.bar.top], ['below', true, 2, 821]);
  assert.ok(folded.bar.top + keysShown.barFolded <= 900, 'the folded bar in the window');
  // Where the whole bar costs nothing, or folding gains nothing, the help stays.
  assert.equal(arrange({ width: 1920, height: 1080, devicePixelRatio: 1 }, keysShown).folded, false);
  assert.equal(arrange({ width: 390, height: 844, devicePixelRatio: 3 }, { barBelow: 400, barBeside: 192, barFolded: 300 }).folded, false);
  assert.equal(layoutOf(1280, 900, 1).folded, false, 'no folded size given: never folded');
  // A fractional fit a few pixels wider is not worth the help out of sight.
  // 600 x 480: 544 CSS px wide under the whole bar, 576 under the folded one.
  const few = arrange({ width: 600, height: 480, devicePixelRatio: 1 }, { barBelow: 140, barBeside: 192, barFolded: 120 });
  assert.deepEqual([few.place, few.folded, few.screen.sharp, few.screen.width], ['below', false, false, 544]);
});

test('offsets are whole device pixels, so a sharp screen stays sharp', () => {
  for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
    const { screen } = layoutOf(1003, 917, ratio);
    for (const offset of [screen.left, screen.top]) {
      assert.ok(Math.abs(offset * ratio - Math.round(offset * ratio)) < 1e-6, `${offset} at ${ratio}`);
    }
  }
});

test('an upright window is told where turning it gives a larger screen', () => {
  assert.equal(layoutOf(390, 844, 3).turn, true);
  assert.equal(layoutOf(844, 390, 3).turn, false, 'on its side already');
  assert.equal(layoutOf(1280, 900, 1).turn, false, 'a desktop window');
  assert.equal(layoutOf(800, 900, 1).turn, false, 'an upright window that turning gives no more');
});

test('the canvas is never drawn larger than the browser keeps, however the screen is fitted', () => {
  assert.equal(fitScreen(7500, 4800, 3).scale, kMaxScale);
  assert.equal(fitScreen(7500, 4800, 3, 24).scale, 24, 'the limit once a canvas was not given back');
  const huge = fitScreen(1e5, 1e5, 1);
  assert.equal(huge.scale, kMaxScale);
  assert.ok(huge.width <= 1e5);
  assert.deepEqual(fitScreen(0, 0, 1), { scale: 1, width: 0, height: 0, sharp: false }, 'no room at all');
});

// --- the palettes --------------------------------------------------------------------------

test('high contrast gives every pair of colours at 7:1 or more; the PC palette stays as it is', () => {
  assert.ok(Math.abs(contrastRatio(kPalette[1], kPalette[2]) - 4.27) < 0.01, 'the PC blue on green is 4.27:1');
  assert.deepEqual(attributeColours('pc', 0x21), { foreground: kPalette[1], background: kPalette[2] });
  // Every attribute a program can show, not only those this one does (21h for its page, 07h,
  // 70h and 0Fh among the others).
  for (let attribute = 0; attribute < 256; attribute++) {
    const { foreground, background } = attributeColours('contrast', attribute);
    const pc = attributeColours('pc', attribute);
    if (pc.foreground === pc.background) {
      assert.equal(foreground, background, `${attribute.toString(16)}: a character unseen stays unseen`);
      continue;
    }
    assert.ok(contrastRatio(foreground, background) >= 7, `${attribute.toString(16)}`);
  }
  // Reverse video stays reverse: the PC's lighter colour is the white one.
  assert.deepEqual(attributeColours('contrast', 0x07), { foreground: 0xFFFFFF, background: 0x000000 });
  assert.deepEqual(attributeColours('contrast', 0x70), { foreground: 0x000000, background: 0xFFFFFF });
  assert.deepEqual(attributeColours('contrast', 0x21), { foreground: 0x000000, background: 0xFFFFFF });
  assert.deepEqual(attributeColours('contrast', 0xA1), attributeColours('contrast', 0x21), 'blinking aside');
});

// --- the page in one file ------------------------------------------------------------------

const { onePage, renameImports } = await import(new URL('../../src/platform/web/tools/packPage.mjs', import.meta.url).href);

test('the page in one file names its modules through the import map and holds its assets', () => {
  assert.equal(renameImports("import { a } from './a.js';\nimport b from \"./b.js\";\nimport './c.js';\nawait import('./d.js');\nimport x from 'bare';"),
    "import { a } from 'rootfind/a.js';\nimport b from \"rootfind/b.js\";\nimport 'rootfind/c.js';\nawait import('rootfind/d.js');\nimport x from 'bare';");
  const html = '<!DOCTYPE html>\n<html>\n<head>\n<link rel="modulepreload" href="a.js">\n<link rel="preload" href="font.bin" as="fetch" crossorigin>\n'
    + '<link rel="stylesheet" href="look.css">\n<script type="module" src="main.js"></script>\n</head>\n<body data-program="./program.js">\n</body>\n</html>\n';
  const page = onePage(html, { 'main.js': "import './a.js'; // </script> inside\n", 'a.js': 'export {};' },
    { 'font.bin': Buffer.from([0, 1, 255]) }, 'licence -- text', { 'look.css': 'p { color: red; } /* </style> */\n' });
  assert.ok(!page.includes('rel="stylesheet"'), 'no stylesheet to fetch');
  assert.ok(page.includes('<style>\np { color: red; } /* <\\/style> */\n</style>'), 'the stylesheet in the page');
  assert.ok(!page.includes('modulepreload') && !page.includes('rel="preload"'), 'nothing to fetch');
  assert.ok(page.includes('body data-program="rootfind/program.js"'));
  assert.ok(page.includes('<script type="application/octet-stream" id="asset-font.bin">AAH/</script>'));
  assert.ok(page.includes("<script type=\"module\">import 'rootfind/main.js';</script>"));
  assert.ok(page.includes('<!--\nlicence - - text\n-->\n<html>'), 'the licence as a comment that a -- does not end');
  const map = JSON.parse(page.match(/<script type="importmap">(.*?)<\/script>/s)[1]);
  const source = (name) => Buffer.from(map.imports[`rootfind/${name}`].split(',')[1], 'base64').toString();
  assert.equal(source('main.js'), "import 'rootfind/a.js'; // </script> inside\n");
  assert.equal(source('a.js'), 'export {};');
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
  mirror.present(pageOf(['', ' Enter a value for a =  ']), { row: 1, column: 23, start: 7, stop: 7, lines: 8 });
  assert.equal(rows.children.length, 25);
  assert.deepEqual(rows.children.slice(0, 3).map((r) => r.textContent), ['', 'Enter a value for a =', '']);
  assert.equal(cursor.textContent, 'Cursor at row 2, column 24');
  assert.deepEqual(live.children.map((p) => p.textContent), ['Enter a value for a =']);
  for (let i = 0; i < kAnnouncementsKept + 5; i++) mirror.present(pageOf([`line ${i}`]), { start: 0x20 });
  assert.equal(live.childElementCount, kAnnouncementsKept, 'the oldest announcements are taken out');
  assert.equal(live.children.at(-1).textContent, `line ${kAnnouncementsKept + 4}`);
  assert.deepEqual(rowsOf(pageOf(['ab  '])).slice(0, 2), ['ab', '']);
});
