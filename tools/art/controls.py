"""The small pictures of the bitmap controls: push-button glyphs, arrows, check boxes,
radio buttons, spin arrows, the reel's rollers and film bands.

Every glyph is drawn once on a transparent layer; the normal, pressed and grey states
are composed from it the way buttons of the era looked: pressed is the glyph moved one
pixel down and right, grey is the glyph's shape embossed in dark grey and white.
"""

import math

import cairo
import numpy as np

import bmp

FACE = (192 / 255, 192 / 255, 192 / 255)
BUTTON_W, BUTTON_H = 31, 26


def rgb(r, g, b):
    return (r / 255, g / 255, b / 255)


def glyph_layer(w, h, draw):
    surface, cr = bmp.new_surface(w, h)
    draw(cr, w, h)
    return surface


def compose(w, h, layer, state, background=FACE):
    """One state picture from a transparent glyph layer."""
    surface, cr = bmp.new_surface(w, h)
    cr.set_source_rgb(*background)
    cr.paint()
    if state == "U":
        cr.set_source_surface(layer, 0, 0)
        cr.paint()
    elif state == "D":
        cr.set_source_surface(layer, 1, 1)
        cr.paint()
    elif state == "G":
        # The glyph's dark parts, embossed: a white copy one pixel lower right, dark grey
        # on top. Light parts (a yellow key, a sky) drop out, so that a filled picture
        # greys to its outlines rather than to a blob.
        mask = dark_parts(layer)
        cr.set_source_rgb(1, 1, 1)
        cr.mask_surface(mask, 1, 1)
        cr.set_source_rgb(*rgb(128, 128, 128))
        cr.mask_surface(mask, 0, 0)
    return surface


