#!/usr/bin/env python3
"""The page's figures with the program on it, measured side by side in one run of headless
Chromium:
  bytes      what a browser downloads for the page, each file compressed as a server sends it
             (gzip, level 6), checked against the files the page really fetched
  first paint  navigation start to the first frame that shows the program's entry screen,
             beside an empty page with one canvas, alternating, medians of ROUNDS rounds
  key to paint  animation frames from a key event to the frame that shows its echo in the
             program's line entry, and the same for text given to the text field of touch
             devices (an input method's)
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
    // A key event, or text given to the text field (an input method, a virtual keyboard).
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


def main():
    scratch = tempfile.TemporaryDirectory()
    server = browser.standin_server(PAGE, scratch.name)  # the page itself, and the empty page
    driver, profile = browser.start_browser()
    try:
        driver.get(server.url + '/index.html')
        wait_for(driver, READY)
        fetched = driver.execute_script(
            'return performance.getEntriesByType("resource").map(e => new URL(e.name).pathname)')
        files = ["index.html"] + sorted({p.lstrip("/") for p in fetched
                                         if not p.startswith("/test/") and os.path.isfile(os.path.join(PAGE, p.lstrip("/")))})
        print('bytes downloaded (gzip -6 as a server sends them):')
        total_raw = total_zip = 0
        for name in files:
            with open(os.path.join(PAGE, name), 'rb') as f:
                data = f.read()
            packed = len(gzip.compress(data, 6))
            total_raw += len(data)
            total_zip += packed
            print(f'  {name:16} {len(data):8} {packed:8}')
        print(f'  {"total":16} {total_raw:8} {total_zip:8}   aim < {AIM_BYTES} '
              f'({total_zip / AIM_BYTES:.2f} of it)')

        page_times, empty_times = [], []
        for _ in range(ROUNDS):
            page_times.append(first_paint(driver, server.url + '/index.html'))
            empty_times.append(first_paint(driver, server.url + '/empty.html'))
        page, empty = statistics.median(page_times), statistics.median(empty_times)
        print(f'entry screen painted after navigation start, median of {ROUNDS}: page {page:.1f} ms, '
              f'empty page with one canvas {empty:.1f} ms, ratio {page / empty:.2f}')

        driver.get(server.url + '/index.html')
        wait_for(driver, READY)
        driver.execute_script(KEY_PROBE)
        canvas = driver.find_element('id', 'screen')
        keys = 20
        for i in range(keys):
            canvas.send_keys('1234567890'[i % 10])
            time.sleep(0.05)
        wait_for(driver, f'keyProbe.results.length >= {keys}')
        results = driver.execute_script('return keyProbe.results')
        frames = statistics.median(r[0] for r in results)
        ms = statistics.median(r[1] for r in results)
        print(f'key to paint, median of {keys} keys: {frames:.0f} animation frame(s), {ms:.1f} ms '
              f'(worst {max(r[0] for r in results)} frames)')

        # The same through the text field of touch devices: text as an input method gives it.
        driver.get(server.url + '/index.html')
        wait_for(driver, READY)
        driver.execute_script(KEY_PROBE)
        driver.execute_script('document.getElementById("typing").focus()')
        for i in range(keys):
            driver.execute_cdp_cmd('Input.insertText', {'text': '1234567890'[i % 10]})
            time.sleep(0.05)
        wait_for(driver, f'keyProbe.results.length >= {keys}')
        results = driver.execute_script('return keyProbe.results')
        frames = statistics.median(r[0] for r in results)
        ms = statistics.median(r[1] for r in results)
        print(f'typed text (text field) to paint, median of {keys}: {frames:.0f} animation frame(s), {ms:.1f} ms '
              f'(worst {max(r[0] for r in results)} frames)')
    finally:
        browser.stop_browser(driver, profile)
        server.stop()
        scratch.cleanup()


if __name__ == '__main__':
    main()
