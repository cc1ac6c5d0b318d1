"""The Wine prefixes the cross build's tests run in, each made once and kept
in the build tree, Wine's settings for them (wine.env), and paths as the
Windows programs in them name them. Standard library only.

    wine_prefix.py setup --wineserver PATH --runner WINE...    make the prefix if need be, start its server
    wine_prefix.py cleanup --wineserver PATH --runner WINE...  stop its server and every program in it

As CTest's fixture, WINEPREFIX and the rest of Wine's environment come from
the environment: the one cmake/TamselTests.cmake gives every test of the cross
build.
"""

import os
import shutil
import subprocess
import sys

from unittest_main import ARGS, parse

# Written once the prefix is complete: a prefix without it was cut short and
# is made anew.
READY_MARKER = ".tamsel-prefix-ready"


def wine_settings():
    """Wine's settings for every program here (wine.env), as a dict."""
    settings = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine.env")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, value = line.rstrip("\n").split("=", 1)
                settings[name] = value
    return settings


def windows_path(path):
    """The path as a program in the prefix names it: drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_detached(argv, env, timeout=120):
    """Runs a Wine tool with nothing of the caller's: a service or a server it
    starts would otherwise keep the caller's output open, and CTest would wait
    for it."""
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout).returncode


def create(runner, wineserver, env):
    """Makes the prefix that env names, unless a complete one is there."""
    prefix = env["WINEPREFIX"]
    ready = os.path.join(prefix, READY_MARKER)
    if os.path.exists(ready):
        return
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    print("creating the Wine prefix " + prefix, flush=True)
    log = prefix + ".log"
    with open(log, "wb") as f:
        boot = subprocess.run(runner + ["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                              stdout=f, stderr=subprocess.STDOUT, timeout=300)
    if boot.returncode != 0:
        with open(log, errors="replace") as f:
            raise AssertionError("wineboot failed:\n" + f.read())
    run_detached([wineserver, "-w"], env)
    open(ready, "w").close()


def stop_server(wineserver, env):
    """Stops the prefix's server and every program in it, and waits for them."""
    run_detached([wineserver, "-k"], env, timeout=60)
    run_detached([wineserver, "-w"], env, timeout=60)


def setup(runner, wineserver, env):
    # A server left behind by an interrupted run would keep the old session.
    stop_server(wineserver, env)
    create(runner, wineserver, env)
    # One server for the whole run, and Wine's own services started now,
    # before any test. The server ends by itself five minutes after its last
    # program if the cleanup never comes.
    run_detached([wineserver, "-p300"], env)
    run_detached(runner + ["cmd", "/c", "exit"], env)


def main():
    rest = parse("wineserver", repeated=("runner",), required=("wineserver", "runner"))
    if rest == ["setup"]:
        setup(ARGS.runner, ARGS.wineserver, dict(os.environ))
    elif rest == ["cleanup"]:
        stop_server(ARGS.wineserver, dict(os.environ))
    else:
        sys.exit("usage: wine_prefix.py setup|cleanup --wineserver PATH --runner WINE...")


if __name__ == "__main__":
    main()
