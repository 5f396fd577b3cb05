#!/usr/bin/env python3
"""The page in headless Chromium. PageTest drives it with the stand-in program (standin.js):
the pixels of chosen cells, blinking, the cursor's shapes, scaling, the keys as the PC gives
them, paste, the help line and its buttons, the end of a run. ScenarioTest runs the program's
scenarios (tests/scenarios) with key events, each checked in the cells and the cursor the host
showed (its test hook); ProgramTest adds what is the page's own: a pass in the canvas's pixels,
the end line and Run again, a long paste, the key prompt's real timer, Ctrl-Break. run.py BUILD_DIR; screenshots go to
BUILD_DIR/screenshots for a person to look at."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import browser  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scenarios'))
import scenario  # noqa: E402

BUILD = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else 'build-web')
PAGE = os.path.join(BUILD, 'page')
SHOTS = os.path.join(BUILD, 'screenshots')

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLUE, GREEN = (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00)


def rgb(colour):
    return (colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF)


def key(character, scan):
    return character | scan << 8


# One browser and one server for every test.
shared = {}


def setUpModule():
    os.makedirs(SHOTS, exist_ok=True)
    shared['scratch'] = tempfile.TemporaryDirectory()
    shared['server'] = browser.standin_server(PAGE, shared['scratch'].name)
    shared['driver'], shared['profile'] = browser.start_browser()
    with open(os.path.join(PAGE, 'font.bin'), 'rb') as f:
        shared['font'] = f.read()


def tearDownModule():
    browser.stop_browser(shared['driver'], shared['profile'])
    shared['server'].stop()
    shared['scratch'].cleanup()


class BrowserTest(unittest.TestCase):
    """What the tests of the page and of the program share: the browser, the canvas, waits,
    screenshots and the pixels of a cell."""
    address = '/index-standin.html'
    ready = 'globalThis.rootfindTest && rootfindPage.screen.framesDrawn > 0'

    @classmethod
    def setUpClass(cls):
        cls.driver, cls.server, cls.font = shared['driver'], shared['server'], shared['font']

    def setUp(self):
        self.driver.set_window_size(1400, 1200)  # room for scale 2 with the lines below
        self.driver.get(self.server.url + self.address)
        self.wait_for(self.ready)
        self.canvas = self.driver.find_element(By.ID, 'screen')

    def wait_for(self, condition, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            if self.driver.execute_script(f'try {{ return !!({condition}); }} catch (e) {{ return false; }}'):
                return
            time.sleep(0.02)
        self.fail(f'the page never came to: {condition}')

    def scale(self):
        return self.driver.execute_script('return rootfindPage.screen.scale')

    def screenshot(self, name):
        png = self.canvas.screenshot_as_png
        with open(os.path.join(SHOTS, name + '.png'), 'wb') as f:
            f.write(png)
        return browser.read_png(png)

    def cell_pixels(self, shot, row, column):
        """The 8 x 16 font pixels of a cell, each read at the middle of its square."""
        width, height, rows = shot
        s = width // 640
        return [[rows[(row * 16 + y) * s + s // 2][(column * 8 + x) * s + s // 2] for x in range(8)]
                for y in range(16)]

    def canvas_pixel(self, row, column, x, y):
        s = self.scale()
        return tuple(self.driver.execute_script(
            'const c = document.getElementById("screen").getContext("2d");'
            'return Array.from(c.getImageData(arguments[0], arguments[1], 1, 1).data).slice(0, 3);',
            (column * 8 + x) * s + s // 2, (row * 16 + y) * s + s // 2))

    def canvas_column(self, row, column, x):
        """The colours of one pixel column of a cell, the 16 font rows read at one moment."""
        s = self.scale()
        data = self.driver.execute_script(
            'const c = document.getElementById("screen").getContext("2d");'
            'return Array.from(c.getImageData(arguments[0], arguments[1], 1, arguments[2]).data);',
            (column * 8 + x) * s + s // 2, row * 16 * s, 16 * s)
        return [tuple(data[(y * s + s // 2) * 4:(y * s + s // 2) * 4 + 3]) for y in range(16)]

    def paste(self, text):
        """A paste of the text on the canvas, as Ctrl-V gives it."""
        self.driver.execute_script('''
            const data = new DataTransfer();
            data.setData("text/plain", arguments[0]);
            const paste = new ClipboardEvent("paste", {clipboardData: data, bubbles: true});
            document.getElementById("screen").dispatchEvent(paste);''', text)

    def glyph_as_drawn(self, code):
        """The 16 rows of 8 pixels a character shows in 21h: blue where the glyph has its
        bits, green elsewhere."""
        return [[BLUE if self.font[code * 16 + y] & (0x80 >> x) else GREEN for x in range(8)] for y in range(16)]


class PageTest(BrowserTest):
    def keys_read(self, count):
        self.wait_for(f'rootfindTest.keys.length >= {count}')
        return self.driver.execute_script('return rootfindTest.keys')

    # --- the screen ------------------------------------------------------------------------

    def test_cells_show_the_pc_colours_exactly(self):
        self.assertEqual(self.scale(), 2, 'the pixel checks read squares of 2 x 2 device pixels')
        shot = self.screenshot('colours')
        self.assertEqual(shot[:2], (1280, 800))
        block = self.cell_pixels(shot, 2, 0)
        blank = self.cell_pixels(shot, 2, 1)
        self.assertEqual({p for line in block for p in line}, {BLUE}, 'a full block in 21h is all blue')
        self.assertEqual({p for line in blank for p in line}, {GREEN}, 'a blank in 21h is all green')
        for colour in range(16):
            pixels = {p for line in self.cell_pixels(shot, 3, colour) for p in line}
            self.assertEqual(pixels, {rgb(PALETTE[colour])}, f'foreground {colour}')
        for colour in range(8):
            pixels = {p for line in self.cell_pixels(shot, 4, colour) for p in line}
            self.assertEqual(pixels, {rgb(PALETTE[colour])}, f'background {colour}')

    def test_glyphs_are_drawn_from_the_font_pixel_for_pixel(self):
        shot = self.screenshot('glyphs')
        for row, column, code in ((2, 3, 0x41), (0, 0, ord('H')), (0, 4, ord('o'))):
            pixels = self.cell_pixels(shot, row, column)
            for y in range(16):
                bits = self.font[code * 16 + y]
                expected = [BLUE if bits & (0x80 >> x) else GREEN for x in range(8)]
                self.assertEqual(pixels[y], expected, f'code {code:02X}, glyph row {y}')

    def test_the_page_is_scaled_by_whole_numbers_and_sharp_on_dense_screens(self):
        cases = [  # window size, device pixel ratio, scale in device pixels
            ((1400, 1000), 1, 2), ((700, 600), 1, 1), ((2000, 1500), 1, 3), ((800, 700), 2, 2), ((1400, 1000), 2, 4),
        ]
        for (width, height), ratio, scale in cases:
            self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': False})
            self.driver.execute_script('window.dispatchEvent(new Event("resize"))')
            self.wait_for(f'rootfindPage.screen.scale === {scale}', 3)
            size = self.driver.execute_script(
                'const c = document.getElementById("screen");'
                'return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height]')
            self.assertEqual(size, [640 * scale, 400 * scale, 640 * scale / ratio, 400 * scale / ratio],
                             f'{width}x{height} at {ratio}')
        self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def set_window(self, width, height, ratio):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': False})
        self.driver.execute_script('window.dispatchEvent(new Event("resize"))')

    def assert_page_drawn(self, why, seconds=5):
        """The stand-in's page comes on the canvas within a few seconds, at any scale: "Hello"
        pixel for pixel, the block and the blank in 21h, the sixteen colours."""
        cells = [(0, c) for c in range(5)] + [(2, 0), (2, 1)] + [(3, c) for c in range(16)]
        block, blank = [[BLUE] * 8] * 16, [[GREEN] * 8] * 16
        expected = [self.glyph_as_drawn(ord(ch)) for ch in 'Hello'] + [block, blank] + [
            [[rgb(PALETTE[colour])] * 8] * 16 for colour in range(16)]
        end = time.time() + seconds
        while True:
            seen = self.driver.execute_script('''
                const s = rootfindPage.screen.scale, c = document.getElementById("screen").getContext("2d");
                return arguments[0].map(([row, column]) => {
                  const data = c.getImageData(column * 8 * s, row * 16 * s, 8 * s, 16 * s).data;
                  return Array.from({length: 16}, (_, y) => Array.from({length: 8}, (_, x) => {
                    const at = ((y * s + (s >> 1)) * 8 * s + x * s + (s >> 1)) * 4;
                    return [data[at], data[at + 1], data[at + 2]];
                  }));
                });''', cells)
            seen = [[[tuple(p) for p in line] for line in cell] for cell in seen]
            if seen == expected or time.time() > end:
                break
            time.sleep(0.05)
        for (row, column), got, want in zip(cells, seen, expected):
            self.assertEqual(got, want, f'{why}: cell {row}, {column}')

    def test_the_canvas_is_never_left_black(self):
        steps = [  # window (CSS pixels), device pixel ratio, a limit on the scale put on the page, the scale
            ((7500, 4800), 3, None, 32),  # 21760 x 13600 is lost: 20480 x 12800 is the most Chromium keeps
            ((1400, 1200), 1, None, 2),
            ((7500, 4800), 3, 40, 24),  # a canvas not given back is drawn at half the area: 34 to 24
        ]
        try:
            for (width, height), ratio, limit, scale in steps:
                if limit:
                    self.driver.execute_script(f'rootfindPage.screen.maxScale = {limit}')
                self.set_window(width, height, ratio)
                self.wait_for(f'rootfindPage.screen.scale === {scale}', 8)
                self.assert_page_drawn(f'{width}x{height} at {ratio}')
            # A canvas lost and given back by the browser, the page's scale unchanged, is drawn
            # again whole.
            self.set_window(1400, 1200, 1)
            self.wait_for('rootfindPage.screen.scale === 2', 8)
            self.driver.execute_script('''
                const canvas = document.getElementById("screen");
                canvas.width = 70000;  // more than Chromium keeps
                canvas.getContext("2d").fillRect(0, 0, 1, 1);
                canvas.width = 1280;''')
            self.assert_page_drawn('given back')
            self.assertEqual(self.scale(), 2, 'given back at the size it had')
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        self.screenshot('given-back')

    def test_blinking_characters_and_cursor_keep_the_vga_rates(self):
        # Phases of 16 and 8 frames at 70 frames a second: 229 and 114 ms.
        for (row, column, x, y), on, off, phase in (((2, 2, 0, 0), BLUE, GREEN, 16000 / 70),
                                                    ((6, 0, 0, 15), BLUE, GREEN, 8000 / 70)):
            seen = self.driver.execute_async_script('''
                const [x, y, done] = arguments;
                const context = document.getElementById("screen").getContext("2d");
                const changes = [];
                let last = null;
                const start = performance.now();
                const look = () => {
                  const p = Array.from(context.getImageData(x, y, 1, 1).data).slice(0, 3).join(",");
                  if (p !== last) { changes.push([performance.now(), p]); last = p; }
                  if (performance.now() - start < 1500) requestAnimationFrame(look); else done(changes);
                };
                look();''', (column * 8 + x) * self.scale(), (row * 16 + y) * self.scale())
            colours = {p for _, p in seen}
            self.assertEqual(colours, {','.join(map(str, on)), ','.join(map(str, off))})
            # The first change may come at any time; from it on, the changes come a phase apart
            # (seen at frame starts, so each may be a frame late; the mean is steadier).
            changes = [at for at, _ in seen[1:]]
            self.assertGreaterEqual(len(changes), 3, f'changes at {changes}')
            mean = (changes[-1] - changes[0]) / (len(changes) - 1)
            self.assertAlmostEqual(mean, phase, delta=phase * 0.2 + 17, msg=f'changes at {changes}')

    def test_the_cursor_takes_its_shape_from_the_scan_lines(self):
        cases = [  # start, stop (8-line cell), font rows covered
            (7, 7, range(14, 16)), (4, 7, range(8, 16)), (0, 7, range(0, 16)), (0x20, 0, range(0)), (6, 7, range(12, 16)),
        ]
        for start, stop, rows in cases:
            self.driver.execute_script(f'rootfindTest.setCursor({start}, {stop})')
            time.sleep(0.05)
            # Wait for the cursor's on phase: the cell changes from all green as soon as it shows.
            covered = set()
            for _ in range(30):
                covered = {y for y, p in enumerate(self.canvas_column(6, 0, 3)) if p == BLUE}
                if covered or not rows:
                    break
                time.sleep(0.02)
            self.assertEqual(covered, set(rows), f'shape {start}..{stop}')

    def test_only_the_cells_that_change_are_drawn_again(self):
        before = self.driver.execute_script('rootfindPage.screen.draw(performance.now()); return rootfindPage.screen.cellsDrawn')
        self.canvas.send_keys('x')
        self.keys_read(1)
        self.wait_for(f'rootfindPage.screen.cellsDrawn > {before}')
        time.sleep(0.05)
        drawn = self.driver.execute_script('return rootfindPage.screen.cellsDrawn') - before
        # The echoed cell, the cursor's cells, the blinking cell: a handful, never the page.
        self.assertLess(drawn, 12)

    # --- the keyboard ----------------------------------------------------------------------

    def test_keys_arrive_with_the_pc_codes(self):
        cases = [  # what is pressed, the character code | scan code << 8 the firmware gives
            ('a', key(0x61, 0x1E)), ('A', key(0x41, 0x1E)), ('7', key(0x37, 0x08)), (' ', key(0x20, 0x39)),
            (Keys.ENTER, key(0x0D, 0x1C)), (Keys.BACKSPACE, key(0x08, 0x0E)), (Keys.TAB, key(0x09, 0x0F)),
            (Keys.ESCAPE, key(0x1B, 0x01)), (Keys.LEFT, key(0, 0x4B)), (Keys.RIGHT, key(0, 0x4D)),
            (Keys.UP, key(0, 0x48)), (Keys.DOWN, key(0, 0x50)), (Keys.HOME, key(0, 0x47)), (Keys.END, key(0, 0x4F)),
            (Keys.INSERT, key(0, 0x52)), (Keys.DELETE, key(0, 0x53)), (Keys.PAGE_UP, key(0, 0x49)),
            (Keys.F1, key(0, 0x3B)), (Keys.F10, key(0, 0x44)), (Keys.F12, key(0, 0x86)),
            (Keys.CONTROL + 'a', key(0x01, 0x1E)), (Keys.CONTROL + 'z', key(0x1A, 0x2C)),
            (Keys.CONTROL + Keys.LEFT, key(0, 0x73)), (Keys.CONTROL + Keys.END, key(0, 0x75)),
            (Keys.SHIFT + Keys.TAB, key(0, 0x0F)), (Keys.ALT + 'x', key(0, 0x2D)), (Keys.ALT + '1', key(0, 0x78)),
            (Keys.CONTROL + Keys.PAUSE, 0), (Keys.SHIFT + Keys.F1, key(0, 0x54)),
        ]
        for pressed, _ in cases:
            self.canvas.send_keys(pressed + Keys.NULL if len(pressed) > 1 else pressed)
        got = self.keys_read(len(cases))
        # A Ctrl-Break comes before the keys that wait: compare as a whole, then in order without it.
        self.assertEqual(sorted(got), sorted(code for _, code in cases))
        expected = [code for _, code in cases if code != 0]
        self.assertEqual([k for k in got if k != 0], expected)
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen',
                         'Tab is kept from the browser')

    def test_typed_characters_are_echoed_on_the_screen(self):
        self.canvas.send_keys('Hi')
        self.keys_read(2)
        time.sleep(0.1)
        shot = self.screenshot('echo')
        for column, code in ((0, ord('H')), (1, ord('i'))):
            pixels = self.cell_pixels(shot, 6, column)
            for y in range(16):
                bits = self.font[code * 16 + y]
                self.assertEqual(pixels[y], [BLUE if bits & (0x80 >> x) else GREEN for x in range(8)])

    def test_a_paste_is_typed_as_text(self):
        self.paste('1.5\r\n-2\t\u00e9\u4e00\u0007x\ny')
        expected = [key(0x31, 0x02), key(0x2E, 0x34), key(0x35, 0x06), key(0x0D, 0x1C), key(0x2D, 0x0C),
                    key(0x32, 0x03), key(0x09, 0x0F), 0x82, key(0x78, 0x2D), key(0x0D, 0x1C), key(0x79, 0x15)]
        self.assertEqual(self.keys_read(len(expected)), expected)

    def test_the_help_line_names_the_keys_the_browser_keeps_and_its_buttons_give_them(self):
        help_text = self.driver.find_element(By.ID, 'help').text
        for name in ('Ctrl-T', 'Ctrl-W', 'Ctrl-N', 'Ctrl-Break', 'types \u21a8', "caret to the line's end", 'Ctrl-V'):
            self.assertIn(name, help_text)
        # Ctrl-V pastes: no button beside it types its character (16h) instead.
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '[data-key="ctrl-v"]'), [])
        for button in self.driver.find_elements(By.CSS_SELECTOR, '#help button'):
            self.assertRegex(button.get_attribute('aria-label') or '', r'^' + button.text + r': \S', 'says what it does')
        for button, code in (('ctrl-t', key(0x14, 0x14)), ('ctrl-w', key(0x17, 0x11)), ('ctrl-n', key(0x0E, 0x31)),
                             ('ctrl-break', 0)):
            self.driver.execute_script('rootfindTest.keys.length = 0')
            self.driver.find_element(By.CSS_SELECTOR, f'[data-key="{button}"]').click()
            self.assertEqual(self.keys_read(1), [code], button)
            self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')

    def test_the_screen_takes_the_focus_on_load_and_on_a_click(self):
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')
        self.driver.find_element(By.ID, 'help').click()
        ActionChains(self.driver).move_to_element(self.canvas).click().perform()
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')

    def test_the_end_of_a_run_shows_the_exit_code_and_runs_again(self):
        end = self.driver.find_element(By.ID, 'end')
        self.assertFalse(end.is_displayed())
        self.driver.execute_script('rootfindTest.end(3)')
        self.wait_for('!document.getElementById("end").hidden')
        self.assertIn('exit code 3', end.text)
        self.driver.save_screenshot(os.path.join(SHOTS, 'page-at-the-end.png'))
        end.find_element(By.TAG_NAME, 'button').click()
        self.wait_for('rootfindTest.runs === 2 && document.getElementById("end").hidden')
        self.canvas.send_keys('q')
        self.assertEqual(self.keys_read(1), [key(0x71, 0x10)])


class ProgramPage(BrowserTest):
    """The program itself on the page, typed at as a person would: what its tests share."""
    address = '/index.html'
    ready = 'globalThis.rootfindHost && rootfindHost.text(9).includes("Enter a value for a =")'

    def row(self, number):
        """Row `number` (from 1) of the page the host last showed, without trailing blanks."""
        return self.driver.execute_script('return rootfindHost.text(arguments[0])', number - 1).rstrip()

    def rows(self):
        return [line.rstrip() for line in self.driver.execute_script(
            'return Array.from({length: 25}, (_, r) => rootfindHost.text(r))')]

    def cursor(self):
        return self.driver.execute_script('return rootfindHost.shownPage().cursor')

    def wait_for_row(self, number, text, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            if self.row(number) == text:
                return
            time.sleep(0.02)
        self.fail(f'row {number} never read {text!r}; the page:\n' + '\n'.join(self.rows()))

    def type(self, *keys):
        self.canvas.send_keys(*[Keys.ENTER if k == '\n' else k for k in keys])

    def ended_with(self, seconds=10):
        self.wait_for('!document.getElementById("end").hidden', seconds)
        return self.driver.find_element(By.CSS_SELECTOR, '#end .exit-code').text

    def assert_cell_drawn(self, shot, row, column, character):
        """The canvas shows the character at (row, column), from 1, blue on green, pixel for pixel."""
        self.assertEqual(self.cell_pixels(shot, row - 1, column - 1), self.glyph_as_drawn(ord(character)),
                         f'{character!r} at row {row}, column {column}')


class ProgramTest(ProgramPage):
    """What is the page's own in the program's sessions: the pixels, the end line and Run again,
    a long paste, the key prompt's real timer, the page's Ctrl-Break key."""

    def test_a_whole_pass_typed_as_keys_shows_the_roots_in_the_cells_and_the_pixels(self):
        self.assertEqual(self.row(5), ' ' * 9 + 'Welcome to the Quadratic Equation Program')
        self.assertEqual(self.cursor(), {'row': 9, 'column': 41, 'start': 7, 'stop': 7, 'lines': 8})
        for line, row in (('1', 10), ('-3', 11), ('2', 12)):
            self.type(line, '\n')
            if row < 12:
                self.wait_for_row(row + 1, ' ' * 19 + f'Enter a value for {"abc"[row - 9]} =')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.assertEqual(self.row(6), ' ' * 19 + 'The Equation you entered!')
        self.assertEqual(self.row(8), ' ' * 20 + ' 1x^2 + -3x +  2 = 0')
        self.assertEqual(self.row(25), ' ' * 19 + 'Would you like to go again (y/n) ?')
        self.assertEqual(self.driver.execute_script('return rootfindHost.attribute(10, 17)'), 0x21)
        time.sleep(0.1)  # the frame after the last present
        shot = self.screenshot('program-result')
        for column, character in enumerate('X =  2 or  1', start=18):
            self.assert_cell_drawn(shot, 11, column, character)
        self.assert_cell_drawn(shot, 1, 1, ' ')
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0')
        # The final screen stays: the result lines one row up, the answer on row 25.
        self.assertEqual(self.row(10), ' ' * 17 + 'X =  2 or  1')
        self.assertEqual(self.row(25), ' ' * 19 + 'Would you like to go again (y/n) ? n')
        self.driver.save_screenshot(os.path.join(SHOTS, 'program-at-the-end.png'))

    def test_another_pass_on_y_and_a_run_again_after_the_end(self):
        for line in ('1', '-3', '2'):
            self.type(line, '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.type('y', '\n')
        self.wait_for_row(10, ' ' * 19 + 'Enter a value for a =')
        self.type('2', '\n', '0', '\n', '-8', '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or -2')
        self.type('N', '\n')
        self.assertEqual(self.ended_with(), '0')
        self.driver.find_element(By.CSS_SELECTOR, '#end button').click()
        self.wait_for('document.getElementById("end").hidden')
        self.wait_for(self.ready)
        self.assertEqual(self.row(11), '', 'a fresh run starts on a fresh screen')

    def test_a_paste_of_a_thousand_passes_runs_them_all(self):
        # 9,000 keys and more, far past what the page could once hold; the last pass is told apart.
        self.paste('1\r\n-3\r\n2\r\ny\r\n' * 999 + '1\r\n-5\r\n6\r\nn\r\n')
        self.assertEqual(self.ended_with(seconds=60), '0')
        self.assertEqual(self.row(10), ' ' * 17 + 'X =  3 or  2')
        self.assertEqual(self.row(25), ' ' * 19 + 'Would you like to go again (y/n) ? n')

    def test_a_run_again_starts_with_an_empty_keyboard(self):
        self.type('1', '\n', '-3', '\n', '2', '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0')
        # After the end: keys typed, a Ctrl-Break from the help line, a paste.
        ActionChains(self.driver).move_to_element(self.canvas).click().perform()
        self.type('7', '\n')
        self.driver.find_element(By.CSS_SELECTOR, '[data-key="ctrl-break"]').click()
        self.paste('5\r\n')
        self.driver.find_element(By.CSS_SELECTOR, '#end button').click()
        self.wait_for('document.getElementById("end").hidden')
        self.wait_for(self.ready)
        time.sleep(0.3)  # time for anything still waiting to be read
        self.assertEqual(self.row(10), ' ' * 19 + 'Enter a value for a =')
        self.assertEqual(self.row(11), '')
        self.type('4', '\n')
        self.wait_for_row(11, ' ' * 19 + 'Enter a value for b =')
        self.assertEqual(self.row(10), ' ' * 19 + 'Enter a value for a = 4')

    def test_a_run_time_error_shows_its_report_and_the_key_prompt_waits_for_a_key(self):
        # A key pressed just after the prompt shows comes during the prompt's pause (a tenth
        # of a second, on a real timer), and the keyboard is emptied after it: that key does
        # not end the run.
        self.driver.execute_script('''
            const page = rootfindPage, present = page.present.bind(page);
            globalThis.promptProbe = { pushed: false };
            page.present = (cells, cursor) => {
              present(cells, cursor);
              if (!promptProbe.pushed && rootfindHost.text(15).startsWith("Hit any key")) {
                promptProbe.pushed = true;
                setTimeout(() => page.pushKey(0x78 | 0x2D << 8), 30);
              }
            };''')
        self.type('1', '\n', '0', '\n', '1', '\n')
        self.wait_for_row(16, 'Hit any key to return to system')
        self.assertEqual(self.row(14), 'Illegal function call in module ROOTFIND at address 0F2A:0101')
        self.assertEqual(self.row(15), '')
        self.wait_for('promptProbe.pushed')
        time.sleep(0.4)  # well past the prompt's pause: only a key typed after it ends the run
        self.assertTrue(self.driver.find_element(By.ID, 'end').get_attribute('hidden') is not None,
                        'the key typed during the pause ended the run')
        self.screenshot('program-error')
        self.type('x')
        self.assertEqual(self.ended_with(), '0')
        self.assertEqual(self.cursor()['row'], 16, 'the cursor on row 17 at the end')

    def test_break_stops_the_entry_and_the_key_prompt_follows(self):
        self.type('12')
        self.wait_for_row(10, ' ' * 19 + 'Enter a value for a = 12')
        self.type(Keys.CONTROL + Keys.PAUSE + Keys.NULL)
        self.wait_for_row(11, 'Hit any key to return to system')
        self.assertEqual(self.row(10), ' ' * 19 + 'Enter a value for a = 12*Break*')
        time.sleep(0.3)  # a key typed during the prompt's pause is forgotten
        self.type(' ')
        self.assertEqual(self.ended_with(), '0')


class OnScreenKeyTest(BrowserTest):
    """The on-screen keys give the codes of their PC keys, with a mouse and with a finger, and
    leave the focus where it was."""
    keys_read = PageTest.keys_read

    KEYS = [('esc', key(0x1B, 0x01)), ('tab', key(0x09, 0x0F)), ('left', key(0, 0x4B)), ('right', key(0, 0x4D)),
            ('home', key(0, 0x47)), ('end', key(0, 0x4F)), ('ins', key(0, 0x52)), ('del', key(0, 0x53)),
            ('enter', key(0x0D, 0x1C)), ('ctrl-break', 0), ('ctrl-t', key(0x14, 0x14)), ('ctrl-w', key(0x17, 0x11)),
            ('ctrl-n', key(0x0E, 0x31))]

    def test_each_key_gives_its_pc_code_and_is_named(self):
        row = self.driver.find_element(By.ID, 'keys-row')
        self.assertFalse(row.is_displayed(), 'hidden on a desktop')
        self.driver.find_element(By.ID, 'show-keys').click()
        self.assertTrue(row.is_displayed())
        self.assertEqual(self.driver.find_element(By.ID, 'show-keys').get_attribute('aria-expanded'), 'true')
        self.canvas.click()
        for name, code in self.KEYS:
            self.driver.execute_script('rootfindTest.keys.length = 0')
            button = self.driver.find_element(By.CSS_SELECTOR, f'[data-onscreen-key="{name}"]')
            self.assertRegex(button.get_attribute('aria-label'), r'^\S.*: \S', name)
            button.click()
            self.assertEqual(self.keys_read(1), [code], name)
            self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen', name)
        self.driver.save_screenshot(os.path.join(SHOTS, 'on-screen-keys.png'))

    def test_they_show_on_a_touch_device_and_work_with_a_finger(self):
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        try:
            self.driver.get(self.server.url + self.address)
            self.wait_for(self.ready)
            self.assertTrue(self.driver.find_element(By.ID, 'keys-row').is_displayed(), 'shown on a touch device')
            tap(self.driver, self.driver.find_element(By.ID, 'screen'))
            self.wait_for('document.activeElement.id === "typing"', 3)
            for name, code in (('left', key(0, 0x4B)), ('ctrl-break', 0)):
                self.driver.execute_script('rootfindTest.keys.length = 0')
                tap(self.driver, self.driver.find_element(By.CSS_SELECTOR, f'[data-onscreen-key="{name}"]'))
                self.assertEqual(self.keys_read(1), [code], name)
                self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'typing',
                                 'the text field keeps the focus, and the system keyboard stays up')
        finally:
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})


def centre(driver, element):
    return driver.execute_script(
        'const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]', element)


def tap(driver, element, hold=0.0):
    """A finger's tap (or, with hold, a long press) at the middle of the element."""
    x, y = centre(driver, element)
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
    time.sleep(hold)
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})


