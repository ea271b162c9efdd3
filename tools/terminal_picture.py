#!/usr/bin/env python3
"""Draws a terminal's screen, as `tmux capture-pane -e -p` prints it, into
a PNG through ImageMagick's convert, for tools/terminal-screenshots.

  terminal_picture.py COLUMNS ROWS OUT.png < capture

Cells are laid on a fixed grid: the box-drawing lines and the bar's block
cells are drawn as shapes filling their cells, so borders join whatever
the font's metrics are; every other character is drawn with DejaVu Sans
Mono in its cell. Blank rows at the bottom are left out, but for one.
Reverse video, dim and underline are kept; colours and
bold are not used by the display, so they are read and dropped.
"""

import re
import subprocess
import sys
import tempfile
import unicodedata

CELL_W, CELL_H, POINT = 10, 20, 16
MARGIN = 12
BACKGROUND, FOREGROUND, DIM = "#1d1f21", "#d8d8d8", "#8a8a8a"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"

# Box drawing: which of the four arms (up, down, left, right) each has.
ARMS = {
    "\u2500": "lr", "\u2502": "ud", "\u250C": "dr", "\u2510": "dl",
    "\u2514": "ur", "\u2518": "ul", "\u251C": "udr", "\u2524": "udl",
}
# Block elements: the full block, the light shade and the left eighths.
EIGHTHS = {"\u2588": 8, "\u2589": 7, "\u258A": 6, "\u258B": 5, "\u258C": 4,
           "\u258D": 3, "\u258E": 2, "\u258F": 1}
SHADE = "\u2591"
# The SGR codes the display writes: which style each sets, and to what.
STYLES = {"7": ("reverse", True), "27": ("reverse", False),
          "2": ("dim", True), "22": ("dim", False),
          "4": ("underline", True), "24": ("underline", False)}


def width(ch):
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in "WF" else 1


def parse(text, columns, rows):
    """The screen as rows of cells: (character, reverse, dim, underline)."""
    screen = [[(" ", False, False, False)] * columns for _ in range(rows)]
    for y, line in enumerate(text.split("\n")[:rows]):
        style = {"reverse": False, "dim": False, "underline": False}
        x = 0
        for piece in re.split(r"(\x1b\[[0-9;:]*m)", line):
            match = re.fullmatch(r"\x1b\[([0-9;:]*)m", piece)
            if match:
                for code in (match.group(1) or "0").split(";"):
                    code = code.split(":")[0] or "0"
                    if code == "0":
                        style = {"reverse": False, "dim": False,
                                 "underline": False}
                    elif code in STYLES:
                        name, on = STYLES[code]
                        style[name] = on
                continue
            for ch in piece:
                w = width(ch)
                if w == 0 and x > 0:  # a mark joins the character before
                    old = screen[y][x - 1]
                    screen[y][x - 1] = (old[0] + ch,) + old[1:]
                    continue
                if x + w > columns:
                    break
                cell = (style["reverse"], style["dim"], style["underline"])
                screen[y][x] = (ch,) + cell
                if w == 2:
                    screen[y][x + 1] = ("",) + cell
                x += w
    return screen


def quoted(text):
    # MVG quoting; read from an MVG file, text takes no % escapes.
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def draw(screen):
    out = [f"font {quoted(FONT)}", f"font-size {POINT}",
           "text-antialias 1", "stroke none"]
    for y, row in enumerate(screen):
        top = MARGIN + y * CELL_H
        for x, (ch, reverse, dim, underline) in enumerate(row):
            if ch == "":
                continue
            left = MARGIN + x * CELL_W
            ink = DIM if dim else FOREGROUND
            paper = BACKGROUND
            if reverse:
                ink, paper = paper, ink
            cells = 2 if ch and width(ch[0]) == 2 else 1
            right = left + cells * CELL_W
            if paper != BACKGROUND:
                out.append(f"fill {paper}")
                out.append(f"rectangle {left},{top} {right - 1},{top + CELL_H - 1}")
            out.append(f"fill {ink}")
            midx, midy = left + CELL_W // 2, top + CELL_H // 2
            if ch in ARMS:
                arms = ARMS[ch]
                if "l" in arms:
                    out.append(f"rectangle {left},{midy} {midx},{midy}")
                if "r" in arms:
                    out.append(f"rectangle {midx},{midy} {right - 1},{midy}")
                if "u" in arms:
                    out.append(f"rectangle {midx},{top} {midx},{midy}")
                if "d" in arms:
                    out.append(f"rectangle {midx},{midy} {midx},{top + CELL_H - 1}")
            elif ch in EIGHTHS:
                edge = left + (CELL_W * EIGHTHS[ch]) // 8 - 1
                out.append(f"rectangle {left},{top + 3} {edge},{top + CELL_H - 4}")
            elif ch == SHADE:
                out.append(f"fill {DIM}")
                out.append(f"fill-opacity 0.35")
                out.append(f"rectangle {left},{top + 3} {right - 1},{top + CELL_H - 4}")
                out.append("fill-opacity 1")
            elif ch != " ":
                out.append(f"text {left},{top + CELL_H - 5} {quoted(ch)}")
            if underline:
                out.append(f"rectangle {left},{top + CELL_H - 3} {right - 1},{top + CELL_H - 3}")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[1])
    columns, rows, target = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    screen = parse(sys.stdin.read(), columns, rows)
    # The rows below the last one drawn on are left out, but for one.
    used = [y for y, row in enumerate(screen)
            if any(cell[0] not in (" ", "") for cell in row)]
    rows = min(rows, used[-1] + 2) if used else 1
    screen = screen[:rows]
    size = f"{2 * MARGIN + columns * CELL_W}x{2 * MARGIN + rows * CELL_H}"
    with tempfile.NamedTemporaryFile("w", suffix=".mvg",
                                     encoding="utf-8") as mvg:
        w, h = size.split("x")
        mvg.write(f"viewbox 0 0 {w} {h}\nfill {BACKGROUND}\n"
                  f"rectangle 0,0 {w},{h}\n" + draw(screen))
        mvg.flush()
        subprocess.run(["convert", "mvg:" + mvg.name,
                        "-define", "png:exclude-chunks=date,time", target],
                       check=True)


if __name__ == "__main__":
    main()
