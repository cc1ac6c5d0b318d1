"""The .deb as a user gets it: unpacked into a scratch root with dpkg -x, its
control fields, its files, its Depends against what the programs link, the
installed programs run on a pseudo-terminal, its manual page rendered by man;
and the .tar.gz, which holds the same files.

    test_deb.py --packages DIR --version X.Y.Z --tarball NAME --license PATH
                [unittest options]
"""

import contextlib
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import PtySession  # noqa: E402
from unittest_main import ARGS, PROGRAMS, main, skip_file  # noqa: E402

ROOT = None  # where the .deb is unpacked

READS = 101
PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"
DOC = "usr/share/doc/tamsel"
MAN = "usr/share/man/man1"


def deb_path():
    found = glob.glob(os.path.join(ARGS.packages, "tamsel_%s_*.deb" % ARGS.version))
    if len(found) != 1:
        raise AssertionError("want one tamsel_%s_*.deb in %s, found %r"
                             % (ARGS.version, ARGS.packages, found))
    return found[0]


def run(argv, **kwargs):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120, **kwargs)


def installed(path):
    return os.path.join(ROOT, path)


def files_under(top):
    """Every file and link below top, as paths relative to it."""
    found = set()
    for folder, _, names in os.walk(top):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


class Control(unittest.TestCase):
    def field(self, name):
        result = run(["dpkg-deb", "--field", deb_path(), name])
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode().rstrip("\n")

    def test_fields(self):
        self.assertEqual(self.field("Package"), "tamsel")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Section"), "utils")
        summary, _, long_text = self.field("Description").partition("\n")
        self.assertEqual(summary, "console input monitor")
        self.assertIn("tamsel_nomouse", long_text)
        self.assertGreater(len(long_text.splitlines()), 3)

    def test_depends_names_the_package_of_each_library_linked(self):
        # dpkg -S tells which installed package has each library the programs
        # need; every one must be in Depends, with a lowest version.
        depends = {}
        for item in self.field("Depends").split(","):
            match = re.fullmatch(r"\s*([a-z0-9.+-]+)(?::any)?\s*(\(>= [^)]+\))?\s*", item)
            self.assertIsNotNone(match, "Depends item %r" % item)
            depends[match.group(1)] = match.group(2)
        needed = set()
        for name in PROGRAMS:
            dynamic = run(["readelf", "--dynamic", installed("usr/bin/" + name)]).stdout.decode()
            needed.update(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic))
        self.assertIn("libc.so.6", needed)
        for library in sorted(needed):
            with self.subTest(library):
                owner = run(["dpkg", "--search", "*/" + library])
                self.assertEqual(owner.returncode, 0, owner.stderr)
                # "package[:arch][, package[:arch]...]: path" a line.
                packages = {owner_name.split(":")[0]
                            for line in owner.stdout.decode().splitlines()
                            for owner_name in line.rsplit(": ", 1)[0].split(", ")}
                named = packages & set(depends)
                self.assertTrue(named, "%s (from %s) not in Depends %r" % (library, packages, depends))
                for package in named:
                    self.assertIsNotNone(depends[package], "%s without a version" % package)


