#!/usr/bin/env python3
"""CheckResources.py PROGRAM VERSION DESCRIPTION: what Windows shows of a program is in its
resource table. The version resource: the fixed file and product versions and the strings of
Properties, Details (names, VERSION, DESCRIPTION, the authors, the MIT licence); the icon: an
image at each of 16, 24, 32, 48, 64, 128 and 256 pixels, blue on green in the PC's colours,
the same picture at every size; the application manifest: the Windows versions from 7 to 11,
UTF-8 as the active code page, no elevation. Says every fault found and fails with them."""
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = {16, 24, 32, 48, 64, 128, 256}
BLUE, GREEN = (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00)
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
faults = []


def resources(image):
    """{(type, id): bytes} of a PE image's resource table (the first language of each)."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        sys.exit("not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    table_rva, table_size = struct.unpack_from("<II", image, directories + 2 * 8)
    if table_size == 0:
        return {}
    spans = []
    for i in range(sections):
        size, rva, raw_size, raw = struct.unpack_from("<IIII", image, optional + optional_size + 40 * i + 8)
        spans.append((rva, max(size, raw_size), raw))

    def at(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        sys.exit(f"RVA {rva:#x} is in no section")

    base = at(table_rva)

    def entries(offset):
        named, numbered = struct.unpack_from("<12xHH", image, base + offset)
        for i in range(named + numbered):
            key, value = struct.unpack_from("<II", image, base + offset + 16 + 8 * i)
            yield key, value

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            for _, leaf in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", image, base + leaf)
                found.setdefault((kind, name), image[at(rva):at(rva) + size])
                break
    return found


def version_node(data, offset):
    """One node of a version resource: (key, value, children, end), aligned to 4 bytes."""
    length, value_length, text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    size = value_length * 2 if text else value_length
    value = data[at:at + size]
    if text:
        value = value.decode("utf-16-le").rstrip("\0")
    at = (at + size + 3) & ~3
    children = []
    while at < end:
        child = version_node(data, at)
        children.append(child)
        at = (child[3] + 3) & ~3
    return key, value, children, end


def check_version(data, version, description):
    key, fixed, children, _ = version_node(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        faults.append("the version resource has no fixed file information")
        return
    numbers = [int(part) for part in version.split(".")] + [0]
    expected = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    for what, got in (("file", (file_ms, file_ls)), ("product", (product_ms, product_ls))):
        if got != expected:
            faults.append(f"fixed {what} version {got[0] >> 16}.{got[0] & 0xFFFF}.{got[1] >> 16}.{got[1] & 0xFFFF}, not {version}")
    if struct.unpack_from("<I", fixed, 36)[0] != 1:
        faults.append("the file type is not an application (VFT_APP)")
    strings, translations = {}, []
    for child_key, _, grandchildren, _ in children:
        for table_key, table_value, table_children, _ in grandchildren:
            if child_key == "StringFileInfo":
                strings[table_key.lower()] = {k: v for k, v, _, _ in table_children}
            elif child_key == "VarFileInfo" and table_key == "Translation":
                translations += [f"{lang:04x}{page:04x}" for lang, page in struct.iter_unpack("<HH", table_value)]
    if not translations or translations[0] not in strings:
        faults.append(f"no string table for the translation {translations}")
        return
    table = strings[translations[0]]
    wanted = {
        "ProductName": "rootfind", "FileVersion": version, "ProductVersion": version,
        "FileDescription": description, "CompanyName": "the rootfind authors",
        "OriginalFilename": "rootfind.exe", "InternalName": "rootfind",
    }
    for name, value in wanted.items():
        if table.get(name) != value:
            faults.append(f"{name} is {table.get(name)!r}, not {value!r}")
    copyright = table.get("LegalCopyright", "")
    if "the rootfind authors" not in copyright or "MIT License" not in copyright:
        faults.append(f"LegalCopyright {copyright!r} names not the authors and the MIT License")


def pixels_of_png(data):
    """The (r, g, b) pixels of an 8-bit RGB or RGBA PNG image: (width, height, pixels)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG image")
    at, compressed, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(compressed)
    rows, previous, stride = [], bytearray(width * step), width * step
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up, corner = previous[x], previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                nearest = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[x] = (line[x] + nearest) & 0xFF
        rows.append(line)
        previous = line
    return width, height, [tuple(row[x:x + 3]) for row in rows for x in range(0, stride, step)]


