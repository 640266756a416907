#!/usr/bin/env python3
"""Reads screen pictures for the end-to-end tests, where no window system tells where a
window is (Wayland) or what a capture shows.

  picture.py dialog PNG                 the box of the dialog colour: left top right bottom
  picture.py appeared BEFORE AFTER      the title bar of a window that appeared between
                                        two pictures: left top right (its first row)
  picture.py count PNG X Y W H R G B    how many pixels of the box have exactly that colour
  picture.py plain PNG X Y W H          whether the box is one colour (1) or not (0)
"""
import subprocess
import sys

DIALOG = (225, 224, 252)


def load(path):
    size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True, check=True).stdout
    width, height = map(int, size.split())
    data = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
    return width, height, data


def pixel(image, x, y):
    width, _, data = image
    i = 3 * (y * width + x)
    return tuple(data[i:i + 3])


def dialog(path):
    image = load(path)
    width, height, data = image
    colour = bytes(DIALOG)
    rows = [y for y in range(height) if colour in data[3 * width * y:3 * width * (y + 1)]]
    if not rows:
        return None
    xs = []
    for y in rows:
        row = data[3 * width * y:3 * width * (y + 1)]
        xs += [x for x in range(width) if row[3 * x:3 * x + 3] == colour]
    return min(xs), rows[0], max(xs), rows[-1]


def appeared(before_path, after_path, shortest=150, gap=4):
    """A new window's title bar is the first row in which a long stretch of pixels changed,
    nearly all of them: text that merely changes colour (a title turning inactive) changes
    here and there, and a dialog's surface over another of the same colour does not change
    at all. A few unchanged pixels (another window's border of the same grey) may break
    the stretch."""
    before, after = load(before_path), load(after_path)
    width, height, _ = after
    for y in range(height):
        start, last, changed = None, None, 0
        for x in range(width + gap + 1):
            if x < width and pixel(before, x, y) != pixel(after, x, y):
                if start is None or x - last > gap:
                    start, changed = x, 0
                last = x
                changed += 1
            elif start is not None and x - last > gap:
                if last - start + 1 >= shortest and changed >= 0.9 * (last - start + 1):
                    return start, y, last
                start = None
    return None


def count(path, x, y, w, h, r, g, b):
    image = load(path)
    return sum(1 for j in range(y, y + h) for i in range(x, x + w) if pixel(image, i, j) == (r, g, b))


def plain(path, x, y, w, h):
    image = load(path)
    return len({pixel(image, i, j) for j in range(y, y + h) for i in range(x, x + w)}) == 1


if __name__ == '__main__':
    command, args = sys.argv[1], sys.argv[2:]
    if command == 'dialog':
        found = dialog(args[0])
    elif command == 'appeared':
        found = appeared(args[0], args[1])
    elif command == 'count':
        found = (count(args[0], *map(int, args[1:])),)
    elif command == 'plain':
        found = (int(plain(args[0], *map(int, args[1:]))),)
    else:
        sys.exit('picture.py: unknown command ' + command)
    if found is None:
        sys.exit(1)
    print(*found)
