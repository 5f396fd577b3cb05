// Starts the page: the font, the screen fitted to the window, the keyboard, the bridge on
// globalThis.rootfindPage, then the program named by <body data-program>: a module whose
// default export runs one run on the bridge and resolves to its exit code.

import { PageBridge } from './bridge.js';
import { kCharacterKeys } from './keytables.js';
import { listenForKeys } from './keyboard.js';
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

async function start() {
  const canvas = document.getElementById('screen');
  const font = new Uint8Array(await (await fetch('font.bin')).arrayBuffer());
  const screen = new Screen(canvas, font);
  const end = endArea(document.getElementById('end'));
  const page = new PageBridge(screen, end);
  globalThis.rootfindPage = page;

  const fit = () => {
    const reserved = document.getElementById('below').offsetHeight + 16;
    screen.fit(window.innerWidth - 16, window.innerHeight - reserved, window.devicePixelRatio);
  };
  fit();
  window.addEventListener('resize', fit);
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener?.('change', fit);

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