class TouchPage(ProgramPage):
    """The program on a touch screen: what its tests share."""

    def setUp(self):
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        super().setUp()

    def tearDown(self):
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})

    def cell_point(self, row, column):
        """The middle of a cell (from 1) in CSS pixels of the window."""
        return self.driver.execute_script('''
            const r = document.getElementById("screen").getBoundingClientRect();
            return [r.left + (arguments[1] - 0.5) * r.width / 80, r.top + (arguments[0] - 0.5) * r.height / 25];''',
                                          row, column)

    def insert(self, text):
        """Text as an input method or dictation gives it."""
        self.driver.execute_cdp_cmd('Input.insertText', {'text': text})


class TouchTest(TouchPage):
    """A touch screen: a tap brings up the system keyboard (the text field takes the focus), its
    text typed through the program's tables however it comes; the on-screen keys edit the line,
    break, and switch the key line as their PC keys do."""

    def tap_screen(self):
        tap(self.driver, self.canvas)
        self.wait_for('document.activeElement.id === "typing"', 3)

    def virtual_keyboard(self, text, input_type='insertText'):
        """As a virtual keyboard gives it: a key event that says nothing (key Unidentified, keyCode
        229), the field edited by the browser, then an input event."""
        self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': 'rawKeyDown', 'key': 'Unidentified', 'code': '', 'windowsVirtualKeyCode': 229, 'nativeVirtualKeyCode': 229})
        self.driver.execute_script('''
            const field = document.getElementById("typing");
            field.value += arguments[0];
            field.dispatchEvent(new InputEvent("input", {inputType: arguments[1],
              data: arguments[1] === "insertText" ? arguments[0] : null, bubbles: true}));''', text, input_type)
        self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': 'keyUp', 'key': 'Unidentified', 'code': '', 'windowsVirtualKeyCode': 229, 'nativeVirtualKeyCode': 229})

    def test_a_tap_focuses_the_text_field_and_shows_it_has_the_keys(self):
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')
        self.tap_screen()
        self.assertTrue(self.driver.execute_script('return document.getElementById("screen").classList.contains("has-keys")'))

    def test_text_from_an_input_method_and_from_a_virtual_keyboard_completes_a_pass(self):
        self.tap_screen()
        self.insert('1')
        self.insert('\n')
        self.wait_for_row(11, ' ' * 19 + 'Enter a value for b =')
        self.virtual_keyboard('-')
        self.virtual_keyboard('3')
        self.virtual_keyboard('\n', 'insertLineBreak')
        self.wait_for_row(12, ' ' * 19 + 'Enter a value for c =')
        self.insert('27')
        self.virtual_keyboard('', 'deleteContentBackward')  # nothing left in the field: the key itself
        self.virtual_keyboard('\n', 'insertLineBreak')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.assertEqual(self.row(12), '', 'each key once: the entries were 1, -3 and 2')
        self.insert('n\n')
        self.assertEqual(self.ended_with(), '0')
        self.assertEqual(self.driver.execute_script('return document.getElementById("typing").value'), '',
                         'nothing is left in the field to be typed again')

    def press(self, name):
        tap(self.driver, self.driver.find_element(By.CSS_SELECTOR, f'[data-onscreen-key="{name}"]'))

    def test_the_on_screen_keys_edit_the_line_break_and_switch_the_key_line(self):
        self.tap_screen()
        prompt = ' ' * 19 + 'Enter a value for {} = '
        self.insert('23')
        self.press('home')
        self.press('ins')
        self.wait_for('rootfindHost.shownPage().cursor.start === 4', 3)  # insert mode: the lower half
        self.insert('1')
        self.wait_for_row(10, prompt.format('a') + '123')
        self.press('right')
        self.press('del')
        self.wait_for_row(10, prompt.format('a') + '12')
        self.press('end')
        self.press('left')
        self.press('del')
        self.wait_for_row(10, prompt.format('a') + '1')
        self.press('enter')
        self.wait_for_row(11, prompt.format('b').rstrip())
        self.insert('55')
        self.press('esc')
        self.wait_for('rootfindHost.text(10).trimEnd().endsWith("b =")', 3)
        self.insert('-3')
        self.press('home')
        self.press('ctrl-n')  # the caret to the end: what follows is typed there
        self.insert('0')
        self.press('enter')
        self.wait_for_row(12, prompt.format('c').rstrip())
        self.assertEqual(self.row(11), prompt.format('b') + '-30')
        self.insert('2')
        self.press('ctrl-w')
        self.wait_for_row(12, prompt.format('c') + '2\x17')
        self.press('left')
        self.press('right')
        self.press('left')
        self.press('del')
        self.press('tab')  # blanks from index 1 to the next stop
        self.press('enter')
        self.wait_for_row(25, ' ' * 19 + 'Would you like to go again (y/n) ?')
        self.press('ctrl-t')
        self.insert('y')
        self.press('enter')
        self.wait_for_row(10, prompt.format('a').rstrip())
        self.assertTrue(self.row(25).startswith('1       2       3'), 'the key line on row 25: ' + self.row(25))
        self.insert('4')
        self.press('ctrl-break')
        self.wait_for_row(11, 'Hit any key to return to system')
        self.assertEqual(self.row(10), prompt.format('a') + '4*Break*')


