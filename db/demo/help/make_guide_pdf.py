#!/usr/bin/env python3
"""Writes the demonstration's short guide as a PDF of plain text pages, with
the standard Helvetica fonts (no font file, no PDF library needed):
    db/demo/help/make_guide_pdf.py db/demo/help/guide.txt OUTPUT.pdf
In the text, a line starting with '# ' is the title, '## ' a heading, '\f'
alone starts a new page; other lines are body text, wrapped to the page."""

import sys
import textwrap

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
LEFT, TOP, BOTTOM = 56, 786, 56
STYLES = {"title": ("F2", 18, 30), "heading": ("F2", 12, 24), "body": ("F1", 10, 14)}
WRAP = 95  # characters of body text per line


def escaped(text):
    data = text.encode("cp1252")
    return data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")


def pages_of(source):
    # Guillemets stay with their words: the wrapping breaks at plain spaces only.
    source = source.replace("\u00ab ", "\u00ab\u00a0").replace(" \u00bb", "\u00a0\u00bb")
    pages, lines = [], []
    for raw in source.splitlines():
        if raw.strip() == "\\f":
            pages.append(lines)
            lines = []
        elif raw.startswith("# "):
            lines.append(("title", raw[2:]))
        elif raw.startswith("## "):
            lines.append(("heading", raw[3:]))
        elif not raw.strip():
            lines.append(("body", ""))
        else:
            indent = len(raw) - len(raw.lstrip())
            for i, part in enumerate(textwrap.wrap(raw.strip(), WRAP - indent)):
                lines.append(("body", " " * (indent + (2 if i and raw.lstrip().startswith("- ") else 0)) + part))
    pages.append(lines)
    return pages


def content(lines):
    out = [b"BT"]
    y = TOP
    for style, text in lines:
        font, size, leading = STYLES[style]
        y -= leading
        if y < BOTTOM:
            raise SystemExit("page too long: " + text)
        out.append(b"/%s %d Tf 1 0 0 1 %d %d Tm (%s) Tj" % (font.encode(), size, LEFT, y, escaped(text)))
    out.append(b"ET")
    return b"\n".join(out)


def write(pages, path):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    tree = add(None)
    fonts = [add(b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>" % name)
             for name in (b"Helvetica", b"Helvetica-Bold")]
    kids = []
    for lines in pages:
        stream = content(lines)
        data = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                        b"/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                        % (tree, PAGE_WIDTH, PAGE_HEIGHT, data, fonts[0], fonts[1])))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % tree
    objects[tree - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % kid for kid in kids), len(kids))
    info = add(b"<< /Title (%s) /Producer (Tamro) >>" % escaped(pages[0][0][1]))

    pdf = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        pdf += b"%010d 00000 n \n" % offset
    pdf += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, info, xref)
    with open(path, "wb") as out:
        out.write(pdf)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        write(pages_of(source.read()), sys.argv[2])
