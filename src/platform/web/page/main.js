// Starts the page: the font, the screen fitted to the window, the keyboard, the text field
// of touch devices, the on-screen keys, copying, the screen reader's mirror, the controls
// (high contrast, full screen), the bridge on globalThis.rootfindPage, then the program named
// by <body data-program>: a module whose default export runs one run on the bridge and
// resolves to its exit code.

import { assetBytes } from './assets.js';
import { PageBridge } from './bridge.js';
import { kCharacterKeys } from './keytables.js';
import { listenForKeys } from './keyboard.js';
import { arrange } from './layout.js';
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

// The keys go to the screen (the canvas) or, once a finger has tapped it, to the visually
// hidden text field that brings up the system keyboard; the screen shows it has them either
// way.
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

// The keys: key events on the screen and on the text field (the page takes a copy of the
// selection and the way out of the screen first), the field's edits, a paste given anywhere on
// the page, and the help line's buttons for the keys the browser keeps. Returns the copying's
// pieces.
function startKeys(page, screen, focus, field) {
  const canvas = screen.canvas;
  const copying = startCopying(canvas, screen, (pointerType) => focus.focus(pointerType));
  const intercept = (event) => {
    if (isFocusOut(event)) {
      focusNextControl(field);
      return true;
    }
    return copying.intercept(event);
  };
  for (const target of [canvas, field]) listenForKeys(target, (key) => page.pushKey(key), (text) => page.pushText(text), intercept);
  listenForTyping(field, (key) => page.pushKey(key), (text) => page.pushText(text));
  document.addEventListener('paste', (event) => {
    if (!focus.holds(event.target)) canvas.dispatchEvent(new ClipboardEvent('paste', { clipboardData: event.clipboardData }));
  });
  for (const button of document.querySelectorAll('[data-key]')) {
    button.addEventListener('click', () => {
      page.pushKey(kKeyButtons[button.dataset.key]);
      focus.focus();
    });
  }
  return copying;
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
  page.onPresent = (cells, cursor) => mirror.present(cells, cursor);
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

// The window as it is now: the visual viewport where the browser has one (its size is the
// real one from the first layout on, where innerWidth may still be a phone's default 980),
// taken at a zoom of 1 so that pinching in does not shrink the screen.
function viewportSize() {
  const viewport = window.visualViewport;
  const zoom = viewport && viewport.scale > 0 ? viewport.scale : 1;
  const width = viewport ? viewport.width * zoom : document.documentElement.clientWidth || window.innerWidth;
  const height = viewport ? viewport.height * zoom : document.documentElement.clientHeight || window.innerHeight;
  return { width, height, devicePixelRatio: window.devicePixelRatio || 1 };
}

// The screen and the bar placed by the layout, and placed again whenever the window, the
// pixel density or the bar's own size changes (a rotation, full screen, the on-screen keys or a
// line shown in it). The bar holds every control the page shows (the on-screen keys, the
// tools, the help, full screen and high contrast, the line about turning a phone), so the
// layout counts them all. The canvas and the selection's overlay share one box, placed here.
// Returns the function that fits again.
function fitToWindow(screen, focus) {
  const box = document.getElementById('screen-box'), bar = document.getElementById('bar');
  const turn = document.getElementById('turn'), help = document.getElementById('help');
  let placed = false;
  // The bar's sizes as it is now, whole (no height of an earlier fit's holding it back):
  // beside the screen, under it, and under it with the help folded away.
  const measure = (width) => {
    const wasFolded = bar.classList.contains('folded');
    bar.style.maxHeight = '';
    bar.classList.remove('folded');
    bar.classList.add('beside');
    bar.style.width = '';
    const barBeside = bar.offsetWidth;
    bar.classList.remove('beside');
    bar.style.width = `${width}px`;
    const barBelow = bar.offsetHeight;
    bar.classList.add('folded');
    const barFolded = bar.offsetHeight;
    bar.classList.toggle('folded', wasFolded);
    return { barBelow, barBeside, barFolded };
  };
  const fit = () => {
    const viewport = viewportSize();
    let layout = arrange(viewport, measure(viewport.width), screen.maxScale);
    // The line about turning the phone (only where the screen is one held in the hand) takes
    // room in the bar.
    const showTurn = layout.turn && isTouchDevice();
    if (showTurn === turn.hidden) {
      turn.hidden = !showTurn;
      layout = arrange(viewport, measure(viewport.width), screen.maxScale);
    }
    const { screen: at, bar: barAt, place } = layout;
    screen.size(at);
    box.style.left = `${at.left}px`;
    box.style.top = `${at.top}px`;
    bar.classList.toggle('beside', place === 'beside');
    bar.classList.toggle('folded', layout.folded);
    bar.style.left = `${barAt.left}px`;
    bar.style.top = `${barAt.top}px`;
    bar.style.width = place === 'beside' ? '' : `${barAt.width}px`;
    bar.style.maxHeight = `${Math.max(0, viewport.height - barAt.top)}px`;
    // The help, shown from the folded bar, over the bottom of the screen, just above the bar.
    help.style.bottom = `${Math.max(0, viewport.height - barAt.top)}px`;
    placed = true;
  };
  // A change of pixel density is a media query that no longer holds: watched anew each time.
  const watchDensity = () => {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener?.('change', () => { fit(); watchDensity(); }, { once: true });
  };
  watchDensity();
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  window.visualViewport?.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  // The bar's size changes with what it shows; only a change of the layout itself fits again.
  if (globalThis.ResizeObserver) {
    let last = '';
    new ResizeObserver(() => {
      const size = `${bar.offsetWidth}x${bar.offsetHeight}`;
      if (size !== last && placed) { last = size; fit(); }
    }).observe(bar);
  }
  screen.onShrink = fit;
  // A click on the black around the screen gives the screen the focus, as a click on it does.
  document.getElementById('stage').addEventListener('mousedown', (event) => {
    if (event.target !== screen.canvas) {
      event.preventDefault();
      focus.focus();
    }
  });
  fit();
  return fit;
}

// "Help" shows the help over the screen where the bar folds it away, and hides it again.
function helpControl(focus) {
  const bar = document.getElementById('bar'), button = document.getElementById('show-help');
  button.addEventListener('click', () => {
    const open = !bar.classList.contains('help-open');
    bar.classList.toggle('help-open', open);
    button.setAttribute('aria-expanded', String(open));
    focus.focus();
  });
}

// The high-contrast palette, switched by its control and remembered (where the page may keep
// anything: a sandboxed frame may not).
const kPaletteKey = 'rootfind-palette';
function contrastControl(screen, focus) {
  const button = document.getElementById('contrast');
  const show = (name) => {
    screen.setPalette(name);
    button.setAttribute('aria-pressed', String(name === 'contrast'));
    document.documentElement.classList.toggle('contrast', name === 'contrast');
  };
  let saved = null;
  try { saved = localStorage.getItem(kPaletteKey); } catch (e) { /* nothing kept */ }
  show(saved === 'contrast' ? 'contrast' : 'pc');
  button.addEventListener('click', () => {
    const name = screen.palette === 'contrast' ? 'pc' : 'contrast';
    show(name);
    try { localStorage.setItem(kPaletteKey, name); } catch (e) { /* not kept */ }
    focus.focus();
  });
}

// Full screen, with the keys the browser keeps for itself given to the page while it lasts
// (Keyboard Lock, where the browser has it): Ctrl-W, Ctrl-N, Ctrl-T and Esc reach the program.
const kLockedKeys = ['KeyW', 'KeyN', 'KeyT', 'Escape'];
function fullscreenControl(focus) {
  const button = document.getElementById('fullscreen');
  const root = document.documentElement;
  if (!root.requestFullscreen || document.fullscreenEnabled === false) {
    button.hidden = true;
    return;
  }
  button.addEventListener('click', async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await root.requestFullscreen({ navigationUI: 'hide' });
    } catch (e) { /* refused: the page stays as it is */ }
    focus.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement !== null;
    button.setAttribute('aria-pressed', String(full));
    if (full) navigator.keyboard?.lock?.(kLockedKeys).catch(() => {});
    else navigator.keyboard?.unlock?.();
  });
}

async function start() {
  const canvas = document.getElementById('screen');
  const font = await assetBytes('font.bin');
  const screen = new Screen(canvas, font);
  const end = endArea(document.getElementById('end'));
  const page = new PageBridge(screen, end);
  globalThis.rootfindPage = page;

  const field = document.getElementById('typing');
  const focus = screenFocus(canvas, field);
  startOnScreenKeys(page, focus);
  fitToWindow(screen, focus);
  helpControl(focus);
  contrastControl(screen, focus);
  fullscreenControl(focus);
  const { selection } = startKeys(page, screen, focus, field);
  globalThis.rootfindMirror = startMirror(page);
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