def dark_parts(layer):
    """A mask of the glyph pixels that are mostly opaque and darker than light grey."""
    w, h = layer.get_width(), layer.get_height()
    layer.flush()
    data = np.ndarray((h, layer.get_stride() // 4, 4), dtype=np.uint8,
                      buffer=layer.get_data())[:, :w, :].astype(np.float64)
    alpha = data[..., 3]
    safe = np.maximum(alpha, 1)
    b, g, r = (data[..., i] * 255 / safe for i in range(3))
    luminance = (0.299 * r + 0.587 * g + 0.114 * b) / 255
    # Crisp, as the sixteen-colour era drew it: a pixel is in or out.
    keep = np.where((luminance < 0.68) & (alpha >= 96), 255, 0).astype(np.uint8)
    mask = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    stride = mask.get_stride()
    buf = np.ndarray((h, stride), dtype=np.uint8, buffer=mask.get_data())
    buf[:, :w] = keep
    mask.mark_dirty()
    return mask


def outline(cr, fill, stroke, width=1.0):
    cr.set_source_rgb(*fill)
    cr.fill_preserve()
    cr.set_source_rgb(*stroke)
    cr.set_line_width(width)
    cr.stroke()


# ---- Push-button glyphs (31 x 26) ---------------------------------------------------


def draw_ok(cr, w, h):
    cr.move_to(6, 13)
    cr.line_to(12, 20)
    cr.line_to(25, 5)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_source_rgb(*rgb(0, 80, 0))
    cr.set_line_width(5.5)
    cr.stroke_preserve()
    cr.set_source_rgb(*rgb(0, 200, 0))
    cr.set_line_width(3)
    cr.stroke()


def draw_cancel(cr, w, h):
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for width, colour in ((5.5, rgb(110, 0, 0)), (3, rgb(240, 0, 0))):
        cr.move_to(8, 5)
        cr.line_to(23, 20)
        cr.move_to(23, 5)
        cr.line_to(8, 20)
        cr.set_source_rgb(*colour)
        cr.set_line_width(width)
        cr.stroke()


def text_glyph(cr, text, size, x, y, fill, stroke, face="Liberation Serif", bold=True):
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    cr.move_to(x - ext.x_bearing - ext.width / 2, y - ext.y_bearing - ext.height / 2)
    cr.text_path(text)
    outline(cr, fill, stroke, 1.2)


def draw_help(cr, w, h):
    cr.arc(15.5, 13, 10.5, 0, 2 * math.pi)
    outline(cr, rgb(255, 255, 0), rgb(0, 0, 0), 1)
    text_glyph(cr, "?", 17, 15.5, 13, rgb(0, 0, 255), rgb(0, 0, 128))


def draw_about(cr, w, h):
    cr.arc(15.5, 13, 10.5, 0, 2 * math.pi)
    outline(cr, rgb(0, 0, 255), rgb(0, 0, 128), 1)
    text_glyph(cr, "i", 17, 15.5, 13, rgb(255, 255, 255), rgb(255, 255, 255))


def draw_password(cr, w, h):
    # A brass key lying across the button.
    cr.arc(9, 13, 6, 0, 2 * math.pi)
    cr.arc_negative(9, 13, 2.2, 2 * math.pi, 0)
    outline(cr, rgb(255, 255, 0), rgb(128, 128, 0), 1)
    cr.rectangle(14, 11, 14, 4)
    outline(cr, rgb(255, 255, 0), rgb(128, 128, 0), 1)
    for x in (20, 24):
        cr.rectangle(x, 15, 3, 4)
        outline(cr, rgb(255, 255, 0), rgb(128, 128, 0), 1)


def draw_backdrop(cr, w, h):
    # A framed landscape.
    cr.rectangle(3.5, 3.5, 24, 19)
    outline(cr, rgb(128, 128, 0), rgb(0, 0, 0), 1)
    cr.rectangle(6, 6, 19, 14)
    cr.set_source_rgb(*rgb(0, 255, 255))
    cr.fill()
    cr.move_to(6, 20)
    cr.curve_to(10, 11, 15, 13, 18, 16)
    cr.curve_to(20, 13, 23, 12, 25, 14)
    cr.line_to(25, 20)
    cr.close_path()
    cr.set_source_rgb(*rgb(0, 128, 0))
    cr.fill()
    cr.arc(20, 9.5, 2, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(255, 255, 0))
    cr.fill()


def draw_setup(cr, w, h):
    # Three slider controls, the universal sign of settings.
    for i, (x, knob) in enumerate(((8, 16), (15.5, 8), (23, 13))):
        cr.rectangle(x - 1, 4, 2, 18)
        cr.set_source_rgb(*rgb(0, 0, 0))
        cr.fill()
        cr.rectangle(x - 3.5, knob - 2.5, 7, 5)
        outline(cr, (rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 128, 0))[i], rgb(0, 0, 0), 1)


