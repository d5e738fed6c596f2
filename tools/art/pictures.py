"""The large pictures: the editor's notebook page, the empty-reel picture, the product
picture of the About box, the cursors and the program icon."""

import math
import os
import random

import cairo

import bmp
from controls import FACE, rgb


def text(cr, s, size, x, y, face="Liberation Sans", bold=False, italic=False, anchor="left"):
    cr.select_font_face(face, cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    ext = cr.text_extents(s)
    if anchor == "center":
        x -= ext.x_advance / 2
    elif anchor == "right":
        x -= ext.x_advance
    cr.move_to(x, y)
    return ext


def chooser():
    """558 x 182, 16 colours: a white spiral-notebook page with a grey shadow. The
    library strip covers (6, 16)-(552, 178), so the rings sit above it."""
    w, h = 558, 182
    surface, cr = bmp.new_surface(w, h)
    cr.set_source_rgb(*FACE)
    cr.paint()
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    # Shadow, then the page.
    cr.set_source_rgb(*rgb(128, 128, 128))
    cr.rectangle(6, 10, w - 6, h - 10)
    cr.fill()
    cr.set_source_rgb(1, 1, 1)
    cr.rectangle(0, 6, w - 4, h - 10)
    cr.fill()
    cr.set_source_rgb(0, 0, 0)
    cr.set_line_width(1)
    cr.rectangle(0.5, 6.5, w - 5, h - 11)
    cr.stroke()
    # A red margin line on the left, as on ruled paper.
    cr.set_source_rgb(*rgb(255, 0, 0))
    cr.rectangle(3, 14, 1, h - 20)
    cr.fill()
    # Spiral rings along the top edge: a punched hole and a wire loop over the edge.
    cr.set_antialias(cairo.ANTIALIAS_DEFAULT)
    for x in range(16, w - 14, 20):
        cr.rectangle(x - 3, 13, 7, 5)
        cr.set_source_rgb(*rgb(128, 128, 128))
        cr.fill()
        cr.rectangle(x - 2, 14, 5, 3)
        cr.set_source_rgb(0, 0, 0)
        cr.fill()
        cr.move_to(x + 0.5, 15.5)
        cr.curve_to(x - 6, 10, x - 5, 0.5, x + 3, 1.5)
        cr.set_source_rgb(0, 0, 0)
        cr.set_line_width(3.6)
        cr.stroke_preserve()
        cr.set_source_rgb(*rgb(192, 192, 192))
        cr.set_line_width(1.8)
        cr.stroke()
    return surface


def play_all():
    """515 x 83: what the empty reel shows. Grey film with lettering inviting the user
    to play every available clip."""
    w, h = 515, 83
    surface, cr = bmp.new_surface(w, h)
    cr.set_source_rgb(*rgb(128, 128, 128))
    cr.paint()
    # Faint frame dividers, as on a film.
    cr.set_source_rgb(*rgb(192, 192, 192))
    for x in range(0, w, 116):
        cr.rectangle(x, 0, 4, h)
    cr.fill()
    cr.rectangle(0, 0, w, 4)
    cr.rectangle(0, h - 4, w, 4)
    cr.fill()
    for line, size, y in (("Play All Available Film Clips", 30, 40),
                          ("Insert clips here, or leave the reel empty", 15, 64)):
        # Embossed lettering: white below right, black above left, grey face.
        for dx, colour in ((1.5, (1, 1, 1)), (-1, (0, 0, 0))):
            text(cr, line, size, w / 2 + dx, y + dx, face="Liberation Serif", bold=True,
                 italic=(size == 28), anchor="center")
            cr.set_source_rgb(*colour)
            cr.show_text(line)
        text(cr, line, size, w / 2, y, face="Liberation Serif", bold=True, italic=(size == 28),
             anchor="center")
        cr.set_source_rgb(*rgb(255, 255, 0) if size == 30 else (1, 1, 1))
        cr.show_text(line)
    return surface


def film_reel(cr, cx, cy, r, body, hub, holes):
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source_rgb(*body)
    cr.fill()
    for k in range(5):
        a = k * 2 * math.pi / 5 - math.pi / 2
        cr.arc(cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55, r * 0.24, 0, 2 * math.pi)
        cr.set_source_rgb(*holes)
        cr.fill()
    cr.arc(cx, cy, r * 0.16, 0, 2 * math.pi)
    cr.set_source_rgb(*hub)
    cr.fill()
    cr.arc(cx, cy, r * 0.06, 0, 2 * math.pi)
    cr.set_source_rgb(*holes)
    cr.fill()


def about():
    """354 x 404, 8 bits per pixel: the product picture."""
    w, h = 354, 404
    surface, cr = bmp.new_surface(w, h)
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0, 0.05, 0.02, 0.18)
    grad.add_color_stop_rgb(0.55, 0.22, 0.05, 0.38)
    grad.add_color_stop_rgb(1, 0.02, 0.01, 0.08)
    cr.set_source(grad)
    cr.paint()
    # Stars.
    rnd = random.Random(7)
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.6)
        cr.arc(x, y, rnd.uniform(0.4, 1.2), 0, 2 * math.pi)
        cr.set_source_rgba(1, 1, 0.9, rnd.uniform(0.4, 1))
        cr.fill()
    # A projector beam from the reel towards the title.
    cr.move_to(96, 146)
    cr.line_to(354, 40)
    cr.line_to(354, 210)
    cr.close_path()
    beam = cairo.LinearGradient(96, 146, 354, 120)
    beam.add_color_stop_rgba(0, 1, 0.95, 0.7, 0.55)
    beam.add_color_stop_rgba(1, 1, 0.95, 0.7, 0.0)
    cr.set_source(beam)
    cr.fill()
    film_reel(cr, 80, 120, 58, (0.75, 0.75, 0.8), (0.3, 0.3, 0.35), (0.08, 0.03, 0.2))
    cr.arc(80, 120, 58, 0, 2 * math.pi)
    cr.set_source_rgb(0.35, 0.35, 0.4)
    cr.set_line_width(3)
    cr.stroke()
    # A curl of film running down from the reel.
    cr.move_to(30, 150)
    cr.curve_to(0, 240, 120, 230, 80, 320)
    cr.set_source_rgb(0.08, 0.06, 0.05)
    cr.set_line_width(22)
    cr.stroke()
    cr.move_to(30, 150)
    cr.curve_to(0, 240, 120, 230, 80, 320)
    cr.set_source_rgb(0.95, 0.85, 0.5)
    cr.set_line_width(14)
    cr.set_dash([4, 4])
    cr.stroke()
    cr.set_dash([])
    # Title with a gold gradient and a dark outline.
    text(cr, "Vantle", 76, 205, 215, face="Liberation Serif", bold=True, italic=True,
         anchor="center")
    cr.text_path("Vantle")
    gold = cairo.LinearGradient(0, 160, 0, 220)
    gold.add_color_stop_rgb(0, 1, 0.95, 0.55)
    gold.add_color_stop_rgb(0.5, 0.95, 0.7, 0.1)
    gold.add_color_stop_rgb(1, 0.6, 0.35, 0.0)
    cr.set_source(gold)
    cr.fill_preserve()
    cr.set_source_rgb(0.25, 0.1, 0)
    cr.set_line_width(2)
    cr.stroke()
    cr.set_source_rgb(1, 1, 1)
    text(cr, "Video Clip Screen Saver", 21, 205, 250, bold=True, anchor="center")
    cr.show_text("Video Clip Screen Saver")
    cr.set_source_rgb(0.85, 0.8, 1)
    text(cr, "with the Reel Editor", 16, 205, 274, italic=True, anchor="center")
    cr.show_text("with the Reel Editor")
    # The version line (bold 15 px, (255, 230, 153), centred on x 205, baseline 318) is
    # the program's own: the About box writes it from the build, so it is left out here.
    cr.set_source_rgb(0.8, 0.8, 0.9)
    for i, line in enumerate(("Copyright \u00a9 2026 the Vantle developers.",
                              "Play your film clips on a theatre, a television",
                              "or a newspaper, while the computer rests.")):
        text(cr, line, 11.5, w / 2, 356 + i * 16, anchor="center")
        cr.show_text(line)
    return surface


