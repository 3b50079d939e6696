#!/usr/bin/env python3
"""Draws the program's own fallback pictures (used when no icon theme is installed) as SVG files
into resources/images/. Run it again after changing a picture; the output is committed."""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")

def svg(body, size=24):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 24 24">{body}</svg>\n')

def page(fill="#ffffff", stroke="#4a6fa5"):
    return (f'<path d="M5 2h10l4 4v16H5z" fill="{fill}" stroke="{stroke}" stroke-width="1.2"/>'
            f'<path d="M15 2v4h4" fill="none" stroke="{stroke}" stroke-width="1.2"/>')

def lines(x=8, y=10, n=4, w=8, color="#7f9db9"):
    return "".join(f'<rect x="{x}" y="{y + i * 3}" width="{w}" height="1.2" fill="{color}"/>' for i in range(n))

def folder(fill="#e8b84a", open_=False):
    back = f'<path d="M2 6h7l2 2h11v12H2z" fill="{fill}" stroke="#a07820" stroke-width="1"/>'
    if open_:
        return back + '<path d="M2 20l3-9h18l-3 9z" fill="#f5d27a" stroke="#a07820" stroke-width="1"/>'
    return back

def plus(x, y, color="#2e8b3a"):
    return (f'<circle cx="{x}" cy="{y}" r="4.5" fill="{color}"/>'
            f'<rect x="{x - 3}" y="{y - 0.8}" width="6" height="1.6" fill="#fff"/>'
            f'<rect x="{x - 0.8}" y="{y - 3}" width="1.6" height="6" fill="#fff"/>')

def star(fill, stroke):
    return (f'<path d="M12 2l2.9 6.3 6.9.8-5.1 4.7 1.4 6.8L12 17.2l-6.1 3.4 1.4-6.8L2.2 9.1l6.9-.8z" '
            f'fill="{fill}" stroke="{stroke}" stroke-width="1"/>')

