"""Wine's console window on an X display: the environment, a prefix of its
own made ready once, and the console windows open. Standard library only;
shared by the console-window test and scripts/screenshots.py.

    sys.path.insert(0, <tests/support>)
    from wine_console import wine_environment, prepare_prefix, console_windows
"""

import os
import shutil
import subprocess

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

READY_MARK = ".tamsel-prefix-ready"


def run_quiet(argv, env, timeout=30):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout)


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_environment(display, prefix):
    """The environment of Wine programs on the display, in the prefix: no
    debug output, and no offer to install Mono or Gecko."""
    env = dict(os.environ)
    env.update({"DISPLAY": display, "WINEPREFIX": os.path.abspath(prefix),
                "WINEARCH": "win32", "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8"})
    env.pop("WAYLAND_DISPLAY", None)
    return env


def prepare_prefix(runner, wineserver, prefix, env):
    """Makes the prefix once (kept for the next run) and gives it the console
    settings, which every console window reads when it opens."""
    if not os.path.exists(os.path.join(prefix, READY_MARK)):
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(prefix)
        boot = run_quiet(runner + ["wineboot", "-i"], env, timeout=300)
        if boot.returncode != 0:
            raise AssertionError("wineboot failed:\n" + boot.stdout.decode(errors="replace"))
        run_quiet([wineserver, "-w"], env, timeout=120)
        open(os.path.join(prefix, READY_MARK), "w").close()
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