def reel_cursor():
    surface, cr = bmp.new_surface(32, 32)
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    cr.arc(15, 15, 12, 0, 2 * math.pi)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    cr.arc(15, 15, 10.5, 0, 2 * math.pi)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    for k in range(5):
        a = k * 2 * math.pi / 5 - math.pi / 2
        cr.arc(15 + math.cos(a) * 6, 15 + math.sin(a) * 6, 2.6, 0, 2 * math.pi)
        cr.set_source_rgb(0, 0, 0)
        cr.fill()
    cr.arc(15, 15, 1.5, 0, 2 * math.pi)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    return surface, 15, 15


def stop_cursor():
    surface, cr = bmp.new_surface(32, 32)
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    cr.arc(15, 15, 12, 0, 2 * math.pi)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    cr.arc(15, 15, 10, 0, 2 * math.pi)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    cr.arc(15, 15, 7, 0, 2 * math.pi)
    cr.set_operator(cairo.OPERATOR_CLEAR)
    cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)
    cr.move_to(8, 22)
    cr.line_to(22, 8)
    cr.set_source_rgb(1, 1, 1)
    cr.set_line_width(5)
    cr.stroke()
    cr.move_to(7, 23)
    cr.line_to(23, 7)
    cr.set_source_rgb(0, 0, 0)
    cr.set_line_width(2)
    cr.stroke()
    return surface, 15, 15


