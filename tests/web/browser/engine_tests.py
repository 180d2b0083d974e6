#!/usr/bin/env python3
"""The page in three engines (Chromium, Firefox, WebKitGTK), on the hosts a
visitor meets: one table of engines x hosts, each row run through the same
checks: the exact field under a held Enter, Space clearing and bringing new
colours, Esc's line, no reload loop and a quiet console. And a new release
of the site put in place under a running tab: the reload and a new tab run
the new release, every file of it.

Run one row with: engine_tests.py Engines.test_firefox_isolated
(CTest runs each alone; --list names them).
"""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

from engines import CANVAS_BOX, ENGINES
from field_pictures import CANVAS_PIXELS, STAMP_PIXELS, picture_with_at_most_lit, revealed_field
from page_session import ENDED_STATUS, PATIENCE, PageSession, Server, artefact_dir, wait_for_state, wait_until

# How each host serves the site: the server's options, and how the page's
# address is reached.
HOSTS = {
    "isolated": dict(isolated=True),
    # The worker adds the headers after one reload.
    "worker": dict(isolated=False),
    # No headers, and the worker's file is refused: a browser may say so in
    # the console itself, in a line that names the host's answer.
    "refused": dict(isolated=False, without_worker=True, console=r"\b404\b"),
    # The unpacked site opened from its folder.
    "file": dict(file=True),
}

# engine, host, extra environment of the engine's processes, the build the
# page runs, loads of the page until it runs.
SHARED_MEMORY = {"JSC_useSharedArrayBuffer": "1"}
ROWS = (
    ("chromium", "isolated", None, "threads", 1),
    ("chromium", "worker", None, "threads", 2),
    ("chromium", "refused", None, "single", 1),
    ("chromium", "file", None, "single", 1),
    ("firefox", "isolated", None, "threads", 1),
    ("firefox", "worker", None, "threads", 2),
    ("firefox", "refused", None, "single", 1),
    ("firefox", "file", None, "single", 1),
    # WebKitGTK as shipped has no shared memory even on an isolated page,
    # the one the worker makes too.
    ("webkit", "isolated", None, "single", 1),
    ("webkit", "worker", None, "single", 2),
    ("webkit", "refused", None, "single", 1),
    ("webkit", "file", None, "single", 1),
    ("webkit", "isolated", SHARED_MEMORY, "threads", 1),
)


def row_name(engine, host, environment):
    return "%s_%s%s" % (engine, host, "_shared_memory" if environment else "")


def site_copy(test, source=None, without=()):
    """A copy of the site in a scratch folder, less the files named."""
    folder = tempfile.mkdtemp(prefix="ombrelquazit-site-")
    test.addCleanup(shutil.rmtree, folder)
    source = source or PageSession.default_site()
    for name in os.listdir(source):
        if name not in without:
            shutil.copy2(os.path.join(source, name), folder)
    return folder


class EngineSession:
    """The site served as a host serves it (or the folder itself) and open
    in one engine; a picture's file lands in the artefacts folder."""

    def __init__(self, name, engine, host, environment=None, site=None, server_options=None):
        self.name = name
        self.artefacts = artefact_dir()
        self.server = None
        self._scratch = tempfile.TemporaryDirectory(prefix="ombrelquazit-%s-" % engine)
        self.site = site or PageSession.default_site()
        self.server_log = os.path.join(self.artefacts, name + ".server.log")
        self.engine = None
        try:
            if HOSTS[host].get("file"):
                self.url = "file://" + os.path.join(self.site, "index.html")
            else:
                self.server = Server(self.site, HOSTS[host]["isolated"], "", self.server_log,
                                     **(server_options or {}))
                self.url = self.server.url
            self.engine = ENGINES[engine](self._scratch.name, os.path.join(self.artefacts, name + "." + engine + ".log"),
                                          environment)
            self.engine.open(self.url)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.engine is not None:
            self.engine.close()
            self.engine = None
        if self.server is not None:
            self.server.close()
            self.server = None
        self._scratch.cleanup()

    def evaluate(self, expression):
        return self.engine.evaluate(expression)

    def asked(self, expression):
        """The expression's value, or None if the engine could not answer
        (while a reload has the page between documents, say)."""
        try:
            return self.evaluate(expression)
        except Exception:  # noqa: BLE001 - any engine's error
            return None

    def state(self):
        return self.asked("document.documentElement.dataset.state")

    def status_text(self):
        return self.asked("(document.getElementById('status') || {}).textContent")

    def wait_for_state(self, wanted, timeout=PATIENCE):
        wait_for_state(self, wanted, timeout)

    def start(self):
        """Waits for the program to run in a page that has the focus."""
        self.wait_for_state("running")
        wait_until(lambda: self.asked("document.hasFocus()"), PATIENCE, "the page having the focus")

    def page_loads(self):
        """The page's loads, as the addresses (with any query) the server
        was asked for. The same address asked twice in a row is one load:
        WebKitGTK on two busy cores was seen to ask twice for the one
        navigation through the worker. (A page loaded again after it ran
        loses the mark the checks give it.)"""
        with open(self.server_log) as log:
            asked = [found.group(1) for found in map(re.compile(r'"GET (/(?:index\.html)?(?:\?\S*)?) HTTP').match,
                                                     log.read().splitlines()) if found]
        return [address for i, address in enumerate(asked) if i == 0 or asked[i - 1] != address]

    def key(self, name, down):
        self.engine.key(name, down)

    def screenshot(self, label):
        path = os.path.join(self.artefacts, "%s.%s.png" % (self.name, label))
        with open(path, "wb") as file:
            file.write(self.engine.picture())
        return path