class CopyTest(TouchPage):
    """Copying the answer: a drag chooses cells, drawn inverted over the screen; Ctrl-C copies
    them and leaves the program where it was; without a choice Ctrl-C is Break; "Copy screen"
    copies the page."""

    def setUp(self):
        super().setUp()
        self.driver.execute_cdp_cmd('Browser.grantPermissions', {
            'origin': self.server.url, 'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})

    def clipboard(self):
        return self.driver.execute_async_script(
            'navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]("refused: " + e))')

    def set_clipboard(self, text):
        self.driver.execute_async_script('navigator.clipboard.writeText(arguments[0]).then(() => arguments[1]())', text)

    def drag(self, start, end, alt=False):
        """A mouse drag from one cell (row, column, from 1) to another, with Alt held or not."""
        (x0, y0), (x1, y1) = self.cell_point(*start), self.cell_point(*end)

        def mouse(kind, x, y, buttons):
            self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': kind, 'x': x, 'y': y, 'button': 'left', 'buttons': buttons, 'clickCount': 1,
                'modifiers': 1 if alt else 0})
        mouse('mousePressed', x0, y0, 1)
        for i in range(1, 5):
            mouse('mouseMoved', x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, 1)
        mouse('mouseReleased', x1, y1, 0)

    def touch(self, kind, points):
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})

    def pass_to_the_roots(self):
        for line in ('1', '-3', '2'):
            self.type(line, '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.wait_for_row(25, ' ' * 19 + 'Would you like to go again (y/n) ?')

    def copied(self):
        self.wait_for('document.getElementById("copy-status").textContent.includes("copied")', 3)
        self.driver.execute_script('document.getElementById("copy-status").textContent = ""')
        return self.clipboard()

    def test_a_drag_over_the_roots_and_ctrl_c_copy_them_and_the_program_goes_on(self):
        self.set_clipboard('before')
        self.pass_to_the_roots()
        cells = self.driver.execute_script('return rootfindHost.shownPage().cells')
        self.drag((11, 18), (11, 29))
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#selection > div").length'), 1)
        time.sleep(0.1)
        shot = self.screenshot('selection')
        inverted = tuple(255 - c for c in GREEN)
        self.assertEqual({p for line in self.cell_pixels(shot, 10, 21) for p in line}, {inverted},
                         'a blank of the selection: its background inverted')
        self.assertEqual({p for line in self.cell_pixels(shot, 10, 30) for p in line}, {GREEN}, 'past it: as it was')
        self.assertEqual(self.driver.execute_script('return rootfindHost.shownPage().cells'), cells,
                         "the program's page is untouched")
        self.assertTrue(self.driver.find_element(By.ID, 'copy-selection').is_displayed())
        self.type(Keys.CONTROL + 'c' + Keys.NULL)
        self.assertEqual(self.copied(), 'X =  2 or  1')
        self.assertTrue(self.driver.execute_script('return document.getElementById("selection").hidden'),
                        'the copy clears the selection')
        time.sleep(0.2)
        self.assertEqual(self.row(25), ' ' * 19 + 'Would you like to go again (y/n) ?', 'no Break: still at the question')
        # A run over three rows in reading order, dragged upwards, copied with Ctrl-Insert;
        # each row's trailing blanks dropped.
        self.drag((8, 60), (6, 20))
        self.type(Keys.CONTROL + Keys.INSERT + Keys.NULL)
        rows = self.rows()
        self.assertEqual(self.copied(), '\n'.join([rows[5][19:], rows[6], rows[7][:60].rstrip()]))
        self.assertTrue(rows[5][19:].startswith('The Equation'))
        # With Alt, a rectangle: the same columns of each row.
        self.drag((6, 24), (8, 30), alt=True)
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#selection > div").length'), 3)
        self.type(Keys.CONTROL + 'c' + Keys.NULL)
        self.assertEqual(self.copied(), '\n'.join(r[23:30].rstrip() for r in rows[5:8]))
        # The browser's own copy command (its menu, Cmd-C on a Mac) copies a selection too.
        self.drag((11, 18), (11, 23))
        self.driver.execute_script('document.execCommand("copy")')
        self.assertEqual(self.copied(), 'X =  2')
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0', 'the program was still at its question')

    def test_ctrl_c_without_a_selection_is_break(self):
        self.type('12')
        self.drag((10, 1), (10, 1))  # a click: chooses nothing
        self.type(Keys.CONTROL + 'c' + Keys.NULL)
        self.wait_for_row(11, 'Hit any key to return to system')
        self.assertEqual(self.row(10), ' ' * 19 + 'Enter a value for a = 12*Break*')

    def test_a_run_again_starts_with_nothing_chosen(self):
        self.pass_to_the_roots()
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0')
        self.drag((10, 18), (10, 29))
        self.assertFalse(self.driver.execute_script('return document.getElementById("selection").hidden'))
        self.driver.find_element(By.CSS_SELECTOR, '#end button').click()
        self.wait_for(self.ready)
        self.assertTrue(self.driver.execute_script('return document.getElementById("selection").hidden'))
        self.type(Keys.CONTROL + 'c' + Keys.NULL)
        self.wait_for_row(11, 'Hit any key to return to system')

    def test_copy_screen_gives_the_25_rows(self):
        self.pass_to_the_roots()
        self.driver.find_element(By.ID, 'copy-screen').click()
        rows = self.copied().split('\n')
        self.assertEqual(len(rows), 25)
        self.assertEqual(rows, self.rows())

    def test_a_long_press_and_a_drag_choose_cells_on_a_touch_screen(self):
        self.pass_to_the_roots()
        (x0, y0), (x1, y1) = self.cell_point(11, 18), self.cell_point(11, 29)
        self.touch('touchStart', [{'x': x0, 'y': y0}])
        time.sleep(0.7)
        for i in range(1, 5):
            self.touch('touchMove', [{'x': x0 + (x1 - x0) * i / 4, 'y': y1}])
        self.touch('touchEnd', [])
        copy = self.driver.find_element(By.ID, 'copy-selection')
        self.assertTrue(copy.is_displayed())
        tap(self.driver, copy)  # at once: Chromium takes it for a double tap and gives no click
        self.assertEqual(self.copied(), 'X =  2 or  1')
        self.assertFalse(copy.is_displayed())
        # A finger that moves at once chooses nothing.
        self.touch('touchStart', [{'x': x0, 'y': y0}])
        self.touch('touchMove', [{'x': x1, 'y': y1}])
        self.touch('touchEnd', [])
        time.sleep(0.6)
        self.assertFalse(copy.is_displayed())


class ScreenReaderTest(ProgramPage):
    """A screen reader's view: the rows in the accessibility tree, the live region telling each
    line the program writes once, names for the screen and every control, the way out of the
    screen, and axe-core's checks."""

    AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'node_modules', 'axe-core', 'axe.min.js')

    def ax_names(self):
        tree = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})
        return [n['name']['value'] for n in tree['nodes'] if n.get('name') and not n.get('ignored')]

    def test_the_accessibility_tree_holds_the_rows_after_a_pass(self):
        for line in ('1', '-3', '2'):
            self.type(line, '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        names = self.ax_names()
        for row in ('X =  2 or  1', 'The Equation you entered!', '1x^2 + -3x +  2 = 0', 'Would you like to go again (y/n) ?'):
            self.assertIn(row, names)
        cursor = self.cursor()
        self.assertIn(f'Cursor at row {cursor["row"] + 1}, column {cursor["column"] + 1}', names)
        self.assertIn('80 by 25 text screen', names)

    def test_the_live_region_tells_each_line_once_in_order(self):
        self.assertEqual(self.driver.find_element(By.ID, 'announce').get_attribute('aria-live'), 'polite')
        # Each line typed once the program asks for it, as one listening to it does (keys typed
        # ahead are taken before the program shows the prompt they answer).
        for line, row, prompt in (('x', 13, 'Enter a value for a ='), ('1', 11, ' ' * 19 + 'Enter a value for b ='),
                                  ('-3', 12, 'Redo from start    Enter a value for c =')):
            self.type(line, '\n')
            self.wait_for_row(row, prompt)
        self.type('2', '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0')
        told = self.driver.execute_script('return rootfindMirror.announced')
        rows = self.rows()
        self.assertEqual(told, ['Welcome to the Quadratic Equation Program', 'Enter a value for a =', 'Redo from start',
                                'Enter a value for a =', 'Enter a value for b =', 'Enter a value for c =',
                                'The Equation you entered!', rows[5].strip(), '1x^2 + -3x +  2 = 0', 'X =  2 or  1',
                                'Would you like to go again (y/n) ?'])
        self.assertTrue(rows[5].strip().startswith('---'), 'the line under the title')
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#announce > p").length'), len(told))

    def test_an_error_report_and_its_key_prompt_are_told(self):
        self.type('1', '\n', '0', '\n', '1', '\n')
        self.wait_for_row(16, 'Hit any key to return to system')
        told = self.driver.execute_script('return rootfindMirror.announced')
        self.assertEqual(told[-2:], ['Illegal function call in module ROOTFIND at address 0F2A:0101',
                                     'Hit any key to return to system'])

    def test_the_focus_shows_and_ctrl_alt_o_moves_it_out_of_the_screen(self):
        style = 'return getComputedStyle(document.getElementById("screen")).outlineStyle'
        self.assertEqual(self.driver.execute_script(style), 'solid', 'the screen shows it has the keys')
        self.type(Keys.TAB)
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen', "Tab is the program's")
        self.assertIn('Ctrl+Alt+O', self.driver.find_element(By.ID, 'help').text)
        self.type(Keys.CONTROL + Keys.ALT + 'o' + Keys.NULL)
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'show-keys')
        self.assertEqual(self.driver.execute_script(style), 'none', 'and shows when it has them no more')
        self.assertEqual(self.row(10), ' ' * 19 + 'Enter a value for a =')
        self.assertEqual(self.cursor()['column'], 41 + 8, 'the program was given the Tab (8 blanks) alone')

    def test_axe_core_finds_no_violation(self):
        if not os.path.isfile(self.AXE):
            self.fail('no axe-core: make web-test installs it (scripts/deps.sh web)')
        with open(self.AXE, encoding='utf-8') as f:
            self.driver.execute_script(f.read())
        # axe's whole default set (best practices among them: one <main>, one <h1>, everything
        # in a landmark), and every rule of WCAG 2.x A and AA, 2.2's among them.
        check = '''
            const named = (r) => r.violations.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", "));
            const done = arguments[0];
            (async () => {
              const all = await axe.run(document);
              const wcag = await axe.run(document, {runOnly: {type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]}});
              return [...new Set([...named(all), ...named(wcag)])];
            })().then(done, (e) => done(["axe failed: " + e]));'''
        self.assertEqual(self.driver.execute_async_script(check), [], 'the entry screen')
        self.driver.find_element(By.ID, 'show-keys').click()
        for line in ('1', '-3', '2'):
            self.type(line, '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0')
        self.assertEqual(self.driver.execute_async_script(check), [], 'the end, with the on-screen keys shown')


