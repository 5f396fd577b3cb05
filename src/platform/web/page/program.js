// The program on the page: main.js calls the default export with the bridge for each run, and
// shows the exit code it resolves to. The WebAssembly is fetched and compiled once; each run
// is a fresh instance of the module (its memory, its start state), started by hand and
// awaited: every wait of the program is a suspension of the module (Asyncify), so the page
// goes on meanwhile.
//
// Standard output and standard error never reach the screen: the page is the console, and
// what the run time writes elsewhere goes to the browser's console at most.
//
// globalThis.rootfindHost is the test hook of the run last started: shownPage() the cells
// (character, attribute) and cursor the host last showed (all zero before its first), as the
// bridge holds them, text(row) one row of it as text.

import { assetResponse } from './assets.js';
import { kPageBytes } from './bridge.js';
import { kPageColumns as kColumns, kPageRows as kRows } from './keytables.js';
import createRootfind from './rootfind.js';

let compiled = null;

function compile() {
  if (!compiled) {
    const response = assetResponse('rootfind.wasm');
    compiled = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
      : response.then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
    compiled.catch(() => { compiled = null; });
  }
  return compiled;
}

function hookOf(page) {
  return {
    shownPage() {
      const shown = page.shownThisRun();
      if (!shown) return { cells: new Array(kPageBytes).fill(0), cursor: { row: 0, column: 0, start: 0, stop: 0, lines: 0 } };
      const { row, column, start, stop, lines } = shown.cursor;
      return { cells: Array.from(shown.cells), cursor: { row, column, start, stop, lines } };
    },
    text(row) {
      const { cells } = this.shownPage();
      let line = '';
      for (let c = 0; c < kColumns; c++) line += String.fromCharCode(cells[(row * kColumns + c) * 2]);
      return line;
    },
    attribute(row, column) {
      return this.shownPage().cells[(row * kColumns + column) * 2 + 1];
    },
    rows: kRows,
  };
}

export default async function run(page) {
  const wasm = await compile();
  const module = await createRootfind({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    locateFile: (name) => name,  // the module is given its WebAssembly, wherever the page is
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  if (globalThis.rootfindPage !== page) globalThis.rootfindPage = page;
  globalThis.rootfindHost = hookOf(page);
  return module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
}
