"""Runs a file of end-to-end tests with the paths of the built programs.

    python3 test_x.py --tamsel PATH --nomouse PATH [unittest arguments]
"""

import argparse
import os
import sys
import unittest

PROGRAMS = {}


def program(name):
    path = PROGRAMS.get(name)
    if not path or not os.access(path, os.X_OK):
        raise unittest.SkipTest("no built %s given" % name)
    return path


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--tamsel")
    parser.add_argument("--nomouse")
    args, rest = parser.parse_known_args()
    PROGRAMS["tamsel"] = args.tamsel
    PROGRAMS["tamsel_nomouse"] = args.nomouse
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)
