// Typing without a keyboard of the PC's: a visually hidden text field that holds the focus on
// a touch device, so that the system's on-screen keyboard comes up and input methods and
// dictation work. What they give arrives as edits of the field (beforeinput, input), whatever
// their key events say (keyCode 229, key "Unidentified": keyboard.js leaves those alone), and
// is typed as keys through the program's own code page 437 and key tables, each once. The
// field is kept empty: every edit is taken from it as it comes.

import { kNamedKeys } from './keytables.js';
import { kEnter } from './keyboard.js';

export const kBackspace = kNamedKeys.Backspace[0];
export const kDelete = kNamedKeys.Delete[0];

// What an edit of the field types: { text } (its characters as keys, as a paste types them),
// { key } (one key), or null for an edit that is no key of the PC's (undo, formatting, a
// word deleted at once, a correction of a word: its text was typed already).
export function typingOf(inputType, data) {
  switch (inputType) {
    case 'insertText':
    case 'insertFromPaste':
    case 'insertFromDrop':
      return data ? { text: data } : null;
    case 'insertLineBreak':
    case 'insertParagraph':
      return { key: kEnter };
    case 'deleteContentBackward':
      return { key: kBackspace };
    case 'deleteContentForward':
      return { key: kDelete };
    default:
      return null;
  }
}

function dataOf(event) {
  if (event.data) return event.data;
  return event.dataTransfer ? event.dataTransfer.getData('text/plain') : '';
}

// Types what is given in the field: onKey(code) for a key, onText(text) for text. An edit the
// page can cancel (beforeinput) is typed and cancelled, so the field stays empty; a
// composition (an input method, dictation, a word the keyboard suggests) is typed as a whole
// when it ends; an edit the browser made before telling (an input event after no cancellable
// beforeinput) is typed from what it left in the field.
export function listenForTyping(field, onKey, onText) {
  let composing = false;
  const give = (typing) => {
    if (!typing) return;
    if (typing.text !== undefined) onText(typing.text);
    else onKey(typing.key);
  };
  field.addEventListener('compositionstart', () => { composing = true; });
  field.addEventListener('compositionend', (event) => {
    composing = false;
    field.value = '';
    if (event.data) onText(event.data);
  });
  field.addEventListener('beforeinput', (event) => {
    if (composing || event.isComposing || !event.cancelable) return;
    const typing = typingOf(event.inputType, dataOf(event));
    if (!typing) return;
    event.preventDefault();
    give(typing);
  });
  field.addEventListener('input', (event) => {
    if (composing || event.isComposing) return;
    const left = field.value;
    field.value = '';
    if (left) {
      onText(left);
    } else {
      const typing = typingOf(event.inputType, '');
      if (typing && typing.key !== undefined) onKey(typing.key);
    }
  });
}

// The system keyboard and the field: a device whose main pointer is a finger, or that has a
// touch screen at all.
export function isTouchDevice(win = globalThis) {
  const coarse = win.matchMedia ? win.matchMedia('(pointer: coarse)').matches : false;
  return coarse || (win.navigator ? win.navigator.maxTouchPoints > 0 : false);
}