PICTURES = {
    # toolbar
    "tool_addimage": page() + lines() + plus(17, 17),
    "tool_addcategory": folder() + plus(17, 16),
    "tool_addsubcategory": folder("#c9a0dc") + plus(17, 16, "#4a6fa5"),
    "tool_delete": '<path d="M6 6h12l-1 16H7z" fill="#d9534f" stroke="#8b1f1c"/>'
                   '<rect x="4" y="3" width="16" height="3" fill="#8b1f1c"/>',
    "tool_previewimage": page() + lines() + '<path d="M11 13l6 3.5-6 3.5z" fill="#2e8b3a"/>',
    "tool_prefs": '<circle cx="12" cy="12" r="7" fill="#9aa7b8" stroke="#4d5866" stroke-width="2" '
                  'stroke-dasharray="3 2"/><circle cx="12" cy="12" r="3" fill="#fff"/>',
    "tool_slideshow": '<rect x="2" y="4" width="20" height="14" fill="#4a6fa5"/>'
                      '<path d="M10 8l6 3-6 3z" fill="#fff"/><rect x="11" y="18" width="2" height="4" fill="#333"/>',
    "tool_namewizard": '<path d="M4 20L16 8l2 2L6 22z" fill="#8b5a2b"/><path d="M18 2l1 3 3 1-3 1-1 3-1-3-3-1 3-1z" '
                       'fill="#f0c419"/>',
    "tool_copy": '<rect x="3" y="3" width="12" height="14" fill="#fff" stroke="#4a6fa5"/>'
                 '<rect x="9" y="7" width="12" height="14" fill="#fff" stroke="#4a6fa5"/>' + lines(11, 11, 3, 8),
    "tool_reports": page("#fffbe6") + '<rect x="8" y="14" width="2" height="5" fill="#d9534f"/>'
                    '<rect x="11" y="11" width="2" height="8" fill="#2e8b3a"/><rect x="14" y="9" width="2" height="10" '
                    'fill="#4a6fa5"/>',
    "tool_editimage": page() + lines() + '<path d="M9 21l1-3 8-8 2 2-8 8z" fill="#f0a030" stroke="#8b5a2b"/>',
    "tool_paste": '<rect x="4" y="4" width="14" height="18" fill="#c8a165" stroke="#8b5a2b"/>'
                  '<rect x="8" y="2" width="6" height="4" fill="#9aa7b8"/><rect x="9" y="9" width="12" height="13" '
                  'fill="#fff" stroke="#4a6fa5"/>',
    "tool_search": '<circle cx="10" cy="10" r="6" fill="#dfefff" stroke="#4a6fa5" stroke-width="2"/>'
                   '<path d="M14.5 14.5l6 6" stroke="#4d5866" stroke-width="3"/>',
    "tool_appraisal": '<rect x="5" y="2" width="14" height="20" rx="2" fill="#9aa7b8" stroke="#4d5866"/>'
                      '<rect x="7" y="4" width="10" height="5" fill="#dfefff"/>',
    # tree
    "tree_openfolder": folder(open_=True),
    "tree_closedfolder": folder(),
    "tree_root": '<rect x="2" y="6" width="20" height="12" rx="2" fill="#7f9db9" stroke="#4a6fa5"/>'
                 '<circle cx="18" cy="12" r="1.5" fill="#2e8b3a"/>',
    # stars
    "star_on": star("#f0c419", "#a07820"),
    "star_off": star("#ffffff", "#9aa7b8"),
    # documentation types
    "type_book": '<path d="M3 4h8v16H3z" fill="#4a6fa5"/><path d="M13 4h8v16h-8z" fill="#5b83bd"/>'
                 '<rect x="11" y="4" width="2" height="16" fill="#2d4a70"/>' + lines(14, 8, 3, 5, "#dfefff"),
    "type_technical": page() + '<circle cx="12" cy="14" r="4" fill="none" stroke="#4d5866" stroke-width="2" '
                      'stroke-dasharray="2 1.5"/>',
    "type_video": '<rect x="2" y="5" width="20" height="14" fill="#333"/>' +
                  "".join(f'<rect x="{3 + i * 4}" y="6" width="2" height="2" fill="#fff"/>'
                          f'<rect x="{3 + i * 4}" y="16" width="2" height="2" fill="#fff"/>' for i in range(5)) +
                  '<path d="M10 9l5 3-5 3z" fill="#f0c419"/>',
    "type_catalog": '<rect x="4" y="2" width="16" height="20" fill="#d9534f"/><rect x="6" y="5" width="12" height="6" '
                    'fill="#fff"/>' + lines(6, 14, 3, 12, "#fff"),
    "type_link": '<circle cx="12" cy="12" r="9" fill="#dfefff" stroke="#4a6fa5" stroke-width="1.5"/>'
                 '<ellipse cx="12" cy="12" rx="4" ry="9" fill="none" stroke="#4a6fa5"/>'
                 '<path d="M3 12h18M5 7h14M5 17h14" stroke="#4a6fa5" fill="none"/>',
}

NOIMAGE = ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">'
           '<rect x="1" y="1" width="198" height="198" fill="#ffffff" stroke="#a0a0a0" stroke-width="2"/>'
           '<rect x="50" y="55" width="100" height="80" fill="none" stroke="#c0c0c0" stroke-width="4"/>'
           '<circle cx="80" cy="80" r="10" fill="#c0c0c0"/><path d="M55 130l30-30 20 20 15-15 25 25z" '
           'fill="#c0c0c0"/><text x="100" y="170" font-family="sans-serif" font-size="16" text-anchor="middle" '
           'fill="#909090">No Image</text></svg>\n')

def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in PICTURES.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(svg(body))
    with open(os.path.join(OUT, "noimage.svg"), "w") as f:
        f.write(NOIMAGE)

if __name__ == "__main__":
    main()
