#!/usr/bin/env python3
"""Puts the web page together from its parts.

  make_page.py SOURCE_DIR WEB_DIR

WEB_DIR gets index.html (with the window's tooltip texts and choice items,
taken from the window's panel source so that both say the same, and the
manual), app.js, worker.js, partikum.css and manual.html beside the
partikum.js and partikum.wasm the build put there; partikum.html is the same
page as one file, so that it runs offline from file://: the style and the
page's script inline, and as text for the worker the page makes from them
the module's script, the worker's script and the WebAssembly, compressed
(gzip, in base64: the one file every student downloads stays small, and the
browser inflates it once at start).
"""
import base64
import gzip
import json
import os
import re
import shutil
import sys

C_STRING = r'"(?:[^"\\]|\\.)*"'


def c_text(literals):
    """The text of adjacent C string literals (UTF-8 source, C escapes)."""
    out = []
    for lit in re.findall(C_STRING, literals):
        body = lit[1:-1]
        body = re.sub(r'\\u([0-9a-fA-F]{4})', lambda m: chr(int(m.group(1), 16)), body)
        body = body.replace('\\n', '\n').replace('\\"', '"').replace('\\t', '\t').replace('\\\\', '\\')
        out.append(body)
    return ''.join(out)


def panel_texts(panels_cpp):
    src = open(panels_cpp, encoding='utf-8').read()
    tips = {m.group(1): c_text(m.group(2))
            for m in re.finditer(r'const char\* const (tt_\w+) =\s*((?:' + C_STRING + r'\s*)+);', src)}
    items = {}
    for m in re.finditer(r'Fl_Menu_Item (\w+items)\[\] = \{(.*?)\};', src, re.S):
        items[m.group(1)] = [c_text(x) for x in re.findall(r'item\((' + C_STRING + r')\)', m.group(2))]
    for need in ('tt_T', 'tt_record', 'tt_speed'):
        if need not in tips:
            sys.exit(f'make_page.py: no tooltip {need} in {panels_cpp}')
    for need in ('molsizeitems', 'drawmodeitems', 'colormodeitems', 'inclitems'):
        if not items.get(need):
            sys.exit(f'make_page.py: no choice items {need} in {panels_cpp}')
    return {'tips': tips, 'items': items}


def compact(code):
    """The script without its whole-line comments and indentation (the one
    file is downloaded by every student; the readable form is app.js)."""
    out = []
    for line in code.splitlines():
        t = line.strip()
        if t and not t.startswith('//'):
            out.append(t)
    return '\n'.join(out) + '\n'


def script_safe(text):
    return text.replace('</script', '<\\/script')


def main():
    src, web = sys.argv[1], sys.argv[2]
    os.makedirs(web, exist_ok=True)
    here = os.path.join(src, 'web')
    page = open(os.path.join(here, 'index.html'), encoding='utf-8').read()
    manual = open(os.path.join(src, 'doc', 'partikum.html'), encoding='utf-8').read()
    texts = json.dumps(panel_texts(os.path.join(src, 'src', 'ui', 'panels.cpp')), ensure_ascii=False)
    page = page.replace('<script id="manual-text" type="text/html"></script>',
                        '<script id="manual-text" type="text/html">' + script_safe(manual) + '</script>')
    page = page.replace('<script id="tooltips" type="application/json">{}</script>',
                        '<script id="tooltips" type="application/json">' + script_safe(texts) + '</script>')
    for f in ('app.js', 'worker.js', 'partikum.css'):
        shutil.copyfile(os.path.join(here, f), os.path.join(web, f))
    shutil.copyfile(os.path.join(src, 'doc', 'partikum.html'), os.path.join(web, 'manual.html'))
    with open(os.path.join(web, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page)

    css = open(os.path.join(here, 'partikum.css'), encoding='utf-8').read()
    app = open(os.path.join(here, 'app.js'), encoding='utf-8').read()
    worker = open(os.path.join(here, 'worker.js'), encoding='utf-8').read()
    module = open(os.path.join(web, 'partikum.js'), encoding='utf-8').read()
    wasm = open(os.path.join(web, 'partikum.wasm'), 'rb').read()
    packed = base64.b64encode(gzip.compress(wasm, 9, mtime=0)).decode('ascii')
    parts = ('<script id="partikum-core" type="text/plain">' + script_safe(module) + '</script>\n'
             '<script id="partikum-worker" type="text/plain">' + script_safe(compact(worker)) + '</script>\n'
             '<script id="partikum-wasm" type="application/octet-stream">' + packed + '</script>\n')
    one = page.replace('<link rel="stylesheet" href="partikum.css">', '<style>\n' + css + '</style>')
    one = one.replace('<script src="app.js"></script>', parts + '<script>\n' + script_safe(compact(app)) + '</script>')
    if 'src="app.js"' in one or 'id="partikum-core"' not in one or 'href="partikum.css"' in one:
        sys.exit('make_page.py: the page did not take its parts in')
    with open(os.path.join(web, 'partikum.html'), 'w', encoding='utf-8') as f:
        f.write(one)


if __name__ == '__main__':
    main()