class ScenarioTest(ProgramPage):
    """The whole-program scenarios of tests/scenarios on the page: keys as key events on the
    canvas (Ctrl-T, which the browser keeps, from the help line's button), the screen read
    from the cells and the cursor the host showed, the end from the page's end line."""

    KEYS = {'Enter': Keys.ENTER, 'Esc': Keys.ESCAPE, 'Tab': Keys.TAB, 'Backspace': Keys.BACK_SPACE,
            'Left': Keys.LEFT, 'Right': Keys.RIGHT, 'Home': Keys.HOME, 'End': Keys.END, 'Ins': Keys.INSERT,
            'Del': Keys.DELETE, 'Ctrl-Left': Keys.CONTROL + Keys.LEFT + Keys.NULL,
            'Ctrl-Right': Keys.CONTROL + Keys.RIGHT + Keys.NULL, 'Ctrl-C': Keys.CONTROL + 'c' + Keys.NULL}

    def snapshot(self):
        page = self.driver.execute_script(
            'const p = rootfindHost.shownPage(); return {cells: Array.from(p.cells), cursor: p.cursor};')
        cells, cursor = page['cells'], page['cursor']
        rows = [''.join(chr(cells[(r * 80 + c) * 2]) for c in range(80)) for r in range(25)]
        attributes = [cells[i * 2 + 1] for i in range(80 * 25)]
        return scenario.Screen(rows, [a & 0x0F for a in attributes], [a >> 4 & 0x07 for a in attributes],
                               (cursor['row'] + 1, cursor['column'] + 1), cursor['start'] < cursor['stop'])

    def run_scenario(self, name):
        ended = False
        for number, step in enumerate(scenario.load_all()[name], start=1):
            where = f'{name}.scenario, step {number}: '
            if step.kind == 'type':
                for kind, value in step.keys:
                    if kind == 'text':
                        self.type(value)
                    elif value == 'Ctrl-T':
                        self.driver.find_element(By.CSS_SELECTOR, '[data-key="ctrl-t"]').click()
                    else:
                        self.type(self.KEYS[value])
            elif step.kind == 'pause':
                time.sleep(0.4)
                self.assertTrue(self.driver.find_element(By.ID, 'end').get_attribute('hidden') is not None,
                                where + 'the run ended without a key')
            elif step.kind == 'ends':
                self.assertEqual(self.ended_with(), '0', where)
                ended = True
            else:
                end = time.time() + (0 if ended else 10)
                screen = self.snapshot()
                while not all(scenario.holds(c, screen) for c in step.checks) and time.time() < end:
                    time.sleep(0.02)
                    screen = self.snapshot()
                self.assertTrue(all(scenario.holds(c, screen) for c in step.checks),
                                where + 'the page never met\n' + scenario.what_fails(step, screen))


