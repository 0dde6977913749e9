#!/usr/bin/env python3
"""Draws the catalogue's small placeholder pictures as PNG files beside this script.

Names come from the catalogue JSON (data/catalog), so a new skin or bus only needs its texture
names in the data and one more run of this script. Output is deterministic.
"""
import json
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
CATALOG = HERE.parent / "catalog"
PICTURE_FIELDS = ("skinTexture", "glassTexture", "busIcon", "packBanner", "spriteNormal", "spritePremium",
                  "defaultIcon", "itemIcon", "itemSprite")

PAINTS = {
    "amber": (232, 160, 32), "teal": (32, 150, 140), "crimson": (190, 30, 45), "ivory": (236, 230, 210),
    "cobalt": (30, 70, 170), "moss": (90, 120, 50), "plum": (110, 50, 100), "slate": (90, 100, 110),
    "sunset": (240, 110, 60), "graphite": (50, 52, 56), "lime": (170, 210, 60), "rose": (220, 130, 150),
}
GLASS = {"clear": (200, 225, 240, 110), "tint": (80, 110, 130, 170), "smoke": (40, 45, 50, 200)}


def png(width, height, pixel):
    rows = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def tone(name):
    h = zlib.crc32(name.encode())
    return (64 + h % 160, 64 + (h >> 8) % 160, 64 + (h >> 16) % 160)


def paint(rgb):
    stripe = tuple(min(255, c + 60) for c in rgb)
    return png(16, 16, lambda x, y: (*(stripe if 6 <= y <= 8 else rgb), 255))


def glass(rgba):
    return png(8, 8, lambda x, y: rgba if x + y != 4 else (255, 255, 255, 220))


def icon(rgb):
    def pixel(x, y):
        body = 2 <= x <= 13 and 4 <= y <= 10
        window = body and 5 <= y <= 7 and x % 3 != 1
        wheel = y in (11, 12) and x in (4, 5, 10, 11)
        if window:
            return (210, 230, 245, 255)
        if body:
            return (*rgb, 255)
        if wheel:
            return (20, 20, 20, 255)
        return (0, 0, 0, 0)
    return png(16, 16, pixel)


def banner(rgb):
    return png(32, 16, lambda x, y: (*[min(255, c + (x * 3)) for c in rgb], 255))


def badge(rgb, premium):
    rim = (240, 200, 60) if premium else (200, 200, 205)

    def pixel(x, y):
        d = (x - 7.5) ** 2 + (y - 7.5) ** 2
        if d <= 30:
            return (*rgb, 255)
        if d <= 56:
            return (*rim, 255)
        return (0, 0, 0, 0)
    return png(16, 16, pixel)


def item(rgb):
    def pixel(x, y):
        d = (x - 7.5) ** 2 + (y - 7.5) ** 2
        return (*rgb, 255) if d <= 40 else (0, 0, 0, 0)
    return png(16, 16, pixel)


def steering(rgb):
    def pixel(x, y):
        d = (x - 15.5) ** 2 + (y - 15.5) ** 2
        spoke = abs(x - 15.5) < 1.5 and y > 15 or abs(y - 15.5) < 1.5
        if 144 <= d <= 225 or (spoke and d <= 144) or d <= 12:
            return (*rgb, 255)
        return (0, 0, 0, 0)
    return png(32, 32, pixel)


def draw(name):
    kind, _, rest = name.partition("_")
    if kind == "paint":
        return paint(PAINTS[rest])
    if kind == "glass":
        return glass(GLASS[rest])
    if kind == "icon":
        return icon(tone(rest))
    if kind == "banner":
        return banner(tone(rest))
    if kind == "item":
        return item(tone(rest))
    if kind == "wheelpic":
        return steering(tone(rest))
    if kind == "badge":
        season = rest.removesuffix("_premium")
        return badge(tone(season), rest.endswith("_premium"))
    raise SystemExit(f"no drawing rule for texture {name}")


def names():
    found = set()

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key in PICTURE_FIELDS and isinstance(value, str) and value:
                    found.add(value)
                else:
                    walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for path in sorted(CATALOG.glob("*.json")):
        walk(json.loads(path.read_text()))
    return sorted(found)


if __name__ == "__main__":
    for n in names():
        (HERE / f"{n}.png").write_bytes(draw(n))
