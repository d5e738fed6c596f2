"""The three supplied backdrops, 640 x 480, each with a place where a 320 x 240 clip
plays. FRAMES gives that place's top-left corner; the installation writes it after the
file name into the backdrop settings."""

import math
import random

import cairo

import bmp
from pictures import text

W, H = 640, 480
CLIP_W, CLIP_H = 320, 240

FRAMES = {
    "theater": (160, 92),
    "tv": (150, 104),
    "news": (288, 150),
}


def curtain(cr, x0, x1, top, bottom, folds, flip):
    """Red velvet hanging in folds: bands of light and shadow across the cloth."""
    grad = cairo.LinearGradient(x0, 0, x1, 0)
    steps = folds * 8
    for i in range(steps + 1):
        t = i / steps
        shade = 0.5 + 0.5 * math.cos(t * folds * 2 * math.pi)
        grad.add_color_stop_rgb(t, 0.3 + 0.5 * shade, 0.02 + 0.06 * shade, 0.04 + 0.05 * shade)
    cr.move_to(x0, top)
    cr.line_to(x1, top)
    # The inner edge sweeps back where the curtain is tied.
    if flip:
        cr.curve_to(x1 - 10, bottom * 0.55, x1 - 60, bottom * 0.75, x1 - 30, bottom)
        cr.line_to(x0, bottom)
    else:
        cr.line_to(x1, bottom)
        cr.line_to(x0 + 30, bottom)
        cr.curve_to(x0 + 60, bottom * 0.75, x0 + 10, bottom * 0.55, x0, top)
    cr.close_path()
    cr.set_source(grad)
    cr.fill()


def theater():
    surface, cr = bmp.new_surface(W, H)
    fx, fy = FRAMES["theater"]
    # The hall: dark walls fading up.
    grad = cairo.LinearGradient(0, 0, 0, H)
    grad.add_color_stop_rgb(0, 0.10, 0.02, 0.03)
    grad.add_color_stop_rgb(1, 0.02, 0.0, 0.01)
    cr.set_source(grad)
    cr.paint()
    # The screen's glow on the wall around it.
    glow = cairo.RadialGradient(fx + 160, fy + 120, 60, fx + 160, fy + 120, 300)
    glow.add_color_stop_rgba(0, 0.7, 0.7, 0.9, 0.35)
    glow.add_color_stop_rgba(1, 0.7, 0.7, 0.9, 0.0)
    cr.set_source(glow)
    cr.paint()
    # A gilded proscenium arch.
    cr.rectangle(fx - 40, fy - 40, CLIP_W + 80, CLIP_H + 60)
    gold = cairo.LinearGradient(0, fy - 40, 0, fy + CLIP_H + 20)
    gold.add_color_stop_rgb(0, 0.95, 0.8, 0.35)
    gold.add_color_stop_rgb(0.5, 0.6, 0.42, 0.1)
    gold.add_color_stop_rgb(1, 0.85, 0.65, 0.2)
    cr.set_source(gold)
    cr.fill()
    cr.rectangle(fx - 30, fy - 30, CLIP_W + 60, CLIP_H + 45)
    cr.set_source_rgb(0.12, 0.02, 0.03)
    cr.fill()
    # The screen: a white border round the black place where the clip plays.
    cr.rectangle(fx - 4, fy - 4, CLIP_W + 8, CLIP_H + 8)
    cr.set_source_rgb(0.92, 0.92, 0.95)
    cr.fill()
    cr.rectangle(fx, fy, CLIP_W, CLIP_H)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    # Curtains drawn to both sides and a valance with a gold fringe.
    curtain(cr, 0, fx - 12, 0, fy + CLIP_H + 40, 6, False)
    curtain(cr, fx + CLIP_W + 12, W, 0, fy + CLIP_H + 40, 6, True)
    valance_h = fy - 30
    for i in range(9):
        x = i * W / 8
        cr.arc(x, 0, W / 16 + 6, 0, math.pi)
    cr.rectangle(0, 0, W, valance_h - 22)
    cr.set_source_rgb(0.6, 0.04, 0.06)
    cr.fill()
    cr.rectangle(0, valance_h - 14, W, 8)
    cr.set_source(gold)
    cr.fill()
    for x in range(0, W, 5):
        cr.rectangle(x, valance_h - 6, 2, 6)
    cr.set_source_rgb(0.9, 0.72, 0.25)
    cr.fill()
    # The stage floor.
    floor_y = fy + CLIP_H + 40
    cr.rectangle(0, floor_y, W, 50)
    wood = cairo.LinearGradient(0, floor_y, 0, floor_y + 50)
    wood.add_color_stop_rgb(0, 0.45, 0.25, 0.1)
    wood.add_color_stop_rgb(1, 0.2, 0.1, 0.04)
    cr.set_source(wood)
    cr.fill()
    for x in range(0, W, 40):
        cr.move_to(x + 0.5, floor_y)
        cr.line_to(x - 30 + 0.5, floor_y + 50)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.set_line_width(1)
    cr.stroke()
    # Rows of the audience in silhouette.
    rnd = random.Random(3)
    for row, (y, r, shade) in enumerate(((floor_y + 58, 15, 0.07), (floor_y + 80, 18, 0.04),
                                         (floor_y + 104, 21, 0.0))):
        x = -10 + row * 14
        while x < W + 20:
            rr = r * rnd.uniform(0.85, 1.1)
            cr.arc(x, y, rr, 0, 2 * math.pi)
            cr.rectangle(x - rr * 1.6, y + rr * 0.6, rr * 3.2, 60)
            cr.set_source_rgb(shade, shade * 0.6, shade * 0.7)
            cr.fill()
            x += r * 2.9 + rnd.uniform(-3, 3)
    return surface


