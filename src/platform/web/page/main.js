// Starts the page: the font, the screen fitted to the window, the keyboard, the text field
// of touch devices, the on-screen keys, copying, the screen reader's mirror, the bridge on
// globalThis.rootfindPage, then the program named by <body data-program>: a module whose
// default export runs one run on the bridge and resolves to its exit code.

import { PageBridge } from './bridge.js';
import { kCharacterKeys } from './keytables.js';
import { listenForKeys } from './keyboard.js';
import { ScreenMirror } from './mirror.js';
import { makeOnScreenKeys, showOnScreenKeys } from './onscreenkeys.js';
import { Screen } from './screen.js';
import { ScreenSelection, copyText, screenText } from './selection.js';
import { isTouchDevice, listenForTyping } from './touch.js';

const kKeyButtons = {
  'ctrl-t': kCharacterKeys.t[4],
  'ctrl-w': kCharacterKeys.w[4],
  'ctrl-n': kCharacterKeys.n[4],
  'ctrl-break': 0,
};

// The keys go to the screen (the canvas) or, once a finger has tapped it, to the text field
// over it that brings up the system keyboard; the screen shows it has them either way.
function screenFocus(canvas, field) {
  let touching = false;
  const show = () => canvas.classList.toggle('has-keys', document.activeElement === canvas || document.activeElement === field);
  canvas.addEventListener('focus', show);
  canvas.addEventListener('blur', show);
  field.addEventListener('focus', show);
  field.addEventListener('blur', show);
  return {
    focus(pointerType) {
      if (pointerType !== undefined) touching = pointerType !== 'mouse';
      (touching ? field : canvas).focus({ preventScroll: true });
    },
    holds(element) { return element === canvas || element === field; },
  };
}

// Ctrl+Alt+O moves the focus from the screen to the next control after it: Tab and Esc are
// the program's keys.
function isFocusOut(event) {
  const altGraph = event.getModifierState ? event.getModifierState('AltGraph') : false;
  return event.ctrlKey && event.altKey && !altGraph && !event.shiftKey && event.code === 'KeyO';
}

function focusNextControl(after) {
  const controls = [...document.querySelectorAll('button, [href], input, select, textarea, [tabindex]')]
    .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0);
  const next = controls.find((e) => after.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING);
  if (next) next.focus();
}

// With cells chosen, Ctrl-C and Ctrl-Insert copy them (and the choice is cleared); without,
// they are the program's keys (Ctrl-C is Break).
function isCopy(event) {
  return event.ctrlKey && !event.altKey && !event.metaKey && (event.code === 'KeyC' || event.key === 'Insert');
}

function copyStatus(text) {
  const status = document.getElementById('copy-status');
  status.textContent = text;
  clearTimeout(copyStatus.timer);
  copyStatus.timer = setTimeout(() => { status.textContent = ''; }, 3000);
}

// Copying: a drag on the screen chooses cells, Ctrl-C, Ctrl-Insert or "Copy selection" (for a
// finger, which has no Ctrl-C) copy them; "Copy screen" copies the page.
function startCopying(canvas, screen, onTap) {
  const copySelection = document.getElementById('copy-selection');
  const selection = new ScreenSelection(canvas, document.getElementById('selection'), onTap,
    (active) => { copySelection.hidden = !active; });
  const copy = async (text, what) => copyStatus(await copyText(text) ? `${what} copied.` : 'Nothing copied: the browser refused.');
  const copyChosen = () => {
    if (!selection.active) return;
    const text = selection.text(screen.cells);
    selection.clear();
    copy(text, 'The selection');
  };
  document.getElementById('copy-screen').addEventListener('click', () => copy(screenText(screen.cells), 'The screen'));
  copySelection.addEventListener('pointerdown', (event) => event.preventDefault());
  copySelection.addEventListener('click', copyChosen);
  // A finger's tap just after the long press that chose the cells may give no click (the
  // browser takes the two for a double tap): the tap itself copies.
  copySelection.addEventListener('pointerup', (event) => { if (event.pointerType !== 'mouse') copyChosen(); });
  const intercept = (event) => {
    if (!selection.active || !isCopy(event)) return false;
    copyChosen();
    return true;
  };
  // The browser's own copy (its menu, Cmd-C on a Mac) copies the chosen cells too.
  document.addEventListener('copy', (event) => {
    if (!selection.active) return;
    event.clipboardData.setData('text/plain', selection.text(screen.cells));
    event.preventDefault();
    selection.clear();
    copyStatus('The selection copied.');
  });
  return { selection, intercept };
}

