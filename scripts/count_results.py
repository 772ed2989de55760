#!/usr/bin/env python3
"""Counts the test results of both builds and prints "N passed, N failed".

usage: count_results.py RESULTS_DIR GTEST_XML_DIR PRESET...

RESULTS_DIR holds ctest's JUnit file of each PRESET ("<preset>-ctest.xml").
Entries labelled as GoogleTest groups (the Windows build runs its test program
in a few groups, "win_<group>") are counted by their cases, from the GoogleTest
XML file "<group>.xml" in GTEST_XML_DIR; the fixture steps that prepare and end
a run are not tests. Each of these is a failure, never a pass: a preset whose
ctest file is missing, unreadable or lists no test; a group whose results file
is missing or unreadable, that ran no case, or whose program failed while its
cases passed. Exit status 1 when anything failed or nothing ran."""
import os
import sys
import xml.etree.ElementTree as ET

FIXTURES = {'wine_env_up', 'wine_env_down', 'plot_files_reset'}


def ctest_cases(path):
    root = ET.parse(path).getroot()
    for case in root.iter('testcase'):
        name = case.get('name', '')
        failed = case.find('failure') is not None or case.find('error') is not None
        skipped = case.get('status') in ('notrun', 'disabled') or case.find('skipped') is not None
        yield name, failed, skipped


def gtest_cases(path):
    root = ET.parse(path).getroot()
    for case in root.iter('testcase'):
        if case.get('status') == 'notrun':
            continue
        failed = case.find('failure') is not None
        skipped = case.get('result') == 'skipped' or case.find('skipped') is not None
        yield case.get('classname', '') + '.' + case.get('name', ''), failed, skipped


class Count:
    def __init__(self):
        self.passed = self.failed = self.skipped = 0
        self.failures = []

    def fail(self, what):
        self.failed += 1
        self.failures.append(what)

    def add(self, name, bad, skip):
        if skip:
            self.skipped += 1
        elif bad:
            self.fail(name)
        else:
            self.passed += 1


def count_group(count, preset, name, program_failed, gtest_dir):
    xml = os.path.join(gtest_dir, name[len('win_'):] + '.xml')
    if not os.path.exists(xml):
        count.fail('%s: %s (no results file %s)' % (preset, name, xml))
        return
    try:
        cases = list(gtest_cases(xml))
    except (ET.ParseError, OSError) as e:
        count.fail('%s: %s (unreadable results: %s)' % (preset, name, e))
        return
    if not cases:
        count.fail('%s: %s (ran no test case)' % (preset, name))
        return
    failed_before = count.failed
    for case, bad, skip in cases:
        count.add('%s: %s' % (preset, case), bad, skip)
    if program_failed and count.failed == failed_before:
        count.fail('%s: %s (the test program failed)' % (preset, name))


def main():
    results, gtest_dir, presets = sys.argv[1], sys.argv[2], sys.argv[3:]
    count = Count()
    for preset in presets:
        path = os.path.join(results, preset + '-ctest.xml')
        try:
            entries = list(ctest_cases(path))
        except (ET.ParseError, OSError) as e:
            count.fail('%s (no readable ctest results: %s)' % (preset, e))
            continue
        tests = 0
        for name, bad, skip in entries:
            if name in FIXTURES:
                if bad:
                    count.fail('%s: %s' % (preset, name))
                continue
            tests += 1
            if name.startswith('win_'):
                count_group(count, preset, name, bad, gtest_dir)
            else:
                count.add('%s: %s' % (preset, name), bad, skip)
        if tests == 0:
            count.fail('%s (ran no test)' % preset)
    for f in count.failures:
        print('FAILED: ' + f)
    line = '%d passed, %d failed' % (count.passed, count.failed)
    if count.skipped:
        line += ', %d skipped' % count.skipped
    print(line)
    return 1 if count.failed or count.passed == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
