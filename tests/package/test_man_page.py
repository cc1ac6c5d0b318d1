"""The manual page as groff reads it: no warning of any kind, this version in
its title line, and every failure line the program can write explained.

    test_man_page.py --page PATH --version X.Y.Z --run-source monitor/monitor_run.cpp
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import ARGS, main, skip_file  # noqa: E402


def page_source():
    with open(ARGS.page) as f:
        return f.read()


class ManualPage(unittest.TestCase):
    def test_groff_warns_of_nothing(self):
        checked = subprocess.run(["groff", "-ww", "-z", "-man", ARGS.page], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(checked.returncode, 0)
        self.assertEqual((checked.stdout + checked.stderr).decode(), "")

    def test_title_line_has_this_version(self):
        self.assertRegex(page_source(), r'(?m)^\.TH TAMSEL 1 \d{4}-\d\d-\d\d "tamsel %s" "User Commands"$'
                         % re.escape(ARGS.version))

    def test_every_failure_line_is_explained(self):
        with open(ARGS.run_source) as f:
            failures = re.findall(r'FailAndExit\(L"([^"]+)"\)', f.read())
        self.assertIn("GetConsoleMode", failures)
        items = re.findall(r"(?m)^\.TP\n\.B (.+)$", page_source())
        for text in failures:
            with self.subTest(text):
                self.assertIn(text, items)


if __name__ == "__main__":
    if shutil.which("groff") is None:
        skip_file("groff not installed")
    main("page", "version", "run-source", required=("page", "version", "run-source"))