def _scenario_test(name):
    return lambda self: self.run_scenario(name)


for _name in scenario.load_all():
    setattr(ScenarioTest, 'test_scenario_' + _name.replace('-', '_'), _scenario_test(_name))


# --- the page in any window, high contrast, full screen, one file, serving, a frame ---------

# What each window of browser.WINDOWS shows: the scale the canvas is drawn at, its CSS width.
FITS = {'1280x900': (2, 1280), '1920x1080': (2, 1280), '1280x720-at-2': (3, 960), 'phone-320x568-at-2': (1, 320),
        'phone-390x844-at-3': (1, 390), '400x700': (1, 400), 'phone-400x700-at-2.625': (1, 400)}


class FitTest(ProgramPage):
    """The program's screen in each window a person has: whole inside the viewport, at the
    scale asked, "Redo from start" readable from its first column, again after a rotation."""

    def tearDown(self):
        browser.clear_window(self.driver)

    def load_in(self, width, height, ratio, phone):
        """The page loaded afresh in the window, so that its first fit is the one seen."""
        browser.emulate_window(self.driver, width, height, ratio, phone)
        self.driver.get(self.server.url + self.address)
        self.wait_for(self.ready)
        self.canvas = self.driver.find_element(By.ID, 'screen')

    def placed(self):
        return self.driver.execute_script('''
            const c = document.getElementById("screen"), r = c.getBoundingClientRect();
            const v = window.visualViewport;
            return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
                    drawn: c.width, scale: rootfindPage.screen.scale, viewWidth: v.width, viewHeight: v.height};''')

    def assert_inside(self, at, why):
        self.assertGreaterEqual(at['left'], 0, why)
        self.assertGreaterEqual(at['top'], 0, why)
        self.assertLessEqual(at['right'], at['viewWidth'] + 0.01, why)
        self.assertLessEqual(at['bottom'], at['viewHeight'] + 0.01, why)

    def shot_of_window(self, name):
        """The viewport in device pixels, kept in the screenshots."""
        import base64
        png = base64.b64decode(self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})['data'])
        with open(os.path.join(SHOTS, name + '.png'), 'wb') as f:
            f.write(png)
        return browser.read_png(png)

    def screen_in_shot(self, shot, at, ratio):
        """Where the screen is in a screenshot, in device pixels, found by its edges (the
        page around it is black, the screen's first and last rows and columns are not; the
        focus outline beyond its black gap is not the screen): left, top and the device pixels
        per font pixel across and down."""
        width, height, rows = shot
        middle_y = int((at['top'] + at['width'] * 0.3) * ratio)
        middle_x = int((at['left'] + at['width'] / 2) * ratio)

        def run(inside, middle, end):
            first = last = middle
            while first > 0 and inside(first - 1):
                first -= 1
            while last + 1 < end and inside(last + 1):
                last += 1
            return first, last
        left, right = run(lambda x: rows[middle_y][x] != (0, 0, 0), middle_x, width)
        top, bottom = run(lambda y: rows[y][middle_x] != (0, 0, 0), middle_y, height)
        return left, top, (right + 1 - left) / 640, (bottom + 1 - top) / 400

    def assert_glyph_in_window(self, shot, at, ratio, row, column, character):
        """A cell in a screenshot of the window shows the glyph, blue on green, at any scale
        where a font pixel has a device pixel of its own: every device pixel of the cell is
        blue or green (nearest-neighbour, nothing blended), and each one more than half a
        device pixel inside a font pixel has that font pixel's colour (at a fractional scale
        the browser may give a device pixel on a font pixel's edge to either side)."""
        left, top, per_x, per_y = self.screen_in_shot(shot, at, ratio)
        self.assertGreaterEqual(min(per_x, per_y), 1)
        self.assertAlmostEqual(per_x, at['width'] / 640 * ratio, delta=0.01)
        rows, glyph = shot[2], self.glyph_as_drawn(ord(character))
        x0, y0 = left + (column - 1) * 8 * per_x, top + (row - 1) * 16 * per_y
        wrong, checked = [], 0
        for y in range(int(y0), int(y0 + 16 * per_y)):
            for x in range(int(x0), int(x0 + 8 * per_x)):
                pixel = rows[y][x]
                self.assertIn(pixel, (BLUE, GREEN), f'{character!r}: device pixel {x}, {y}')
                fx, fy = (x + 0.5 - x0) / per_x, (y + 0.5 - y0) / per_y
                edge_x, edge_y = 0.5 / per_x, 0.5 / per_y
                if min(fx % 1, 1 - fx % 1) < edge_x or min(fy % 1, 1 - fy % 1) < edge_y:
                    continue
                if not (0 <= fx < 8 and 0 <= fy < 16):
                    continue
                checked += 1
                if pixel != glyph[int(fy)][int(fx)]:
                    wrong.append((x, y))
        self.assertGreater(checked, 8 * 16 // 4, 'enough device pixels inside their font pixels')
        self.assertEqual(wrong, [], f'{character!r} at row {row}, column {column}')

    def assert_selection_on_its_cells(self, name):
        """A drag over "Redo" (row 12, columns 1 to 4) is drawn over exactly those cells of the
        canvas as shown, whatever the scale; the choice then cleared."""
        (x0, y0), (x1, y1) = [self.driver.execute_script('''
            const r = document.getElementById("screen").getBoundingClientRect();
            return [r.left + (arguments[1] - 0.5) * r.width / 80, r.top + (arguments[0] - 0.5) * r.height / 25];''',
                                                          12, column) for column in (1, 4)]
        for kind, x, y, buttons in (('mousePressed', x0, y0, 1), ('mouseMoved', x1, y1, 1), ('mouseReleased', x1, y1, 0)):
            self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': kind, 'x': x, 'y': y, 'button': 'left', 'buttons': buttons, 'clickCount': 1})
        box, cells = self.driver.execute_script('''
            const r = document.getElementById("screen").getBoundingClientRect();
            const b = document.querySelector("#selection > div").getBoundingClientRect();
            return [[b.left, b.top, b.right, b.bottom], [r.left, r.top + 11 * r.height / 25, r.left + 4 * r.width / 80,
                    r.top + 12 * r.height / 25]];''')
        for got, cell in zip(box, cells):
            self.assertAlmostEqual(got, cell, delta=0.5, msg=f'{name}: the selection over its cells')
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#selection > div").length'), 1)
        for kind, buttons in (('mousePressed', 1), ('mouseReleased', 0)):  # a click: the choice cleared
            self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {
                'type': kind, 'x': x0, 'y': y0, 'button': 'left', 'buttons': buttons, 'clickCount': 1})
        self.assertTrue(self.driver.execute_script('return document.getElementById("selection").hidden'), name)

    def test_every_window_shows_the_whole_screen_at_its_scale(self):
        self.assertEqual(set(FITS), {w[0] for w in browser.WINDOWS})
        for name, width, height, ratio, phone in browser.WINDOWS:
            scale, shown = FITS[name]
            with self.subTest(name):
                self.load_in(width, height, ratio, phone)
                at = self.placed()
                self.assert_inside(at, name)
                self.assertEqual((at['drawn'], at['scale']), (640 * scale, scale), name)
                self.assertAlmostEqual(at['width'], shown, delta=0.01, msg=name)
                self.type('12abc', '\n')
                self.wait_for_row(12, 'Redo from start')
                self.assert_selection_on_its_cells(name)
                time.sleep(0.1)
                shot = self.shot_of_window('fit-' + name)
                if at['width'] / 640 * ratio >= 1:
                    self.assert_glyph_in_window(shot, at, ratio, 12, 1, 'R')
                    self.assert_glyph_in_window(shot, at, ratio, 12, 2, 'e')
                else:
                    # Fewer device pixels than font pixels: the screen is shrunk to the window,
                    # so no glyph is whole; its first column shows ink all the same.
                    dx = int(at['left'] * ratio + 4 * at['width'] / 640 * ratio)
                    column = {shot[2][int((at['top'] + (11 * 16 + y) * at['width'] / 640) * ratio)][dx] for y in range(16)}
                    self.assertIn(BLUE, column, name)

    def test_the_on_screen_keys_shown_cost_the_screen_no_step_of_scale(self):
        self.load_in(1280, 900, 1, False)
        self.assertTrue(self.driver.find_element(By.ID, 'help').is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, 'show-help').is_displayed())
        self.driver.find_element(By.ID, 'show-keys').click()
        self.wait_for('document.getElementById("bar").classList.contains("folded")', 3)
        at = self.placed()
        self.assertEqual(at['scale'], 2, 'the help folded away instead')
        self.assert_inside(at, 'keys shown')
        bar = self.driver.execute_script(
            'const b = document.getElementById("bar"); return [b.getBoundingClientRect().bottom, b.scrollHeight, b.clientHeight]')
        self.assertLessEqual(bar[0], 900 + 0.01, 'the bar in the window')
        self.assertEqual(bar[1], bar[2], 'the whole bar seen, nothing to scroll')
        self.assertTrue(self.driver.find_element(By.ID, 'keys-row').is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, 'help').is_displayed())
        self.driver.find_element(By.ID, 'show-help').click()
        help_line = self.driver.find_element(By.ID, 'help')
        self.assertTrue(help_line.is_displayed())
        self.assertIn('Ctrl+Alt+O', help_line.text)
        self.assertEqual(self.placed()['scale'], 2, 'the help shown over the screen')
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')
        self.shot_of_window('fit-1280x900-keys-and-help')
        self.driver.find_element(By.ID, 'show-keys').click()
        self.wait_for('!document.getElementById("bar").classList.contains("folded")', 3)
        self.assertTrue(help_line.is_displayed(), 'the help back in the bar')

    def test_a_rotation_fits_the_screen_again(self):
        self.load_in(390, 844, 3, True)
        self.assertTrue(self.driver.execute_script('return !document.getElementById("turn").hidden'),
                        'upright, the phone is told to turn')
        upright = self.placed()
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 844, 'height': 390, 'deviceScaleFactor': 3, 'mobile': True,
            'screenOrientation': {'type': 'landscapePrimary', 'angle': 90}})
        self.wait_for('window.visualViewport.width === 844')
        self.wait_for('rootfindPage.screen.scale === 2')
        turned = self.placed()
        self.assert_inside(turned, 'on its side')
        self.assertGreater(turned['width'], upright['width'])
        self.assertTrue(self.driver.execute_script('return document.getElementById("turn").hidden'))
        self.type('12abc', '\n')
        self.wait_for_row(12, 'Redo from start')
        time.sleep(0.1)
        self.assert_glyph_in_window(self.shot_of_window('fit-phone-844x390-at-3'), turned, 3, 12, 1, 'R')

    def test_a_click_beside_the_screen_gives_it_the_focus(self):
        self.driver.execute_script('document.activeElement.blur()')
        ActionChains(self.driver).move_to_element_with_offset(self.driver.find_element(By.TAG_NAME, 'body'), 0, 0) \
            .move_by_offset(5, 5).click().perform()
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')


