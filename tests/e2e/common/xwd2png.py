#!/usr/bin/env python3
"""Turns an X window dump (xwd, 24 or 32 bits per pixel, TrueColor) read from standard input into
a PNG file, so the end-to-end tests keep pictures of what the virtual screen showed without an
image toolkit. Further window dumps given with their offsets from the first window are laid over it
(a message box or progress window above the wizard, which a dump of the wizard alone leaves black).
usage: xwd -id WINDOW | xwd2png.py OUT.png [ABOVE.xwd DX DY]..."""
import struct
import sys
import zlib


def decode(data):
    """Width, height and RGB rows of one window dump."""
    fields = struct.unpack(">25I", data[:100])
    header_size = fields[0]
    width, height = fields[4], fields[5]
    byte_order = fields[7]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit("xwd2png: %d bits per pixel is not supported" % bits_per_pixel)
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in masks]
    # Channels that each fill one whole byte of the pixel are copied by slicing, which is fast
    # enough for a picture per page; any other layout goes pixel by pixel.
    def byte_of(mask, s):
        if mask >> s != 0xFF or s % 8:
            return None
        index = s // 8
        return index if order == "<" else step - 1 - index

    offsets = [byte_of(m, s) for m, s in zip(masks, shifts)]
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        if None not in offsets:
            row = bytearray(1 + width * 3)
            for channel, offset in enumerate(offsets):
                row[1 + channel::3] = line[offset:width * step:step]
            rows.append(bytes(row))
            continue
        row = bytearray([0])
        for x in range(width):
            chunk = line[x * step:(x + 1) * step]
            value = int.from_bytes(chunk, "little" if order == "<" else "big")
            row += bytes(((value & m) >> s) & 0xFF for m, s in zip(masks, shifts))
        rows.append(bytes(row))
    return width, height, [bytearray(r) for r in rows]


def main(out_path, above):
    width, height, rows = decode(sys.stdin.buffer.read())
    for path, dx, dy in zip(above[0::3], above[1::3], above[2::3]):
        with open(path, "rb") as f:
            w, h, over = decode(f.read())
        dx, dy = int(dx), int(dy)
        for y in range(max(0, -dy), min(h, height - dy)):
            x0, x1 = max(0, -dx), min(w, width - dx)
            if x0 < x1:
                rows[y + dy][1 + 3 * (x0 + dx):1 + 3 * (x1 + dx)] = over[y][1 + 3 * x0:1 + 3 * x1]
    raw = b"".join(bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(out_path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
