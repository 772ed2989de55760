#!/usr/bin/env python3
"""Runs `quintar fit ... --json` on a real multiplet and checks the fitted
lines against the maxima of the spectrum's points: every line within a
tolerance of its own maximum, and the coupling that neighbouring lines imply
(the difference of their positions, Hz) against that of the maxima.

usage: check_fit.py [--emulator RUNNER] --maxima HZ,HZ,... [--tolerance HZ]
                    [--coupling-tolerance HZ] TOOL ARGUMENT...
"""

import argparse
import json
import subprocess
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--emulator", default="")
    p.add_argument("--maxima", required=True, help="the maxima of the points, Hz, comma-separated")
    p.add_argument("--tolerance", type=float, required=True, help="Hz between a line and its maximum")
    p.add_argument("--coupling-tolerance", type=float, required=True)
    p.add_argument("tool")
    p.add_argument("arguments", nargs=argparse.REMAINDER)
    a = p.parse_args()
    command = ([a.emulator] if a.emulator else []) + [a.tool] + a.arguments + ["--json"]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    sys.stderr.write(run.stderr.decode(errors="replace"))
    if run.returncode != 0:
        print("quintar fit ended with status %d" % run.returncode)
        return 1
    result = json.loads(run.stdout.decode())
    maxima = sorted(float(v) for v in a.maxima.split(","))
    fitted = sorted(line["hz"] for line in result["lines"])
    failures = []
    if len(fitted) != len(maxima):
        failures.append("%d lines for %d maxima" % (len(fitted), len(maxima)))
    else:
        for hz, peak in zip(fitted, maxima):
            print("line at %.4f Hz, maximum at %.4f Hz" % (hz, peak))
            if abs(hz - peak) > a.tolerance:
                failures.append("line at %.4f Hz is %.4f Hz from its maximum" % (hz, abs(hz - peak)))
        for k in range(1, len(fitted)):
            j, jmax = fitted[k] - fitted[k - 1], maxima[k] - maxima[k - 1]
            print("coupling %.3f Hz, between the maxima %.3f Hz" % (j, jmax))
            if abs(j - jmax) > a.coupling_tolerance:
                failures.append("coupling %.3f Hz, the maxima's %.3f Hz" % (j, jmax))
    for line in result["lines"]:
        if not (0.0 <= line["mix_percent_lorentzian"] <= 100.0) or line["width_hz"] <= 0.0:
            failures.append("a line's mix or width out of range: %r" % line)
        if not line["hz_error"] > 0.0:
            failures.append("no standard error for the line at %.4f Hz" % line["hz"])
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
