"""Deadlines of the black-box tests. A deadline bounds how long a test waits for what must
happen; the tests assert on order and content, never on how fast it came. Every deadline is
scaled by one factor from the environment, AMP_DEADLINE_FACTOR (default 3: a busy 2-core
machine running the sanitized build); scripts/test --tsan raises it for the slower build."""
import os

FACTOR = float(os.environ.get("AMP_DEADLINE_FACTOR") or 3)


def scaled(seconds):
    return seconds * FACTOR