class Files(unittest.TestCase):
    def test_programs_manual_page_and_documents(self):
        self.assertEqual(files_under(ROOT), {
            "usr/bin/tamsel", "usr/bin/tamsel_nomouse",
            MAN + "/tamsel.1.gz", MAN + "/tamsel_nomouse.1.gz",
            DOC + "/README.md", DOC + "/copyright", DOC + "/changelog.gz",
            DOC + "/doc/tamsel-xterm.png", DOC + "/doc/tamsel-wine-console.png",
            DOC + "/doc/tamsel-kitty-detail.png"})
        for name in PROGRAMS:
            self.assertTrue(os.access(installed("usr/bin/" + name), os.X_OK), name)
        # One page for both programs: a link beside it.
        self.assertEqual(os.readlink(installed(MAN + "/tamsel_nomouse.1.gz")), "tamsel.1.gz")

    def test_the_readme_pictures_are_installed_beside_it(self):
        with open(installed(DOC + "/README.md")) as f:
            pictures = re.findall(r"!\[[^\]]*\]\(([^)]+)\)", f.read())
        self.assertTrue(pictures)
        for picture in pictures:
            with self.subTest(picture):
                with open(installed(DOC + "/" + picture), "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_compressed_files_carry_no_name_or_time(self):
        # gzip -n: FLG without FNAME, MTIME zero; the same sources give the
        # same package.
        for path in (MAN + "/tamsel.1.gz", DOC + "/changelog.gz"):
            with self.subTest(path):
                with open(installed(path), "rb") as f:
                    header = f.read(10)
                self.assertEqual(header[:3], b"\x1f\x8b\x08")
                self.assertEqual(header[3] & 0x08, 0, "a file name in the header")
                self.assertEqual(header[4:8], b"\0\0\0\0", "a time stamp in the header")

    def test_manual_page_is_of_this_version(self):
        with gzip.open(installed(MAN + "/tamsel.1.gz"), "rt") as f:
            page = f.read()
        self.assertRegex(page, r'(?m)^\.TH TAMSEL 1 \S+ "tamsel %s"' % re.escape(ARGS.version))

    def test_copyright_in_debians_format_with_the_licence(self):
        with open(installed(DOC + "/copyright")) as f:
            copyright = f.read()
        with open(ARGS.license) as f:
            license = f.read()
        holder = re.search(r"(?m)^Copyright \(c\) (.+)$", license).group(1)
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nFiles: *\nCopyright: %s\nLicense: Expat\n" % holder, copyright)
        # The licence's text, as the format indents it.
        body = license[license.index("Permission is hereby granted"):].strip()
        indented = "\n".join(" " + line if line else " ." for line in body.split("\n"))
        self.assertTrue(copyright.endswith(indented + "\n"), copyright)

    def test_changelog_entry_is_this_version(self):
        with gzip.open(installed(DOC + "/changelog.gz"), "rt") as f:
            first = f.readline()
        self.assertEqual(first, "tamsel (%s) unstable; urgency=medium\n" % ARGS.version)

    def test_tarball_holds_the_same_files(self):
        top = ARGS.tarball + "/"
        with tarfile.open(os.path.join(ARGS.packages, ARGS.tarball + ".tar.gz")) as tar:
            members = {m.name for m in tar.getmembers() if not m.isdir()}
        self.assertTrue(all(name.startswith(top) for name in members), members)
        self.assertEqual({name[len(top):] for name in members},
                         {path[len("usr/"):] for path in files_under(ROOT)})


class InstalledRun(unittest.TestCase):
    def test_complete_run_on_a_terminal_puts_it_back(self):
        for name in PROGRAMS:
            with self.subTest(name):
                session = PtySession([installed("usr/bin/" + name)])
                self.addCleanup(session.close)
                session.wait_raw()
                self.assertEqual(session.wait_lines(1), ["Old Mode 0x00000007"])
                # One key at a time: each is one read.
                for i in range(READS):
                    if session.status is not None:
                        break
                    before = len(session.lines())
                    session.send(b"x")
                    session.pump_until(lambda: len(session.lines()) >= before + 2
                                       or session.status is not None, what="a key's lines")
                    self.assertEqual(session.lines()[before:before + 2], [PRESSED, RELEASED])
                self.assertEqual(session.wait_end(), ("exited", 0))
                self.assertEqual(session.lines(), ["Old Mode 0x00000007"] + [PRESSED, RELEASED] * READS)
                self.assertEqual(session.termios_now(), session.termios_before)


class ManualPage(unittest.TestCase):
    def test_man_renders_the_installed_page_for_both_names(self):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        for name in PROGRAMS:
            with self.subTest(name):
                shown = run(["man", "--warnings", "-l", "-P", "cat", installed(MAN + "/%s.1.gz" % name)],
                            env=env)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertEqual(shown.stderr.decode(), "")
                text = shown.stdout.decode()
                self.assertTrue(text.startswith("TAMSEL(1)"), text[:200])
                self.assertIn("tamsel, tamsel_nomouse - report the input records", text)
                for section in ("SYNOPSIS", "OUTPUT", "EXIT STATUS", "ENDINGS", "TERMINALS", "EXAMPLES"):
                    self.assertRegex(text, "(?m)^%s$" % section)


@contextlib.contextmanager
def unpacked_deb():
    """The .deb unpacked into a scratch root (ROOT) while the tests run."""
    global ROOT
    for tool in ("dpkg-deb", "dpkg", "readelf", "man"):
        if shutil.which(tool) is None:
            skip_file("%s not installed" % tool)
    with tempfile.TemporaryDirectory(prefix="tamsel-deb-") as scratch:
        ROOT = os.path.join(scratch, "root")
        unpacked = run(["dpkg", "-x", deb_path(), ROOT])
        if unpacked.returncode != 0:
            sys.exit("dpkg -x failed: " + unpacked.stderr.decode(errors="replace"))
        yield


if __name__ == "__main__":
    main("packages", "version", "tarball", "license", required=("packages", "version", "tarball", "license"),
         around=unpacked_deb)
