#!/usr/bin/env python3
"""makeicon.py FONT PALETTE OUTPUT: the program's icon, "x" and the superscript two of the PC's
VGA font side by side (two 8 x 16 cells make a 16 x 16 square) in the program's colours, blue on
green, as a Windows icon at 16, 24, 32, 48, 64, 128 and 256 pixels, each scaled from the 16 x 16
square by nearest neighbour.

FONT: a PSF1 console font of 8 x 16 glyphs with a Unicode table (gzip-compressed or not).
PALETTE: the platform's Palette.h, whose kPcPalette gives the sixteen colours as 0xRRGGBB.

The images up to 48 pixels are 32-bit bitmaps, which every Windows reads; the larger ones are
PNG images, as Windows reads them since Vista, and a 64-pixel or larger bitmap would cost
tens of kilobytes of an executable where its PNG costs some hundred bytes.
"""
import gzip
import re
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
LARGEST_BITMAP = 48
GLYPHS = ("x", "\u00b2")  # one 8 x 16 cell each
FOREGROUND, BACKGROUND = 1, 2  # the colour numbers of the program's text: blue on green


def read_font(path):
    """The 8 x 16 glyph (16 rows, a byte each, top row first) drawn for each character: for each
    glyph, the first character its table names (the rest borrow it as a look-alike)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    # PSF1: magic 36h 04h, mode (bit 0: 512 glyphs, bits 1-2: a Unicode table), glyph height.
    # The table: UCS-2 little-endian characters per glyph, FFFEh before a sequence, FFFFh after.
    if data[:2] != b"\x36\x04" or data[3] != 16 or not data[2] & 0x06:
        sys.exit(f"makeicon: {path} is not a PSF1 font of 8 x 16 glyphs with a Unicode table")
    count = 512 if data[2] & 0x01 else 256
    table = 4 + count * 16
    drawn = {}
    glyph, first = 0, True
    for at in range(table, len(data) - 1, 2):
        unit = data[at] | data[at + 1] << 8
        if unit == 0xFFFF:
            glyph, first = glyph + 1, True
        elif unit == 0xFFFE:
            first = False
        elif first:
            drawn.setdefault(chr(unit), data[4 + glyph * 16:4 + glyph * 16 + 16])
            first = False
    return drawn


def read_palette(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = re.search(r"kPcPalette\s*=\s*\{([^}]*)\}", text)
    colours = re.findall(r"0x([0-9A-Fa-f]{6})", body.group(1)) if body else []
    if len(colours) != 16:
        sys.exit(f"makeicon: {path} gives no sixteen colours in kPcPalette")
    return [int(c, 16) for c in colours]


def square(font):
    """The 16 x 16 picture, rows top first, True where the glyph's pixel is set."""
    rows = []
    for y in range(16):
        row = []
        for character in GLYPHS:
            if character not in font:
                sys.exit(f"makeicon: the font has no glyph drawn for U+{ord(character):04X}")
            bits = font[character][y]
            row += [bool(bits & (0x80 >> x)) for x in range(8)]
        rows.append(row)
    return rows


def scaled(picture, size, colours):
    """size x size pixels as (r, g, b), rows top first, by nearest neighbour."""
    fg, bg = colours
    return [[fg if picture[y * 16 // size][x * 16 // size] else bg for x in range(size)]
            for y in range(size)]


def rgb(colour):
    return colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF


def bitmap(pixels):
    """An icon's bitmap: the header (the height counts the colour and mask images together),
    32-bit BGRA rows bottom first, then the 1-bit mask (all opaque), rows padded to 4 bytes."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, 0xFF)) for row in reversed(pixels) for r, g, b in row)
    mask = bytes(((size + 31) // 32 * 4) * size)
    return header + colour + mask


def png(pixels):
    """A PNG image: 8-bit RGBA, each row filtered with None, compressed by zlib at level 9."""
    size = len(pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + b"".join(bytes((r, g, b, 0xFF)) for r, g, b in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(images):
    """The .ico file: the directory (reserved, type 1, count), an entry per image (width and
    height, 0 for 256; no colour count; 1 plane; 32 bits a pixel; its bytes and offset), the
    images after it."""
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: makeicon.py FONT PALETTE OUTPUT")
    font_path, palette_path, output = sys.argv[1:]
    palette = read_palette(palette_path)
    colours = (rgb(palette[FOREGROUND]), rgb(palette[BACKGROUND]))
    picture = square(read_font(font_path))
    images = []
    for size in SIZES:
        pixels = scaled(picture, size, colours)
        images.append((size, bitmap(pixels) if size <= LARGEST_BITMAP else png(pixels)))
    with open(output, "wb") as f:
        f.write(icon(images))


if __name__ == "__main__":
    main()
