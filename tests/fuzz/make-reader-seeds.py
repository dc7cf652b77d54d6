#!/usr/bin/env python3
"""Writes the seed corpora of the BMP, RLA, EPS preview and JPEG fuzz targets into
tests/data/fuzz/{bmp,rla,eps-preview,jpeg}: a few tiny valid files in the layouts
each reader knows and a few cut short. BMP and RLA files are made here byte by
byte; JPEG comes from cjpeg (CMYK from convert), the TIFF inside the EPS files from
ImageMagick's convert.
Usage: make-reader-seeds.py [CORPUS_ROOT]"""

import pathlib
import struct
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 7, 5


def pixel(x, y):
    """A small gradient in blue, green, red order, so that every pixel differs."""
    return (40 * x % 256, 50 * y % 256, (30 * x + 20 * y) % 256)


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def write_with_cuts(folder, name, data, cuts):
    """The file, and for each (where, size) of `cuts` a copy cut to `size` bytes."""
    write(folder, name, data)
    stem, ext = name.rsplit(".", 1)
    for where, size in cuts:
        write(folder, f"{stem}-truncated-{where}.{ext}", data[:size])


# --- Windows bitmaps -------------------------------------------------------

def bmp_rows(bits, palette_size):
    rows = []
    for y in range(HEIGHT):
        if bits == 24:
            row = b"".join(bytes(pixel(x, y)) for x in range(WIDTH))
        elif bits == 32:
            row = b"".join(bytes(pixel(x, y)) + bytes([255 - 30 * x]) for x in range(WIDTH))
        elif bits == 16:
            row = b"".join(struct.pack("<H", (x << 11) | (y << 5) | (x + y)) for x in range(WIDTH))
        else:
            indexes = [(x + y) % palette_size for x in range(WIDTH)]
            per_byte = 8 // bits
            row = bytearray()
            for start in range(0, WIDTH, per_byte):
                value = 0
                for i, index in enumerate(indexes[start:start + per_byte]):
                    value |= index << (8 - bits * (i + 1))
                row.append(value)
            row = bytes(row)
        rows.append(row + b"\0" * (-len(row) % 4))
    return rows


def bmp(bits, info_size=40, top_down=False, compression=0, masks=None, rle=None):
    palette_size = 1 << bits if bits <= 8 else 0
    palette = b"".join(
        bytes((255 * i // max(1, palette_size - 1), 60 * i % 256, 255 - 20 * i % 256))
        + (b"" if info_size == 12 else b"\0")
        for i in range(palette_size))
    if rle is not None:
        pixels = rle
    else:
        rows = bmp_rows(bits, palette_size)
        pixels = b"".join(rows if top_down else reversed(rows))
    height = -HEIGHT if top_down else HEIGHT
    if info_size == 12:
        info = struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", info_size, WIDTH, height, 1, bits, compression,
                           len(pixels), 2835, 2835, palette_size, 0)
        if info_size > 40:
            extra = struct.pack("<4I", *(masks or (0, 0, 0, 0)))
            info += extra + b"\0" * (info_size - 40 - len(extra))
    mask_block = b""
    if masks and info_size == 40:
        mask_block = struct.pack(f"<{len(masks)}I", *masks)
    offset = 14 + len(info) + len(mask_block) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + mask_block + palette + pixels


def rle8():
    """Runs, an absolute run, end of line, a delta and end of bitmap."""
    lines = []
    for y in range(HEIGHT):
        if y == 2:
            lines.append(bytes((0, 2, 3, 1)))  # delta: 3 right, 1 up
            continue
        lines.append(bytes((3, y, 0, 4, 1, 2, 3, 4, 0, 0)))
    return b"".join(lines) + bytes((0, 1))


def rle4():
    return b"".join(bytes((WIDTH, 0x12, 0, 0)) for _ in range(HEIGHT)) + bytes((0, 1))


def make_bmp(folder):
    full = bmp(24)
    write_with_cuts(folder, "rgb24.bmp", full,
                    (("in-the-header", 20), ("before-the-pixels", 54), ("in-the-last-row", len(full) - 9)))
    write(folder, "rgb24-top-down.bmp", bmp(24, top_down=True))
    write(folder, "palette1.bmp", bmp(1))
    write(folder, "palette4.bmp", bmp(4))
    pal8 = bmp(8)
    write_with_cuts(folder, "palette8.bmp", pal8, (("in-the-palette", 60),))
    write(folder, "core-header-palette8.bmp", bmp(8, info_size=12))
    write(folder, "rgb565-bit-fields.bmp", bmp(16, compression=3, masks=(0xF800, 0x07E0, 0x001F)))
    write(folder, "argb32-v5.bmp",
          bmp(32, info_size=124, compression=3,
              masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)))
    write(folder, "argb32-alpha-bit-fields.bmp",
          bmp(32, compression=6, masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)))
    rle = bmp(8, compression=1, rle=rle8())
    write_with_cuts(folder, "rle8.bmp", rle, (("before-the-end-of-bitmap", len(rle) - 6),))
    write(folder, "rle4.bmp", bmp(4, compression=2, rle=rle4()))