function startOnScreenKeys(page, focus) {
  const row = document.getElementById('keys-row');
  const control = document.getElementById('show-keys');
  makeOnScreenKeys(row, (code) => page.pushKey(code), () => focus.focus());
  showOnScreenKeys(row, control, isTouchDevice());
  control.addEventListener('click', () => showOnScreenKeys(row, control, row.hidden));
}

function startMirror(page) {
  const mirror = new ScreenMirror(document.getElementById('mirror-rows'), document.getElementById('announce'),
    document.getElementById('mirror-cursor'));
  page.onPresent = (cells, cursor) => mirror.update(cells, cursor);
  return mirror;
}

function endArea(element) {
  return {
    show(exitCode) {
      element.querySelector('.exit-code').textContent = String(exitCode);
      element.hidden = false;
      element.querySelector('button').focus();
    },
    hide() { element.hidden = true; },
  };
}

async function start() {
  const canvas = document.getElementById('screen');
  const font = new Uint8Array(await (await fetch('font.bin')).arrayBuffer());
  const screen = new Screen(canvas, font);
  const end = endArea(document.getElementById('end'));
  const page = new PageBridge(screen, end);
  globalThis.rootfindPage = page;

  const fit = () => {
    const reserved = document.getElementById('below').offsetHeight + document.getElementById('touch-controls').offsetHeight + 16;
    screen.fit(window.innerWidth - 16, window.innerHeight - reserved, window.devicePixelRatio);
  };
  fit();
  window.addEventListener('resize', fit);
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener?.('change', fit);

  const field = document.getElementById('typing');
  const focus = screenFocus(canvas, field);
  const { intercept: copyKey, selection } = startCopying(canvas, screen, (pointerType) => focus.focus(pointerType));
  const intercept = (event) => {
    if (isFocusOut(event)) {
      focusNextControl(field);
      return true;
    }
    return copyKey(event);
  };
  for (const target of [canvas, field]) listenForKeys(target, (key) => page.pushKey(key), (text) => page.pushText(text), intercept);
  listenForTyping(field, (key) => page.pushKey(key), (text) => page.pushText(text));
  document.addEventListener('paste', (event) => {
    if (!focus.holds(event.target)) canvas.dispatchEvent(new ClipboardEvent('paste', { clipboardData: event.clipboardData }));
  });
  startOnScreenKeys(page, focus);
  globalThis.rootfindMirror = startMirror(page);
  for (const button of document.querySelectorAll('[data-key]')) {
    button.addEventListener('click', () => {
      page.pushKey(kKeyButtons[button.dataset.key]);
      focus.focus();
    });
  }
  focus.focus();

  // Every run starts with an empty keyboard: what was given after the last one ended is gone.
  const run = async () => {
    page.startRun();
    selection.clear();  // cells chosen on the last run's screen
    end.hide();
    document.getElementById('message').textContent = '';
    focus.focus();
    let program;
    try {
      program = (await import(document.body.dataset.program)).default;
    } catch (e) {
      document.getElementById('message').textContent = 'The program is not part of this build.';
      return;
    }
    let exitCode;
    try {
      exitCode = await program(page);
    } catch (e) {
      // A fault of the module itself (not a run-time error, which the program reports on
      // its screen): the screen stays, the fault is told under it.
      document.getElementById('message').textContent = `The program stopped: ${e && e.message ? e.message : e}`;
      exitCode = 'none';
    }
    page.endRun(exitCode);
  };
  document.querySelector('#end button').addEventListener('click', run);
  page.onRunAgain(run);
  await run();
}

start();
