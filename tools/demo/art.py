"""The demo's pictures, drawn with ImageMagick: backgrounds, event pictures, the two heroines
as layered pictures (body and face layers over "H" backgrounds), the parts picture "SYSTEM",
the title sheet, manual, album, replay, route-selection and ending pictures.

Sizes and regions follow what the game cuts from each picture; members.txt lists them all."""
import math
import random

from recipe import PNG_FIXED, Asset

GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
GOTHIC_FIXED = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
MINCHO = "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf"

CREAM = "#f4ecd8"
GOLD = "#e0bf74"
NAVY = "#151c3a"
FOOTER = "#1b2346"


def png(args, alpha=True):
    """One convert command ending in a fixed-bytes PNG of 8-bit RGB or RGBA."""
    return ["convert"] + args + PNG_FIXED + [("PNG32:" if alpha else "PNG24:") + "{out}"]


def picture(member, args, alpha=False, deps=(), archive="script", pre=()):
    return Asset(archive, member, list(pre) + [png(args, alpha)], deps=deps)


def draw(*commands):
    return ["-draw", " ".join(commands)]


def text(x, y, words, size, colour, font=GOTHIC, gravity="NorthWest", stroke=None):
    out = ["-gravity", gravity, "-font", font, "-pointsize", str(size), "-fill", colour]
    if stroke:
        out += ["-stroke", stroke, "-strokewidth", "1"]
    out += ["-annotate", "+%d+%d" % (x, y), words]
    if stroke:
        out += ["-stroke", "none"]
    return out + ["-gravity", "NorthWest"]


def glow(layer_args, blur, size="800x600"):
    """A soft copy of some shapes under the shapes themselves, for lights."""
    return (["(", "(", "-size", size, "xc:none"] + layer_args + ["-channel", "RGBA", "-blur", "0x%d" % blur,
            "+channel", ")", "(", "-size", size, "xc:none"] + layer_args + [")", "-compose", "over",
            "-composite", ")", "-compose", "over", "-composite"])


def soft(layer_args, blur, size="800x600"):
    """Only the blurred copy of some shapes: halos and reflections."""
    return (["(", "-size", size, "xc:none"] + layer_args + ["-channel", "RGBA", "-blur", "0x%d" % blur, "+channel", ")",
             "-compose", "over", "-composite"])


def cut(w, h, shape):
    """Cuts the current picture (w x h) to a white shape drawn on a transparent canvas."""
    return ["(", "-size", "%dx%d" % (w, h), "xc:none", "-fill", "white", "-draw", shape, ")", "-compose", "DstIn", "-composite"]


def rounded(w, h, r):
    return cut(w, h, "roundrectangle 0,0 %d,%d %d,%d" % (w - 1, h - 1, r, r))


def over(args, geometry="+0+0"):
    """Composes a sub-picture over the current one."""
    return ["("] + args + [")", "-geometry", geometry, "-compose", "over", "-composite"]


def stars(seed, count, box, bright=0):
    rnd = random.Random(seed)
    x0, y0, x1, y1 = box
    small, big = [], []
    for _ in range(count):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        small.append("point %d,%d" % (x, y))
    for _ in range(bright):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        r = rnd.uniform(0.8, 1.8)
        big.append("circle %.1f,%.1f %.1f,%.1f" % (x, y, x + r, y))
    out = ["-fill", "#ffffffc0"] + draw(*small)
    if big:
        out += glow(["-fill", "#fff6e0"] + draw(*big), 3)
    return out


# ---------------------------------------------------------------------------------------
# Backgrounds and event pictures (800 x 600)

# The story's pictures keep their subjects above y 400, where the message window begins.
TOWN_LANTERNS = [(90, 380), (190, 342), (300, 306), (420, 272), (545, 240), (665, 212), (760, 190)]
TOWN_HOUSES = [(0, 310), (120, 280), (230, 250), (350, 220), (470, 195), (600, 170), (710, 150)]


