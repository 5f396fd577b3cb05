"""Headless Chromium (Debian's chromium and chromium-driver) driven by Selenium, the page
served from 127.0.0.1, and a small PNG reader for the screenshots."""
import os
import shutil
import struct
import tempfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from serve import PageServer

HERE = os.path.dirname(os.path.abspath(__file__))

# The windows a person has, in CSS pixels, by device pixel ratio, phones emulated as phones:
# name, width, height, ratio, a phone.
WINDOWS = [
    ('1280x900', 1280, 900, 1, False),
    ('1920x1080', 1920, 1080, 1, False),
    ('1280x720-at-2', 1280, 720, 2, False),
    ('phone-320x568-at-2', 320, 568, 2, True),
    ('phone-390x844-at-3', 390, 844, 3, True),
    ('400x700', 400, 700, 1, False),
    ('phone-400x700-at-2.625', 400, 700, 2.625, True),
]


def emulate_window(driver, width, height, ratio, phone):
    """The viewport of a window or a phone (touch where a phone), through the DevTools
    protocol."""
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': phone,
        'screenOrientation': {'type': 'portraitPrimary' if height > width else 'landscapePrimary', 'angle': 0}})
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': phone, 'maxTouchPoints': 5})


def clear_window(driver):
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})


def chromium_binary():
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError('no Chromium: make web-test installs it (scripts/deps.sh web)')


def start_browser(width=1400, height=1200):
    """A fresh headless Chromium with an empty profile; returns (driver, profile folder)."""
    profile = tempfile.mkdtemp(prefix='rootfind-chromium-')
    options = webdriver.ChromeOptions()
    options.binary_location = chromium_binary()
    for flag in ('--headless=new', '--disable-gpu', '--disable-background-networking',
                 '--disable-component-update', '--no-first-run', '--disable-sync',
                 '--disable-extensions', '--mute-audio', f'--user-data-dir={profile}',
                 f'--window-size={width},{height}'):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
    driver_path = shutil.which('chromedriver') or '/usr/bin/chromedriver'
    driver = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
    driver.set_script_timeout(20)
    return driver, profile


def stop_browser(driver, profile):
    try:
        driver.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def standin_server(page_dir, scratch):
    """The built page, with the stand-in program in place of the real one at
    /index-standin.html, an empty page with one canvas at /empty.html, and another page
    with the program in a frame at /embed.html."""
    with open(os.path.join(page_dir, 'index.html'), encoding='utf-8') as f:
        html = f.read()
    marker = 'data-program="./program.js"'
    if marker not in html:
        raise RuntimeError('index.html names no program to replace')
    standin = os.path.join(scratch, 'index-standin.html')
    with open(standin, 'w', encoding='utf-8') as f:
        f.write(html.replace(marker, 'data-program="/test/standin.js"'))
    return PageServer(page_dir, {
        '/index-standin.html': standin,
        '/test/standin.js': os.path.join(HERE, 'standin.js'),
        '/empty.html': os.path.join(HERE, 'empty.html'),
        '/embed.html': os.path.join(HERE, 'embed.html'),
    })


def read_png(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    at, idat, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('only 8-bit RGB or RGBA PNG without interlace')
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows
