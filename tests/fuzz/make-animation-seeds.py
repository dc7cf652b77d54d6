#!/usr/bin/env python3
"""Writes the seed corpus of the animation decoder fuzz target into
tests/data/fuzz/animation: tiny animated GIF files made here byte by byte (every
disposal method, transparency, local colours, offsets, interlacing, the looping
block) and animated WebP files made with img2webp, each whole and cut short. The
first byte of every seed picks the decoder: 0 GIF, 1 WebP.
Usage: make-animation-seeds.py [CORPUS_ROOT]"""

import pathlib
import struct
import subprocess
import sys
import tempfile

GIF, WEBP = b"\x00", b"\x01"


def lzw(indices, min_code_size=2):
    """LZW data that never grows the code table: a clear code before every pair of
    pixels keeps the codes at min_code_size + 1 bits."""
    clear, end, bits = 1 << min_code_size, (1 << min_code_size) + 1, min_code_size + 1
    codes = []
    for i in range(0, len(indices), 2):
        codes.append(clear)
        codes.extend(indices[i:i + 2])
    codes.append(end)
    out, acc, n = bytearray(), 0, 0
    for code in codes:
        acc |= code << n
        n += bits
        while n >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            n -= 8
    if n:
        out.append(acc)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def control(disposal, delay, transparent=None):
    flags = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\x00"


def image(left, top, width, height, indices, local=None, interlaced=False):
    flags = (0x40 if interlaced else 0) | (0x80 if local else 0)  # two local colours
    out = b"\x2C" + struct.pack("<HHHHB", left, top, width, height, flags)
    if local:
        out += local
    return out + lzw(indices)


def gif(width, height, frames, loops=None):
    palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + palette
    if loops is not None:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", loops) + b"\x00"
    return out + b"".join(frames) + b"\x3B"


def write_with_cuts(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)
    stem, ext = name.rsplit(".", 1)
    for where, size in (("header", 10), ("half", len(data) // 2), ("end", len(data) - 3)):
        (folder / f"{stem}-truncated-{where}.{ext}").write_bytes(data[:size])


def gif_seeds(folder):
    local = bytes([0, 0, 0, 18, 52, 86])
    files = {
        "gif-disposals": gif(4, 3, [
            control(0, 5) + image(0, 0, 4, 3, [0] * 12),
            control(1, 5) + image(1, 0, 2, 2, [1, 2, 3, 1]),
            control(2, 5) + image(0, 1, 3, 2, [2] * 6),
            control(3, 5, 3) + image(2, 0, 2, 3, [3, 0, 3, 1, 3, 2]),
            control(0, 5) + image(0, 0, 1, 1, [1]),
        ], loops=0),
        "gif-local-interlaced": gif(2, 9, [
            control(0, 2) + image(0, 0, 2, 9, [i % 4 for i in range(18)], interlaced=True),
            control(2, 0, 0) + image(1, 4, 1, 1, [1], local=local),
        ], loops=3),
        "gif-outside-screen": gif(2, 2, [
            image(1, 1, 3, 3, [1] * 9),
            control(1, 1) + image(3, 0, 2, 2, [2] * 4),
        ]),
    }
    for name, data in files.items():
        write_with_cuts(folder, name + ".seed", GIF + data)


def ppm(path, pixels):
    path.write_bytes(b"P6\n2 2\n255\n" + bytes(pixels))


def webp_seeds(folder):
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        ppm(tmp / "a.ppm", [255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
        ppm(tmp / "b.ppm", [0, 0, 255, 255, 0, 0, 0, 255, 0, 255, 255, 255])
        for name, options in (("webp-lossless", ["-lossless"]), ("webp-lossy", ["-lossy"])):
            out = tmp / (name + ".webp")
            subprocess.run(["img2webp", "-loop", "2", *options, "-d", "40", str(tmp / "a.ppm"),
                            "-d", "5", str(tmp / "b.ppm"), "-o", str(out)],
                           check=True, capture_output=True)
            write_with_cuts(folder, name + ".seed", WEBP + out.read_bytes())


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).parent.parent / "data" / "fuzz")
    folder = root / "animation"
    gif_seeds(folder)
    webp_seeds(folder)


if __name__ == "__main__":
    main()
