#!/usr/bin/env python3
"""Small files made to cost much: each is written, converted with bandsweep-raw to-raw, and its
processor time (user and system, all threads) and peak memory shown with the first line it says.
The same inputs as tests/raw/work_bounds_test.cpp makes, for the figures in docs/figures.md.

    bench/raw/costly_inputs.py [BUILD_DIR]
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib


def png(width, height):
    rows = (b"\0" + b"\x80" * width) * height

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def progressive_jpeg(scans, side=8192):
    """A grey progressive JPEG: a DC scan, then scans that each hold one run of end-of-block codes
    over the whole picture."""
    out = bytearray(b"\xff\xd8")

    def segment(marker, body):
        out.extend(bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body)

    segment(0xDB, b"\0" + b"\1" * 64)
    segment(0xC2, b"\x08" + struct.pack(">HH", side, side) + b"\x01\x01\x11\x00")
    for table, symbol in ((0x00, 0x00), (0x10, 0xE0)):
        segment(0xC4, bytes([table, 1]) + b"\0" * 15 + bytes([symbol]))
    blocks = (side // 8) ** 2
    segment(0xDA, b"\x01\x01\x00\x00\x00\x00")
    out.extend(b"\0" * (blocks // 8))
    for _ in range(scans):
        segment(0xDA, b"\x01\x01\x00\x01\x3f\x00")
        out.extend(b"\0" * (blocks // (1 << 14) * 15 // 8))
    out.extend(b"\xff\xd9")
    return bytes(out)


def tiff(side, samples, bits, rows):
    """A TIFF of zeros in deflated strips that all share one compressed block."""
    strip = zlib.compress(b"\0" * (side * rows * samples * bits // 8), 9)
    strips = (side + rows - 1) // rows
    data = bytearray(b"II*\0\0\0\0\0")
    strip_at = len(data)
    data += strip

    def array(values, kind):
        at = len(data)
        data.extend(struct.pack("<%d%s" % (len(values), kind), *values))
        return at

    bits_at = array([bits] * samples, "H")
    format_at = array([3 if bits >= 32 else 1] * samples, "H")
    extra_at = array([0] * (samples - 1), "H")
    offsets_at = array([strip_at] * strips, "I")
    counts_at = array([len(strip)] * strips, "I")
    if len(data) % 2:
        data += b"\0"
    directory = len(data)
    data[4:8] = struct.pack("<I", directory)
    entries = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, samples, bits_at), (259, 3, 1, 8),
               (262, 3, 1, 1), (273, 4, strips, offsets_at), (277, 3, 1, samples),
               (278, 4, 1, rows), (279, 4, strips, counts_at), (284, 3, 1, 1),
               # Two values or fewer fit in the entry itself, as zeros here.
               (338, 3, samples - 1, extra_at if samples > 3 else 0),
               (339, 3, samples, format_at)]
    data += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        data += struct.pack("<HHII", tag, kind, count, value)
    data += b"\0\0\0\0"
    return bytes(data)


def far_gif(width, top):
    return (b"GIF89a" + struct.pack("<HHBBB", width, 1, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" +
            b"," + struct.pack("<HHHHB", 0, top, width, 7, 0) + b"\x02\x02\x4c\x01\x00;")


CASES = [
    ("PNG 1 x 1,000,000, cover", "thin.png", lambda: png(1, 1000000), []),
    ("PNG 1 x 1,000,000, contain", "thin.png", lambda: png(1, 1000000), ["--fit", "contain"]),
    ("PNG 1 x 65,535", "tall.png", lambda: png(1, 65535), []),
    ("TIFF 8192^2, 5 float samples", "floats.tif", lambda: tiff(8192, 5, 32, 8), []),
    ("TIFF 8192^2, 3 x 16 bits", "deep.tif", lambda: tiff(8192, 3, 16, 8), []),
    ("TIFF 8192^2, 400 samples", "samples.tif", lambda: tiff(8192, 400, 8, 1), []),
    ("JPEG 8192^2, 20,000 empty scans", "scans.jpg", lambda: progressive_jpeg(20000), []),
    ("GIF frame 65,528 rows down", "far.gif", lambda: far_gif(977, 65528), []),
]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    tool = os.path.abspath(os.path.join(build, "bandsweep-raw"))
    with tempfile.TemporaryDirectory() as folder:
        for name, file, make, options in CASES:
            path = os.path.join(folder, file)
            with open(path, "wb") as out:
                out.write(make())
            run = subprocess.Popen(
                [tool, "to-raw", path, os.path.join(folder, "out.raw")] + options,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            stderr = run.stderr.read()
            _, _, usage = os.wait4(run.pid, 0)
            cpu = usage.ru_utime + usage.ru_stime
            said = stderr.strip().split("\n")[0] if stderr else "taken"
            print(f"{name:34} {os.path.getsize(path):>9} B  {cpu:6.2f} s  "
                  f"{usage.ru_maxrss // 1024:>5} MB  {said}")


if __name__ == "__main__":
    main()
