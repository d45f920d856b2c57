#!/usr/bin/env python3
"""Writes the golden images of the graphics tests.

The resampled goldens come from this file's own transcription of the
resampling rules (nearest and bilinear on premultiplied pixels), not from the
code under test; the PNG writer is plain Python. The JPEG files and their
decoded forms come from ImageMagick (convert-im6.q16). Run from this folder:
    python3 make_goldens.py
"""
import math
import struct
import subprocess
import zlib

IM = "/usr/bin/convert-im6.q16"


def write_png(name, width, height, rows, alpha=True):
    """rows: lists of (r, g, b, a) straight colour."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a) if alpha else (r, g, b))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def premul(c, a):
    return (c * a + 127) // 255


def unpremul(c, a):
    return 0 if a == 0 else (c * 255 + a // 2) // a


def source_pixels(w, h, opaque):
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            a = 255 if opaque else (40 + 13 * x + 7 * y) % 256
            row.append(((x * 17) % 256, (y * 15) % 256, ((x + y) * 9 + 30) % 256, a))
        rows.append(row)
    return rows


def to_premul(rows):
    return [[(a, premul(r, a), premul(g, a), premul(b, a)) for r, g, b, a in row] for row in rows]


def from_premul(rows):
    return [[(unpremul(r, a), unpremul(g, a), unpremul(b, a), a) for a, r, g, b in row] for row in rows]


def resize(src, W, H, bilinear):
    sh, sw = len(src), len(src[0])
    step_x, step_y = sw / W, sh / H
    out = []
    for j in range(H):
        row = []
        for i in range(W):
            x, y = i * step_x, j * step_y
            x0, y0 = math.floor(x), math.floor(y)
            if not bilinear:
                ch = list(src[y0][x0])
            else:
                x1 = x0 + 1 if x0 + 1 < sw else x0
                y1 = y0 + 1 if y0 + 1 < sh else y0
                fx, fy = x - x0, y - y0
                ch = []
                for c in range(4):
                    q00, q10, q01, q11 = src[y0][x0][c], src[y0][x1][c], src[y1][x0][c], src[y1][x1][c]
                    top = math.trunc(q00 * (1 - fx) + q10 * fx)
                    bottom = math.trunc(q01 * (1 - fx) + q11 * fx)
                    ch.append(math.trunc(top * (1 - fy) + bottom * fy))
            ch[0] = max(ch)
            row.append(tuple(ch))
        out.append(row)
    return out


def star():
    """The pentagram of the fill tests: five points on a circle, every second one joined."""
    pts = []
    for k in range(5):
        a = math.radians(-90 + k * 144)
        pts.append((12 + 10 * math.cos(a), 12 + 10 * math.sin(a)))
    return pts


def winding(poly, x, y):
    """Winding number of the closed polygon around (x, y)."""
    w = 0
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        if y0 <= y < y1 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0:
            w += 1
        elif y1 <= y < y0 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0:
            w -= 1
    return w


def fill_golden(name, even_odd):
    """Non-antialiased fill: a pixel is painted when its centre is inside."""
    poly = star()
    rows = []
    for y in range(24):
        row = []
        for x in range(24):
            w = winding(poly, x + 0.5, y + 0.5)
            inside = (w % 2 != 0) if even_odd else (w != 0)
            row.append((0x33, 0x66, 0xCC, 255) if inside else (0, 0, 0, 0))
        rows.append(row)
    write_png(name, 24, 24, rows)


def main():
    fill_golden("star_winding.png", False)
    fill_golden("star_even_odd.png", True)
    src = source_pixels(16, 16, opaque=False)
    write_png("gradient_rgba.png", 16, 16, src)
    p = to_premul(src)
    for W, H in ((7, 5), (23, 29)):
        for mode in ("nearest", "bilinear"):
            out = from_premul(resize(p, W, H, mode == "bilinear"))
            write_png(f"gradient_{mode}_{W}x{H}.png", W, H, out)

    photo = source_pixels(32, 24, opaque=True)
    write_png("photo_source.png", 32, 24, photo, alpha=False)
    jpegs = {
        "photo.jpg": ["-quality", "90"],
        "photo_progressive.jpg": ["-quality", "90", "-interlace", "JPEG"],
        "photo_gray.jpg": ["-quality", "90", "-colorspace", "Gray"],
    }
    for name, opts in jpegs.items():
        subprocess.run([IM, "photo_source.png", *opts, name], check=True)
        subprocess.run([IM, name, "-strip", "-type", "TrueColor", "PNG24:" + name.replace(".jpg", "_decoded.png")], check=True)


if __name__ == "__main__":
    main()