def film_piece(cr, x, y, w, h):
    cr.rectangle(x, y, w, h)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    for i in range(int(w // 4)):
        cr.rectangle(x + 1 + i * 4, y + 1, 2, 1.6)
        cr.rectangle(x + 1 + i * 4, y + h - 2.6, 2, 1.6)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    cr.rectangle(x + 2, y + 3.5, w - 4, h - 7)
    cr.set_source_rgb(*rgb(0, 255, 255))
    cr.fill()


def draw_insert(cr, w, h):
    film_piece(cr, 3, 15, 25, 10)
    cr.move_to(15.5, 14)
    cr.line_to(9, 8)
    cr.line_to(13, 8)
    cr.line_to(13, 1)
    cr.line_to(18, 1)
    cr.line_to(18, 8)
    cr.line_to(22, 8)
    cr.close_path()
    outline(cr, rgb(0, 255, 0), rgb(0, 80, 0), 1)


def draw_delete(cr, w, h):
    # A waste bin with ribs.
    cr.move_to(8, 7)
    cr.line_to(23, 7)
    cr.line_to(21, 24)
    cr.line_to(10, 24)
    cr.close_path()
    outline(cr, rgb(128, 128, 128), rgb(0, 0, 0), 1)
    for x in (12.5, 15.5, 18.5):
        cr.move_to(x, 9)
        cr.line_to(x, 22)
    cr.set_source_rgb(*rgb(0, 0, 0))
    cr.set_line_width(1)
    cr.stroke()
    cr.rectangle(6.5, 4.5, 18, 3)
    outline(cr, rgb(192, 192, 192), rgb(0, 0, 0), 1)
    cr.rectangle(13.5, 2.5, 4, 2)
    outline(cr, rgb(192, 192, 192), rgb(0, 0, 0), 1)


def draw_preview(cr, w, h):
    # A film projector: two reels on a body with a lens.
    for cx in (9, 19):
        cr.arc(cx, 7, 5, 0, 2 * math.pi)
        outline(cr, rgb(128, 128, 128), rgb(0, 0, 0), 1)
        cr.arc(cx, 7, 1.3, 0, 2 * math.pi)
        cr.set_source_rgb(0, 0, 0)
        cr.fill()
    cr.rectangle(4.5, 12.5, 19, 10)
    outline(cr, rgb(0, 0, 128), rgb(0, 0, 0), 1)
    cr.move_to(23.5, 15)
    cr.line_to(28.5, 13)
    cr.line_to(28.5, 22)
    cr.line_to(23.5, 20)
    cr.close_path()
    outline(cr, rgb(128, 128, 128), rgb(0, 0, 0), 1)
    cr.arc(9, 17.5, 1.5, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(255, 255, 0))
    cr.fill()


BUTTONS = {
    # base name: (glyph, states)
    "OK": (draw_ok, "UDG"),
    "CANCEL": (draw_cancel, "UD"),
    "HELP": (draw_help, "UD"),
    "PASSWORD": (draw_password, "UDG"),
    "BACKDROP": (draw_backdrop, "UDG"),
    "ABOUT": (draw_about, "UD"),
    "SETUP": (draw_setup, "UD"),
    "INSERT": (draw_insert, "UD"),
    "DELETE": (draw_delete, "UD"),
    "PREVIEW": (draw_preview, "UD"),
}


# ---- Arrows ---------------------------------------------------------------------------


def draw_reel_arrow(left):
    """13 x 22 green triangle pointing left or right, lit from the top left."""

    def draw(cr, w, h):
        if left:
            pts = [(11.5, 1.5), (1.5, 11), (11.5, 20.5)]
        else:
            pts = [(1.5, 1.5), (11.5, 11), (1.5, 20.5)]
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        cr.close_path()
        grad = cairo.LinearGradient(0, 0, 13, 22)
        grad.add_color_stop_rgb(0, 0.55, 1.0, 0.55)
        grad.add_color_stop_rgb(0.5, 0.0, 0.75, 0.1)
        grad.add_color_stop_rgb(1, 0.0, 0.4, 0.0)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_source_rgb(0, 0.25, 0)
        cr.set_line_width(1)
        cr.stroke()

    return draw


def draw_page_arrow(left):
    """22 x 13 arrow for paging the library: a shaft and a head."""

    def draw(cr, w, h):
        if left:
            pts = [(1.5, 6.5), (8.5, 0.5), (8.5, 4), (20.5, 4), (20.5, 9), (8.5, 9), (8.5, 12.5)]
        else:
            pts = [(20.5, 6.5), (13.5, 0.5), (13.5, 4), (1.5, 4), (1.5, 9), (13.5, 9), (13.5, 12.5)]
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        cr.close_path()
        outline(cr, rgb(128, 0, 128), rgb(0, 0, 0), 1)

    return draw


# ---- Check boxes and radio buttons (18 x 20) ------------------------------------------


def sunken_square(cr, x, y, size, interior):
    """A 3-D sunken box: grey and black on the top left, white and light grey on the
    bottom right."""
    def line(c, x0, y0, x1, y1):
        cr.set_source_rgb(*c)
        cr.rectangle(x0, y0, x1 - x0, y1 - y0)
        cr.fill()
    s = size
    line(rgb(128, 128, 128), x, y, x + s - 1, y + 1)
    line(rgb(128, 128, 128), x, y, x + 1, y + s - 1)
    line(rgb(0, 0, 0), x + 1, y + 1, x + s - 2, y + 2)
    line(rgb(0, 0, 0), x + 1, y + 1, x + 2, y + s - 2)
    line(rgb(255, 255, 255), x, y + s - 1, x + s, y + s)
    line(rgb(255, 255, 255), x + s - 1, y, x + s, y + s)
    line(rgb(192, 192, 192), x + 1, y + s - 2, x + s - 1, y + s - 1)
    line(rgb(192, 192, 192), x + s - 2, y + 1, x + s - 1, y + s - 1)
    line(interior, x + 2, y + 2, x + s - 2, y + s - 2)


def check_picture(state):
    surface, cr = bmp.new_surface(18, 20)
    cr.set_source_rgb(*FACE)
    cr.paint()
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    interior = {"U": rgb(255, 255, 255), "E": rgb(255, 255, 255),
                "D": rgb(192, 192, 192), "G": rgb(192, 192, 192)}[state]
    sunken_square(cr, 2, 3, 14, interior)
    if state == "E":
        cr.set_antialias(cairo.ANTIALIAS_DEFAULT)
        cr.move_to(5, 10)
        cr.line_to(8, 13.5)
        cr.line_to(13, 6)
        cr.set_source_rgb(0, 0, 0)
        cr.set_line_width(2.2)
        cr.stroke()
    return surface


def radio_picture(state):
    """A round sunken button, pixel by pixel as the era drew them: on a 12-pixel circle
    the outer ring is dark grey on the upper left and white on the lower right, the inner
    ring black and light grey; the checked one has a black dot of 12 pixels."""
    surface, cr = bmp.new_surface(18, 20)
    cr.set_source_rgb(*FACE)
    cr.paint()
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    interior = rgb(255, 255, 255) if state in "UE" else FACE
    x0, y0, cx, cy = 3, 4, 5.5, 5.5
    for y in range(12):
        for x in range(12):
            dx, dy = x + 0.5 - 6, y + 0.5 - 6
            d = math.hypot(dx, dy)
            lower = dx + dy > 0
            if d >= 6.0:
                continue
            if d >= 5.0:
                colour = rgb(255, 255, 255) if lower else rgb(128, 128, 128)
            elif d >= 4.0:
                colour = rgb(192, 192, 192) if lower else rgb(0, 0, 0)
            elif state == "E" and d < 2.0:
                colour = rgb(0, 0, 0)
            else:
                colour = interior
            cr.set_source_rgb(*colour)
            cr.rectangle(x0 + x, y0 + y, 1, 1)
            cr.fill()
    return surface


def spin_picture(up, grey):
    surface, cr = bmp.new_surface(3, 2)
    cr.set_source_rgb(*FACE)
    cr.paint()
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    cr.set_source_rgb(*(rgb(128, 128, 128) if grey else rgb(0, 0, 0)))
    if up:
        cr.rectangle(1, 0, 1, 1)
        cr.rectangle(0, 1, 3, 1)
    else:
        cr.rectangle(0, 0, 3, 1)
        cr.rectangle(1, 1, 1, 1)
    cr.fill()
    return surface


# ---- Rollers (22 x 110, three frames) and film bands (515 x 10, four frames) ----------


def roller_picture(frame, left):
    """A film spool seen from the side: a metal cylinder with flanges and wound film,
    whose spokes move a third of a turn between frames."""
    w, h = 22, 110
    surface, cr = bmp.new_surface(w, h)
    cr.set_source_rgb(*FACE)
    cr.paint()

    def cylinder(x0, x1, y0, y1, dark, light):
        grad = cairo.LinearGradient(x0, 0, x1, 0)
        grad.add_color_stop_rgb(0, *dark)
        grad.add_color_stop_rgb(0.35, *light)
        grad.add_color_stop_rgb(1, *dark)
        cr.rectangle(x0, y0, x1 - x0, y1 - y0)
        cr.set_source(grad)
        cr.fill()

    # Flanges at top and bottom, the wound film between them.
    cylinder(1, 21, 0, 8, (0.25, 0.25, 0.3), (0.95, 0.95, 1.0))
    cylinder(1, 21, 102, 110, (0.25, 0.25, 0.3), (0.95, 0.95, 1.0))
    cylinder(3, 19, 8, 102, (0.05, 0.03, 0.02), (0.45, 0.3, 0.2))
    # Sprocket marks rotating around the vertical axis.
    turn = (frame - 1) / 3.0 * (2 * math.pi / 6)
    if not left:
        turn = -turn
    for k in range(6):
        a = turn + k * 2 * math.pi / 6
        if math.cos(a) <= 0.15:
            continue
        x = 11 + 7 * math.sin(a)
        width = 2.6 * math.cos(a)
        for y in range(12, 100, 8):
            cr.rectangle(x - width / 2, y, width, 3)
        cr.set_source_rgba(0.85, 0.75, 0.6, 0.9)
        cr.fill()
    # Rivets on the flanges, turning with the spool.
    for yc in (4, 106):
        for k in range(4):
            a = turn + k * math.pi / 2
            if math.cos(a) <= 0:
                continue
            cr.arc(11 + 8 * math.sin(a), yc, 1.2, 0, 2 * math.pi)
            cr.set_source_rgb(0.2, 0.2, 0.2)
            cr.fill()
    return surface


def strip_picture(frame):
    """A black film band with white perforations, moved a quarter pitch a frame."""
    w, h = 515, 10
    surface, cr = bmp.new_surface(w, h)
    cr.set_source_rgb(0, 0, 0)
    cr.paint()
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    pitch = 12
    shift = (frame - 1) * pitch // 4
    cr.set_source_rgb(1, 1, 1)
    for x in range(-pitch + shift, w, pitch):
        cr.rectangle(x + 3, 3, 6, 4)
        cr.fill()
    return surface


def write_all(out):
    names = []
    for base, (draw, states) in BUTTONS.items():
        layer = glyph_layer(BUTTON_W, BUTTON_H, draw)
        for s in states:
            bmp.save(f"{out}/{base.lower()}{s.lower()}.bmp", compose(BUTTON_W, BUTTON_H, layer, s), 4)
            names.append((base + s, f"{base.lower()}{s.lower()}.bmp"))
    for base, draw, w, h, bpp in (
        ("ARROWL", draw_reel_arrow(True), 13, 22, 8),
        ("ARROWR", draw_reel_arrow(False), 13, 22, 8),
        ("VANTLEARROWL", draw_page_arrow(True), 22, 13, 4),
        ("VANTLEARROWR", draw_page_arrow(False), 22, 13, 4),
    ):
        layer = glyph_layer(w, h, draw)
        for s in "UDG":
            picture = compose(w, h, layer, s)
            # The 8-bit pictures share one palette made from all three states.
            bmp.save(f"{out}/{base.lower()}{s.lower()}.bmp", picture, bpp)
            names.append((base + s, f"{base.lower()}{s.lower()}.bmp"))
    for base, make in (("CHECK", check_picture), ("RADIO", radio_picture)):
        for s in "UDGE":
            bmp.save(f"{out}/{base.lower()}{s.lower()}.bmp", make(s), 4)
            names.append((base + s, f"{base.lower()}{s.lower()}.bmp"))
    for base, up in (("SPINUP", True), ("SPINDOWN", False)):
        for s in "UG":
            bmp.save(f"{out}/{base.lower()}{s.lower()}.bmp", spin_picture(up, s == "G"), 4)
            names.append((base + s, f"{base.lower()}{s.lower()}.bmp"))
    for base, left in (("ROLLERL", True), ("ROLLERR", False)):
        for f in (1, 2, 3):
            bmp.save(f"{out}/{base.lower()}{f}.bmp", roller_picture(f, left), 8)
            names.append((f"{base}{f}", f"{base.lower()}{f}.bmp"))
    for f in (1, 2, 3, 4):
        bmp.save(f"{out}/strip{f}.bmp", strip_picture(f), 1)
        names.append((f"STRIP{f}", f"strip{f}.bmp"))
    return names
