#!/usr/bin/env python3
"""The site in headless Chromium, as a user meets it: the page, its canvas's
pixels against the painter's own colour field, the keys and the focus, the
end by Esc, a host without the isolation headers and the service worker
that adds them, small windows, scripts off, a quiet console.

Each test serves the site, starts its own browser and opens the page.
Run one with: browser_tests.py Page.test_title (CTest runs each alone).
"""

import os
import shutil
import tempfile
import time
import unittest

from field_pictures import (CANVAS_PIXELS, STAMP_PIXELS, info, lit_pixels_are_field, picture_with_at_most_lit,
                            revealed_field, whole_field_offsets)
from page_session import CANNOT_OPEN, CAPTION, ENDED_STATUS, KEYS, PATIENCE, PageSession, wait_until

# The folder a static host gives the site, for the tests that depend on it.
SUB_PATH = "ombrelquazit"


class BrowserTest(unittest.TestCase):
    def open_page(self, **options):
        session = PageSession(self.id().split(".", 1)[1], **options)
        self.addCleanup(session.close)
        return session

    def start_page(self, **options):
        session = self.open_page(**options)
        session.start()
        return session

    def end_with_escape(self, session):
        """Esc ends the program with status 0 and a quiet console."""
        session.page.key("Escape", True)
        session.wait_for_state("ended")
        session.page.key("Escape", False)
        self.assertEqual(session.page.evaluate("document.documentElement.dataset.exitStatus"), "0")
        self.assertEqual(session.console_entries(), [], "the console had warnings or errors")

    def assertFieldLit(self, path, offsets):
        ok, why = lit_pixels_are_field(path, offsets)
        self.assertTrue(ok, why)


class Page(BrowserTest):
    def test_title(self):
        session = self.start_page()
        self.assertEqual(session.page.evaluate("document.title"), CAPTION)
        self.end_with_escape(session)

    def test_canvas_size_and_place(self):
        session = self.start_page()
        canvases = session.page.evaluate(
            "Array.from(document.querySelectorAll('canvas'), c => ({id: c.id, width: c.width, height: c.height,"
            " rendering: getComputedStyle(c).imageRendering}))")
        self.assertEqual(canvases, [{"id": "canvas", "width": 640, "height": 480, "rendering": "pixelated"}],
                         "one 640 x 480 canvas, scaled without smoothing")
        box = session.canvas_box()
        self.assertEqual((box["width"], box["height"]), (640, 480), "the canvas's size in CSS pixels")
        self.assertEqual(box["x"], (1024 - 640) / 2, "the canvas is centred on a 1024-pixel-wide page")
        picture = info(session.screenshot("size"))
        self.assertEqual((picture.width, picture.height), (640, 480), "screen pixels at device scale 1")
        self.assertEqual(session.page.evaluate("getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)")
        keys = session.page.evaluate("document.getElementById('keys').textContent")
        for name in ("Space", "Enter", "Esc"):
            self.assertIn(name, keys, "the line below the canvas names the keys")
        self.end_with_escape(session)

    def test_the_canvas_is_named_as_a_picture_of_the_field(self):
        session = self.start_page()
        document = session.page.call("DOM.getDocument")["root"]["nodeId"]
        canvas = session.page.call("DOM.querySelector", {"nodeId": document, "selector": "canvas"})["nodeId"]
        node = session.page.call("Accessibility.getPartialAXTree", {"nodeId": canvas, "fetchRelatives": False})
        node = node["nodes"][0]
        self.assertEqual(node["role"]["value"], "image", "the canvas is announced as a picture")
        name = node.get("name", {}).get("value", "")
        for words in ("brush", "colour field"):
            self.assertIn(words, name, "the canvas's accessible name says what it shows")
        self.end_with_escape(session)

    def test_without_javascript_one_line_says_the_page_needs_it(self):
        session = self.open_page(scripts=False)
        text = session.visible_text()
        self.assertTrue(text.startswith(CANNOT_OPEN), "not the one line of a page that cannot start: %r" % text)
        self.assertIn("JavaScript", text)
        self.assertNotIn("\n", text, "the page shows more than one line")
        box = session.canvas_box()
        self.assertEqual((box["width"], box["height"]), (0, 0), "a canvas no program will draw on is shown")


class Window(BrowserTest):
    # A window smaller than the canvas scrolls to every part of it, whose
    # pixels are still exactly the field; one that is larger centres it.
    def test_a_window_smaller_than_the_canvas_scrolls_to_all_of_it(self):
        for width, height in ((500, 400), (500, 768), (1024, 400)):
            with self.subTest(viewport=(width, height)):
                session = self.start_page(viewport=(width, height))
                box = session.canvas_box()
                extent = session.page.evaluate(
                    "({width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight})")
                self.assertGreaterEqual(box["x"], 0, "the canvas's left edge is beyond the page's left")
                self.assertGreaterEqual(box["y"], 0, "the canvas's top edge is beyond the page's top")
                self.assertGreaterEqual(extent["width"], box["x"] + 640, "scrolling stops short of the right edge")
                self.assertGreaterEqual(extent["height"], box["y"] + 480, "scrolling stops short of the bottom edge")
                shown = session.page.evaluate(  # the window less any scroll bars
                    "({width: document.documentElement.clientWidth, height: document.documentElement.clientHeight})")
                if shown["width"] > 640:
                    self.assertEqual(box["x"], (shown["width"] - 640) / 2, "a canvas that fits across is centred")
                # Scrolled as far as it takes to bring the far corner into view.
                far = (box["x"] + 640 - shown["width"], box["y"] + 480 - shown["height"])
                session.page.evaluate("scrollTo(%g, %g)" % far)
                corner = session.page.evaluate(
                    "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                    " return [r.right, r.bottom]; })()")
                self.assertLessEqual(corner[0], shown["width"], "the right edge cannot be scrolled into view")
                self.assertLessEqual(corner[1], shown["height"], "the bottom edge cannot be scrolled into view")
                session.page.key("Enter", True)
                revealed_field(session, "%dx%d" % (width, height))
                session.page.key("Enter", False)
                self.end_with_escape(session)
                session.close()


