// The keys a phone's keyboard lacks, and those the browser keeps for itself, as buttons under
// the screen: each gives the code its PC key gives (character | scan << 8; Ctrl-Break 0) and
// is named by what it does in the program's line entry. They work with a mouse, a finger and
// the keyboard alike; pressing one leaves the focus where it was (the text field keeps the
// system keyboard up).

import { kCharacterKeys, kNamedKeys } from './keytables.js';

// [id, what the button shows, its name: the key and what it does, the code]
export const kOnScreenKeys = [
  ['esc', 'Esc', 'Esc: erase the line', kNamedKeys.Escape[0]],
  ['tab', 'Tab', 'Tab: blanks to the next tab stop', kNamedKeys.Tab[0]],
  ['left', '\u2190', 'Left arrow: caret left', kNamedKeys.ArrowLeft[0]],
  ['right', '\u2192', 'Right arrow: caret right', kNamedKeys.ArrowRight[0]],
  ['home', 'Home', 'Home: caret to the start of the line', kNamedKeys.Home[0]],
  ['end', 'End', "End: caret to the line's end", kNamedKeys.End[0]],
  ['ins', 'Ins', 'Ins: insert or overwrite', kNamedKeys.Insert[0]],
  ['del', 'Del', 'Del: delete the character under the caret', kNamedKeys.Delete[0]],
  ['enter', 'Enter', 'Enter: end the entry', kNamedKeys.Enter[0]],
  ['ctrl-break', 'Ctrl-Break', 'Ctrl-Break: stop the program', 0],
  ['ctrl-t', 'Ctrl-T', 'Ctrl-T: show or hide the key line', kCharacterKeys.t[4]],
  ['ctrl-w', 'Ctrl-W', 'Ctrl-W: type character 17h, \u21A8', kCharacterKeys.w[4]],
  ['ctrl-n', 'Ctrl-N', "Ctrl-N: caret to the line's end", kCharacterKeys.n[4]],
];

// Fills container with the buttons; a press calls onKey(code), then afterKey().
export function makeOnScreenKeys(container, onKey, afterKey = () => {}) {
  const doc = container.ownerDocument;
  for (const [id, shown, name, code] of kOnScreenKeys) {
    const button = doc.createElement('button');
    button.type = 'button';
    button.dataset.onscreenKey = id;
    button.textContent = shown;
    button.setAttribute('aria-label', name);
    button.title = name;
    // The focus stays in the screen or the text field: the system keyboard stays up.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      onKey(code);
      afterKey();
    });
    container.append(button);
  }
}

// The row shown or hidden by its control (aria-expanded says which).
export function showOnScreenKeys(row, control, shown) {
  row.hidden = !shown;
  control.setAttribute('aria-expanded', String(shown));
}