def town_base():
    houses = []
    for i, (x, y) in enumerate(TOWN_HOUSES):
        w = 110 + (i % 2) * 10
        houses.append("polygon %d,%d %d,%d %d,%d %d,%d %d,%d" % (x, y + 40, x + w // 2, y, x + w, y + 40, x + w, y + 170, x, y + 170))
    windows = ["rectangle %d,%d %d,%d" % (x + 30, y + 70, x + 55, y + 95) for x, y in TOWN_HOUSES]
    posts = ["rectangle %d,%d %d,%d" % (x - 2, y, x + 2, y + 120) for x, y in TOWN_LANTERNS]
    paper = ["roundrectangle %d,%d %d,%d 6,6" % (x - 11, y - 34, x + 11, y) for x, y in TOWN_LANTERNS]
    return (["-size", "800x600", "gradient:#1d2152-#f29b6b"]
            + soft(["-fill", "#ffd59080"] + draw("circle 640,100 640,150"), 20)
            + ["-fill", "#ffe3b0"] + draw("circle 640,100 640,132")
            + ["-fill", "#6a4e7e"] + draw("polygon 0,250 120,180 260,230 380,150 520,210 660,140 800,200 800,600 0,600")
            + ["-fill", "#43355e"] + draw("polygon 0,290 160,240 300,280 450,220 600,260 800,220 800,600 0,600")
            + ["-fill", "#2a2342"] + draw(*houses)
            + ["-fill", "#5c4033"] + draw(*windows)
            + ["-fill", "#3b3350"] + draw("polygon 0,600 0,470 800,280 800,600")
            + ["-fill", "#4a4260"] + draw("polygon 0,600 0,510 800,320 800,370 110,600")
            + ["-fill", "#1a1428"] + draw(*posts)
            + ["-fill", "#b89a7c"] + draw(*paper))


def town_lights():
    lamps = ["roundrectangle %d,%d %d,%d 6,6" % (x - 11, y - 34, x + 11, y) for x, y in TOWN_LANTERNS]
    halo = ["circle %d,%d %d,%d" % (x, y - 17, x + 34, y - 17) for x, y in TOWN_LANTERNS]
    windows = ["rectangle %d,%d %d,%d" % (x + 30, y + 70, x + 55, y + 95) for x, y in TOWN_HOUSES]
    return (["-size", "800x600", "xc:none"]
            + soft(["-fill", "#ffb24aa0"] + draw(*halo), 14)
            + ["-fill", "#ffd98a"] + draw(*windows)
            + ["-fill", "#ffe7a8"] + draw(*lamps)
            + ["-fill", "#c0392b"] + draw(*["rectangle %d,%d %d,%d" % (x - 11, y - 36, x + 11, y - 31) for x, y in TOWN_LANTERNS]))


def veranda():
    """A layer over the town: the house's veranda in front of it, with the eaves above, two
    posts, the boards of the floor and a wind bell; the town shows between them."""
    planks = ["line %d,600 %.0f,334" % (x, 400 + (x - 400) * 0.62) for x in range(-420, 1240, 110)]
    rafters = ["rectangle %d,%d %d,%d" % (x, 58 - x * 24 // 800, x + 14, 70 - x * 24 // 800) for x in range(40, 780, 62)]
    return (["-size", "800x600", "xc:none"]
            + ["-fill", "#24170f"] + draw("polygon 0,0 800,0 800,44 0,68")
            + ["-fill", "#3a271a"] + draw(*rafters)
            + ["-fill", "#5c3f2a"] + draw("polygon 0,334 800,322 800,600 0,600")
            + ["-stroke", "#4a3222", "-strokewidth", "2"] + draw(*planks) + ["-stroke", "none"]
            + ["-fill", "#9a6e4c"] + draw("polygon 0,330 800,318 800,326 0,340")
            + soft(["-fill", "#ffcf8a40"] + draw("polygon 0,340 800,326 800,600 0,600"), 20)
            + ["-fill", "#3a2618"] + draw("rectangle 0,0 36,600", "rectangle 766,0 800,600")
            + ["-fill", "#54382a"] + draw("rectangle 28,0 36,600", "rectangle 766,0 772,600")
            + ["-stroke", "#1a1410", "-strokewidth", "1"] + draw("line 540,56 540,90", "line 540,106 540,118") + ["-stroke", "none"]
            + ["-fill", "#cfe8ffb0"] + draw("path 'M 522,108 C 522,84 558,84 558,108 Z'")
            + ["-fill", "#e74c3c"] + draw("ellipse 534,100 4,2 0,360")
            + ["-fill", "#f4ecd8"] + draw("polygon 534,120 546,120 550,170 538,170"))


def dream():
    """A layer over the town: the nap's dream, a pale haze with a river of small lights
    flowing across the sky."""
    rnd = random.Random(13)
    lights = []
    for k in range(40):
        t = k / 39.0
        x = t * 820 - 10 + rnd.uniform(-14, 14)
        y = 360 - 250 * t + 50 * math.sin(t * 5.0) + rnd.uniform(-16, 16)
        lights.append("roundrectangle %.0f,%.0f %.0f,%.0f 3,3" % (x, y - 10, x + 13, y))
    river_band = "path 'M 0,380 C 200,330 300,260 460,230 C 600,200 700,120 800,100 L 800,150 C 700,170 620,250 470,282 C 320,312 200,390 0,430 Z'"
    return (["-size", "800x600", "gradient:#fff8ece0-#eee6ffd8"]
            + soft(["-fill", "#b8d4ff70"] + draw(river_band), 24)
            + soft(["-fill", "#ffa040c0"] + draw(*lights), 10)
            + glow(["-fill", "#ffe7a8"] + draw(*lights), 3))


def shop():
    planks = ["line %d,0 %d,600" % (x, x) for x in range(0, 800, 64)]
    shelf_lanterns = []
    for row, y in enumerate((150, 290)):
        for i in range(6):
            x = 340 + i * 70 + (row * 30)
            colour = ("#f6e7c8", "#d9534f", "#f6e7c8", "#f0a04b")[(i + row) % 4]
            shelf_lanterns += ["-fill", colour] + draw("roundrectangle %d,%d %d,%d 14,14" % (x, y - 70, x + 46, y - 4))
            shelf_lanterns += ["-fill", "#7a2420"] + draw("rectangle %d,%d %d,%d" % (x + 6, y - 76, x + 40, y - 68),
                                                      "rectangle %d,%d %d,%d" % (x + 6, y - 6, x + 40, y))
            shelf_lanterns += ["-stroke", "#00000030", "-fill", "none"] + draw(
                *["line %d,%d %d,%d" % (x + 3, y - 70 + k * 13, x + 43, y - 70 + k * 13) for k in range(1, 5)]) + ["-stroke", "none"]
    hanging = ["circle %d,110 %d,110" % (x, x + 26) for x in (90, 230)]
    return (["-size", "800x600", "gradient:#7a5238-#3a2417"]
            + ["-stroke", "#00000040", "-strokewidth", "3"] + draw(*planks) + ["-stroke", "none"]
            + ["-fill", "#1d2350"] + draw("rectangle 40,150 270,360")
            + over(["-size", "222x202", "gradient:#2b2f66-#f0a070"], "+44+154")
            + ["-fill", "#4a2f1f"] + draw("rectangle 40,250 270,258", "rectangle 151,150 159,360")
            + ["-fill", "#5a3a25"] + draw("rectangle 310,150 800,162", "rectangle 310,290 800,302")
            + shelf_lanterns
            + ["-fill", "#2a1a10"] + draw("line 90,0 90,84", "line 230,0 230,84")
            + glow(["-fill", "#ffc86a"] + draw(*hanging), 22)
            + ["-fill", "#8d5c3c"] + draw("polygon 0,380 800,362 800,600 0,600")
            + ["-fill", "#a8734e"] + draw("polygon 0,380 800,362 800,374 0,394")
            + ["-fill", "#f7eedb"] + draw("polygon 110,372 230,366 242,392 116,398", "polygon 420,362 530,358 544,384 428,388")
            + ["-fill", "#c9a27a"] + draw("roundrectangle 600,318 652,370 12,12")
            + ["-fill", "#ffb86a20"] + draw("rectangle 0,0 800,600"))


def night_sky(seed, top="#040822", bottom="#1d2f66"):
    band = "polygon 0,380 260,210 520,90 800,0 800,90 560,190 300,300 0,460"
    return (["-size", "800x600", "gradient:%s-%s" % (top, bottom)]
            + glow(["-fill", "#8fa4ff30"] + draw(band), 40)
            + stars(seed, 260, (0, 0, 800, 470), bright=22)
            + stars(seed + 1, 160, (150, 60, 650, 330)))


def hill():
    """The hill at night: the town's lights in the valley at the left, the old observatory on
    the rise at the right, both above the window."""
    lights = ["circle %d,%d %d,%d" % (60 + (i * 37) % 420, 322 + (i * 13) % 34, 61 + (i * 37) % 420, 322 + (i * 13) % 34)
              for i in range(56)]
    return (night_sky(11)
            + ["-fill", "#0c1124"] + draw("path 'M 0,318 C 160,290 330,322 480,300 C 600,284 700,300 800,292 L 800,600 L 0,600 Z'")
            + soft(["-fill", "#ff9a4060"] + draw("ellipse 270,340 230,24 0,360"), 14)
            + glow(["-fill", "#ffc46a"] + draw(*lights), 3)
            + ["-fill", "#090d1c"] + draw("path 'M 330,600 C 420,440 560,372 800,364 L 800,600 Z'",
                                          "path 'M 0,600 L 0,420 C 120,400 260,420 360,470 L 330,600 Z'")
            + ["-fill", "#131a33"] + draw("path 'M 598,372 C 598,296 722,296 722,372 Z'", "rectangle 598,372 722,404")
            + ["-fill", "#0a0e1c"] + draw("rectangle 655,304 664,372", "polygon 680,312 730,262 736,268 688,318")
            + ["-fill", "#ffd98a"] + draw("rectangle 612,382 624,394")
            + ["-fill", "#070a14"] + draw("path 'M 0,560 C 250,520 500,580 800,540 L 800,600 L 0,600 Z'"))


def shrine():
    awning = []
    for side, x0 in (("l", 20), ("r", 560)):
        for k in range(11):
            colour = "#d64541" if k % 2 == 0 else "#f3ede0"
            awning += ["-fill", colour] + draw("polygon %d,330 %d,330 %d,360 %d,360" % (x0 + k * 20, x0 + k * 20 + 20, x0 + k * 20 + 24, x0 + k * 20 + 4))
        awning += ["-fill", "#2c1d16"] + draw("rectangle %d,360 %d,470" % (x0 + 4, x0 + 224))
        awning += ["-fill", "#ffcf85"] + draw("rectangle %d,380 %d,430" % (x0 + 20, x0 + 208))
    chochin, halos = [], []
    for i in range(17):
        x = 20 + i * 48
        y = 110 + int(30 * (1 - ((x - 400) / 400.0) ** 2))
        chochin.append("ellipse %d,%d 13,17 0,360" % (x, y))
        halos.append("circle %d,%d %d,%d" % (x, y, x + 30, y))
    return (["-size", "800x600", "gradient:#0b0a24-#3d2150"]
            + stars(5, 80, (0, 0, 800, 200))
            + ["-fill", "#0a0916"] + draw("circle 60,260 60,140", "circle 160,230 160,130", "circle 740,250 740,130", "circle 640,230 640,140")
            + ["-fill", "#1b1527"] + draw("rectangle 0,300 800,600")
            + ["-fill", "#4d4a60"] + draw("polygon 250,600 550,600 430,470 370,470")
            + ["-fill", "#b8322a"] + draw("rectangle 330,190 350,470", "rectangle 450,190 470,470",
                                          "rectangle 310,215 490,228")
            + ["-fill", "#8e2a22"] + draw("polygon 280,172 520,172 532,152 268,152", "rectangle 392,172 408,215")
            + ["-fill", "#1a0c0c"] + draw("polygon 268,152 532,152 540,142 260,142")
            + soft(["-fill", "#ffb86a70"] + draw("ellipse 134,470 150,40 0,360", "ellipse 674,470 150,40 0,360"), 18)
            + awning
            + ["-stroke", "#20151a", "-strokewidth", "2", "-fill", "none"] + draw("path 'M 0,100 Q 400,190 800,100'") + ["-stroke", "none"]
            + soft(["-fill", "#ff7a4050"] + draw(*halos), 12)
            + glow(["-fill", "#ff9a5a"] + draw(*chochin), 6))


def river():
    """The river of lanterns under the stars; the near bank rises at the left, where the
    event layer puts the two who set their lantern on the water."""
    lanterns, halos, reflections = [], [], []
    rnd = random.Random(21)
    for _ in range(44):
        y = rnd.uniform(262, 560)
        scale = 0.4 + (y - 262) / 298.0 * 1.2
        x = rnd.uniform(20, 780)
        w, h = 10 * scale, 8 * scale
        lanterns.append("roundrectangle %.0f,%.0f %.0f,%.0f 2,2" % (x, y - h, x + w, y))
        halos.append("circle %.0f,%.0f %.0f,%.0f" % (x + w / 2, y - h / 2, x + w / 2 + 2.6 * w, y - h / 2))
        reflections.append("ellipse %.0f,%.0f %.0f,%.0f 0,360" % (x + w / 2, y + 1.5 * h, w * 0.5, 1.6 * h))
    return (["-size", "800x600", "gradient:#070a22-#2b2450"]
            + stars(31, 120, (0, 0, 800, 230))
            + ["-fill", "#151230"] + draw("polygon 0,250 180,205 330,238 520,192 680,226 800,206 800,262 0,262")
            + over(["-size", "800x338", "gradient:#1a2048-#0c1030"], "+0+262")
            + soft(["-fill", "#ffb85a40"] + draw(*reflections), 4)
            + soft(["-fill", "#ff9a3c50"] + draw(*halos), 12)
            + glow(["-fill", "#ffe3a0"] + draw(*lanterns), 5)
            + ["-fill", "#070912"] + draw("path 'M 0,366 C 110,362 230,372 300,396 C 330,430 340,520 320,600 L 0,600 Z'"))


def couple(x, feet, long_hair):
    """Two figures seen from behind in silhouette, the hero at x and the girl close beside him,
    standing on y = feet: head, shoulders, arms and a long hem; the girl with a bun or long
    hair."""
    def figure(cx, top, h, half):
        # Half widths down the figure: shoulders, elbows, hands, waist, hem.
        s, e, w, m = half, half + 2, half - 3, half + 1
        body = ("path 'M %d,%d Q %d,%d %d,%d L %d,%d L %d,%d L %d,%d L %d,%d L %d,%d L %d,%d L %d,%d Q %d,%d %d,%d Z'"
                % (cx - 5, top + 24, cx - s, top + 25, cx - s, top + 34, cx - e, top + h * 6 // 10, cx - w, top + h * 7 // 10,
                   cx - m, top + h, cx + m, top + h, cx + w, top + h * 7 // 10, cx + e, top + h * 6 // 10,
                   cx + s, top + 34, cx + s, top + 25, cx + 5, top + 24))
        return ["circle %d,%d %d,%d" % (cx, top + 12, cx, top), body]

    her_x, her_top = x + 40, feet - 86
    hair = (["roundrectangle %d,%d %d,%d 9,9" % (her_x - 10, her_top + 6, her_x + 10, her_top + 56)] if long_hair
            else ["circle %d,%d %d,%d" % (her_x + 2, her_top - 1, her_x + 2, her_top - 7)])
    return figure(x, feet - 100, 100, 17) + hair + figure(her_x, her_top, 86, 14)


def river_pair():
    """The event layer: the two on the bank, lit from below by the lantern they have just set
    on the water."""
    return (["-size", "800x600", "xc:none"]
            + soft(["-fill", "#ffc27a50"] + draw("ellipse 190,340 120,70 0,360"), 30)
            + ["-fill", "#05060d", "-stroke", "#ffc27a80", "-strokewidth", "1.5"] + draw(*couple(120, 380, False))
            + ["-stroke", "none", "-fill", "#e74c3c"] + draw("polygon 166,291 176,286 174,296")
            + glow(["-fill", "#ffe0a0"] + draw("roundrectangle 236,370 266,394 4,4"), 14)
            + glow(["-fill", "#ffb85a70"] + draw("rectangle 244,398 258,440"), 5))


def star_field():
    """The hilltop under the stars: the two and a telescope on the ridge above the window."""
    return (night_sky(41, "#02041a", "#243a78")
            + ["-fill", "#060912"] + draw("path 'M 0,402 C 220,362 520,402 800,372 L 800,600 L 0,600 Z'")
            + ["-fill", "#03050b", "-stroke", "#8fa4ff60", "-strokewidth", "1"]
            + draw(*couple(300, 392, True), "polygon 480,388 486,388 520,298 530,302", "polygon 470,388 500,388 490,373")
            + ["-stroke", "none"])


def shooting_star():
    return (["-size", "800x600", "xc:none"]
            + glow(["-stroke", "#ffffffd0", "-strokewidth", "3"] + draw("line 250,70 560,210") + ["-stroke", "none"], 6)
            + glow(["-fill", "#ffffff"] + draw("circle 560,210 560,215"), 8))


def fireworks():
    bursts = []
    for cx, cy, r, colour in ((250, 170, 120, "#ff6b6b"), (560, 140, 150, "#ffd166"), (420, 280, 90, "#6bcbff")):
        dots = []
        for k in range(36):
            a = 2 * math.pi * k / 36
            for f in (0.45, 0.7, 0.95):
                dots.append("circle %.0f,%.0f %.0f,%.0f" % (cx + r * f * math.cos(a), cy + r * f * math.sin(a),
                                                            cx + r * f * math.cos(a) + 2.5 * f, cy + r * f * math.sin(a)))
        bursts += soft(["-fill", colour + "30"] + draw("circle %d,%d %d,%d" % (cx, cy, cx + r, cy)), 30)
        bursts += glow(["-fill", colour] + draw(*dots), 5)
    roofs = "polygon 0,600 0,470 60,440 120,470 120,450 200,410 280,450 280,470 360,430 440,470 470,455 540,420 620,460 700,430 800,465 800,600"
    return (["-size", "800x600", "gradient:#03031a-#20204a"]
            + stars(51, 60, (0, 0, 800, 400))
            + bursts
            + ["-fill", "#07070f"] + draw(roofs)
            + ["-fill", "#ffce7a"] + draw(*["rectangle %d,%d %d,%d" % (x, y, x + 8, y + 10) for x, y in
                                            ((40, 500), (150, 470), (230, 480), (400, 490), (560, 470), (700, 490))]))


# ---------------------------------------------------------------------------------------
# The heroines: 360 x 600 layers. Letter A is Akari (warm, a ribbon, apron or red yukata),
# B is Shiori (long dark hair, school uniform or blue yukata). Faces share one head place.

SKIN = "#fbe3d3"
HEROINES = {
    "A": {"hair": "#9a5a34", "hair_dark": "#6e3c22", "eyes": "#8a4b2a", "ribbon": "#e74c3c",
          "outfit": ("#f3ead8", "#c46a3c"), "yukata": ("#c0392b", "#f5c6a5")},
    "B": {"hair": "#26304f", "hair_dark": "#161c33", "eyes": "#3b5da8", "ribbon": None,
          "outfit": ("#1f2a4d", "#f4f1ea"), "yukata": ("#2e5fa3", "#dbe8f7")},
}


def shade(colour, factor):
    """A colour "#rrggbb" darkened (factor below 1) or lightened (above 1)."""
    rgb = [int(colour[k:k + 2], 16) for k in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(c * factor if factor < 1 else c + (255 - c) * (factor - 1)))) for c in rgb)


def mirror(path):
    """An SVG-like path of this file's form mirrored about x = 180."""
    words = []
    for word in path.split():
        if "," in word:
            x, y = word.split(",")
            word = "%g,%s" % (360 - float(x), y)
        words.append(word)
    return " ".join(words)


ARM = "M 112,270 C 84,300 78,380 92,436 C 104,462 146,466 178,452 L 174,428 C 150,436 128,428 120,408 C 112,370 118,320 132,292 Z"


def body(letter, pose):
    h = HEROINES[letter]
    main, second = h["outfit"] if pose == 1 else h["yukata"]
    long_hair = letter == "B"
    line = ["-stroke", "#00000038", "-strokewidth", "2"]
    back = ("path 'M 100,150 C 90,40 270,40 260,150 L 276,%d C 230,%d 130,%d 84,%d Z'" % ((430, 440, 440, 430) if long_hair else (250, 262, 262, 250)))
    out = ["-size", "360x600", "xc:none"] + line + ["-fill", h["hair_dark"]] + draw(back)
    out += ["-fill", SKIN] + draw("rectangle 160,200 200,250")
    torso = "path 'M 110,262 C 130,240 230,240 250,262 C 290,280 300,330 296,600 L 64,600 C 60,330 70,280 110,262 Z'"
    out += ["-fill", main] + draw(torso) + ["-stroke", "none"]
    if pose == 1 and letter == "A":
        out += ["-fill", second] + draw("path 'M 130,300 L 230,300 L 246,600 L 114,600 Z'")
        out += ["-fill", "#ffffff"] + draw("rectangle 150,300 210,318")
        out += ["-fill", "#f3ead8"] + draw("polygon 150,250 180,290 210,250 200,246 180,270 160,246")
    elif pose == 1:
        out += ["-fill", second] + draw("polygon 120,258 180,330 240,258 226,252 180,300 134,252")
        out += ["-fill", "#c0392b"] + draw("polygon 170,300 190,300 196,340 180,330 164,340")
        out += ["-fill", shade(main, 0.8)] + draw("rectangle 70,480 290,600")
    else:
        out += ["-fill", second] + draw("polygon 150,250 180,330 210,250 200,246 180,300 160,246")
        flowers = []
        for k in range(12):
            x, y = 90 + (k * 61) % 190, 360 + (k * 47) % 230
            flowers += ["circle %d,%d %d,%d" % (x + dx, y + dy, x + dx + 5, y + dy) for dx, dy in ((0, -6), (6, 2), (-6, 2))]
        out += ["-fill", shade(main, 1.45)] + draw(*flowers)
        out += ["-fill", second] + draw("path 'M 72,380 C 140,372 220,372 288,380 L 290,420 C 220,412 140,412 70,420 Z'")
        out += ["-fill", shade(second, 0.8)] + draw("rectangle 168,376 192,416")
    arm = shade(main, 0.88)
    out += line + ["-fill", arm] + draw("path '%s'" % ARM, "path '%s'" % mirror(ARM))
    out += ["-fill", SKIN] + draw("ellipse 170,446 14,11 0,360", "ellipse 190,448 14,11 0,360") + ["-stroke", "none"]
    return out


def head(letter):
    """The head over the body: face, ears, fringe and front locks. Every face layer holds the
    whole head, so a new expression drawn over an old one replaces it."""
    h = HEROINES[letter]
    long_hair = letter == "B"
    line = ["-stroke", "#00000038", "-strokewidth", "2"]
    out = []
    out += line + ["-fill", SKIN] + draw("ellipse 180,150 62,74 0,360") + ["-stroke", "none"]
    out += ["-fill", "#f6d2c0"] + draw("ellipse 118,158 8,14 0,360", "ellipse 242,158 8,14 0,360")
    fringe = ("path 'M 114,150 C 100,60 260,50 248,150 C 236,110 216,96 196,92 C 200,112 190,124 176,128 C 182,110 176,100 168,96 "
              "C 150,110 134,126 114,150 Z'")
    out += ["-fill", h["hair"]] + draw(fringe)
    out += ["-fill", "none", "-stroke", shade(h["hair"], 1.35), "-strokewidth", "3"] + draw("path 'M 138,100 Q 168,78 204,86'") + ["-stroke", "none"]
    if long_hair:
        out += ["-fill", h["hair"]] + draw("path 'M 114,140 C 100,220 100,320 92,420 L 112,420 C 118,320 122,220 126,160 Z'",
                                          "path 'M 246,140 C 260,220 260,320 268,420 L 248,420 C 242,320 238,220 234,160 Z'")
    else:
        out += ["-fill", h["hair"]] + draw("path 'M 116,140 C 104,190 108,230 118,250 L 132,250 C 124,220 124,180 128,150 Z'",
                                          "path 'M 244,140 C 256,190 252,230 242,250 L 228,250 C 236,220 236,180 232,150 Z'")
    if h["ribbon"]:
        out += ["-fill", h["ribbon"]] + draw("polygon 222,84 262,66 258,104", "polygon 222,84 238,50 262,66", "circle 228,84 228,76")
    else:
        out += ["-fill", "#c9d6f0"] + draw("polygon 120,96 140,84 146,92 126,104")
    return out


def face(letter, expression):
    """Expression 1 calm, 2 smiling, 3 surprised."""
    h = HEROINES[letter]
    out = ["-size", "360x600", "xc:none"] + head(letter)
    if expression == 2:
        out += ["-stroke", "#3a2418", "-strokewidth", "4", "-fill", "none"] + draw(
            "path 'M 134,158 Q 150,142 166,158'", "path 'M 194,158 Q 210,142 226,158'") + ["-stroke", "none"]
        out += ["-fill", "#c0504d"] + draw("path 'M 164,196 Q 180,214 196,196 Z'")
    else:
        big = 1.25 if expression == 3 else 1.0
        for x in (150, 210):
            out += ["-fill", "#ffffff"] + draw("ellipse %d,160 %.0f,%.0f 0,360" % (x, 15 * big, 17 * big))
            out += ["-fill", h["eyes"]] + draw("ellipse %d,163 %.0f,%.0f 0,360" % (x, 10 * big, 13 * big))
            out += ["-fill", "#1a1010"] + draw("ellipse %d,164 %.0f,%.0f 0,360" % (x, 5 * big, 7 * big))
            out += ["-fill", "#ffffff"] + draw("circle %d,157 %d,157" % (x + 4, x + 7))
            out += ["-stroke", "#3a2418", "-strokewidth", "3", "-fill", "none"] + draw(
                "path 'M %d,%d Q %d,%d %d,%d'" % (x - 16, 146, x, 138 - (6 if expression == 3 else 0), x + 16, 146)) + ["-stroke", "none"]
        if expression == 3:
            out += ["-fill", "#b24a48"] + draw("ellipse 180,202 7,9 0,360")
        else:
            out += ["-stroke", "#b24a48", "-strokewidth", "3", "-fill", "none"] + draw("path 'M 168,200 Q 180,208 192,200'") + ["-stroke", "none"]
    out += ["-stroke", h["hair_dark"], "-strokewidth", "3", "-fill", "none"] + draw(
        "line 136,128 160,124", "line 200,124 224,128") + ["-stroke", "none"]
    out += ["-fill", "#f5a0a060"] + draw("ellipse 132,186 14,7 0,360", "ellipse 228,186 14,7 0,360")
    return out


# ---------------------------------------------------------------------------------------
# The parts picture "SYSTEM", 800 x 816.

def system_sheet():
    out = ["-size", "800x816", "xc:none"]
    # Cursor styles 0 and 1: four 16 x 16 frames each at (16 k, 16).
    for k in range(4):
        r = 3 + k
        cx = 8 + 16 * k
        out += ["-fill", GOLD] + draw("polygon %d,%d %d,24 %d,%d %d,24" % (cx, 24 - r, cx + r, cx, 24 + r, cx - r))
        cx = 72 + 16 * k
        dy = (0, 1, 2, 1)[k]
        out += ["-fill", CREAM] + draw("polygon %d,%d %d,%d %d,%d" % (cx - 5, 20 + dy, cx + 5, 20 + dy, cx, 27 + dy))
    out += message_frame()
    out += choice_bars()
    # Backlog track 32 x 568 at (0, 240) with its arrows, thumb 24 x 32 at (32, 240).
    out += ["-fill", "#ffffff50"] + draw("roundrectangle 12,264 20,784 4,4")
    out += ["-fill", CREAM] + draw("polygon 16,243 28,258 4,258", "polygon 16,805 28,790 4,790")
    out += ["-fill", GOLD] + draw("roundrectangle 34,241 54,270 6,6")
    out += ["-fill", "#fff1c8"] + draw("roundrectangle 38,246 42,265 2,2")
    out += side_buttons()
    # The page cursor, 24 x 24 at (752, 408): a small lantern.
    out += glow(["-fill", "#ffb347"] + draw("ellipse 764,420 7,9 0,360"), 3, "800x816")
    out += ["-fill", "#7a2420"] + draw("rectangle 759,409 769,412", "rectangle 759,428 769,431")
    return out


# The message window is 800 x 200 at y 400; its text view lies at (8, 44)-(776, 184) and the
# side buttons at (752, 40 + 24 i), inside the window.
FRAME_W, FRAME_H = 800, 200
VIEW = (8, 44, 776, 184)


def message_frame():
    """The message frame at (0, 40). The game ANDs its colour bytes with the player's window
    colour, so every pixel is pure white or pure black (an antialiased grey would come out
    in odd colours) and the shading lies in the opacity alone: a translucent body, a solid
    rim round the whole window and a dark hairline inside it, all outside the text view."""
    w, h = FRAME_W, FRAME_H
    hairline = "roundrectangle 3,3 %d,%d 9,9" % (w - 4, h - 4)
    rule = "line 14,36 %d,36" % (VIEW[2] - 40)
    colour = (["-size", "%dx%d" % (w, h), "xc:white", "+antialias", "-fill", "none", "-stroke", "black", "-strokewidth", "1"]
              + draw(hairline, rule) + ["-stroke", "none", "-antialias"])
    opacity = (["(", "-size", "%dx%d" % (w, h), "gradient:gray86-gray100",
                "-fill", "none", "-stroke", "white", "-strokewidth", "3"] + draw("roundrectangle 1,1 %d,%d 12,12" % (w - 2, h - 2))
               + ["+antialias", "-stroke", "gray60", "-strokewidth", "1"] + draw(hairline)
               + ["-stroke", "gray45"] + draw(rule) + ["-stroke", "none", "-antialias"]
               + ["(", "-size", "%dx%d" % (w, h), "xc:black", "-fill", "white"] + draw("roundrectangle 0,0 %d,%d 12,12" % (w - 1, h - 1))
               + [")", "-compose", "Multiply", "-composite", ")"])
    return over(colour + opacity + ["-alpha", "off", "-compose", "CopyOpacity", "-composite"], "+0+40")


def choice_bars():
    """Three 584 x 40 bars at (72, 240 + 42 i): the top 40, 82 or 124 rows are the panels of
    one, two or three options, the top 82 the yes/no box and the top 42 the notice. The game
    draws them at half strength over any picture, so a bar is a solid near-black plate in a
    bright rim; outside its rounded corners and in the gaps the sheet stays transparent."""
    out = []
    for i in range(3):
        bar = (["-size", "584x40", "gradient:#161d40-#000000", "-alpha", "set"]
               + ["-fill", "none", "-stroke", GOLD, "-strokewidth", "2"] + draw("roundrectangle 1,1 582,38 17,17")
               + ["-stroke", "#fff1c880", "-strokewidth", "1"] + draw("line 22,4 561,4")
               + ["-stroke", "none", "-fill", GOLD] + draw("circle 24,20 28,20", "circle 559,20 563,20")
               + rounded(584, 40, 18))
        out += over(bar, "+72+%d" % (240 + 42 * i))
    return out


SIDE_BUTTONS = ("LOG", "SKIP", "AUTO", "SAVE", "LOAD")


def side_buttons():
    """The five side buttons, 48 x 24 at (752, 288 + 24 i). Each plate keeps to x 752..794
    so that the frame's hairline and rim show beside it; the game draws them at half
    strength when idle, so the plate is dark and the lettering white and heavy."""
    out = []
    for i, label in enumerate(SIDE_BUTTONS):
        plate = (["-size", "48x24", "xc:none", "-fill", "#0b1030", "-stroke", GOLD, "-strokewidth", "1"]
                 + draw("roundrectangle 0.5,1.5 42.5,22.5 6,6")
                 + ["-stroke", "white", "-strokewidth", "0.4"] + centred(0, 4, 43, label, 14, "white", GOTHIC_FIXED, canvas=48)
                 + ["-stroke", "none"])
        out += over(plate, "+752+%d" % (288 + 24 * i))
    return out


def centred(x, y, w, words, size, colour, font=GOTHIC, canvas=800):
    """Text centred in a band of width w starting at (x, y) on a canvas of that width."""
    return ["-gravity", "North", "-font", font, "-pointsize", str(size), "-fill", colour,
            "-annotate", "%+d%+d" % (x + w // 2 - canvas // 2, y), words, "-gravity", "NorthWest"]


# ---------------------------------------------------------------------------------------
# Title sheet: background 800 x 600, then 248 x 40 items, normal from y 608, highlighted
# from y 896, in three columns: x 0 title, x 256 settings, x 512 extras.

MENU_X, MENU_Y = 520, 292
TITLE_ITEMS = ["マニュアル", "はじめから", "つづきから", "設定", "おまけ", "終了"]
SETTINGS_ITEMS = {0: "システム設定", 1: "サウンド設定", 2: "名前の変更", 5: "戻る"}
EXTRAS_ITEMS = {0: "CGアルバム", 1: "シーン回想", 5: "戻る"}


def title_background():
    lanterns = []
    rnd = random.Random(61)
    while len(lanterns) < 20:
        x, y, s = rnd.uniform(30, 780), rnd.uniform(40, 420), rnd.uniform(0.5, 1.3)
        if (x < 380 and 90 < y < 330) or (x > MENU_X - 30 and y > MENU_Y - 30):
            continue  # keep the title and the menu clear
        lanterns.append("roundrectangle %.0f,%.0f %.0f,%.0f 3,3" % (x, y, x + 12 * s, y + 15 * s))
    return (night_sky(71, "#050823", "#3a2c5e")
            + ["-fill", "#1c1836"] + draw("polygon 0,430 150,360 300,420 460,340 620,400 800,350 800,600 0,600")
            + glow(["-fill", "#ffb45a"] + draw(*["circle %d,%d %d,%d" % (80 + (i * 53) % 640, 470 + (i * 29) % 90,
                                                                            81 + (i * 53) % 640, 470 + (i * 29) % 90) for i in range(70)]), 4)
            + glow(["-fill", "#ffcf7a"] + draw(*lanterns), 9)
            + ["-fill", "#0d0b1e"] + draw("path 'M 0,560 C 250,520 550,580 800,540 L 800,600 L 0,600 Z'")
            + glow(["-fill", "#ffffff"] + text(40, 120, "灯りの谷", 84, "#ffffff", MINCHO)[:-2], 8)
            + text(48, 230, "Lumivale", 40, "#f1dba8", MINCHO)
            + text(52, 285, "体験版", 24, "#d8c8a8", MINCHO)
            + ["-fill", "#0a0d2860"] + draw("roundrectangle %d,%d %d,%d 12,12" % (MENU_X - 14, MENU_Y - 14, MENU_X + 262, MENU_Y + 286)))


def title_sheet():
    steps = [png(title_background(), alpha=False)[:-1] + ["PNG24:{tmp}/bg.png"]]
    cells = []
    for column, items in ((0, dict(enumerate(TITLE_ITEMS))), (256, SETTINGS_ITEMS), (512, EXTRAS_ITEMS)):
        for row, label in items.items():
            for lit in (0, 1):
                crop = ["{tmp}/bg.png", "-crop", "248x40+%d+%d" % (MENU_X, MENU_Y + 48 * row), "+repage"]
                if lit:
                    crop += over(["-size", "248x40", "gradient:#ffe3a0c0-#d99a4ac0"] + rounded(248, 40, 10))
                    crop += centred(0, 6, 248, label, 24, "#2a1a10", canvas=248)
                else:
                    crop += (centred(1, 7, 248, label, 24, "#00000080", canvas=248)
                             + centred(0, 6, 248, label, 24, CREAM, canvas=248))
                name = "{tmp}/item_%d_%d_%d.png" % (column, row, lit)
                steps.append(["convert"] + crop + PNG_FIXED + ["PNG24:" + name])
                cells += [name, "-geometry", "+%d+%d" % (column, 608 + 48 * row + 288 * lit), "-composite"]
    steps.append(png(["-size", "800x1184", "xc:" + NAVY, "{tmp}/bg.png", "-geometry", "+0+0", "-composite"] + cells, alpha=False))
    return Asset("script", "title/title.png", steps)


# ---------------------------------------------------------------------------------------
# Screens around the story

def panel_page(title, lines, page):
    out = (["-size", "800x600", "gradient:#1a2150-#0b0f26"]
           + ["-fill", "#f7f1e3"] + draw("roundrectangle 40,40 760,520 18,18")
           + ["-fill", "none", "-stroke", GOLD, "-strokewidth", "2"] + draw("roundrectangle 50,50 750,510 14,14") + ["-stroke", "none"]
           + text(80, 72, title, 34, "#3a2a1a", MINCHO)
           + ["-fill", GOLD] + draw("rectangle 80,124 720,126"))
    for i, line in enumerate(lines):
        # "key　　description" lines are set in two columns.
        key, _, rest = line.partition("　　")
        out += text(90, 150 + 40 * i, key, 22, "#3a2e24", MINCHO)
        if rest:
            out += text(330, 150 + 40 * i, rest.strip("　"), 22, "#3a2e24", MINCHO)
    return out + text(60, 548, "%d / 4" % page, 22, CREAM)


MANUAL = [
    ("遊びかた", ["左クリックか Enter　　文章を読み進めます", "右クリックか Esc　　ウィンドウを隠します",
                "Shift を押している間　　読んだ文章をとばします", "Ctrl を押している間　　文字を一度に表示します",
                "ウィンドウの LOG　　これまでの文章を読み返します", "", "選択肢は、マウスで選んで左クリックで決めます。"]),
    ("ウィンドウのボタン", ["LOG　　これまでの文章と声を読み返します", "SKIP　　読んだ文章を次々にとばします",
                         "AUTO　　声と文章が終わると自動で進みます", "SAVE　　今の場面をクイックセーブします",
                         "LOAD　　最後のクイックセーブから再開します", "", "ボタンは、ページの終わりで押せます。",
                         "読み返す画面は、ホイールか ↑ ↓ キーで動かし、", "右クリックか Esc で閉じます。"]),
    ("セーブとロード", ["メニューの「セーブ」で、好きな枠に保存できます。", "セーブできるのは、ページの終わりと選択肢の間です。",
                     "クイックセーブは 91 から 99 の枠に順に残ります。", "", "タイトルの「つづきから」で、保存した場面に戻れます。"]),
    ("おまけ", ["物語で見た一枚絵は「CGアルバム」に並びます。", "一度見た場面は「シーン回想」で見直せます。",
              "", "エンディングは三つあります。", "誰と祭りの夜を過ごすかで、結末が変わります。",
              "", "プロローグを読んだあとは、最初から遊ぶときに", "プロローグをとばせるようになります。"]),
]


def manual_buttons():
    out = ["-size", "112x168", "xc:none"]
    for row, shape in enumerate(("next", "prev", "close")):
        for lit in (0, 1):
            x, y = 56 * lit + 25, 56 * row + 25
            out += ["-fill", GOLD if lit else "#1b2447", "-stroke", CREAM, "-strokewidth", "2"] + draw("circle %d,%d %d,%d" % (x, y, x + 22, y))
            out += ["-stroke", "none", "-fill", "#2a1a10" if lit else CREAM]
            if shape == "next":
                out += draw("polygon %d,%d %d,%d %d,%d" % (x - 7, y - 11, x + 11, y, x - 7, y + 11))
            elif shape == "prev":
                out += draw("polygon %d,%d %d,%d %d,%d" % (x + 7, y - 11, x - 11, y, x + 7, y + 11))
            else:
                out += ["-stroke", "#2a1a10" if lit else CREAM, "-strokewidth", "4"] + draw(
                    "line %d,%d %d,%d" % (x - 9, y - 9, x + 9, y + 9), "line %d,%d %d,%d" % (x + 9, y - 9, x - 9, y + 9)) + ["-stroke", "none"]
    return out


# Album and replay pages: 800 x 680; the three buttons (100 x 36) are drawn below the
# screen, normal at y 600 and highlighted at y 640, at x 0 (previous), 110 (next), 220 (exit).
# Each page says what it holds: a heading, a caption under every cell (locked cells too) and
# how to use it. The cells' places are those of "config.xml".
ALBUM = [("一枚絵", [("EV1", 95, 170, "川に流す灯籠"), ("EV2", 330, 170, "丘の流れ星"), ("EV3", 565, 170, "祭りの花火")]),
         ("背景", [("BG1", 95, 170, "灯谷の町"), ("BG2", 330, 170, "ひなた灯籠店"), ("BG3", 565, 170, "丘の天文台跡"),
                 ("BG4", 95, 340, "神社の境内")])]
REPLAY = [("もう一度見る場面", [("SCENE01", 95, 170, "灯籠づくり"), ("SCENE02", 330, 170, "丘の上の出会い"),
                           ("SCENE03", 565, 170, "祭りの夜")])]
ALBUM_HINT = "見た絵をクリックで大きく表示　　右クリックで戻る"
REPLAY_HINT = "見た場面をクリックで再生　　右クリックで戻る"


def album_page(title, heading, entries, hint, page, pages):
    out = (["-size", "800x680", "gradient:#20285a-#0b0f26"]
           + stars(81 + page, 90, (0, 0, 800, 520))
           + text(48, 40, title, 34, CREAM, MINCHO)
           + text(48 + sum(20 if ord(c) < 128 else 34 for c in title) + 24, 54, heading, 22, GOLD, MINCHO)
           + text(640, 52, "%d / %d" % (page, pages), 22, GOLD)
           + ["-fill", GOLD] + draw("rectangle 48,96 752,97")
           + text(48, 110, hint, 16, "#c8c0b0", GOTHIC))
    for _, x, y, caption in entries:
        out += ["-fill", "#00000060", "-stroke", GOLD, "-strokewidth", "1"] + draw("rectangle %d,%d %d,%d" % (x - 7, y - 7, x + 146, y + 111))
        out += ["-stroke", "none"] + centred(x - 20, y + 118, 180, caption, 18, CREAM, MINCHO)
    out += ["-stroke", "none", "-fill", FOOTER] + draw("rectangle 0,530 800,680")
    out += ["-fill", GOLD] + draw("rectangle 0,530 800,531")
    for lit in (0, 1):
        for x, label in ((0, "◀ 前へ"), (110, "次へ ▶"), (220, "戻る")):
            y = 600 + 40 * lit
            out += ["-fill", GOLD if lit else "#2a3566", "-stroke", CREAM if lit else GOLD, "-strokewidth", "1"]
            out += draw("roundrectangle %d,%d %d,%d 8,8" % (x + 1, y + 1, x + 98, y + 34)) + ["-stroke", "none"]
            out += centred(x, y + 6, 100, label, 20, "#2a1a10" if lit else CREAM)
    return out


def compose(layers):
    """Convert arguments composing picture files over each other (each at its x offset)."""
    out = [layers[0][0]]
    for path, x in layers[1:]:
        out += [path, "-geometry", "+%d+0" % x, "-compose", "over", "-composite"]
    return out


def card(label, sources, colours, lit):
    w = 170 if len(sources) == 1 else 356
    out = ["-size", "%dx300" % w, "gradient:%s-%s" % colours]
    for i, (args, geometry) in enumerate(sources):
        out += over(args, geometry)
    out += over(["-size", "%dx54" % w, "xc:#0b0f26b0"], "+0+246")
    out += centred(0, 256, w, label, 26, GOLD if lit else CREAM, canvas=w)
    if lit:
        out += ["-fill", "#ffffff20"] + draw("rectangle 0,0 %d,300" % w)
        out += ["-fill", "none", "-stroke", GOLD, "-strokewidth", "6"] + draw("rectangle 3,3 %d,296" % (w - 4)) + ["-stroke", "none"]
    else:
        out += ["-fill", "none", "-stroke", "#e8e2d060", "-strokewidth", "2"] + draw("rectangle 1,1 %d,298" % (w - 2)) + ["-stroke", "none"]
    return out


def portrait(letter, expression=2):
    return (["{dep:script/%s000100.png}" % letter, "{dep:script/%s00000%d.png}" % (letter, expression), "-compose", "over",
             "-composite", "-crop", "260x300+50+40", "+repage", "-resize", "170x196"])


def house():
    return (["-size", "170x240", "xc:none", "-fill", "#ffcf7a"] + draw("polygon 30,130 85,80 140,130")
            + ["-fill", "#f4ecd8"] + draw("rectangle 42,130 128,200")
            + ["-fill", "#7a2420"] + draw("rectangle 72,160 98,200")
            + glow(["-fill", "#ffe39a"] + draw("rectangle 50,142 66,156", "rectangle 104,142 120,156"), 4, "170x240"))


def credit_page(background, lines):
    out = [background, "-blur", "0x4", "-fill", "#000000a0", "-draw", "rectangle 0,0 800,600"]
    for i, (line, size) in enumerate(lines):
        out += centred(0, 150 + 56 * i, 800, line, size, CREAM, MINCHO)
    return out


def assets():
    a = []
    add = a.append
    # Backgrounds: the GRP bases also serve as the "H" backgrounds of the character pictures.
    for grp, h, recipe in (("BG30000", "H030000", hill), ("BG40000", "H040000", shrine)):
        add(picture(grp + ".png", recipe()))
        add(picture(h + ".png", recipe()))
    add(picture("BG10000.png", town_base()))
    # The town behind a character is the town with its lanterns lit.
    add(picture("H010000.png", ["{dep:script/BG10000.png}", "{dep:script/BG10010.png}", "-composite"],
                deps=["script/BG10000.png", "script/BG10010.png"]))
    add(picture("BG10010.png", town_lights(), alpha=True))
    add(picture("BG10001.png", veranda(), alpha=True))
    add(picture("BG11000.png", dream(), alpha=True))
    for name in ("BG20000", "H020000"):
        add(Asset("script", name + ".jpg", [["convert"] + shop() + ["-strip", "-quality", "90", "JPEG:{out}"]]))
    add(picture("EV10000.png", river()))
    add(picture("EV11000.png", river_pair(), alpha=True))
    add(picture("EV2000000.png", star_field()))
    add(picture("EV2100000.png", shooting_star(), alpha=True))
    add(picture("EV30000.png", fireworks()))
    for letter in HEROINES:
        for pose in (1, 2):
            add(picture("%s00%02d00.png" % (letter, pose), body(letter, pose), alpha=True))
        for expression in (1, 2, 3):
            add(picture("%s0000%02d.png" % (letter, expression), face(letter, expression), alpha=True))

    add(picture("SYSTEM.png", system_sheet(), alpha=True, archive="system"))
    add(picture("brand.png", ["-size", "800x600", "gradient:#fbf6ea-#efe3c8"]
                + glow(["-fill", "#ffb347"] + draw("circle 400,250 400,226"), 16)
                + ["-fill", "#7a2420"] + draw("rectangle 388,220 412,226", "rectangle 388,274 412,280")
                + centred(0, 310, 800, "quorrin", 64, "#3a2e24", MINCHO)
                + centred(0, 400, 800, "灯りの谷　Lumivale", 22, "#8a7a64", MINCHO)))
    add(title_sheet())
    for i, (title, lines) in enumerate(MANUAL):
        add(picture("title/rm_base%d.png" % (i + 1), panel_page(title, lines, i + 1)))
    add(picture("title/rm_parts.png", manual_buttons(), alpha=True))

    composed = {
        "EV1": ["{dep:script/EV10000.png}", "{dep:script/EV11000.png}", "-composite"],
        "EV2": ["{dep:script/EV2000000.png}", "{dep:script/EV2100000.png}", "-composite"],
        "EV3": ["{dep:script/EV30000.png}"],
        "BG1": ["{dep:script/BG10000.png}", "{dep:script/BG10010.png}", "-composite"],
        "BG2": ["{dep:script/BG20000.jpg}"],
        "BG3": ["{dep:script/BG30000.png}"],
        "BG4": ["{dep:script/BG40000.png}"],
    }
    scenes = {
        "SCENE01": compose([("{dep:script/H020000.jpg}", 0), ("{dep:script/A000100.png}", 220), ("{dep:script/A000002.png}", 220)]),
        "SCENE02": compose([("{dep:script/H030000.png}", 0), ("{dep:script/B000100.png}", 220), ("{dep:script/B000001.png}", 220)]),
        "SCENE03": compose([("{dep:script/H040000.png}", 0), ("{dep:script/A000200.png}", 40), ("{dep:script/A000002.png}", 40),
                            ("{dep:script/B000200.png}", 420), ("{dep:script/B000001.png}", 420)]),
    }

    def deps_of(args):
        return sorted({w[5:-1] for w in args if w.startswith("{dep:")})

    for p, (heading, entries) in enumerate(ALBUM):
        add(picture("title/cg_p%d.png" % (p + 1), album_page("CGアルバム", heading, entries, ALBUM_HINT, p + 1, len(ALBUM))))
    rows = [["("] + composed[flag] + [")"] for _, page in ALBUM for flag, _, _, _ in page]
    sheet = thumbnail_sheet_args(rows)
    add(picture("title/cg_thumb1.png", sheet, deps=deps_of(sheet)))
    for p, (heading, entries) in enumerate(REPLAY):
        add(picture("title/s_p%d.png" % (p + 1), album_page("シーン回想", heading, entries, REPLAY_HINT, p + 1, len(REPLAY))))
    sheet = thumbnail_sheet_args([["("] + scenes[flag] + [")"] for _, page in REPLAY for flag, _, _, _ in page])
    add(picture("title/s_thumb1.png", sheet, deps=deps_of(sheet)))
    for flag, args in composed.items():
        thumb = args + ["-resize", "140x105!"]
        add(picture("thumb/%s.png" % flag, thumb, deps=deps_of(thumb)))

    faces = ["-size", "48x96", "xc:none"]
    for n, letter in enumerate(HEROINES):
        cell = portrait(letter)[:5] + ["-crop", "190x190+85+50", "+repage", "-resize", "44x44"] + cut(44, 44, "circle 22,22 22,1")
        faces += over(cell, "+2+%d" % (48 * n + 2))
        faces += ["-fill", "none", "-stroke", GOLD, "-strokewidth", "2"] + draw("circle 24,%d 24,%d" % (48 * n + 24, 48 * n + 2)) + ["-stroke", "none"]
    add(picture("title/backlogface.png", faces, alpha=True, deps=deps_of(faces)))

    credits = [
        ("{dep:script/EV10000.png}", [("灯りの谷", 48), ("Lumivale 体験版", 28), ("", 20), ("シナリオ・絵・音　デモの作り手", 24),
                                     ("絵　ImageMagick と IPA フォント", 22), ("声　espeak-ng　　音　sox と oggenc", 22)]),
        ("{dep:script/EV2000000.png}", [("登場人物", 36), ("", 20), ("日向 灯", 30), ("星野 詩織", 30), ("そして、あなた", 30)]),
        ("{dep:script/BG40000.png}", [("", 40), ("遊んでくれて、ありがとう", 36), ("", 20), ("また、灯りの谷で", 28)]),
    ]
    for i, (background, lines) in enumerate(credits):
        args = credit_page(background, lines)
        add(picture("ed%02d.png" % (i + 1), args, deps=deps_of(args)))

    add(picture("select/selbg.png", ["-size", "800x600", "gradient:#1d2452-#0a0d22"] + stars(91, 120, (0, 0, 800, 600))
                + centred(0, 70, 800, "今日は、誰と過ごそう", 34, CREAM, MINCHO)
                + ["-fill", GOLD] + draw("rectangle 250,130 550,131")))
    add(picture("turnbg.png", ["-size", "800x600", "xc:none"]
                # A dark band centred on the turn title (drawn at y 284, 32 high) with two gold rules.
                + over(["-size", "800x130", "gradient:#0b0f26f0-#0b0f2600", "-flip"], "+0+170")
                + over(["-size", "800x130", "gradient:#0b0f26f0-#0b0f2600"], "+0+300")
                + ["-fill", GOLD] + draw("rectangle 220,270 580,271", "rectangle 220,329 580,330"), alpha=True))
    town = ["(", "{dep:script/BG10000.png}", "{dep:script/BG10010.png}", "-composite", "-crop", "400x500+250+10", "+repage",
            "-resize", "170x212", ")"]
    options = {
        "A": ("灯", [(portrait("A"), "+0+50")], ("#f0a060", "#7a3a20")),
        "B": ("詩織", [(portrait("B"), "+0+50")], ("#6a8ad8", "#1d2a5a")),
        "C": ("町を歩く", [(town[1:-1], "+0+34")], ("#e88a5a", "#3a2a50")),
        "D": ("家で休む", [(house(), "+0+0")], ("#3a4470", "#151a38")),
        "AB": ("祭りへ行く", [(portrait("A"), "+6+50"), (portrait("B"), "+180+50")], ("#e0806a", "#2a2a6a")),
        "CD": ("一人で過ごす", [(town[1:-1], "+0+34"), (house(), "+186+0")], ("#c07a5a", "#151a38")),
    }
    for key, (label, sources, colours) in options.items():
        for lit in (0, 1):
            args = card(label, sources, colours, lit)
            add(picture("select/SEL_%s_%d.png" % (key, lit), args, deps=deps_of(args)))
    return a


def thumbnail_sheet_args(rows):
    out = ["-size", "280x%d" % (105 * (len(rows) + 1)), "xc:" + NAVY]
    for k, source in enumerate(rows):
        for lit in (0, 1):
            cell = source + ["-resize", "140x105!"]
            if lit:
                cell += ["-modulate", "118", "-fill", "none", "-stroke", GOLD, "-strokewidth", "4", "-draw", "rectangle 2,2 137,102"]
            else:
                cell += ["-fill", "none", "-stroke", "#e8e2d080", "-strokewidth", "2", "-draw", "rectangle 1,1 138,103"]
            out += over(cell, "+%d+%d" % (140 * lit, 105 * k))
    y = 105 * len(rows)
    locked = (["-size", "140x105", "gradient:#2a3160-#141a38", "-fill", "none", "-stroke", "#e8e2d060", "-strokewidth", "2",
               "-draw", "rectangle 1,1 138,103", "-stroke", "none", "-gravity", "Center", "-font", GOTHIC, "-pointsize", "40",
               "-fill", "#e8e2d0a0", "-annotate", "+0+0", "？", "-gravity", "NorthWest"])
    out += over(locked, "+0+%d" % y) + over(locked, "+140+%d" % y)
    return out