class Field(BrowserTest):
    @staticmethod
    def lit_corner(session):
        """The picture, if the brush's first stamp, at the corner, shows in it."""
        picture = info(session.screenshot("first"))
        return picture if picture.corner != 0 else None

    # The frame loop has no pause, so by the first picture the brush has long
    # left the corner, and a brush of three pixels a side or more has reached
    # every pixel within about a million frames, a few hundredths of a second:
    # whether any of the canvas is still dark then is the luck of the first
    # pattern's draw. What can be checked is that the corner's first stamp is
    # lit and that everything lit is the field of the pattern that a held
    # Enter then reveals.
    def test_black_at_start_then_the_brush_reveals_the_field(self):
        session = self.start_page()
        first = wait_until(lambda: self.lit_corner(session), PATIENCE, "a picture with the corner lit")
        time.sleep(3)  # millions of frames
        swept = info(session.screenshot("swept"))
        self.assertGreaterEqual(swept.lit, first.lit, "the brush's path was erased without a restart")
        self.assertGreater(swept.lit, CANVAS_PIXELS // 4, "the brush has not swept the canvas")

        session.page.key("Enter", True)
        offsets = revealed_field(session, "revealed")
        session.page.key("Enter", False)
        self.assertFieldLit(first.path, offsets)
        self.assertFieldLit(swept.path, offsets)
        self.end_with_escape(session)

    @staticmethod
    def send_the_brush_away(session):
        """A long hold of Space: every restart sends the brush back to the
        corner but keeps its speed, which steering adds to in every frame, so
        after a second of restarts the brush moves hundreds of pixels a frame
        and swings mostly far off the cleared canvas, which then stays dark
        for seconds but for a stamp at each crossing. A field shown after it
        comes from Enter, not from the brush's own sweep, which covers the
        canvas within seconds."""
        session.page.key("Space", True)
        time.sleep(1)
        session.page.key("Space", False)
        picture_with_at_most_lit(session, CANVAS_PIXELS // 100, "brush-away")

    def test_held_enter_shows_the_whole_field_which_stays(self):
        for key in ("Enter", "NumpadEnter"):
            with self.subTest(key=key):
                session = self.start_page()
                self.send_the_brush_away(session)
                session.page.key(key, True)
                offsets = revealed_field(session, key + "-held")
                session.page.key(key, False)
                time.sleep(0.2)
                after, why = whole_field_offsets(session.screenshot(key + "-released"))
                self.assertEqual(after, offsets, "the field did not stay after %s went up: %s" % (key, why))
                self.end_with_escape(session)
                session.close()

    # A key down that belongs to an input method's composition: one Chromium
    # marks with key code 229, and one marked isComposing (sent by script,
    # as the DevTools protocol cannot set it).
    COMPOSING = (
        ("keyCode 229", lambda session, down: session.page.call(
            "Input.dispatchKeyEvent", dict(KEYS["Enter"], type="keyDown" if down else "keyUp",
                                           windowsVirtualKeyCode=229))),
        ("isComposing", lambda session, down: session.page.evaluate(
            "window.dispatchEvent(new KeyboardEvent(%r, {code: 'Enter', key: 'Enter', isComposing: true}))"
            % ("keydown" if down else "keyup"))),
    )

    def test_an_enter_an_input_method_is_composing_paints_nothing(self):
        session = self.start_page()
        for name, press in self.COMPOSING:
            with self.subTest(composing=name):
                self.send_the_brush_away(session)
                press(session, True)
                try:
                    deadline = time.monotonic() + 0.5
                    while time.monotonic() < deadline:
                        picture = info(session.screenshot("composing"))
                        self.assertLessEqual(picture.lit, CANVAS_PIXELS // 100,
                                             "a composing Enter painted the field (%s)" % picture.path)
                finally:
                    press(session, False)
        # The same page paints at a plain Enter, so the pictures above could
        # have shown a paint.
        session.page.key("Enter", True)
        revealed_field(session, "plain-enter")
        session.page.key("Enter", False)
        self.end_with_escape(session)

    def test_space_clears_while_held_and_brings_new_colours(self):
        session = self.start_page()
        session.page.key("Enter", True)
        before = revealed_field(session, "before-space")
        session.page.key("Enter", False)

        # Every frame restarts while Space is held: the field is gone, and a
        # cleared canvas shows at most the stamp of that frame (a picture can
        # mix two passes).
        session.page.key("Space", True)
        picture_with_at_most_lit(session, 4 * STAMP_PIXELS, "space-held")
        session.page.key("Space", False)

        # Once a held Enter shows a whole field, restarts have stopped.
        # (Two patterns' offsets coincide once in 16 million.)
        session.page.key("Enter", True)
        after = revealed_field(session, "after-space")
        session.page.key("Enter", False)
        self.assertNotEqual(after, before, "Space did not bring new colours")
        self.end_with_escape(session)


class Focus(BrowserTest):
    # A key cannot be sent to a page that stays unfocused (the browser gives
    # it the focus first), so keys go to the tab that has the focus, as a
    # keyboard's would.
    def test_keys_typed_into_another_tab_are_not_seen(self):
        session = self.start_page()
        time.sleep(0.3)
        before = info(session.screenshot("before-blur"))
        other = session.blur()
        for key in ("Space", "Escape", "Enter"):
            other.key(key, True)
        time.sleep(0.3)  # thirty passes' worth, though a hidden page's passes run once a second
        for key in ("Space", "Escape", "Enter"):
            other.key(key, False)
        self.assertFalse(session.has_focus())
        self.assertEqual(session.state(), "running", "Esc typed into another tab ended the program")
        session.come_back()
        after = info(session.screenshot("after-blur"))
        self.assertGreaterEqual(after.lit, before.lit, "Space typed into another tab cleared the canvas")
        self.end_with_escape(session)

    # Enter held while the focus leaves and comes back: the page never sees
    # it go up, and the keyboard's repeats arrive as if it had just been
    # pressed. It must not paint until it is pressed again.
    def test_a_key_held_across_the_focus_change_does_not_count(self):
        session = self.start_page()
        session.page.key("Enter", True)
        before = revealed_field(session, "enter-held")
        session.blur()
        session.come_back()

        # While Space clears every frame, an Enter still counted would paint
        # the whole field again after each clear.
        session.page.key("Enter", True, repeat=True)
        session.page.key("Space", True)
        deadline = time.monotonic() + PATIENCE
        cleared = None
        while cleared is None and time.monotonic() < deadline:
            session.page.key("Enter", True, repeat=True)
            picture = info(session.screenshot("repeats"))
            if picture.lit <= 4 * STAMP_PIXELS:
                cleared = picture
        session.page.key("Space", False)
        self.assertIsNotNone(cleared, "Enter held from before the focus change still painted the field; the last "
                             "picture had %d pixels lit" % picture.lit)

        session.page.key("Enter", False)
        session.page.key("Enter", True)
        after = revealed_field(session, "enter-again")
        session.page.key("Enter", False)
        self.assertNotEqual(after, before, "Space did not bring new colours")
        self.end_with_escape(session)


class Ending(BrowserTest):
    def test_escape_ends_with_status_0_and_the_canvas_gone(self):
        session = self.start_page()
        session.page.key("Escape", True)
        session.wait_for_state("ended")
        session.page.key("Escape", False)
        self.assertEqual(session.page.evaluate("document.documentElement.dataset.exitStatus"), "0")
        self.assertEqual(session.status_text(), ENDED_STATUS)
        self.assertEqual(session.page.evaluate("document.querySelectorAll('canvas').length"), 0,
                         "the canvas is still on the page")
        self.assertEqual(session.visible_text(), ENDED_STATUS, "the keys are still named after the end")

    def test_a_normal_run_keeps_the_console_quiet(self):
        session = self.start_page()
        for key in ("Enter", "NumpadEnter", "Space"):
            session.page.tap(key)
        session.blur()
        session.come_back()
        wait_until(lambda: session.state() == "running", PATIENCE, "the program still running")
        session.page.key("Escape", True)
        session.wait_for_state("ended")
        session.page.key("Escape", False)
        time.sleep(0.3)  # what the runtime prints as it exits
        self.assertEqual(session.console_entries(), [])


class Hosting(BrowserTest):
    # A static host in a folder of its own that sends neither header: the
    # site's service worker adds them, after the one reload that puts the
    # page under the worker.
    def test_without_the_headers_the_worker_isolates_the_page_after_one_reload(self):
        session = self.open_page(isolated=False, under=SUB_PATH)
        session.start()
        self.assertEqual(session.loads(), 2, "not one reload")
        self.assertTrue(session.page.evaluate("crossOriginIsolated"))
        self.assertTrue(session.page.evaluate("!!navigator.serviceWorker.controller"), "the worker serves the page")
        self.assertEqual(session.page.evaluate("location.href"), session.server.url, "the page's address changed")
        Field.send_the_brush_away(session)
        session.page.key("Enter", True)
        revealed_field(session, "under-worker")
        session.page.key("Enter", False)
        self.assertEqual(session.loads(), 2, "the page reloaded while it ran")
        self.end_with_escape(session)

        # A reload that passes the worker by (as Shift with reload does)
        # brings the page without the headers again: it gets its one reload.
        session.page.call("Page.reload", {"ignoreCache": True})
        wait_until(lambda: session.loads() > 2, PATIENCE, "the reload that passes the worker by")
        session.start()
        self.assertEqual(session.loads(), 4, "not one reload after the one that passed the worker by")
        self.end_with_escape(session)

    def site_with_worker(self, worker):
        """A copy of the site whose service worker is this text, or which has
        none if it is None."""
        site = tempfile.mkdtemp(prefix="ombrelquazit-site-")
        self.addCleanup(shutil.rmtree, site)
        source = PageSession.default_site()
        for name in os.listdir(source):
            if name != "service-worker.js":
                shutil.copy(os.path.join(source, name), site)
        if worker is not None:
            with open(os.path.join(site, "service-worker.js"), "w") as file:
                file.write(worker)
        return site

    # Where the worker cannot help, the page runs the single-thread build, at
    # once or after the one reload, and then stays put; a reload the user
    # asks for then gets at most its own one reload.
    def test_where_the_worker_cannot_help_the_single_build_runs_with_no_second_reload(self):
        bypass = [("Network.enable", {}), ("Network.setBypassServiceWorker", {"bypass": True})]
        no_workers = [("Page.addScriptToEvaluateOnNewDocument", {"source": "delete Navigator.prototype.serviceWorker"})]
        # A worker at the site's folder that serves the files as they come,
        # as one an earlier site there left behind might.
        plain_worker = "self.addEventListener('fetch', event => event.respondWith(fetch(event.request)));\n"
        page_file = "file://" + os.path.join(PageSession.default_site(), "index.html")
        cases = (
            # what, options, loads when running, loads when running after the user's reload
            ("the worker's file is missing", lambda: dict(site=self.site_with_worker(None)), 1, 2),
            ("service workers are not offered", lambda: dict(before_load=no_workers), 1, 2),
            ("the worker's fetches are bypassed", lambda: dict(before_load=bypass), 2, 4),
            ("a worker serves the page without the headers", lambda: dict(site=self.site_with_worker(plain_worker)),
             2, 3),
            ("the page is a file", lambda: dict(address=page_file), 1, 2),
        )
        for what, options, loads, loads_after_reload in cases:
            with self.subTest(what):
                session = self.open_page(isolated=False, under=SUB_PATH, **options())
                self.assertRunsSingleAndStays(session, loads)
                session.page.call("Page.reload")
                wait_until(lambda: session.loads() > loads, PATIENCE, "the user's reload")
                self.assertRunsSingleAndStays(session, loads_after_reload)
                session.close()

    # An isolated page in a browser with shared memory but without
    # WebAssembly SIMD, which the build with threads is compiled for.
    def test_without_webassembly_simd_the_single_build_runs(self):
        no_simd = [("Page.addScriptToEvaluateOnNewDocument",
                    {"source": "WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(253)"})]
        session = self.open_page(isolated=True, before_load=no_simd)
        self.assertRunsSingleAndStays(session, 1)

    def assertRunsSingleAndStays(self, session, loads):
        """The single-thread build soon, and after it no further reload:
        the page still runs it after `loads` loads."""
        started = time.monotonic()
        session.wait_for_state("running")
        self.assertLess(time.monotonic() - started, 5, "the page took long to start")
        self.assertEqual(session.page.evaluate("document.documentElement.dataset.build"), "single")
        time.sleep(1)
        self.assertEqual(session.state(), "running")
        self.assertEqual(session.loads(), loads, "not the loads expected")
        self.assertEqual(session.page.evaluate("location.search"), "", "the page's address changed")


if __name__ == "__main__":
    unittest.main()
