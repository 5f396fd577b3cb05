// The keyboard: a KeyboardEvent to the code the PC keyboard firmware gives for the same key
// (character code | scan code << 8). The physical key (KeyboardEvent.code) gives the scan
// code, so every layout works; the character typed (KeyboardEvent.key) gives the character
// code in code page 437, and characters outside it give nothing. Shift, Ctrl and Alt take
// the codes of the program's own tables (keytables.js, made at build time).

import { kCharacterKeys, kLineEndParts, kNamedKeys, kTypedCodes } from './keytables.js';

export const kCtrlBreak = 0x0000;
export const kEnter = 0x0D | 0x1C << 8;
export const kTab = 0x09 | 0x0F << 8;

// The key a physical key is on the US layout, by the character it types unshifted.
const kPhysical = (() => {
  const map = { Space: ' ', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/', IntlBackslash: '\\' };
  for (let c = 0; c < 26; c++) map[`Key${String.fromCharCode(65 + c)}`] = String.fromCharCode(97 + c);
  for (let d = 0; d < 10; d++) map[`Digit${d}`] = String(d);
  return map;
})();

// The numeric keypad's own scan codes (IBM PC/AT keyboard, scan code set 1).
const kKeypadScan = { Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B,
  Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51,
  Numpad0: 0x52, NumpadDecimal: 0x53, NumpadMultiply: 0x37, NumpadDivide: 0x35 };

// Shift 1, Alt 2, Ctrl 4: the index into a key's row of codes.
function modifierIndex(event) {
  return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
}

function scanOfPhysical(code) {
  if (code in kKeypadScan) return kKeypadScan[code];
  const us = kPhysical[code];
  return us === undefined ? 0 : kCharacterKeys[us][0] >> 8;
}

// A typed character as the firmware gives it: its code and the physical key's scan code.
function typedCode(character, physical) {
  const code = kTypedCodes.get(character.codePointAt(0));
  if (code === undefined) return -1;
  return code | scanOfPhysical(physical) << 8;
}

// The PC code of a key event: a number (character | scan << 8); -1 for a key of the PC's
// that gives nothing in this state (kept from the browser all the same); undefined for what
// is no PC key (modifiers alone, keys the page leaves to the browser).
export function pcKeyOf(event) {
  if (event.isComposing || event.metaKey) return undefined;  // the system's own shortcuts
  // An on-screen keyboard or an input method says nothing of its key here: its text comes as
  // input to the text field (touch.js), and is typed from there, once.
  if (isFromInputMethod(event)) return undefined;
  if (event.ctrlKey && (event.code === 'Pause' || event.key === 'Pause' || event.key === 'Cancel')) return kCtrlBreak;
  if (isPaste(event)) return undefined;
  const altGraph = event.getModifierState ? event.getModifierState('AltGraph') : false;
  const named = kNamedKeys[event.key];
  if (named) return named[altGraph ? 0 : modifierIndex(event)];
  if ([...event.key].length !== 1) return undefined;
  if (altGraph || (!event.ctrlKey && !event.altKey)) return typedCode(event.key, event.code);
  // Ctrl and Alt work on the key, as the firmware does on its scan code; a letter is the
  // letter the layout puts there, as a keyboard driver's tables make it on the PC.
  let us = /^[A-Za-z]$/.test(event.key) ? event.key.toLowerCase() : kPhysical[event.code];
  if (us === undefined && /^[ -~]$/.test(event.key)) us = event.key.toLowerCase();
  const row = us === undefined ? undefined : kCharacterKeys[us];
  return row === undefined ? -1 : row[modifierIndex(event)];
}

// A key event of a virtual keyboard or an input method: keyCode 229, key "Unidentified" or
// "Process".
export function isFromInputMethod(event) {
  return event.keyCode === 229 || event.key === 'Unidentified' || event.key === 'Process';
}

// Ctrl-V and Shift-Insert paste: the browser's paste event then types the text.
export function isPaste(event) {
  return (event.ctrlKey && !event.altKey && event.code === 'KeyV') || (event.shiftKey && event.key === 'Insert');
}

// The key that types a character of pasted text, or undefined for none: a line end (the
// program's rule, kLineEndParts: CR, LF or CR LF, so an LF after a CR gives nothing) is Enter,
// a tab is Tab, other control characters and characters outside code page 437 give nothing.
function keyOfPastedCharacter(character, afterCr) {
  const lineEnd = kLineEndParts[character];
  if (lineEnd !== undefined) return lineEnd[afterCr ? 1 : 0] === 'end' ? kEnter : undefined;
  if (character === '\t') return kTab;
  if (/^[ -~]$/.test(character)) {
    // A capital is its letter's key with Shift.
    const capital = /[A-Z]/.test(character);
    return kCharacterKeys[capital ? character.toLowerCase() : character][capital ? 1 : 0];
  }
  if (character < ' ') return undefined;
  const code = typedCode(character, '');
  return code >= 0 ? code : undefined;
}

// Pasted text typed key by key as it is read: the text is kept as it came, and each key is
// made when the one before it has been taken, so a paste of any length costs its text alone.
export class TextKeys {
  constructor(text) {
    this.text = text;
    this.at = 0;            // the next character of the text
    this.afterCr = false;   // the character before it was a CR
    this.key = undefined;   // the next key, once made
  }

  // The next key without taking it; undefined when the text gives no more.
  peek() {
    while (this.key === undefined && this.at < this.text.length) {
      const character = String.fromCodePoint(this.text.codePointAt(this.at));
      this.at += character.length;
      this.key = keyOfPastedCharacter(character, this.afterCr);
      this.afterCr = character === '\r';
    }
    return this.key;
  }

  take() {
    const key = this.peek();
    this.key = undefined;
    return key;
  }
}

// Pasted text as the keys that type it, all at once.
export function pcKeysOfText(text) {
  const keys = [];
  const typing = new TextKeys(text);
  for (let key = typing.take(); key !== undefined; key = typing.take()) keys.push(key);
  return keys;
}

// Sends every PC key typed on target to onKey and the text of every paste to onText; the keys
// the page keeps from the browser (Backspace, Tab, the arrows, the function keys, Ctrl with a
// letter) are kept. intercept(event), when given, sees every key first and takes it from the
// program by returning true (a copy of the selection, the way out of the screen).
export function listenForKeys(target, onKey, onText, intercept = () => false) {
  target.addEventListener('keydown', (event) => {
    if (intercept(event)) {
      event.preventDefault();
      return;
    }
    const key = pcKeyOf(event);
    if (key === undefined) return;
    event.preventDefault();
    if (key >= 0) onKey(key, event);
  });
  target.addEventListener('paste', (event) => {
    event.preventDefault();
    const text = event.clipboardData ? event.clipboardData.getData('text') : '';
    if (text) onText(text, event);
  });
}
