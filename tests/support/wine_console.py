"""Wine's console window on an X display: the environment, a prefix of its
own made ready once (wine_prefix) with the console's settings, and the
console windows open. Standard library only; shared by the console-window
test and scripts/screenshots.py.

    sys.path.insert(0, <tests/support>)
    from wine_console import wine_environment, prepare_prefix, console_windows
"""

import os
import subprocess

from wine_prefix import create, windows_path, wine_settings  # noqa: F401 (windows_path: for the users)

# Where Wine's console window differs from the Windows console, the settings
# make it behave as the tests and pictures need: 80 by 25 cells, the buffer
# no taller than the window (so the wheel gives records instead of
# scrolling), and the window's menu on Ctrl+right click (so a plain right
# click reaches the program).
CONSOLE_SETTINGS = """REGEDIT4

[HKEY_CURRENT_USER\\Console]
"MenuMask"=dword:00000008
"ScreenBufferSize"=dword:00190050
"WindowSize"=dword:00190050
"""
WINDOW_CELLS = (80, 25)


def run_quiet(argv, env, timeout=30):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout)


def wine_environment(display, prefix):
    """The environment of Wine programs on the display, in the prefix, with
    Wine's settings (wine.env) and a UTF-8 locale."""
    env = dict(os.environ)
    env.update(wine_settings())
    env.update({"DISPLAY": display, "WINEPREFIX": os.path.abspath(prefix), "LC_ALL": "C.UTF-8"})
    env.pop("WAYLAND_DISPLAY", None)
    return env


def prepare_prefix(runner, wineserver, prefix, env):
    """Makes the prefix once (kept for the next run) and gives it the console
    settings, which every console window reads when it opens."""
    create(runner, wineserver, dict(env, WINEPREFIX=os.path.abspath(prefix)))
    settings = os.path.join(prefix, "console-settings.reg")
    with open(settings, "w") as f:
        f.write(CONSOLE_SETTINGS.replace("\n", "\r\n"))
    imported = run_quiet(runner + ["reg", "import", windows_path(settings)], env)
    if imported.returncode != 0:
        raise AssertionError("reg import failed:\n" + imported.stdout.decode(errors="replace"))


def console_windows(xdotool, env):
    """The visible console windows (their title names cmd.exe), as X window ids."""
    found = subprocess.run([xdotool, "search", "--onlyvisible", "--name", "cmd.exe"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
    return found.stdout.decode().split()
