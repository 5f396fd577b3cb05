// Starts the page: the font, the screen fitted to the window, the keyboard, the controls
// (high contrast, full screen), the bridge on globalThis.rootfindPage, then the program named
// by <body data-program>: a module whose default export runs one run on the bridge and
// resolves to its exit code.

import { assetBytes } from './assets.js';
import { PageBridge } from './bridge.js';
import { kCharacterKeys } from './keytables.js';
import { listenForKeys } from './keyboard.js';
import { arrange } from './layout.js';
import { Screen } from './screen.js';

const kKeyButtons = {
  'ctrl-t': kCharacterKeys.t[4],
  'ctrl-w': kCharacterKeys.w[4],
  'ctrl-n': kCharacterKeys.n[4],
  'ctrl-v': kCharacterKeys.v[4],
  'ctrl-break': 0,
};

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

function handheld() {
  return matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

// The screen and the bar placed by the layout, and placed again whenever the window, the
// pixel density or the bar's own size changes (a rotation, full screen, a line shown in it).
// Returns the function that fits again.
function fitToWindow(screen) {
  const canvas = screen.canvas, bar = document.getElementById('bar'), turn = document.getElementById('turn');
  let placed = false;
  const measure = (width) => {
    bar.classList.add('beside');
    bar.style.width = '';
    const barBeside = bar.offsetWidth;
    bar.classList.remove('beside');
    bar.style.width = `${width}px`;
    return { barBelow: bar.offsetHeight, barBeside };
  };
  const fit = () => {
    const viewport = viewportSize();
    let layout = arrange(viewport, measure(viewport.width), screen.maxScale);
    // The line about turning the phone (only where the screen is one held in the hand) takes
    // room in the bar.
    const showTurn = layout.turn && handheld();
    if (showTurn === turn.hidden) {
      turn.hidden = !showTurn;
      layout = arrange(viewport, measure(viewport.width), screen.maxScale);
    }
    const { screen: at, bar: barAt, place } = layout;
    screen.size(at);
    canvas.style.left = `${at.left}px`;
    canvas.style.top = `${at.top}px`;
    bar.classList.toggle('beside', place === 'beside');
    bar.style.left = `${barAt.left}px`;
    bar.style.top = `${barAt.top}px`;
    bar.style.width = place === 'beside' ? '' : `${barAt.width}px`;
    bar.style.maxHeight = `${Math.max(0, viewport.height - barAt.top)}px`;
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
    if (event.target !== canvas) {
      event.preventDefault();
      canvas.focus();
    }
  });
  fit();
  return fit;
}

// The high-contrast palette, switched by its control and remembered (where the page may keep
// anything: a sandboxed frame may not).
const kPaletteKey = 'rootfind-palette';
function contrastControl(screen) {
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
    screen.canvas.focus();
  });
}

// Full screen, with the keys the browser keeps for itself given to the page while it lasts
// (Keyboard Lock, where the browser has it): Ctrl-W, Ctrl-N, Ctrl-T and Esc reach the program.
const kLockedKeys = ['KeyW', 'KeyN', 'KeyT', 'Escape'];
function fullscreenControl(canvas) {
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
    canvas.focus();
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

  fitToWindow(screen);
  contrastControl(screen);
  fullscreenControl(canvas);

  listenForKeys(canvas, (key) => page.pushKey(key), (text) => page.pushText(text));
  document.addEventListener('paste', (event) => {
    if (event.target !== canvas) canvas.dispatchEvent(new ClipboardEvent('paste', { clipboardData: event.clipboardData }));
  });
  canvas.addEventListener('mousedown', () => canvas.focus());
  for (const button of document.querySelectorAll('[data-key]')) {
    button.addEventListener('click', () => {
      page.pushKey(kKeyButtons[button.dataset.key]);
      canvas.focus();
    });
  }
  canvas.focus();

  // Every run starts with an empty keyboard: what was given after the last one ended is gone.
  const run = async () => {
    page.startRun();
    end.hide();
    document.getElementById('message').textContent = '';
    canvas.focus();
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
