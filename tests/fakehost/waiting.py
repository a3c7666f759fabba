"""Waiting for a state the program shows only outside its output (a lock, an open file)."""

import threading
import time


def until(predicate, timeout=10, what="the expected state"):
    """Returns once predicate() is true; checks every 10 ms."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} within {timeout} s")
        threading.Event().wait(0.01)
