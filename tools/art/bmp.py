"""Writing pictures as classic device-independent bitmap files and cursor/icon files.

The program reads 1, 4 and 8 bits per pixel with a colour table, and 24 bits without,
always bottom-up with rows padded to four bytes. Cairo draws in 32-bit ARGB; the helpers
here turn such a drawing into palette indices (a fixed palette or an adaptive one) and
write the file.
"""

import struct

import cairo
import numpy as np
from PIL import Image

# The sixteen colours of a VGA display, in the order of the classic 16-colour palette.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

MONO = [(0, 0, 0), (255, 255, 255)]


def new_surface(width, height):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    return surface, cairo.Context(surface)


def surface_rgb(surface):
    """The surface's pixels as an H x W x 3 uint8 array (alpha is ignored: every
    picture paints an opaque background first)."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = data.reshape(h, w, 4)
    return bgra[:, :, [2, 1, 0]].copy()


def surface_argb(surface):
    """Un-premultiplied H x W x 4 (r, g, b, a) array."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = data.reshape(h, w, 4).astype(np.float64)
    a = bgra[:, :, 3:4]
    rgb = np.where(a > 0, bgra[:, :, [2, 1, 0]] * 255.0 / np.maximum(a, 1), 0)
    out = np.concatenate([rgb, a], axis=2)
    return np.clip(np.round(out), 0, 255).astype(np.uint8)


def nearest_indices(rgb, palette):
    """Maps each pixel to the nearest palette colour (no dithering: small pictures
    stay crisp)."""
    pal = np.array(palette, dtype=np.int32)
    flat = rgb.reshape(-1, 3).astype(np.int32)
    d = ((flat[:, None, :] - pal[None, :, :]) ** 2).sum(axis=2)
    return d.argmin(axis=1).reshape(rgb.shape[:2]).astype(np.uint8)


def adaptive(rgb, colours=256, dither=False):
    """An adaptive palette of at most `colours` entries and the indices into it."""
    image = Image.fromarray(rgb, "RGB")
    q = image.quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                       dither=Image.Dither.FLOYDSTEINBERG if dither else Image.Dither.NONE)
    pal = q.getpalette()[: colours * 3]
    palette = [tuple(pal[i: i + 3]) for i in range(0, len(pal), 3)]
    while len(palette) < colours:
        palette.append((0, 0, 0))
    return palette, np.array(q, dtype=np.uint8)


def _rows(indices, bpp):
    h, w = indices.shape
    row_bytes = ((w * bpp + 31) // 32) * 4
    out = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytearray(row_bytes)
        line = indices[y]
        if bpp == 8:
            row[:w] = bytes(line)
        elif bpp == 4:
            for x in range(w):
                row[x // 2] |= (int(line[x]) & 15) << (4 if x % 2 == 0 else 0)
        elif bpp == 1:
            for x in range(w):
                if line[x]:
                    row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out), row_bytes


def bmp_bytes(indices, palette, bpp):
    """A complete .bmp file for a palette picture."""
    h, w = indices.shape
    assert bpp in (1, 4, 8) and len(palette) <= (1 << bpp)
    bits, _ = _rows(indices, bpp)
    colours = 1 << bpp
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in
                     (list(palette) + [(0, 0, 0)] * (colours - len(palette))))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(bits), 0, 0, colours, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return header + info + table + bits


def bmp24_bytes(rgb):
    h, w, _ = rgb.shape
    row_bytes = ((w * 24 + 31) // 32) * 4
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        row = rgb[y][:, [2, 1, 0]].tobytes()
        bits += row + bytes(row_bytes - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 0, 0, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(bits), 0, 0, 54)
    return header + info + bytes(bits)


def save(path, surface, bpp, palette=None, dither=False):
    """Writes the drawing at `bpp` bits per pixel: 1 and 4 with the fixed palettes
    (monochrome, VGA) unless one is given, 8 with an adaptive palette, 24 direct."""
    rgb = surface_rgb(surface)
    if bpp == 24:
        data = bmp24_bytes(rgb)
    else:
        if bpp == 8 and palette is None:
            palette, indices = adaptive(rgb, 256, dither)
        else:
            palette = palette or (MONO if bpp == 1 else VGA16)
            indices = nearest_indices(rgb, palette)
        data = bmp_bytes(indices, palette, bpp)
    with open(path, "wb") as f:
        f.write(data)


def _and_mask(alpha):
    """The AND mask of a cursor or icon: 1 where the pixel is transparent."""
    h, w = alpha.shape
    row_bytes = ((w + 31) // 32) * 4
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(w):
            if alpha[y, x] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def _image_entry(indices, palette, bpp, alpha):
    """The DIB of one cursor or icon image: header with doubled height, colour table,
    XOR bits, AND mask."""
    h, w = indices.shape
    xor_bits, _ = _rows(indices, bpp)
    mask = _and_mask(alpha)
    colours = 1 << bpp
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in
                     (list(palette) + [(0, 0, 0)] * (colours - len(palette))))
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bpp, 0, len(xor_bits) + len(mask),
                       0, 0, 0, 0)
    return info + table + xor_bits + mask


def save_cursor(path, surface, hot_x, hot_y):
    """A monochrome 32 x 32 cursor file: white and black pixels, the rest transparent."""
    argb = surface_argb(surface)
    alpha = argb[:, :, 3]
    lum = argb[:, :, :3].astype(np.int32).sum(axis=2)
    indices = np.where((alpha >= 128) & (lum > 382), 1, 0).astype(np.uint8)
    image = _image_entry(indices, MONO, 1, alpha)
    h, w = indices.shape
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


def save_icon(path, surface):
    """A 32 x 32, 16-colour icon file with its transparency mask."""
    argb = surface_argb(surface)
    alpha = argb[:, :, 3]
    indices = nearest_indices(argb[:, :, :3], VGA16)
    indices = np.where(alpha >= 128, indices, 0).astype(np.uint8)
    image = _image_entry(indices, VGA16, 4, alpha)
    h, w = indices.shape
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)