def icon(size=32):
    """32 x 32: a small screen with a film reel before it; other sizes draw the same
    picture scaled, for the desktop's icon theme."""
    surface, cr = bmp.new_surface(size, size)
    cr.scale(size / 32, size / 32)
    cr.rectangle(2.5, 3.5, 27, 20)
    cr.set_source_rgb(*rgb(128, 128, 128))
    cr.fill_preserve()
    cr.set_source_rgb(0, 0, 0)
    cr.set_line_width(1)
    cr.stroke()
    cr.rectangle(5, 6, 22, 15)
    cr.set_source_rgb(*rgb(0, 0, 128))
    cr.fill()
    cr.arc(21, 11, 3, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(255, 255, 0))
    cr.fill()
    cr.move_to(5, 21)
    cr.line_to(12, 13)
    cr.line_to(17, 21)
    cr.close_path()
    cr.set_source_rgb(*rgb(0, 128, 0))
    cr.fill()
    cr.rectangle(12, 23, 8, 3)
    cr.set_source_rgb(*rgb(128, 128, 128))
    cr.fill()
    film_reel(cr, 9, 23, 8, rgb(192, 192, 192), rgb(0, 0, 0), rgb(0, 0, 0))
    cr.arc(9, 23, 8, 0, 2 * math.pi)
    cr.set_source_rgb(0, 0, 0)
    cr.stroke()
    return surface


def write_all(out):
    names = []
    bmp.save(f"{out}/chooseru.bmp", chooser(), 4)
    names.append(("CHOOSERU", "chooseru.bmp"))
    bmp.save(f"{out}/playall.bmp", play_all(), 4)
    names.append(("PLAYALL", "playall.bmp"))
    bmp.save(f"{out}/about0.bmp", about(), 8, dither=True)
    names.append(("ABOUT0", "about0.bmp"))
    return names


def write_cursors(out):
    for name, make in (("reel", reel_cursor), ("stop", stop_cursor)):
        surface, hx, hy = make()
        bmp.save_cursor(f"{out}/{name}.cur", surface, hx, hy)


def write_icon(path):
    bmp.save_icon(path, icon())


# The sizes of the desktop icon theme's folders (hicolor/NxN/apps).
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_theme_icons(folder):
    """The icon as PNG files with transparency, hicolor/NxN/apps/vantle.png under folder."""
    for size in THEME_SIZES:
        out = os.path.join(folder, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(out, exist_ok=True)
        icon(size).write_to_png(os.path.join(out, "vantle.png"))
