"""The whole-program scenarios (tests/scenarios/*.scenario), read for the rigs written in Python
(the page in headless Chromium): the steps and checks as the C++ rigs read them; the rig types
the keys and reads its screen its own way."""
import glob
import os
import shlex

FOLDER = os.path.dirname(os.path.abspath(__file__))

KEYS = {'Enter', 'Esc', 'Tab', 'Backspace', 'Left', 'Right', 'Home', 'End', 'Ins', 'Del',
        'Ctrl-Left', 'Ctrl-Right', 'Ctrl-C', 'Ctrl-T'}
COLOURS = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'white']


class Step:
    """One step: kind 'type' (keys: ('text', s) or ('key', name)), 'expect' (checks: one
    moment), 'pause' or 'ends'."""

    def __init__(self, kind):
        self.kind, self.keys, self.checks = kind, [], []


class Screen:
    """What a rig read of its screen: 25 rows of 80 characters, each cell's foreground and
    background (the PC's numbers, None where unknown), the cursor's cell (from 1) and, where
    seen, whether it has the insert shape."""

    def __init__(self, rows, foreground, background, cursor, insert_shape=None):
        self.rows = [row.ljust(80)[:80] for row in rows]
        self.foreground, self.background = foreground, background
        self.cursor, self.insert_shape = cursor, insert_shape


def _colour(words, at):
    bright = 0
    if words[at] == 'bright':
        bright, at = 8, at + 1
    return bright + COLOURS.index(words[at]), at + 1


def _number(word, limit):
    n = int(word)
    if not 1 <= n <= limit:
        raise ValueError(f'not a row or column: {word}')
    return n


def _check(words):
    verb = words[0]
    if verb == 'see':
        return ('see', _number(words[1], 25), _number(words[2], 80), words[3])
    if verb == 'row':
        return ('row', _number(words[1], 25), words[2])
    if verb == 'blank':
        return ('row', _number(words[1], 25), '')
    if verb == 'cursor':
        return ('cursor', _number(words[1], 25), _number(words[2], 80))
    if verb == 'shape':
        if words[1] not in ('line', 'insert'):
            raise ValueError('shape is line or insert')
        return ('shape', words[1] == 'insert')
    if verb == 'colour':
        foreground, at = _colour(words, 3)
        background, _ = _colour(words, at)
        return ('colour', _number(words[1], 25), _number(words[2], 80), foreground, background)
    if verb == 'page':
        foreground, at = _colour(words, 1)
        background, _ = _colour(words, at)
        return ('page', foreground, background)
    raise ValueError(f'no such step: {verb}')


def parse(name, text):
    steps = []
    for number, line in enumerate(text.splitlines(), start=1):
        if not line.strip() or line.startswith('#'):
            continue
        try:
            words = shlex.split(line, posix=True)
            verb = words[0]
            if verb == 'type':
                step = Step('type')
                for word, raw in zip(words[1:], shlex.split(line, posix=False)[1:]):
                    if raw.startswith('"'):
                        step.keys.append(('text', word))
                    elif word in KEYS:
                        step.keys.append(('key', word))
                    else:
                        raise ValueError(f'no such key: {word}')
                steps.append(step)
            elif verb in ('pause', 'ends'):
                steps.append(Step(verb))
            else:
                if not steps or steps[-1].kind != 'expect':
                    steps.append(Step('expect'))
                steps[-1].checks.append(_check(words))
        except (ValueError, IndexError) as e:
            raise ValueError(f'{name}.scenario:{number}: {e}') from e
    return steps


def load_all(folder=FOLDER):
    """Every scenario in the folder, by name, in name order."""
    scenarios = {}
    for path in sorted(glob.glob(os.path.join(folder, '*.scenario'))):
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding='ascii') as f:
            scenarios[name] = parse(name, f.read())
    return scenarios


def _colour_holds(screen, row, column, foreground, background, unknown_blank_holds):
    blank = screen.rows[row][column] == ' '
    cell = row * 80 + column
    if blank and screen.background[cell] is None:
        return unknown_blank_holds
    return screen.background[cell] == background and (blank or screen.foreground[cell] == foreground)


def holds(check, screen):
    kind = check[0]
    if kind == 'see':
        _, row, column, text = check
        return screen.rows[row - 1][column - 1:column - 1 + len(text)] == text
    if kind == 'row':
        return screen.rows[check[1] - 1] == check[2].ljust(80)
    if kind == 'cursor':
        return screen.cursor == (check[1], check[2])
    if kind == 'shape':
        return screen.insert_shape is None or screen.insert_shape == check[1]
    if kind == 'colour':
        _, row, column, foreground, background = check
        return _colour_holds(screen, row - 1, column - 1, foreground, background, False)
    if kind == 'page':
        return all(_colour_holds(screen, r, c, check[1], check[2], True) for r in range(25) for c in range(80))
    raise ValueError(kind)


def what_fails(step, screen):
    text = ''.join(f'  {check}\n' for check in step.checks if not holds(check, screen))
    text += f'on the screen (the cursor at {screen.cursor}):\n'
    return text + ''.join(f'  |{row}|\n' for row in screen.rows)
