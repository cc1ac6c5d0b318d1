"""Takes the README's pictures: tamsel in xterm, typed into a shell as a
person would, and tamsel.exe in Wine's console window, started by the shell
from a batch file (a Return typed there would reach the program); each then
given two keys, a left and a right click, a wheel turn and a larger window.
And tamsel --detail in kitty, given Shift with a, Ctrl+Up and a click, each
record with where it came from.
Each runs on an Xvfb display of its own with openbox, driven with xdotool, and is taken
with ImageMagick's import. scripts/screenshots.sh builds the programs and
runs this.

    screenshots.py --tamsel PATH --exe PATH --prefix DIR --out DIR [--only xterm|wine|kitty]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from waiting import wait_until  # noqa: E402
from wine_console import console_windows, prepare_prefix, wine_environment  # noqa: E402
from x_display import end_group, start_window_manager, start_xvfb  # noqa: E402

TIMEOUT = 60.0
# Wine's console window is drawn by another process than the one reading:
# what an action gives shows up a moment later.
WINE_SETTLE = 1.0
ANY_SEQUENCE = re.compile(r"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|[=>78])")

# What each picture shows, after the Old Mode line: (xdotool action, lines it
# gives).
PRESSED, RELEASED = "Key event: key pressed", "Key event: key released"
ACTIONS = [
    (("type", "--delay", "120", "hi"), [PRESSED, RELEASED, PRESSED, RELEASED]),
    (("click", "1"), ["Mouse event: left button down", "Mouse event: button up"]),
    (("click", "3"), ["Mouse event: right button down", "Mouse event: button up"]),
    (("click", "4"), ["Mouse event: vertical mouse wheel"]),
]


class Display:
    """Xvfb, openbox and the processes started on them, ended together."""

    def __init__(self):
        self.started = []
        self.env = dict(os.environ)
        self.env.pop("WINDOWID", None)
        self.env["DISPLAY"] = start_xvfb(self.started, TIMEOUT)
        start_window_manager(self.started, self.env, TIMEOUT)

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              timeout=TIMEOUT).stdout.decode()

    def take(self, window, path):
        # The window with its frame, as a person sees it; no time stamps, so
        # the same picture makes the same file.
        subprocess.run(["import", "-frame", "-strip", "-window", window, "png:" + path], env=self.env,
                       check=True, timeout=TIMEOUT)
        print("%s: %d bytes" % (path, os.path.getsize(path)))

    def close(self):
        for process in reversed(self.started):
            end_group(process, 0)


def terminal_lines(log_path):
    try:
        with open(log_path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return []
    text = ANY_SEQUENCE.sub("", text).replace("\r", "")
    return [line for line in text.split("\n")[:-1] if line]


def take_xterm(tamsel, out):
    display = Display()
    scratch = tempfile.mkdtemp(prefix="tamsel-shot-")
    try:
        log = os.path.join(scratch, "xterm.log")
        # A plain shell, with tamsel found on the PATH as if installed.
        display.env["PATH"] = os.path.dirname(os.path.abspath(tamsel)) + os.pathsep + display.env["PATH"]
        display.env["PS1"] = "$ "
        display.start(["xterm", "-title", "xterm", "-geometry", "80x24+0+0", "-fa", "DejaVu Sans Mono", "-fs", "11",
                       "-l", "-lf", log, "-e", "sh"], cwd=scratch)
        window = display.xdotool("search", "--sync", "--onlyvisible", "--class", "xterm").split()[0]
        display.xdotool("windowactivate", "--sync", window)
        # The pointer rests over the window from the start: a move would be reported.
        display.xdotool("mousemove", "--window", window, 560, 300)
        wait_until(lambda: os.path.exists(log) and b"$ " in open(log, "rb").read(), TIMEOUT,
                   "the shell's prompt")
        display.xdotool("type", "--delay", "60", "tamsel")
        display.xdotool("key", "Return")
        wait_until(lambda: "Old Mode 0x00000007" in terminal_lines(log), TIMEOUT, "tamsel to start")
        wanted = terminal_lines(log)
        for action, lines in ACTIONS:
            display.xdotool(*action)
            wanted += lines
            wait_until(lambda: terminal_lines(log)[:len(wanted)] == wanted, TIMEOUT, repr(lines),
                       detail=lambda: "the terminal shows %r" % terminal_lines(log))
        geometry = display.xdotool("getwindowgeometry", window)
        width, height = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        display.xdotool("windowsize", window, width + 90, height + 57)
        wait_until(lambda: any(line.startswith("Console screen buffer is") for line in terminal_lines(log)),
                   TIMEOUT, "the resize")
        display.take(window, os.path.join(out, "tamsel-xterm.png"))
    finally:
        display.close()
        shutil.rmtree(scratch, True)


# The detail view in kitty: (xdotool action, the key and mouse lines it
# gives, as the default view has them).
KITTY_ACTIONS = [
    (("keydown", "shift"), [PRESSED]),
    (("key", "a"), [PRESSED, RELEASED]),
    (("keyup", "shift"), [RELEASED]),
    (("key", "ctrl+Up"), [PRESSED, PRESSED, RELEASED, RELEASED]),
    (("click", "1"), ["Mouse event: left button down", "Mouse event: button up"]),
]


def take_kitty(tamsel, out):
    display = Display()
    scratch = tempfile.mkdtemp(prefix="tamsel-shot-")
    try:
        report = os.path.join(scratch, "report")
        display.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            display.env[name] = os.path.join(scratch, name.lower())
            os.mkdir(display.env[name], 0o700)
        for name in ("WINDOWID", "KITTY_WINDOW_ID", "KITTY_PID", "TERM"):
            display.env.pop(name, None)
        # The report goes to the window and, for the waits, to a file.
        display.start(["kitty", "--config", "NONE", "-o", "linux_display_server=x11",
                       "-o", "shell_integration=disabled", "-o", "enable_audio_bell=no",
                       "-o", "confirm_os_window_close=0", "-o", "remember_window_size=no",
                       "-o", "font_size=8", "-o", "initial_window_width=182c",
                       "-o", "initial_window_height=16c", "--title", "kitty",
                       "sh", "-c", '"$0" --detail | tee report; sleep 600', os.path.abspath(tamsel)],
                      cwd=scratch)

        def shown():
            try:
                with open(report) as f:
                    return [line.split("  ")[0] for line in f.read().split("\n")
                            if line.startswith(("Key event", "Mouse event"))]
            except FileNotFoundError:
                return []
        wait_until(lambda: os.path.exists(report) and os.path.getsize(report) > 0, TIMEOUT, "tamsel to start")
        window = display.xdotool("search", "--sync", "--onlyvisible", "--class", "kitty").split()[0]
        display.xdotool("windowactivate", "--sync", window)
        # The keyboard flags are pushed once the terminal's answers are in.
        wait_until(lambda: open(report).read().count("\n") >= 2, TIMEOUT, "the granted mode")
        time.sleep(1.5)
        # The pointer comes to rest before the actions.
        display.xdotool("mousemove", "--window", window, 900, 200)
        time.sleep(0.5)
        wanted = [line for line in shown() if line != "Mouse event: mouse moved"]
        for action, lines in KITTY_ACTIONS:
            display.xdotool(*action)
            wanted += lines
            wait_until(lambda: [line for line in shown() if line != "Mouse event: mouse moved"] == wanted,
                       TIMEOUT, repr(lines), detail=lambda: "the report shows %r" % shown())
        time.sleep(0.5)
        display.take(window, os.path.join(out, "tamsel-kitty-detail.png"))
    finally:
        display.close()
        shutil.rmtree(scratch, True)


def running(program, prefix):
    """Whether a process in the Wine prefix runs the program: Wine gives a
    Windows program its command line as typed, so its first word may be the
    name without .exe."""
    mark = b"WINEPREFIX=" + os.path.abspath(prefix).encode()
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    first = f.read().split(b"\0")[0]
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environment = f.read().split(b"\0")
            except OSError:
                continue
            name = re.split(rb"[/\\]", first)[-1].lower()
            if name in (program, program + b".exe") and mark in environment:
                return True
    return False


def take_wine(exe, prefix, out):
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
    display = Display()
    env = wine_environment(display.env["DISPLAY"], prefix)
    display.env = env
    try:
        prepare_prefix(["wine"], wineserver, prefix, env)
        # Where a Windows user would keep it: C:\tamsel, the shell started there.
        folder = os.path.join(prefix, "drive_c", "tamsel")
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, "tamsel.exe")
        if os.path.exists(program):
            os.remove(program)
        # A Return typed to start the program would be read by it too: cmd
        # takes the line at the key's press, and the release stays in the
        # console's input for tamsel. So the shell starts it from a batch
        # file once the program is there, which this script puts there when
        # the window is ready. With echo on, cmd shows the command after its
        # prompt, as typed. cls: the window starts without cmd's banner.
        with open(os.path.join(folder, "begin.cmd"), "w", newline="\r\n") as f:
            f.write("@echo off\ncls\n:wait\nif not exist tamsel.exe goto wait\necho on\ntamsel\n")
        # The console keeps the pointer's moves over the window for the next
        # reader, so the pointer is where the window opens before it does.
        display.xdotool("mousemove", 500, 300)
        display.start(["wine", "wineconsole", "cmd", "/k", "begin.cmd"], cwd=folder)
        wait_until(lambda: console_windows("xdotool", env), TIMEOUT, "the console window")
        window = console_windows("xdotool", env)[0]
        time.sleep(WINE_SETTLE)
        # Whole at once, so that the shell never starts half a file.
        shutil.copy(exe, program + ".part")
        os.replace(program + ".part", program)
        wait_until(lambda: running(b"tamsel", prefix), TIMEOUT, "tamsel.exe to start")
        time.sleep(WINE_SETTLE)
        for action, _ in ACTIONS:
            display.xdotool(*action)
            time.sleep(WINE_SETTLE)
        geometry = display.xdotool("getwindowgeometry", window)
        width, height = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        display.xdotool("windowsize", window, width + 80, height + 64)
        time.sleep(WINE_SETTLE)
        display.take(window, os.path.join(out, "tamsel-wine-console.png"))
    finally:
        subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        display.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamsel", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--prefix", required=True, help="Wine prefix, made once and kept")
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", choices=("xterm", "wine", "kitty"))
    args = parser.parse_args()
    if args.only in (None, "xterm"):
        take_xterm(args.tamsel, args.out)
    if args.only in (None, "wine"):
        take_wine(args.exe, args.prefix, args.out)
    if args.only in (None, "kitty"):
        take_kitty(args.tamsel, args.out)


if __name__ == "__main__":
    main()