class EngineTest(unittest.TestCase):
    def open_session(self, engine, host, environment=None, **options):
        name = self.id().split(".", 1)[1]
        session = EngineSession(name, engine, host, environment, **options)
        self.addCleanup(session.close)
        return session

    def field_after_enter(self, session, label):
        session.key("Enter", True)
        offsets = revealed_field(session, label)
        session.key("Enter", False)
        return offsets

    def check_the_program(self, session, build):
        """The program as a user steers it, in the build expected."""
        self.assertEqual(session.evaluate("document.documentElement.dataset.build"), build, "not the build expected")
        box = session.evaluate(CANVAS_BOX)
        self.assertEqual((box["width"], box["height"]), (640, 480), "the canvas's size in CSS pixels")

        # A second of Space sends the brush far off the cleared canvas, so
        # that the whole field comes from Enter, not from the brush's sweep.
        session.key("Space", True)
        time.sleep(1)
        session.key("Space", False)
        picture_with_at_most_lit(session, CANVAS_PIXELS // 100, "brush-away")
        before = self.field_after_enter(session, "enter")

        # Every frame restarts while Space is held: at most that frame's
        # stamp shows (a picture can mix two passes).
        session.key("Space", True)
        picture_with_at_most_lit(session, 4 * STAMP_PIXELS, "space-held")
        session.key("Space", False)
        after = self.field_after_enter(session, "after-space")
        self.assertNotEqual(after, before, "Space did not bring new colours")

        session.key("Escape", True)
        session.wait_for_state("ended")
        session.key("Escape", False)
        self.assertEqual(session.evaluate("document.documentElement.dataset.exitStatus"), "0")
        self.assertEqual(session.evaluate("document.body.innerText").strip(), ENDED_STATUS,
                         "the page shows more than the line that the program has ended")

    def run_row(self, engine, host, environment, build, loads):
        options = {}
        if HOSTS[host].get("without_worker"):
            options["site"] = site_copy(self, without=("service-worker.js",))
        session = self.open_session(engine, host, environment, **options)
        session.start()
        session.evaluate("document.seenByTheTest = true")  # a new document would not carry it
        if session.server is not None:
            self.assertEqual(len(session.page_loads()), loads, "not the loads expected: %s" % session.page_loads())
        self.check_the_program(session, build)
        time.sleep(0.5)  # a reload the ending set off would have begun
        self.assertTrue(session.evaluate("document.seenByTheTest === true"), "the page was loaded again")
        self.assertEqual(session.evaluate("location.search"), "", "the page's address changed")
        if session.server is not None:
            self.assertEqual(len(session.page_loads()), loads, "the page was loaded again: %s" % session.page_loads())
        expected = HOSTS[host].get("console")
        entries = [entry for entry in session.engine.console_entries()
                   if not (expected and re.search(expected, entry))]
        self.assertEqual(entries, [], "the console had warnings or errors")


class Engines(EngineTest):
    pass


# What each of the second release's files carries, and how the page shows
# that it runs it: a mark the program never reads, in every file.
RELEASE_MARKS = {
    "index.html": lambda text: text.replace(b"</head>", b'<meta name="release" content="2">\n</head>'),
    "page.css": lambda text: text + b":root { --release: 2; }\n",
}
SCRIPT_MARK = b"\n;(self.releaseOf = self.releaseOf || {})[%s] = 2;\n"
SHOWN_RELEASE = ("Object.assign({'index.html': (document.querySelector('meta[name=release]') || {}).content || 1,"
                 " 'page.css': getComputedStyle(document.documentElement).getPropertyValue('--release').trim() || 1},"
                 " self.releaseOf)")


def wasm_section(name, payload):
    """A custom section, which every engine skips over."""
    def leb128(value):
        out = bytearray()
        while True:
            byte, value = value & 0x7F, value >> 7
            out.append(byte | (0x80 if value else 0))
            if not value:
                return bytes(out)
    body = leb128(len(name)) + name + payload
    return b"\0" + leb128(len(body)) + body


def mark_release(folder):
    """Makes every file of the site in folder its second release."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        with open(path, "rb") as file:
            text = file.read()
        if name in RELEASE_MARKS:
            text = RELEASE_MARKS[name](text)
        elif name.endswith(".js"):
            text += SCRIPT_MARK % repr(name).encode()
        elif name.endswith(".wasm"):
            text += wasm_section(b"release", b"2")
        with open(path, "wb") as file:
            file.write(text)


class Release(EngineTest):
    """A new release put in place while a tab of the old one runs, on a host
    without the isolation headers that sends each file's Last-Modified and
    no Cache-Control: the browser may keep each file for a tenth of its
    age without asking. The reload, and then a new tab, must run the new
    release, every file of it: a mix of two builds would fail to start, or
    run the old program under a new page."""

    AGE = 24 * 3600  # the first release's files: a day old

    def files_fetched(self, session, since):
        """The files the server sent or confirmed, from its log line `since`
        on: name -> the statuses it answered."""
        with open(session.server_log) as log:
            lines = log.read().splitlines()[since:]
        fetched = {}
        for line in lines:
            found = re.match(r'"GET /([^ ?]*)\S* HTTP/[\d.]+" (\d+)', line)
            if found:
                fetched.setdefault(found.group(1) or "index.html", set()).add(found.group(2))
        return fetched

    def log_length(self, session):
        with open(session.server_log) as log:
            return len(log.read().splitlines())

    def wait_for_new_document(self, session):
        """Waits for a document that does not carry the old one's mark to run
        (asked in one question, so that both answers come from one document)."""
        wait_until(lambda: session.asked("!document.seenByTheTest && document.documentElement.dataset.state") ==
                   "running", PATIENCE, "the new document running")

    def assertRunsRelease(self, session, files, since, what):
        """The second release runs: the page shows the mark of each of its
        files that the page itself runs, and the host was asked for every
        file since its log line `since`."""
        shown = {name: str(mark) for name, mark in session.evaluate(SHOWN_RELEASE).items()}
        in_page = [name for name in files if not name.endswith((".wasm", ".worker.js"))]
        page = session.evaluate("[document.documentElement.dataset.build, location.href,"
                                " !!(navigator.serviceWorker && navigator.serviceWorker.controller)]")
        self.assertEqual(shown, {name: "2" for name in in_page},
                         "%s: a file of the wrong release (build, address, under the worker: %s)" % (what, page))
        # A file the browser kept without asking the host is the old one.
        # (The server's log may come a little after the page's answer.)
        def missed():
            fetched = self.files_fetched(session, since)
            return sorted(name for name in files if not fetched.get(name, set()) & {"200", "304"})

        try:
            wait_until(lambda: not missed(), PATIENCE, "every file asked of the host")
        except Exception:  # noqa: BLE001 - the message names the files
            self.fail("%s: files not asked of the host after the new release: %s" % (what, missed()))
        self.assertEqual(session.engine.console_entries(), [], "the console had warnings or errors")

    def run_release(self, engine, reload):
        site = site_copy(self)
        old = time.time() - self.AGE
        for name in os.listdir(site):
            os.utime(os.path.join(site, name), (old, old))
        second = site_copy(self, source=site)
        mark_release(second)

        session = self.open_session(engine, "worker", site=site, server_options=dict(cache_control=False))
        session.start()
        # The files the page took from the host, less the two the browser
        # fetches by its own rules: the worker's script, and the tab's icon.
        files = sorted(set(self.files_fetched(session, 0)) - {"service-worker.js", "icon.png"})
        self.assertIn("page.js", files)
        self.assertEqual(session.evaluate(SHOWN_RELEASE), {"index.html": 1, "page.css": 1})

        for name in os.listdir(second):
            shutil.copy2(os.path.join(second, name), site)  # now: a newer Last-Modified
            os.utime(os.path.join(site, name))
        if reload:
            since = self.log_length(session)
            session.evaluate("document.seenByTheTest = true")
            session.engine.reload()
            self.wait_for_new_document(session)
            self.assertRunsRelease(session, files, since, "the reload")

        since = self.log_length(session)
        session.engine.new_tab(session.url)
        session.wait_for_state("running")
        self.assertRunsRelease(session, files, since, "a new tab")


# A new tab after a reload finds the new files already fetched; a new tab
# straight after the release must ask for them itself, its page too.
for _engine in ENGINES:
    setattr(Release, "test_%s_reload_then_new_tab" % _engine,
            lambda self, engine=_engine: self.run_release(engine, reload=True))
    setattr(Release, "test_%s_new_tab" % _engine, lambda self, engine=_engine: self.run_release(engine, reload=False))


def _add_row(engine, host, environment, build, loads):
    def test(self):
        self.run_row(engine, host, environment, build, loads)

    test.__doc__ = "%s, %s host%s: the %s build" % (engine, host, " with shared memory" if environment else "", build)
    setattr(Engines, "test_" + row_name(engine, host, environment), test)


for _row in ROWS:
    _add_row(*_row)


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        tests = (t for case in (Engines, Release) for t in unittest.defaultTestLoader.loadTestsFromTestCase(case))
        print(";".join(t.id().split(".", 1)[1] for t in tests))
        sys.exit(0)
    unittest.main()
