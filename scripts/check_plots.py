#!/usr/bin/env python3
"""Checks the plot files that the Windows test run kept.

usage: check_plots.py WINDOWS_FOLDER NATIVE_FOLDER

Every file in WINDOWS_FOLDER (named "<suite>.<test>.<n>.<ext>" by the tests'
plot-file oracle) must be read by Ghostscript (PostScript) or hp2xx (HPGL)
without complaint, and must equal byte for byte the file of the same name that
the native test run kept in NATIVE_FOLDER. Nothing kept, a missing reader or a
missing native file is a failure. Exit status 0 only when every file passed."""
import os
import shutil
import subprocess
import sys


def is_postscript(path):
    with open(path, 'rb') as f:
        return f.read(2) == b'%!'


def ghostscript(path):
    run = subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=nullpage', path],
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = run.stdout.decode('latin-1')
    return None if run.returncode == 0 and 'Error' not in out else out


def hp2xx(path):
    run = subprocess.run(['hp2xx', '-m', 'eps', '-f', '/dev/null', path],
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = run.stdout.decode('latin-1')
    # hp2xx counts what it did not understand instead of failing.
    complaint = ('HPGL command(s) ignored: 0' not in out or 'Unexpected event(s):  0' not in out
                 or any(word in out for word in ('Error', 'Illegal', 'Unexpected end')))
    return out if run.returncode != 0 or complaint else None


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    windows, native = sys.argv[1], sys.argv[2]
    names = sorted(os.listdir(windows)) if os.path.isdir(windows) else []
    if not names:
        print('no plot files were kept in %s' % windows)
        return 1
    for tool in ('gs', 'hp2xx'):
        if shutil.which(tool) is None:
            print('%s is not installed (scripts/setup.sh --all installs it)' % tool)
            return 1
    failures = 0
    for name in names:
        path = os.path.join(windows, name)
        complaint = ghostscript(path) if is_postscript(path) else hp2xx(path)
        if complaint is not None:
            print('REJECTED %s:\n%s' % (name, complaint))
            failures += 1
        twin = os.path.join(native, name)
        if not os.path.exists(twin):
            print('NO NATIVE TWIN %s (run the native tests first: ctest --preset linux-test)' % name)
            failures += 1
            continue
        with open(path, 'rb') as f:
            a = f.read()
        with open(twin, 'rb') as f:
            b = f.read()
        if a != b:
            print('DIFFERENT %s: %d and %d bytes, first difference at byte %d'
                  % (name, len(a), len(b), first_difference(a, b)))
            failures += 1
    print('%d plot files checked, %d failed' % (len(names), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
