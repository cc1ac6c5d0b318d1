"""The Windows zip as a user gets it: unpacked, it holds one folder with the
two .exe files, README.txt (the user's, not the developer's) and LICENSE.txt
(CR LF line ends); the .exe files
from it pass the binary checks (console programs, manifest, version resource,
no runtime DLL) and, run under Wine with standard input that is no console,
write the one line GetConsoleMode and exit with 1.

    test_zip.py --zip PATH --version X.Y.Z --readme PATH --license PATH
                [--mingw] [--runner WINE]... [unittest options]
"""

import contextlib
import os
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
# The cases of the Windows tests, run again on the zip's programs.
sys.path.insert(0, os.path.join(HERE, "..", "windows"))

# The cases run here on the zip's .exe files; they read the same options.
from test_binaries import Headers, Imports, Manifest, Texts, Version  # noqa: E402,F401
from test_console_runs import NoConsole  # noqa: E402,F401
from unittest_main import ARGS, main  # noqa: E402

FOLDER = None  # the zip's folder, unpacked

EXPECTED = ["LICENSE.txt", "README.txt", "tamsel.exe", "tamsel_nomouse.exe"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Contents(unittest.TestCase):
    def test_one_folder_of_the_programs_and_their_documents(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        top = os.path.basename(ARGS.zip)[:-len(".zip")]
        self.assertEqual(names, [top + "/" + name for name in EXPECTED])

    def test_documents_have_crlf_line_ends_and_the_sources_text(self):
        for name, source in (("README.txt", ARGS.readme), ("LICENSE.txt", ARGS.license)):
            with self.subTest(name):
                text = read(os.path.join(FOLDER, name))
                self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "a line end without CR")
                self.assertEqual(text.replace(b"\r\n", b"\n"), read(source))


# Every line the programs can write, as the user's README explains it.
REPORT_LINES = [
    "Old Mode 0x", "Key event: key pressed", "Key event: key released",
    "Mouse event: left button down", "Mouse event: middle button down",
    "Mouse event: right button down", "Mouse event: button down", "Mouse event: button up",
    "Mouse event: left button double click", "Mouse event: middle button double click",
    "Mouse event: right button double click", "Mouse event: mouse moved",
    "Mouse event: vertical mouse wheel", "Mouse event: horizontal mouse wheel", "Mouse event: unknown",
    "Resize event", "Console screen buffer is C columns by R rows.",
    "GetStdHandle", "GetConsoleMode", "SetConsoleMode", "ReadConsoleInput", "Unknown event type",
]


class UserReadme(unittest.TestCase):
    """README.txt is for the one who unpacked the zip: what the programs are,
    how to run them, on Windows and under Wine, and what each line means;
    nothing of building them, nor pictures the zip does not hold."""

    def readme(self):
        return read(os.path.join(FOLDER, "README.txt")).decode("utf-8")

    def test_says_how_to_run_the_programs(self):
        text = self.readme()
        for wanted in ("tamsel.exe", "tamsel_nomouse.exe", "\r\n  tamsel\r\n", "tamsel > report.txt",
                       "WINEDEBUG=-all wine wineconsole tamsel.exe", "WINEDEBUG=-all wine tamsel.exe",
                       "--detail", "--json", "--help", "--version"):
            with self.subTest(wanted):
                self.assertIn(wanted, text)

    def test_explains_every_line_the_programs_write(self):
        # Each at the start of a line of its own, as the programs write it.
        lines = self.readme().split("\r\n")
        for wanted in REPORT_LINES:
            with self.subTest(wanted):
                self.assertTrue(any(line.startswith(wanted) for line in lines), wanted)

    def test_holds_nothing_of_the_developers(self):
        text = self.readme()
        for unwanted in ("scripts/", ".png", "cmake", "ctest", "```", "](", "build/"):
            with self.subTest(unwanted):
                self.assertNotIn(unwanted, text)


@contextlib.contextmanager
def unpacked_zip():
    """The zip unpacked while the tests run, its .exe files the programs."""
    global FOLDER
    with tempfile.TemporaryDirectory(prefix="tamsel-zip-") as scratch:
        with zipfile.ZipFile(ARGS.zip) as archive:
            archive.extractall(scratch)
        FOLDER = os.path.join(scratch, os.path.basename(ARGS.zip)[:-len(".zip")])
        ARGS.tamsel, ARGS.nomouse = (os.path.join(FOLDER, name + ".exe") for name in ("tamsel", "tamsel_nomouse"))
        yield


if __name__ == "__main__":
    main("zip", "version", "readme", "license", repeated=("runner",), flags=("mingw",),
         required=("zip", "version", "readme", "license"), around=unpacked_zip)
