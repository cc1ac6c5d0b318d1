"""A virtual X display of a test's own, a window manager on it, and the
ending of what a test started there. Standard library only.

    sys.path.insert(0, <tests/support>)
    from x_display import start_xvfb, start_window_manager, end_group
"""

import os
import signal
import subprocess
import time

from waiting import wait_until


def start_xvfb(started, timeout=20.0):
    """Starts Xvfb on a display it picks itself, in a process group of its
    own, adds it to the list started, and returns the display's name (":N")
    once the server has said it is ready."""
    read_end, write_end = os.pipe()
    try:
        started.append(subprocess.Popen(
            # -noreset: a server resets when its last client goes, and a
            # client that comes in that moment (the window manager, while a
            # test's xprop looks whether it is up) is refused.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-noreset",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
    finally:
        os.close(write_end)
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise AssertionError("Xvfb gave no display number")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise AssertionError("Xvfb ended before giving a display number")
            number += chunk
    finally:
        os.close(read_end)
    return ":" + number.decode().strip()


def end_group(process, grace=5.0):
    """Ends the process's group: SIGTERM, then SIGKILL for what is left after
    the grace (at once with no grace), and reaps the process."""
    if process.poll() is not None:
        return
    steps = ((signal.SIGTERM, grace),) if grace > 0 else ()
    for sig, wait in steps + ((signal.SIGKILL, 30.0),):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(wait)
            return
        except subprocess.TimeoutExpired:
            pass


def start_window_manager(started, env, timeout=20.0):
    """Starts openbox on the display of env, in a process group of its own,
    adds it to the list started, and returns once it manages windows (the
    root window names its check window), so that xdotool can activate,
    move and resize them."""
    openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    started.append(openbox)

    def managing():
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=timeout)
        return b"window id" in check.stdout
    wait_until(managing, timeout, "the window manager", give_up=lambda: openbox.poll() is not None,
               detail=lambda: "openbox's status: %r" % openbox.poll())
