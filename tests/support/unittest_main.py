"""How every Python test file takes its arguments and runs. Standard library
only; it runs on Windows too.

    python3 test_x.py [--tamsel PATH] [--nomouse PATH] [--NAME VALUE]... [--list]
                      [unittest arguments]

CTest gives each file the built programs and the tools it needs as options
(tests/*/CMakeLists.txt); a file names the options it takes beyond the two
programs in its call to main(), and reads them from ARGS. --list prints the
file's tests, one a line, for CTest to register one entry per test. The rest
of the arguments go to unittest.
"""

import argparse
import contextlib
import os
import sys
import unittest

# The programs, by the names the tests know them by.
PROGRAMS = ("tamsel", "tamsel_nomouse")
_PROGRAM_OPTIONS = {"tamsel": "tamsel", "tamsel_nomouse": "nomouse"}

# The exit status CTest counts as a skip (SKIP_RETURN_CODE).
SKIP = 77

ARGS = argparse.Namespace()


def parse(*options, repeated=(), flags=(), required=(), argv=None):
    """Reads --tamsel, --nomouse and the options named into ARGS: each name
    of options takes one value, each of repeated one value each time it is
    given (a list), each of flags none. Those named in required must be
    given. Returns the arguments left over."""
    parser = argparse.ArgumentParser(add_help=False)
    for name in ("tamsel", "nomouse") + options:
        parser.add_argument("--" + name, required=name in required)
    for name in repeated:
        parser.add_argument("--" + name, action="append", default=[], required=name in required)
    for name in flags:
        parser.add_argument("--" + name, action="store_true")
    args, rest = parser.parse_known_args(sys.argv[1:] if argv is None else argv)
    vars(ARGS).update(vars(args))
    return rest


def program(name):
    """The path of a built program ("tamsel" or "tamsel_nomouse"); the test
    is skipped when none was given, and fails when the file is not there."""
    path = getattr(ARGS, _PROGRAM_OPTIONS[name], None)
    if not path:
        raise unittest.SkipTest("no built %s given" % name)
    if not os.path.isfile(path):
        raise AssertionError("%s: no such file" % path)
    return path


def skip_file(reason):
    """Ends the whole file's run as skipped."""
    print("skipped: " + reason)
    sys.exit(SKIP)


def main(*options, repeated=(), flags=(), required=(), around=None):
    """Reads the options (parse) and runs the file's tests, or lists them.
    around, where given, is called once the options are read and returns a
    context manager the tests run in: what a whole file needs made first and
    removed after (a package unpacked, say)."""
    rest = parse(*options, repeated=repeated, flags=flags, required=required)
    module = sys.modules["__main__"]
    if "--list" in rest:
        suite = unittest.defaultTestLoader.loadTestsFromModule(module)
        for test in sorted(_each_test(suite), key=lambda t: t.id()):
            print(test.id().split(".", 1)[1])  # without the module's name
        sys.exit(0)
    with (around() if around is not None else contextlib.nullcontext()):
        run = unittest.main(module=module, argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    sys.exit(not run.result.wasSuccessful())


def _each_test(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from _each_test(item)
        else:
            yield item
