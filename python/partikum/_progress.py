"""Progress bars of long runs: tqdm's when it is installed, else a line of text."""

import sys
import time


class _TextBar:
    """A bar of text on standard error, redrawn at most ten times a second."""

    WIDTH = 30

    def __init__(self, total, what, stream=None):
        self.total, self.what = max(total, 1), what
        self.stream = stream or sys.stderr
        self.start = self.last = time.monotonic()
        self.done = 0

    def update(self, done):
        self.done = done
        now = time.monotonic()
        if now - self.last >= 0.1 or done >= self.total:
            self.last = now
            self._draw(now)

    def _draw(self, now):
        part = min(self.done / self.total, 1.0)
        full = int(part * self.WIDTH)
        elapsed = now - self.start
        left = elapsed / part - elapsed if part > 0 else 0
        self.stream.write(
            f"\r{self.what} [{'#' * full}{'.' * (self.WIDTH - full)}] {self.done}/{self.total} frames, "
            f"{elapsed:.0f} s, {left:.0f} s left "
        )
        self.stream.flush()

    def close(self):
        if self.last != time.monotonic() and self.done < self.total:
            self._draw(time.monotonic())  # a run stopped early shows where
        self.stream.write("\n")
        self.stream.flush()


class _TqdmBar:
    def __init__(self, total, what):
        from tqdm.auto import tqdm

        self.bar = tqdm(total=total, desc=what, unit="frame")
        self.done = 0

    def update(self, done):
        self.bar.update(done - self.done)
        self.done = done

    def close(self):
        self.bar.close()


def bar_for(total, what):
    """A bar with update(frames done) and close()."""
    try:
        return _TqdmBar(total, what)
    except ImportError:
        return _TextBar(total, what)
