#!/usr/bin/env python3
"""Checks the built manual: that it has every named destination at which the
program opens it, each leading to a page, that it has an outline whose items
lead to pages, and that Ghostscript renders every page without a complaint.

usage: check_manual.py PDF [--dest NAME]... [--sources PATH]... [--gs GS]
                           [--pictures DIR]

--dest names a destination that must exist. --sources names files or folders
whose sources are searched for the destinations the program asks for: every
quoted text of the form "WH:NAME", and "CONTENTS". --pictures keeps the
rendered pages there as PNG files. Prints what it found; exit status 1 on
any failure."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zlib

# ---------------------------------------------------------------- PDF objects


class Ref:
    def __init__(self, num, gen):
        self.num, self.gen = num, gen

    def __repr__(self):
        return '%d %d R' % (self.num, self.gen)


class Name(str):
    pass


DELIM = b'()<>[]{}/%'
WHITE = b' \t\r\n\f\x00'


class Parser:
    def __init__(self, data, pos=0):
        self.d, self.p = data, pos

    def skip(self):
        d = self.d
        while self.p < len(d):
            c = d[self.p:self.p + 1]
            if c in WHITE:
                self.p += 1
            elif c == b'%':
                while self.p < len(d) and d[self.p:self.p + 1] not in b'\r\n':
                    self.p += 1
            else:
                break

    def token(self):
        self.skip()
        d, p = self.d, self.p
        start = p
        while p < len(d) and d[p:p + 1] not in WHITE and d[p:p + 1] not in DELIM:
            p += 1
        self.p = p
        return d[start:p]

    def value(self):
        self.skip()
        d = self.d
        c = d[self.p:self.p + 1]
        if c == b'/':
            self.p += 1
            raw = self.token()
            return Name(re.sub(rb'#([0-9A-Fa-f]{2})', lambda m: bytes([int(m.group(1), 16)]),
                               raw).decode('latin-1'))
        if d.startswith(b'<<', self.p):
            self.p += 2
            out = {}
            while True:
                self.skip()
                if d.startswith(b'>>', self.p):
                    self.p += 2
                    return out
                key = self.value()
                out[key] = self.value()
        if c == b'<':
            end = d.index(b'>', self.p)
            hexs = re.sub(rb'\s', b'', d[self.p + 1:end])
            self.p = end + 1
            if len(hexs) % 2:
                hexs += b'0'
            return text_of(bytes.fromhex(hexs.decode()))
        if c == b'(':
            return text_of(self.literal())
        if c == b'[':
            self.p += 1
            out = []
            while True:
                self.skip()
                if d[self.p:self.p + 1] == b']':
                    self.p += 1
                    return out
                out.append(self.value())
        tok = self.token()
        if not tok:
            raise ValueError('unexpected %r at %d' % (d[self.p:self.p + 10], self.p))
        if re.fullmatch(rb'[+-]?\d+', tok):
            save = self.p
            tok2 = self.token()
            tok3 = self.token()
            if re.fullmatch(rb'\d+', tok2 or b'-') and tok3 == b'R':
                return Ref(int(tok), int(tok2))
            self.p = save
            return int(tok)
        if re.fullmatch(rb'[+-]?(\d+\.?\d*|\.\d+)', tok):
            return float(tok)
        return {b'true': True, b'false': False, b'null': None}.get(tok, tok.decode('latin-1'))

    def literal(self):
        d = self.d
        self.p += 1
        depth, out = 1, bytearray()
        while True:
            c = d[self.p]
            self.p += 1
            if c == 0x5c:
                n = d[self.p]
                self.p += 1
                if 0x30 <= n <= 0x37:
                    digits = bytes([n])
                    while len(digits) < 3 and 0x30 <= d[self.p] <= 0x37:
                        digits += bytes([d[self.p]])
                        self.p += 1
                    out.append(int(digits, 8) & 0xff)
                elif n in b'\r\n':
                    if n == 0x0d and d[self.p] == 0x0a:
                        self.p += 1
                else:
                    out.append({0x6e: 10, 0x72: 13, 0x74: 9, 0x62: 8, 0x66: 12}.get(n, n))
            elif c == 0x28:
                depth += 1
                out.append(c)
            elif c == 0x29:
                depth -= 1
                if depth == 0:
                    return bytes(out)
                out.append(c)
            else:
                out.append(c)


def text_of(raw):
    if raw.startswith(b'\xfe\xff'):
        return raw[2:].decode('utf-16-be')
    return raw.decode('latin-1')


def read_objects(data):
    """Every indirect object of the file, also those inside object streams:
    {number: value}; a stream is a dict with its decoded data under
    '__stream__'."""
    objs = {}
    for m in re.finditer(rb'(?<![0-9])(\d+)\s+(\d+)\s+obj\b', data):
        num = int(m.group(1))
        parser = Parser(data, m.end())
        try:
            val = parser.value()
        except (ValueError, IndexError):
            continue
        parser.skip()
        if isinstance(val, dict) and data.startswith(b'stream', parser.p):
            start = parser.p + len(b'stream')
            if data[start:start + 2] == b'\r\n':
                start += 2
            elif data[start:start + 1] in (b'\n', b'\r'):
                start += 1
            end = data.find(b'endstream', start)
            raw = data[start:end]
            val['__stream__'] = raw
        objs[num] = val
    for num, val in list(objs.items()):
        if isinstance(val, dict) and val.get('Type') == 'ObjStm':
            body = decode(val)
            n, first = val['N'], val['First']
            head = Parser(body)
            pairs = [(head.value(), head.value()) for _ in range(n)]
            for onum, off in pairs:
                objs[onum] = Parser(body, first + off).value()
    return objs


def decode(stream):
    raw = stream['__stream__']
    filt = stream.get('Filter')
    if filt == 'FlateDecode' or filt == ['FlateDecode']:
        return zlib.decompressobj().decompress(raw)
    if filt is None:
        return raw
    raise ValueError('unsupported filter %s' % filt)


class Pdf:
    def __init__(self, path):
        with open(path, 'rb') as f:
            data = f.read()
        if not data.startswith(b'%PDF-'):
            raise ValueError('%s is not a PDF file' % path)
        self.objs = read_objects(data)
        self.catalog = next((v for v in self.objs.values()
                             if isinstance(v, dict) and v.get('Type') == 'Catalog'), None)
        if self.catalog is None:
            raise ValueError('no document catalog')
        self.pages = []
        self.collect_pages(self.get(self.catalog.get('Pages')))

    def get(self, v):
        seen = 0
        while isinstance(v, Ref):
            v = self.objs.get(v.num)
            seen += 1
            if seen > 50:
                raise ValueError('a reference loop')
        return v

    def collect_pages(self, node, depth=0):
        node = self.get(node)
        if depth > 50 or not isinstance(node, dict):
            raise ValueError('a broken page tree')
        if node.get('Type') == 'Page':
            self.pages.append(node)
            return
        for kid in node.get('Kids', []):
            self.collect_pages(kid, depth + 1)

    def page_index(self, ref):
        node = self.get(ref)
        for i, p in enumerate(self.pages):
            if p is node:
                return i + 1
        return None

    def destinations(self):
        """{name: destination value} from the catalog's /Dests dictionary and
        from the /Dests name tree of its /Names dictionary."""
        found = {}
        old = self.get(self.catalog.get('Dests'))
        if isinstance(old, dict):
            for k, v in old.items():
                found[str(k)] = v
        names = self.get(self.catalog.get('Names'))
        if isinstance(names, dict):
            self.walk_tree(self.get(names.get('Dests')), found, 0)
        return found

    def walk_tree(self, node, found, depth):
        if not isinstance(node, dict) or depth > 50:
            return
        pairs = node.get('Names', [])
        for i in range(0, len(pairs) - 1, 2):
            found[str(pairs[i])] = pairs[i + 1]
        for kid in node.get('Kids', []):
            self.walk_tree(self.get(kid), found, depth + 1)

    def target_page(self, dest):
        """The page number (1-based) a destination leads to, or None."""
        dest = self.get(dest)
        if isinstance(dest, dict):
            dest = self.get(dest.get('D'))
        if isinstance(dest, (str, Name)):
            dest = self.destinations().get(str(dest))
            dest = self.get(dest)
            if isinstance(dest, dict):
                dest = self.get(dest.get('D'))
        if not isinstance(dest, list) or not dest:
            return None
        if isinstance(dest[0], int):
            return dest[0] + 1 if 0 <= dest[0] < len(self.pages) else None
        return self.page_index(dest[0])

    def outline(self):
        """(title, page) of every outline item, depth first."""
        out = []
        root = self.get(self.catalog.get('Outlines'))
        if not isinstance(root, dict):
            return out

        def walk(item, depth):
            count = 0
            while isinstance(item, dict) and depth < 20 and count < 10000:
                target = item.get('Dest')
                action = self.get(item.get('A'))
                if target is None and isinstance(action, dict) and action.get('S') == 'GoTo':
                    target = action.get('D')
                out.append((item.get('Title', ''), self.target_page(target)))
                walk(self.get(item.get('First')), depth + 1)
                item = self.get(item.get('Next'))
                count += 1
        walk(self.get(root.get('First')), 0)
        return out


# ---------------------------------------------------------------- checks

WANTED = re.compile(r'"(WH:[A-Za-z0-9_]+|CONTENTS)"')
SOURCE = ('.cpp', '.h', '.rc')


def wanted_in(paths):
    names = {}
    for path in paths:
        files = [path]
        if os.path.isdir(path):
            files = sorted(os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs
                           if f.endswith(SOURCE))
        for f in files:
            with open(f, encoding='utf-8', errors='replace') as fh:
                for m in WANTED.finditer(fh.read()):
                    names.setdefault(m.group(1), f)
    return names


def render(pdf, gs, pages, keep):
    """Renders every page to PNG; returns a list of complaints."""
    out_dir = keep or tempfile.mkdtemp(prefix='manual-pages-')
    os.makedirs(out_dir, exist_ok=True)
    for old in os.listdir(out_dir):
        if old.startswith('page-') and old.endswith('.png'):
            os.unlink(os.path.join(out_dir, old))
    run = subprocess.run([gs, '-q', '-dBATCH', '-dNOPAUSE', '-dSAFER', '-sDEVICE=png16m',
                          '-r40', '-sOutputFile=' + os.path.join(out_dir, 'page-%03d.png'), pdf],
                         capture_output=True, text=True)
    problems = []
    if run.returncode != 0:
        problems.append('ghostscript ended with status %d' % run.returncode)
    said = (run.stdout + run.stderr).strip()
    if said:
        problems.append('ghostscript complained: ' + said[:2000])
    made = sorted(f for f in os.listdir(out_dir) if f.startswith('page-'))
    if len(made) != pages:
        problems.append('ghostscript rendered %d pages of %d' % (len(made), pages))
    for f in made:
        with open(os.path.join(out_dir, f), 'rb') as fh:
            if not fh.read(8) == b'\x89PNG\r\n\x1a\n':
                problems.append('%s is not a PNG picture' % f)
    if not keep:
        for f in os.listdir(out_dir):
            os.unlink(os.path.join(out_dir, f))
        os.rmdir(out_dir)
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('pdf')
    ap.add_argument('--dest', action='append', default=[])
    ap.add_argument('--sources', action='append', default=[])
    ap.add_argument('--gs', default='gs')
    ap.add_argument('--pictures')
    args = ap.parse_args()

    problems = []
    try:
        pdf = Pdf(args.pdf)
    except (OSError, ValueError, KeyError, IndexError, zlib.error) as e:
        print('check_manual: %s: %s' % (args.pdf, e))
        return 1
    print('%s: %d pages' % (args.pdf, len(pdf.pages)))
    if not pdf.pages:
        problems.append('the manual has no page')

    wanted = {name: 'the command line' for name in args.dest}
    for name, where in wanted_in(args.sources).items():
        wanted.setdefault(name, where)
    dests = pdf.destinations()
    for name in sorted(wanted):
        page = pdf.target_page(dests[name]) if name in dests else None
        if name not in dests:
            problems.append('the manual lacks the destination %s (asked for by %s)'
                            % (name, wanted[name]))
        elif page is None:
            problems.append('the destination %s leads to no page' % name)
        else:
            print('destination %s: page %d' % (name, page))

    items = pdf.outline()
    if not items:
        problems.append('the manual has no outline')
    for title, page in items:
        if page is None:
            problems.append('the outline item "%s" leads to no page' % title)
    print('outline: %d items' % len(items))

    problems += render(args.pdf, args.gs, len(pdf.pages), args.pictures)
    for p in problems:
        print('check_manual: ' + p)
    if problems:
        return 1
    print('the manual has every destination and renders')
    return 0


if __name__ == '__main__':
    sys.exit(main())