class HighContrastTest(BrowserTest):
    """The high-contrast palette on the stand-in's page: the same cells in black and white,
    kept over a reload; the PC's colours by default."""

    def tearDown(self):
        self.driver.execute_script('localStorage.clear()')

    def cells(self):
        return {(row, column): self.canvas_pixel(row, column, 0, 0) for row, column in (
            (2, 0), (2, 1), (3, 0), (3, 1), (3, 14), (4, 0), (4, 2), (4, 7))}

    def test_the_contrast_control_draws_black_and_white_and_is_remembered(self):
        white, black = (255, 255, 255), (0, 0, 0)
        pc = {(2, 0): BLUE, (2, 1): GREEN, (3, 0): black, (3, 1): BLUE, (3, 14): rgb(PALETTE[14]), (4, 0): black,
              (4, 2): GREEN, (4, 7): rgb(PALETTE[7])}
        # The darker colour of each pair black, the lighter white; black on black stays unseen.
        contrast = {(2, 0): black, (2, 1): white, (3, 0): black, (3, 1): white, (3, 14): white, (4, 0): black,
                    (4, 2): white, (4, 7): white}
        self.assertEqual(self.cells(), pc, 'the PC colours by default')
        button = self.driver.find_element(By.ID, 'contrast')
        self.assertEqual(button.get_attribute('aria-pressed'), 'false')
        button.click()
        self.wait_for('rootfindPage.screen.palette === "contrast" && rootfindPage.screen.framesDrawn > 0')
        time.sleep(0.1)
        self.assertEqual(self.cells(), contrast)
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')
        self.screenshot('high-contrast')
        self.driver.refresh()
        self.wait_for(self.ready)
        time.sleep(0.1)
        self.assertEqual(self.cells(), contrast, 'kept over a reload')
        self.assertEqual(self.driver.find_element(By.ID, 'contrast').get_attribute('aria-pressed'), 'true')
        self.driver.find_element(By.ID, 'contrast').click()
        self.driver.refresh()
        self.wait_for(self.ready)
        time.sleep(0.1)
        self.assertEqual(self.cells(), pc, 'and back')


