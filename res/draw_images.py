#!/usr/bin/env python3
"""Draws the About dialog's icon (AboutIcon.ico) and picture (AboutPicture.bmp), and the
launcher icons (desktop/flip-SIZE.png) from the same picture as the icon.

All are generated so that the repository holds their source; run this script from any
directory to write them next to it again. The icon holds a 32 x 32 and a 16 x 16 image
of 16 colours; the picture is 73 x 80 pixels, 8 bits per pixel, 256 colours, uncompressed.
The launcher icons at 16 and 32 pixels are the icon's own two images; the larger ones,
which launchers ask for, draw the same disc and arrows smoothly at their size.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the icon: the classic 4-bit palette, as (blue, green, red, 0).
ICON_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # (red, green, blue)
NAVY, TEAL, SILVER, BLUE, YELLOW, WHITE = 4, 6, 7, 12, 11, 15


def icon_pixels(size):
    """A blue disc with a silver rim and two yellow arrows chasing each other round it:
    a file flipped forward and back. None marks a transparent pixel."""
    c = (size - 1) / 2.0
    outer = size / 2.0 - 0.5
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            if r > outer:
                row.append(None)
                continue
            colour = BLUE if r < outer - size / 16.0 else SILVER
            if r < outer * 0.72:
                colour = NAVY
            angle = math.degrees(math.atan2(dy, dx)) % 360
            band = outer * 0.42 <= r <= outer * 0.62
            # Two arcs of 140 degrees, each ending in a head that widens the band.
            for start in (20, 200):
                along = (angle - start) % 360
                if band and along < 140:
                    colour = YELLOW
                head = outer * 0.30 <= r <= outer * 0.74
                if head and 140 <= along < 140 + 40 * (1 - abs(r - outer * 0.52) / (outer * 0.22)):
                    colour = YELLOW
            if r < outer * 0.16:
                colour = WHITE
            row.append(colour)
        pixels.append(row)
    return pixels


def icon_image(size):
    pixels = icon_pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in ICON_PALETTE)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        nibbles = [0 if p is None else p for p in row]
        packed = bytearray((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(bytes(packed.ljust(xor_stride, b'\0')))
        mask = bytearray(and_stride)
        for x, p in enumerate(row):
            if p is None:
                mask[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(mask))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def write_icon(path):
    images = [(32, icon_image(32)), (16, icon_image(16))]
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    for size, data in images:
        directory += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(directory + b''.join(data for _, data in images))


def picture_palette():
    """64 shades each of sky, hills, sun and water."""
    def ramp(a, b):
        return [tuple(round(a[k] + (b[k] - a[k]) * i / 63) for k in range(3)) for i in range(64)]
    return (ramp((40, 60, 150), (250, 190, 120))      # sky, top to horizon
            + ramp((20, 70, 30), (120, 170, 80))      # hills, dark to light
            + ramp((255, 120, 20), (255, 250, 170))   # sun, rim to centre
            + ramp((20, 50, 110), (140, 190, 230)))   # water, deep to bright


def picture_pixels(width, height):
    horizon = 52
    sun_x, sun_y, sun_r = 44, 36, 13
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if y < horizon:
                index = min(63, y * 63 // (horizon - 1))
                d = math.hypot(x - sun_x, y - sun_y)
                if d <= sun_r:
                    index = 128 + min(63, int(63 * (1 - d / sun_r)) + 8)
                hill_far = horizon - 14 + 6 * math.sin(x / 9.0)
                hill_near = horizon - 8 + 5 * math.cos(x / 6.0 + 1)
                if y >= hill_far:
                    index = 64 + 20 + int(10 * math.sin(x / 5.0))
                if y >= hill_near:
                    index = 64 + 45 + int((y - hill_near) * 2) % 18
            else:
                depth = (y - horizon) / (height - horizon)
                index = 192 + int(63 * (1 - depth))
                # The sun's broken reflection.
                if abs(x - sun_x) < 8 * (1 - depth) + 2 and (y // 2 + x // 3) % 3 == 0:
                    index = 128 + 50
            row.append(min(255, index))
        rows.append(row)
    return rows


def write_picture(path, width=73, height=80):
    palette = picture_palette()
    stride = (width + 3) // 4 * 4
    rows = picture_pixels(width, height)
    bits = b''.join(bytes(row).ljust(stride, b'\0') for row in reversed(rows))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + len(info) + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(header + info + table + bits)


LAUNCHER_SIZES = (16, 32, 48, 64, 128, 256)
SUPERSAMPLING = 4


def write_png(path, size, rgba_rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(row) for row in rgba_rows)
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def launcher_rows(size):
    """The icon's picture at this size: its own pixels at its own sizes, otherwise drawn
    finer and averaged, so that the rim and arrows keep smooth edges."""
    scale = 1 if size in (16, 32) else SUPERSAMPLING
    fine = icon_pixels(size * scale)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            samples = [fine[y * scale + j][x * scale + i] for j in range(scale) for i in range(scale)]
            painted = [ICON_PALETTE[p] for p in samples if p is not None]
            if not painted:
                row += [0, 0, 0, 0]
                continue
            row += [round(sum(c[k] for c in painted) / len(painted)) for k in range(3)]
            row.append(round(255 * len(painted) / len(samples)))
        rows.append(row)
    return rows


def write_launcher_icons(folder):
    for size in LAUNCHER_SIZES:
        write_png(os.path.join(folder, 'flip-%d.png' % size), size, launcher_rows(size))


if __name__ == '__main__':
    write_icon(os.path.join(HERE, 'AboutIcon.ico'))
    write_picture(os.path.join(HERE, 'AboutPicture.bmp'))
    write_launcher_icons(os.path.join(HERE, 'desktop'))
