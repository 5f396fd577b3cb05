#!/usr/bin/env python3
"""The page's figures with the program on it, measured side by side in one run of headless
Chromium:
  fit        in each window of browser.WINDOWS, the device pixels per font pixel the screen
             is shown at (whole, or fractional where it fills the width) and its share of
             the window's area
  bytes      what a browser downloads for the page, each file compressed as make web-serve
             sends it (the build's .gz and .br), checked against the files the page really
             fetched; and rootfind.html, the page in one file, compressed the same ways
  first paint  navigation start to the first frame that shows the program's entry screen,
             beside an empty page with one canvas, alternating, medians of ROUNDS rounds
  key to paint  animation frames from a key event to the frame that shows its echo in the
             program's line entry: keys on the screen, and text typed into the hidden text
             field (as a phone's keyboard gives it) where the page has one that types
figures.py BUILD_DIR [ROUNDS]."""
import gzip
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build-web')
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
PAGE = os.path.join(BUILD, 'page')
AIM_BYTES = 150 * 1024
READY = 'globalThis.rootfindHost && rootfindHost.text(9).includes("Enter a value for a =")'

# Frames are told by their start times: the paint's frame is the n-th that began after the key
# event, counting itself. A key is painted in the first frame that shows the entry line (row
# 10) one character longer.
KEY_PROBE = '''
    const probe = globalThis.keyProbe = { frames: [], pending: [], results: [] };
    const count = (time) => { probe.frames.push(time); requestAnimationFrame(count); };
    requestAnimationFrame(count);
    const entered = () => {
      const row = rootfindPage.screen.cells.subarray(9 * 160, 10 * 160);
      let end = 0;
      for (let c = 0; c < 80; c++) if (row[c * 2] !== 0x20) end = c + 1;
      return end;
    };
    const base = entered();
    // A key on the screen is a keydown; text in a text field, a beforeinput (and no keydown).
    window.addEventListener("keydown", () => probe.pending.push(performance.now()), true);
    window.addEventListener("beforeinput", () => probe.pending.push(performance.now()), true);
    rootfindPage.screen.onFrame = (time) => {
      const echoed = entered() - base;
      while (probe.pending.length > 0 && probe.results.length < echoed) {
        const at = probe.pending.shift();
        const between = probe.frames.filter((t) => t > at && t < time).length;
        probe.results.push([between + 1, performance.now() - at]);
      }
    };'''


