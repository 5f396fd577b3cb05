// A stand-in for the program, for the page's tests: it calls the bridge as the web host will
// (present, waitForKey, readKey) and records every key it reads. Its page shows what the
// tests look at in the pixels:
//   row 0   "Hello" in blue on green (attribute 21h), the rest of the page blank in 21h
//   row 2   column 0 a full block 21h (blue), column 1 blank 21h (green), column 2 a blinking
//           full block A1h, column 3 'A' in 21h
//   row 3   columns 0-15 a full block in each of the sixteen colours on black
//   row 4   columns 0-7 a blank on each of the eight backgrounds
//   row 6   typed characters are echoed from column 0 on; the cursor stands after them
// globalThis.rootfindTest lets a test change the cursor shape and end the run.

const kColumns = 80;
const kRows = 25;

export default async function run(page) {
  const test = globalThis.rootfindTest = globalThis.rootfindTest || { keys: [], runs: 0 };
  test.runs++;
  test.keys = [];
  const cells = new Uint8Array(kColumns * kRows * 2);
  const put = (row, column, code, attribute) => {
    cells[(row * kColumns + column) * 2] = code;
    cells[(row * kColumns + column) * 2 + 1] = attribute;
  };
  for (let r = 0; r < kRows; r++) for (let c = 0; c < kColumns; c++) put(r, c, 0x20, 0x21);
  [...'Hello'].forEach((ch, i) => put(0, i, ch.charCodeAt(0), 0x21));
  put(2, 0, 0xDB, 0x21);
  put(2, 2, 0xDB, 0xA1);
  put(2, 3, 0x41, 0x21);
  for (let colour = 0; colour < 16; colour++) put(3, colour, 0xDB, colour);
  for (let colour = 0; colour < 8; colour++) put(4, colour, 0x20, colour << 4);

  let column = 0;
  let shape = { start: 7, stop: 7 };  // the overwrite cursor: the bottom line of an 8-line cell
  const show = () => page.present(cells, { row: 6, column, ...shape, lines: 8 });
  test.setCursor = (start, stop) => { shape = { start, stop }; show(); };
  let finish;
  const ended = new Promise((resolve) => { finish = resolve; });
  test.end = (exitCode) => finish(exitCode);
  show();

  for (;;) {
    const outcome = await Promise.race([page.waitForKey(-1), ended.then((code) => ({ code }))]);
    if (typeof outcome === 'object') return outcome.code;
    for (let key; (key = page.readKey()) >= 0;) {
      test.keys.push(key);
      const character = key & 0xFF;
      if (character >= 0x20 && column < kColumns - 1) put(6, column++, character, 0x21);
    }
    show();
  }
}