class FullscreenTest(BrowserTest):
    def test_full_screen_locks_the_keys_the_browser_keeps_and_fits_the_screen(self):
        self.driver.execute_script('''
            globalThis.locked = [];
            if (navigator.keyboard) navigator.keyboard.lock = (codes) => { locked.push(codes); return Promise.resolve(); };''')
        self.driver.find_element(By.ID, 'fullscreen').click()
        self.wait_for('document.fullscreenElement !== null')
        if self.driver.execute_script('return !!navigator.keyboard'):
            self.wait_for('locked.length === 1')
            self.assertEqual(set(self.driver.execute_script('return locked[0]')), {'KeyW', 'KeyN', 'KeyT', 'Escape'})
        self.assertEqual(self.driver.find_element(By.ID, 'fullscreen').get_attribute('aria-pressed'), 'true')
        # Fitted to the whole screen: as large as a whole scale allows there, inside it.
        self.wait_for('''(() => {
            const r = document.getElementById("screen").getBoundingClientRect(), s = rootfindPage.screen.scale;
            return r.right <= innerWidth && r.bottom <= innerHeight && r.left >= 0 && r.top >= 0
              && ((s + 1) * 640 > innerWidth || (s + 1) * 400 > innerHeight - document.getElementById("bar").offsetHeight);
          })()''')
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')
        help_text = self.driver.find_element(By.ID, 'help').text
        self.assertIn('full screen', help_text)
        self.driver.find_element(By.ID, 'fullscreen').click()
        self.wait_for('document.fullscreenElement === null')