def television():
    surface, cr = bmp.new_surface(W, H)
    fx, fy = FRAMES["tv"]
    # A living-room wall with striped paper, and a skirting board.
    cr.set_source_rgb(0.86, 0.8, 0.62)
    cr.paint()
    for x in range(0, W, 32):
        cr.rectangle(x, 0, 14, H)
    cr.set_source_rgb(0.8, 0.72, 0.52)
    cr.fill()
    for x in range(7, W, 32):
        for y in range(10, 400, 40):
            cr.new_sub_path()
            cr.arc(x + 14 + 9, y + (x // 32 % 2) * 20, 3, 0, 2 * math.pi)
    cr.set_source_rgb(0.7, 0.5, 0.4)
    cr.fill()
    cr.rectangle(0, 400, W, 80)
    floor = cairo.LinearGradient(0, 400, 0, H)
    floor.add_color_stop_rgb(0, 0.45, 0.28, 0.15)
    floor.add_color_stop_rgb(1, 0.25, 0.14, 0.07)
    cr.set_source(floor)
    cr.fill()
    cr.rectangle(0, 392, W, 10)
    cr.set_source_rgb(0.95, 0.93, 0.88)
    cr.fill()
    # A standard lamp on the right.
    cr.rectangle(582, 140, 6, 280)
    cr.set_source_rgb(0.25, 0.2, 0.15)
    cr.fill()
    cr.move_to(555, 140)
    cr.line_to(615, 140)
    cr.line_to(600, 90)
    cr.line_to(570, 90)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.88, 0.6)
    cr.fill()
    cr.arc(585, 425, 28, math.pi, 2 * math.pi)
    cr.set_source_rgb(0.25, 0.2, 0.15)
    cr.fill()
    # The set: a wooden cabinet on legs with a curved screen and knobs on the right.
    cx0, cy0 = fx - 36, fy - 34
    cx1, cy1 = fx + CLIP_W + 110, fy + CLIP_H + 40
    for lx in (cx0 + 30, cx1 - 40):
        cr.move_to(lx, cy1)
        cr.line_to(lx + 10, cy1)
        cr.line_to(lx + 6, cy1 + 70)
        cr.line_to(lx + 2, cy1 + 70)
        cr.close_path()
        cr.set_source_rgb(0.2, 0.1, 0.04)
        cr.fill()
    cr.rectangle(cx0, cy0, cx1 - cx0, cy1 - cy0)
    wood = cairo.LinearGradient(cx0, cy0, cx1, cy1)
    wood.add_color_stop_rgb(0, 0.62, 0.36, 0.17)
    wood.add_color_stop_rgb(0.5, 0.45, 0.24, 0.1)
    wood.add_color_stop_rgb(1, 0.3, 0.15, 0.06)
    cr.set_source(wood)
    cr.fill()
    for y in range(cy0 + 6, cy1, 9):  # grain
        cr.move_to(cx0, y + 0.5)
        cr.curve_to(cx0 + 120, y + 3, cx0 + 260, y - 3, cx1, y + 1)
    cr.set_source_rgba(0.15, 0.07, 0.02, 0.25)
    cr.set_line_width(1)
    cr.stroke()
    # The bezel round the tube and the tube itself, black where the clip plays.
    cr.rectangle(fx - 16, fy - 16, CLIP_W + 32, CLIP_H + 32)
    cr.set_source_rgb(0.12, 0.12, 0.12)
    cr.fill()
    cr.rectangle(fx - 6, fy - 6, CLIP_W + 12, CLIP_H + 12)
    cr.set_source_rgb(0.3, 0.32, 0.3)
    cr.fill()
    cr.rectangle(fx, fy, CLIP_W, CLIP_H)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    # Control panel: speaker grille and two knobs.
    px = fx + CLIP_W + 26
    cr.rectangle(px, fy - 6, 62, CLIP_H + 12)
    cr.set_source_rgb(0.25, 0.14, 0.06)
    cr.fill()
    for y in range(fy + 4, fy + 130, 6):
        cr.rectangle(px + 8, y, 46, 3)
    cr.set_source_rgb(0.12, 0.06, 0.02)
    cr.fill()
    for ky in (fy + 160, fy + 205):
        cr.arc(px + 31, ky, 15, 0, 2 * math.pi)
        knob = cairo.RadialGradient(px + 26, ky - 5, 2, px + 31, ky, 15)
        knob.add_color_stop_rgb(0, 0.95, 0.9, 0.8)
        knob.add_color_stop_rgb(1, 0.45, 0.4, 0.3)
        cr.set_source(knob)
        cr.fill()
        cr.move_to(px + 31, ky)
        cr.line_to(px + 31 + 10, ky - 8)
        cr.set_source_rgb(0.1, 0.1, 0.1)
        cr.set_line_width(2)
        cr.stroke()
    # A rabbit-ears aerial on top.
    cr.move_to(fx + 170, cy0)
    cr.line_to(fx + 110, cy0 - 80)
    cr.move_to(fx + 180, cy0)
    cr.line_to(fx + 250, cy0 - 85)
    cr.set_source_rgb(0.2, 0.2, 0.22)
    cr.set_line_width(2.5)
    cr.stroke()
    cr.arc(fx + 175, cy0 - 4, 14, math.pi, 2 * math.pi)
    cr.set_source_rgb(0.15, 0.15, 0.15)
    cr.fill()
    return surface


def newspaper():
    surface, cr = bmp.new_surface(W, H)
    fx, fy = FRAMES["news"]
    cr.set_source_rgb(0.95, 0.93, 0.86)
    cr.paint()
    # A little yellowing at the edges of the page.
    edge = cairo.RadialGradient(W / 2, H / 2, 250, W / 2, H / 2, 450)
    edge.add_color_stop_rgba(0, 0.6, 0.5, 0.2, 0.0)
    edge.add_color_stop_rgba(1, 0.6, 0.5, 0.2, 0.25)
    cr.set_source(edge)
    cr.paint()
    rnd = random.Random(11)
    # Masthead.
    cr.set_source_rgb(0.08, 0.08, 0.08)
    text(cr, "The Vantle Gazette", 54, W / 2, 70, face="Liberation Serif", bold=True,
         anchor="center")
    cr.show_text("The Vantle Gazette")
    cr.rectangle(20, 84, W - 40, 2)
    cr.rectangle(20, 108, W - 40, 1)
    cr.fill()
    cr.set_source_rgb(0.2, 0.2, 0.2)
    text(cr, "Late Edition", 12, 24, 101, face="Liberation Serif", italic=True)
    cr.show_text("Late Edition")
    text(cr, "Sunday, 20 December", 12, W / 2, 101, face="Liberation Serif", anchor="center")
    cr.show_text("Sunday, 20 December")
    text(cr, "Price: one coin", 12, W - 24, 101, face="Liberation Serif", anchor="right")
    cr.show_text("Price: one coin")
    # Headline across the left columns.
    cr.set_source_rgb(0.05, 0.05, 0.05)
    text(cr, "CLIPS STEAL", 31, 24, 150, face="Liberation Serif", bold=True)
    cr.show_text("CLIPS STEAL")
    text(cr, "THE SHOW", 31, 24, 186, face="Liberation Serif", bold=True)
    cr.show_text("THE SHOW")
    cr.set_source_rgb(0.25, 0.25, 0.25)
    text(cr, "Idle screens come alive", 15, 24, 210, face="Liberation Serif", italic=True)
    cr.show_text("Idle screens come alive")

    def column(x0, x1, y0, y1):
        y = y0
        while y < y1:
            end = x1 if rnd.random() > 0.12 else x0 + (x1 - x0) * rnd.uniform(0.3, 0.8)
            x = x0 + (10 if rnd.random() < 0.08 else 0)
            while x < end - 6:
                word = rnd.uniform(8, 26)
                cr.rectangle(x, y, min(word, end - x), 3)
                x += word + 4
            y += 8
        cr.set_source_rgb(0.45, 0.45, 0.45)
        cr.fill()

    column(24, 132, 224, 460)
    column(146, 270, 224, 460)
    cr.rectangle(139, 222, 1, 238)
    cr.rectangle(279, 120, 1, 340)
    cr.set_source_rgb(0.3, 0.3, 0.3)
    cr.fill()
    # The photograph: a grey border round the place where the clip plays.
    cr.rectangle(fx - 5, fy - 5, CLIP_W + 10, CLIP_H + 10)
    cr.set_source_rgb(0.25, 0.25, 0.25)
    cr.fill()
    cr.rectangle(fx, fy, CLIP_W, CLIP_H)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    cr.set_source_rgb(0.15, 0.15, 0.15)
    text(cr, "Our photographer caught the moment as it happened.", 11.5, fx, fy + CLIP_H + 22,
         face="Liberation Serif", italic=True)
    cr.show_text("Our photographer caught the moment as it happened.")
    cr.set_source_rgb(0.05, 0.05, 0.05)
    text(cr, "Screen savers go to the movies", 17, fx, 132, face="Liberation Serif", bold=True)
    cr.show_text("Screen savers go to the movies")
    column(fx, fx + CLIP_W, fy + CLIP_H + 34, 470)
    return surface


def write_all(out):
    for name, make in (("theater", theater), ("tv", television), ("news", newspaper)):
        bmp.save(f"{out}/{name}.bmp", make(), 8)