def pixels_of_bitmap(data):
    """The (r, g, b) pixels of an icon's 32-bit bitmap, top row first: (width, height, pixels)."""
    size, width, height, _, bits = struct.unpack_from("<IiiHH", data)
    if size != 40 or bits != 32:
        raise ValueError(f"bitmap header of {size} bytes, {bits} bits a pixel")
    height //= 2  # the colour image and the mask
    rows = [data[40 + y * width * 4:40 + (y + 1) * width * 4] for y in reversed(range(height))]
    return width, height, [(row[i + 2], row[i + 1], row[i]) for row in rows for i in range(0, len(row), 4)]


def check_icon(found):
    group = found.get((RT_GROUP_ICON, 1)) or next((v for (k, _), v in found.items() if k == RT_GROUP_ICON), None)
    if group is None:
        faults.append("no icon")
        return
    _, kind, count = struct.unpack_from("<HHH", group)
    sizes, pictures = set(), {}
    for i in range(count):
        width, height, _, _, _, bits, length, number = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        width, height = width or 256, height or 256
        image = found.get((RT_ICON, number))
        if image is None or len(image) != length:
            faults.append(f"the {width}-pixel icon image {number} is missing or not {length} bytes")
            continue
        try:
            decode = pixels_of_png if image[:4] == b"\x89PNG" else pixels_of_bitmap
            got_width, got_height, pixels = decode(image)
        except (ValueError, struct.error, zlib.error) as fault:
            faults.append(f"the {width}-pixel icon image does not decode: {fault}")
            continue
        if (got_width, got_height) != (width, height):
            faults.append(f"the {width}-pixel icon image is {got_width} x {got_height}")
        colours = set(pixels)
        if colours != {BLUE, GREEN} or pixels.count(GREEN) <= pixels.count(BLUE):
            faults.append(f"the {width}-pixel icon is not blue on green: colours {sorted(colours)}")
        sizes.add(width)
        # The picture on a 16 x 16 grid, each cell's middle pixel: the same at every size (a
        # bitmap's rows are stored bottom first, a PNG's top first).
        middles = [(2 * i + 1) * width // 32 for i in range(16)]
        pictures[width] = [pixels[y * width + x] == BLUE for y in middles for x in middles]
    if kind != 1 or sizes != ICON_SIZES:
        faults.append(f"icon sizes {sorted(sizes)}, not {sorted(ICON_SIZES)}")
    for width, picture in pictures.items():
        if picture != pictures.get(256, picture):
            faults.append(f"the {width}-pixel icon does not show the 256-pixel icon's picture")


def check_manifest(data):
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as fault:
        faults.append(f"the manifest is not XML: {fault}")
        return
    def local(element):
        return element.tag.rsplit("}", 1)[-1]
    elements = list(root.iter())
    supported = {e.get("Id", "").lower() for e in elements if local(e) == "supportedOS"}
    if supported != SUPPORTED_OS:
        faults.append(f"supportedOS {sorted(supported)}, not Windows 7, 8, 8.1 and 10/11")
    pages = [e.text for e in elements if local(e) == "activeCodePage"]
    if pages != ["UTF-8"]:
        faults.append(f"activeCodePage {pages}, not UTF-8")
    levels = [(e.get("level"), e.get("uiAccess", "false")) for e in elements if local(e) == "requestedExecutionLevel"]
    if levels != [("asInvoker", "false")]:
        faults.append(f"requestedExecutionLevel {levels}, not asInvoker")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: CheckResources.py PROGRAM VERSION DESCRIPTION")
    program, version, description = sys.argv[1:]
    with open(program, "rb") as f:
        found = resources(f.read())
    if (RT_VERSION, 1) in found:
        check_version(found[(RT_VERSION, 1)], version, description)
    else:
        faults.append("no version resource")
    check_icon(found)
    if (RT_MANIFEST, 1) in found:
        check_manifest(found[(RT_MANIFEST, 1)])
    else:
        faults.append("no application manifest (resource 1 of type 24)")
    if faults:
        sys.exit(program + ":\n  " + "\n  ".join(faults))


if __name__ == "__main__":
    main()
