"""Pictures of the canvas judged by the native oracle, web_field_check,
which computes the colour field with the painter's own code."""

import os
import subprocess
import time

from devtools import DevToolsTimeout
from page_session import PATIENCE

CANVAS_PIXELS = 640 * 480
# One stamp of the largest brush covers 6 x 6 pixels; a halfway position can
# add a row and a column.
STAMP_PIXELS = 7 * 7


def _field_check(*args):
    tool = os.environ.get("OMBRELQUAZIT_FIELD_CHECK")
    if not tool or not os.access(tool, os.X_OK):
        raise AssertionError("OMBRELQUAZIT_FIELD_CHECK must name the built web_field_check tool (got %r)" % tool)
    result = subprocess.run([tool, *args], capture_output=True, text=True, timeout=60)
    if result.returncode not in (0, 1):
        raise AssertionError("web_field_check %s failed: %s" % (" ".join(args), result.stderr.strip()))
    return result.returncode == 0, result.stdout.strip()


class Info:
    def __init__(self, path):
        _, text = _field_check("info", path)
        width, height, lit, corner = text.split()
        self.path = path
        self.width, self.height, self.lit = int(width), int(height), int(lit)
        self.corner = int(corner, 16)


def info(path):
    return Info(path)


def whole_field_offsets(path, save=True):
    """(offsets, None) if the picture is the whole field, else (None, why);
    on a mismatch the actual and expected pictures are saved beside it
    unless save is false."""
    ok, text = _field_check("whole", path, path[:-len(".png")] if save else "-")
    return (tuple(int(v) for v in text.split()), None) if ok else (None, text)


def lit_pixels_are_field(path, offsets):
    """(True, None) if every lit pixel is the field of offsets, else (False, why)."""
    ok, text = _field_check("lit", path, *map(str, offsets), path[:-len(".png")])
    return ok, (None if ok else text)


def revealed_field(session, label, timeout=PATIENCE):
    """Polls pictures until one is the whole field; returns its offsets.
    Raises, naming the last picture's first bad pixel, if none is."""
    deadline = time.monotonic() + timeout
    attempt = 0
    while True:
        attempt += 1
        path = session.screenshot("%s-%d" % (label, attempt % 2))
        last_try = time.monotonic() > deadline
        offsets, why = whole_field_offsets(path, save=last_try)
        if offsets:
            return offsets
        if last_try:
            raise DevToolsTimeout("%s: no picture of the whole field within %g s; the last: %s" % (label, timeout, why))
        time.sleep(0.02)


def picture_with_at_most_lit(session, most, label, timeout=PATIENCE):
    """The first picture with at most `most` pixels lit, as Info."""
    deadline = time.monotonic() + timeout
    attempt = 0
    while True:
        attempt += 1
        picture = info(session.screenshot("%s-%d" % (label, attempt % 2)))
        if picture.lit <= most:
            return picture
        if time.monotonic() > deadline:
            raise DevToolsTimeout("%s: no picture with at most %d pixels lit within %g s; the last had %d (%s)"
                                  % (label, most, timeout, picture.lit, picture.path))
        time.sleep(0.01)