# --- RLA ---------------------------------------------------------------------

def rla_packets(values):
    """Literal runs of at most 128 values: a count byte -n, then n values."""
    out = bytearray()
    for start in range(0, len(values), 128):
        chunk = values[start:start + 128]
        out += struct.pack("b", -len(chunk)) + bytes(chunk)
    return bytes(out)


def rla(mattes, repeat_runs=False):
    header = bytearray(740)
    struct.pack_into(">hhhh", header, 0, 0, WIDTH - 1, 0, HEIGHT - 1)  # window
    struct.pack_into(">hhhh", header, 8, 0, WIDTH - 1, 0, HEIGHT - 1)  # active window
    struct.pack_into(">hhhhh", header, 16, 1, 0, 3, mattes, 0)  # frame, storage, channels
    struct.pack_into(">h", header, 26, -2)  # revision
    struct.pack_into(">h", header, 658, 8)  # bits per channel
    struct.pack_into(">h", header, 660, 8)  # bits per matte
    channels = 3 + mattes
    lines = []
    for line in range(HEIGHT):  # bottom line first
        y = HEIGHT - 1 - line
        data = bytearray()
        for c in range(channels):
            if repeat_runs:
                packets = bytes((WIDTH - 1, 60 * c + y))  # one value WIDTH times
            elif c == 3:
                packets = rla_packets([255 - 30 * x for x in range(WIDTH)])
            else:
                packets = rla_packets([pixel(x, y)[2 - c] for x in range(WIDTH)])
            data += struct.pack(">H", len(packets)) + packets
        lines.append(bytes(data))
    offsets, at = [], 740 + 4 * HEIGHT
    for data in lines:
        offsets.append(at)
        at += len(data)
    return bytes(header) + struct.pack(f">{HEIGHT}I", *offsets) + b"".join(lines)


def make_rla(folder):
    rgb = rla(0)
    write_with_cuts(folder, "rgb.rla", rgb, (("in-the-header", 500), ("in-the-line-table", 750),
                                             ("in-the-top-line", len(rgb) - 5)))
    write(folder, "rgb-matte.rla", rla(1))
    write(folder, "repeat-runs.rla", rla(0, repeat_runs=True))


# --- JPEG and the TIFF inside EPS files ---------------------------------------

def ppm(work):
    source = work / "in.ppm"
    if not source.exists():
        body = b"".join(bytes(pixel(x, y)[::-1]) for y in range(HEIGHT) for x in range(WIDTH))
        source.write_bytes(b"P6 %d %d 255\n" % (WIDTH, HEIGHT) + body)
    return str(source)


def convert(work, args, suffix):
    out = work / f"out.{suffix}"
    subprocess.run(["convert", ppm(work), *args, f"{suffix.upper()}:{out}"], check=True)
    return out.read_bytes()


def cjpeg(work, args):
    return subprocess.run(["cjpeg", "-quality", "50", *args, ppm(work)], check=True,
                          capture_output=True).stdout


def make_jpeg(folder, work):
    base = cjpeg(work, [])
    write_with_cuts(folder, "baseline.jpg", base, (("after-the-start-marker", 2), ("in-the-tables", 100),
                                                   ("in-the-scan", len(base) - 20)))
    write(folder, "progressive.jpg", cjpeg(work, ["-progressive"]))
    write(folder, "grey.jpg", cjpeg(work, ["-grayscale"]))
    write(folder, "arithmetic.jpg", cjpeg(work, ["-arithmetic"]))
    write(folder, "full-chroma-restarts.jpg", cjpeg(work, ["-sample", "1x1", "-restart", "1b"]))
    write(folder, "cmyk.jpg", convert(work, ["-strip", "-quality", "50", "-colorspace", "CMYK"],
                                      "jpg"))


def eps(tiff):
    postscript = b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 7 5\nshowpage\n"
    ps_at = 30
    tiff_at = ps_at + len(postscript)
    header = struct.pack("<IIIIIIIH", 0xC6D3D0C5, ps_at, len(postscript), 0, 0, tiff_at,
                         len(tiff), 0xFFFF)
    return header + postscript + tiff


def make_eps(folder, work):
    rgb = eps(convert(work, ["-compress", "None"], "tif"))
    write_with_cuts(folder, "rgb-tiff-preview.eps", rgb, (("in-the-header", 29), ("in-the-tiff-header", 120),
                                                         ("in-the-tiff-directory", len(rgb) - 30)))
    write(folder, "lzw-tiff-preview.eps", eps(convert(work, ["-compress", "LZW"], "tif")))
    write(folder, "palette-tiff-preview.eps",
          eps(convert(work, ["-type", "Palette", "-compress", "None"], "tif")))
    write(folder, "grey-tiff-preview.eps",
          eps(convert(work, ["-colorspace", "Gray", "-compress", "None"], "tif")))


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parents[1] / "data" / "fuzz")
    make_bmp(root / "bmp")
    make_rla(root / "rla")
    with tempfile.TemporaryDirectory() as work:
        make_jpeg(root / "jpeg", pathlib.Path(work))
        make_eps(root / "eps-preview", pathlib.Path(work))


if __name__ == "__main__":
    main()
