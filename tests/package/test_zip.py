"""The Windows zip as a user gets it: unpacked, it holds one folder with the
two .exe files, README.txt and LICENSE.txt (CR LF line ends); the .exe files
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
