"""The files a script in a terminal window writes for a test to read.

The shell creates a file before anything is written into it, so a test that
polls for a file can find it empty or half written. Every file these scripts
write ends with a newline: a file counts as written once it does."""


def read_written(path):
    """The file's text once it is whole (ends with a newline), else None."""
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return None
    return text if text.endswith("\n") else None


def whole_lines(path):
    """The lines of a file that is still being written, the last one only
    once it has its newline."""
    try:
        with open(path) as f:
            return f.read().split("\n")[:-1]
    except FileNotFoundError:
        return []