class OneFileTest(ProgramPage):
    """rootfind.html opened from disk with the network off: a whole pass."""

    def setUp(self):
        self.driver.execute_cdp_cmd('Network.enable', {})
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        self.driver.get('file://' + os.path.join(BUILD, 'rootfind.html'))
        self.wait_for(self.ready)
        self.canvas = self.driver.find_element(By.ID, 'screen')

    def tearDown(self):
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        self.driver.execute_cdp_cmd('Network.disable', {})

    def test_the_page_in_one_file_runs_from_disk_without_a_network(self):
        self.type('1', '\n', '-3', '\n', '2', '\n')
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        # The pieces of the page are there too: the mirror, the selection and its look (touch.css
        # inside the file).
        self.assertIn('X =  2 or  1', self.driver.execute_script('return rootfindMirror.announced'))
        self.assertEqual(self.driver.execute_script(
            'return [...document.querySelectorAll("#mirror-rows > div")].map((r) => r.textContent)[10]'), 'X =  2 or  1')
        self.assertEqual(self.driver.execute_script('return getComputedStyle(document.getElementById("typing")).opacity'), '0')
        ActionChains(self.driver).move_to_element_with_offset(self.canvas, -self.canvas.size['width'] // 4, 0) \
            .click_and_hold().move_by_offset(self.canvas.size['width'] // 4, 0).release().perform()
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#selection > div").length'), 1)
        self.assertEqual(self.driver.execute_script(
            'return getComputedStyle(document.getElementById("selection")).mixBlendMode'), 'difference')
        self.type('n', '\n')
        self.assertEqual(self.ended_with(), '0')
        self.assertEqual(self.driver.execute_script('return performance.getEntriesByType("resource").length'), 0,
                         'nothing fetched')
        import gzip
        with open(os.path.join(BUILD, 'rootfind.html'), 'rb') as f:
            self.assertLess(len(gzip.compress(f.read(), 9)), 150 * 1024)


class EmbeddingTest(ProgramPage):
    """The program in a frame of another page: a click gives it the keys, a pass runs."""
    def setUp(self):
        self.driver.get(self.server.url + '/embed.html')

    def tearDown(self):
        self.driver.switch_to.default_content()

    def test_the_program_in_a_frame_runs_a_pass_by_clicks_and_keys(self):
        frame = self.driver.find_element(By.ID, 'program')
        self.driver.switch_to.frame(frame)
        self.wait_for(ProgramPage.ready)
        at = self.driver.execute_script(
            'const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.right, innerWidth]')
        self.assertTrue(0 <= at[0] and at[1] <= at[2], f'the screen inside the frame: {at}')
        self.driver.switch_to.default_content()
        self.driver.find_element(By.TAG_NAME, 'p').click()  # the focus on the other page
        ActionChains(self.driver).move_to_element(frame).click().perform()
        ActionChains(self.driver).send_keys('1', Keys.ENTER, '-3', Keys.ENTER, '2', Keys.ENTER).perform()
        self.driver.switch_to.frame(frame)
        self.wait_for_row(11, ' ' * 17 + 'X =  2 or  1')
        self.driver.switch_to.default_content()
        self.driver.save_screenshot(os.path.join(SHOTS, 'embedded.png'))
        ActionChains(self.driver).send_keys('n', Keys.ENTER).perform()
        self.driver.switch_to.frame(frame)
        self.assertEqual(self.ended_with(), '0')


class ServeTest(unittest.TestCase):
    """make web-serve's server: the compressed files the build made, by Accept-Encoding."""

    def test_files_are_sent_compressed_as_the_client_takes_them(self):
        import gzip
        import urllib.request
        with tempfile.TemporaryDirectory() as root:
            body = b'export const x = 1;\n' * 50
            for name, data in (('a.js', body), ('a.js.gz', gzip.compress(body)), ('a.js.br', b'brotli bytes'),
                               ('b.js', body), ('b.js.gz', b'stale'), ('index.html', b'<p>hi</p>')):
                with open(os.path.join(root, name), 'wb') as f:
                    f.write(data)
            now = time.time()
            os.utime(os.path.join(root, 'b.js.gz'), (now - 100, now - 100))  # older than b.js: not sent
            server = browser.PageServer(root)
            try:
                def get(path, accept):
                    request = urllib.request.Request(server.url + path, headers={'Accept-Encoding': accept})
                    with urllib.request.urlopen(request) as response:
                        return response.headers.get('Content-Encoding'), response.headers.get('Content-Type'), response.read()
                cases = [  # path, Accept-Encoding, encoding sent, body
                    ('/a.js', 'gzip, deflate, br', 'br', b'brotli bytes'),
                    ('/a.js', 'gzip', 'gzip', gzip.compress(body)),
                    ('/a.js', 'br;q=0, gzip', 'gzip', gzip.compress(body)),
                    ('/a.js', '', None, body),
                    ('/b.js', 'gzip', None, body),
                    ('/', 'gzip', None, b'<p>hi</p>'),
                ]
                for path, accept, encoding, expected in cases:
                    got_encoding, content_type, data = get(path, accept)
                    self.assertEqual((got_encoding, data), (encoding, expected), f'{path} with {accept!r}')
                    if path.endswith('.js'):
                        self.assertEqual(content_type, 'text/javascript', path)
            finally:
                server.stop()


if __name__ == '__main__':
    if not os.path.isfile(os.path.join(PAGE, 'index.html')):
        sys.exit(f'run.py: no page in {PAGE}: run make web first')
    result = unittest.main(exit=False, verbosity=2).result
    # A test that fails in several of its cases (subTest) is one test failed.
    failed = len({getattr(t, 'test_case', t).id() for t, _ in result.failures + result.errors})
    print(f'web: {result.testsRun - failed} passed, {failed} failed')
    sys.exit(1 if failed else 0)
