"""The one wait of the Python tests: a condition polled until it holds, for at
most a given time. Standard library only."""

import time

DEFAULT_TIMEOUT = 10.0


class Timeout(AssertionError):
    pass


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, what="condition", step=None, give_up=None,
               detail=None):
    """Returns predicate()'s first true value.

    Between two looks, step(seconds left) runs (reading what a program
    writes, say); without it the wait sleeps a little. give_up() true ends
    the wait early, after one last look: the program the wait is for has
    ended, for example. Past timeout, or on giving up, raises Timeout naming
    what, followed by detail() where given."""
    deadline = time.monotonic() + timeout
    while True:
        gave_up = give_up is not None and give_up()
        value = predicate()
        if value:
            return value
        left = deadline - time.monotonic()
        if gave_up or left <= 0:
            message = "%s waiting for %s" % ("gave up" if gave_up else "timed out", what)
            if detail is not None:
                message += "; " + detail()
            raise Timeout(message)
        if step is not None:
            step(left)
        else:
            time.sleep(min(left, 0.01))
