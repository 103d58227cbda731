# Which of a few texts a line of the screen shows, judged by PIL: each
# text is rendered in the interface font (FONT at SIZE pixels) and reduced,
# as the screen's line was, to the columns that hold ink; the text whose
# columns are nearest (by edit distance, so that a glyph placed a pixel
# further does not count against it) is the answer.
# Input: FONT, SIZE, TEXTS (a list) and INK (the screen's columns, "1" for
# ink, trimmed of empty columns at both ends), set before this script runs.
# Output: the index of the nearest text, its distance and the number of
# columns it has, then every text's distance.
from PIL import ImageFont

font = ImageFont.truetype(FONT, SIZE)


def columns(text):
    if not text:
        return ""
    mask = font.getmask(text)
    w, h = mask.size
    cols = "".join("1" if any(mask.getpixel((x, y)) >= 128 for y in range(h)) else "0" for x in range(w))
    return cols.strip("0")


def distance(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


rendered = [columns(t) for t in TEXTS]
far = [distance(INK, r) for r in rendered]
best = min(range(len(TEXTS)), key=lambda i: far[i])
print(best, far[best], len(rendered[best]))
print(" ".join("%r:%d" % (t, d) for t, d in zip(TEXTS, far)))