def wait_for(driver, condition, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if driver.execute_script(f'try {{ return !!({condition}); }} catch (e) {{ return false; }}'):
            return
        time.sleep(0.005)
    raise RuntimeError(f'never: {condition}')


def first_paint(driver, url):
    driver.get(url)
    wait_for(driver, 'performance.getEntriesByName("rootfind-first-paint").length > 0')
    return driver.execute_script('return performance.getEntriesByName("rootfind-first-paint")[0].startTime')


def size(path):
    return os.path.getsize(path) if os.path.isfile(path) else None


def compressed(path):
    """The file's bytes as served: as it is, the build's gzip, the build's Brotli (made here
    where the build made none)."""
    with open(path, 'rb') as f:
        data = f.read()
    gz = size(path + '.gz') or len(gzip.compress(data, 9))
    return len(data), gz, size(path + '.br') or gz


def fits(driver, server):
    print('screen in each window (device pixels per font pixel, share of the window\'s area):')
    try:
        for name, width, height, ratio, phone in browser.WINDOWS:
            browser.emulate_window(driver, width, height, ratio, phone)
            driver.get(server.url + '/index.html')
            wait_for(driver, READY)
            shown, drawn = driver.execute_script(
                'const r = document.getElementById("screen").getBoundingClientRect();'
                'return [[r.width, r.height], rootfindPage.screen.scale]')
            per = shown[0] * ratio / 640
            kind = 'whole' if abs(per - round(per)) < 1e-6 else f'fractional, drawn at {drawn}'
            print(f'  {name:24} {per:5.2f} ({kind:22}) {shown[0]:7.1f} x {shown[1]:6.1f} CSS px  '
                  f'{shown[0] * shown[1] / (width * height):4.0%} of the window')
    finally:
        browser.clear_window(driver)


def key_to_paint(driver, server, how, type_one, needs=None):
    driver.get(server.url + '/index.html')
    wait_for(driver, READY)
    if needs and not driver.execute_script(f'return !!document.querySelector("{needs}")'):
        print(f'key to paint, {how}: not measured, the page has no {needs}')
        return
    driver.execute_script(KEY_PROBE)
    keys = 20
    for i in range(keys):
        type_one(driver, '1234567890'[i % 10])
        time.sleep(0.05)
    try:
        wait_for(driver, f'keyProbe.results.length >= {keys}', 3)
    except RuntimeError:
        print(f'key to paint, {how}: not measured, it typed nothing in this build')
        return
    results = driver.execute_script('return keyProbe.results')
    frames = statistics.median(r[0] for r in results)
    ms = statistics.median(r[1] for r in results)
    print(f'key to paint, {how}, median of {keys} keys: {frames:.0f} animation frame(s), {ms:.1f} ms '
          f'(worst {max(r[0] for r in results)} frames)')


def main():
    scratch = tempfile.TemporaryDirectory()
    server = browser.standin_server(PAGE, scratch.name)  # the page itself, and the empty page
    driver, profile = browser.start_browser()
    try:
        fits(driver, server)
        driver.get(server.url + '/index.html')
        wait_for(driver, READY)
        fetched = driver.execute_script(
            'return performance.getEntriesByType("resource").map(e => new URL(e.name).pathname)')
        files = ["index.html"] + sorted({p.lstrip("/") for p in fetched
                                         if not p.startswith("/test/") and os.path.isfile(os.path.join(PAGE, p.lstrip("/")))})
        print('bytes downloaded (as they are, gzip -9 and Brotli as make web-serve sends them):')
        totals = [0, 0, 0]
        for name in files:
            sizes = compressed(os.path.join(PAGE, name))
            totals = [t + n for t, n in zip(totals, sizes)]
            print(f'  {name:16} {sizes[0]:8} {sizes[1]:8} {sizes[2]:8}')
        print(f'  {"total":16} {totals[0]:8} {totals[1]:8} {totals[2]:8}   aim < {AIM_BYTES} '
              f'({totals[1] / AIM_BYTES:.2f} of it gzip, {totals[2] / AIM_BYTES:.2f} Brotli)')
        one = compressed(os.path.join(BUILD, 'rootfind.html'))
        print(f'  {"rootfind.html":16} {one[0]:8} {one[1]:8} {one[2]:8}   aim < {AIM_BYTES} '
              f'({one[1] / AIM_BYTES:.2f} of it gzip, {one[2] / AIM_BYTES:.2f} Brotli)')

        page_times, empty_times = [], []
        for _ in range(ROUNDS):
            page_times.append(first_paint(driver, server.url + '/index.html'))
            empty_times.append(first_paint(driver, server.url + '/empty.html'))
        page, empty = statistics.median(page_times), statistics.median(empty_times)
        print(f'entry screen painted after navigation start, median of {ROUNDS}: page {page:.1f} ms, '
              f'empty page with one canvas {empty:.1f} ms, ratio {page / empty:.2f}')

        key_to_paint(driver, server, 'keys on the screen', lambda d, ch: d.find_element('id', 'screen').send_keys(ch))

        def through_field(d, ch):
            d.execute_script('document.getElementById("typing").focus()')
            d.execute_cdp_cmd('Input.insertText', {'text': ch})
        key_to_paint(driver, server, 'text in the hidden field', through_field, needs='#typing')
    finally:
        browser.stop_browser(driver, profile)
        server.stop()
        scratch.cleanup()


if __name__ == '__main__':
    main()
