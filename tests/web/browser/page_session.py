"""The site served by scripts/serve-web and opened in headless Chromium: the
page's state, its keys, its focus and its canvas's pixels.

Everything waits with a deadline; a wait that runs out raises, so a test
that depends on it fails.
"""

import base64
import os
import select
import signal
import subprocess
import tempfile
import time

from devtools import Browser, DevToolsError, DevToolsTimeout

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SERVE_WEB = os.path.join(REPOSITORY, "scripts", "serve-web")

CAPTION = 'Morvek Sablethorn "Ombrelquazit"'
ENDED_STATUS = "The program has ended with exit status 0."
CANNOT_OPEN = "ombrelquazit: cannot open the window: "

# Generous enough for a loaded machine; the site starts in well under a second.
PATIENCE = 10.0

# The keys as a keyboard sends them: physical code, the key it types, the
# Windows key code Chromium wants, where it lies, the text it types.
KEYS = {
    "Escape": dict(code="Escape", key="Escape", windowsVirtualKeyCode=27),
    "Enter": dict(code="Enter", key="Enter", windowsVirtualKeyCode=13, text="\r"),
    "NumpadEnter": dict(code="NumpadEnter", key="Enter", windowsVirtualKeyCode=13, location=3, text="\r"),
    "Space": dict(code="Space", key=" ", windowsVirtualKeyCode=32, text=" "),
}

# How long a key stays down when tapped: several 10 ms keyboard samples.
TAP_HOLD = 0.15


def artefact_dir():
    path = os.environ.get("OMBRELQUAZIT_ARTEFACTS") or os.path.join(tempfile.gettempdir(), "ombrelquazit-web")
    os.makedirs(path, exist_ok=True)
    return path


def wait_until(condition, timeout, what, interval=0.02):
    """condition()'s first true value; raises if none comes within timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise DevToolsTimeout("%s: not within %g s" % (what, timeout))
        time.sleep(interval)


def wait_for_state(session, wanted, timeout=PATIENCE):
    """Waits for session.state() to be wanted; fails naming the state it
    stayed in and the page's status line."""
    last = []

    def reached():
        last[:] = [session.state()]
        return last[0] == wanted

    try:
        wait_until(reached, timeout, "page state %r" % wanted)
    except DevToolsTimeout as timeout_error:
        raise AssertionError("%s; the state stayed %r, status %r" % (timeout_error, last[0] if last else None,
                                                                     session.status_text())) from None


class Server:
    """scripts/serve-web on a free port."""

    def __init__(self, site, isolated=True, under="", log_path=os.devnull, cache_control=True):
        command = [SERVE_WEB, "--port", "0", "--under", under, site]
        if not isolated:
            command.insert(1, "--without-isolation")
        if not cache_control:
            command.insert(1, "--without-cache-control")
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self._log, start_new_session=True)
        ready, _, _ = select.select([self.process.stdout], [], [], PATIENCE)
        line = self.process.stdout.readline().decode() if ready else ""
        if "http://" not in line:
            self.close()
            raise DevToolsTimeout("serve-web printed no address within %g s (got %r)" % (PATIENCE, line))
        self.url = line[line.index("http://"):].split()[0]

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=5)
        self.process.stdout.close()
        self._log.close()


class Tab:
    """One page target, attached in flat mode."""

    def __init__(self, browser, target_id):
        self.browser = browser
        self.target_id = target_id
        self.session = browser.call("Target.attachToTarget", {"targetId": target_id, "flatten": True})["sessionId"]

    def call(self, method, params=None, timeout=10):
        return self.browser.call(method, params, session=self.session, timeout=timeout)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise AssertionError("%s threw: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def key(self, name, down, repeat=False):
        params = dict(KEYS[name], type="keyDown" if down else "keyUp")
        if not down:
            params.pop("text", None)
        if repeat:
            params["autoRepeat"] = True
        self.call("Input.dispatchKeyEvent", params)

    def tap(self, name, hold=TAP_HOLD):
        self.key(name, True)
        time.sleep(hold)
        self.key(name, False)


class PageSession:
    """A server, a browser and the site open in its first tab. A context
    manager: closes everything on exit.

    isolated: served with the cross-origin isolation headers; under: the
    folder the server puts the site in; address: what the tab opens, if not
    the server's address (a file:// one); viewport: the window's size in CSS
    pixels; scripts: JavaScript on; before_load: DevTools calls made on the
    tab before it opens the page."""

    def __init__(self, name, site=None, isolated=True, under="", address=None, viewport=(1024, 768), scripts=True,
                 before_load=()):
        self.name = name
        self._closed = False
        self.artefacts = artefact_dir()
        for old in os.listdir(self.artefacts):
            if old.startswith(name + "."):
                os.remove(os.path.join(self.artefacts, old))
        site = site or self.default_site()
        self._scratch = tempfile.TemporaryDirectory(prefix="ombrelquazit-browser-")
        self.site = site
        self.server = Server(site, isolated, under, os.path.join(self.artefacts, name + ".server.log"))
        try:
            self.browser = Browser(os.path.join(self._scratch.name, "profile"),
                                   os.path.join(self.artefacts, name + ".chromium.log"))
            first = wait_until(self._page_target, PATIENCE, "the browser's first tab")
            self.page = Tab(self.browser, first)
            for domain in ("Page", "Runtime", "Log"):
                self.page.call(domain + ".enable")
            self.page.call("Emulation.setDeviceMetricsOverride",
                           {"width": viewport[0], "height": viewport[1], "deviceScaleFactor": 1, "mobile": False})
            if not scripts:
                self.page.call("Emulation.setScriptExecutionDisabled", {"value": True})
            for method, params in before_load:
                self.page.call(method, params)
            self.page.call("Page.navigate", {"url": address or self.server.url})
            # Until the page has loaded, questions may reach about:blank's
            # context as it is torn down.
            self.browser.wait_for_event(
                lambda e: e.get("sessionId") == self.page.session and e["method"] == "Page.loadEventFired",
                PATIENCE, "the page's load event")
        except BaseException:
            self.close()
            raise

    @staticmethod
    def default_site():
        return os.environ.get("OMBRELQUAZIT_SITE") or os.path.join(REPOSITORY, "build", "web", "site")

    def _page_target(self):
        targets = self.browser.call("Target.getTargets")["targetInfos"]
        pages = [t["targetId"] for t in targets if t["type"] == "page"]
        return pages[0] if pages else None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self._closed:
            return
        self._closed = True
        if hasattr(self, "browser"):
            self.browser.close()
        self.server.close()
        self._scratch.cleanup()

    # The page's own record of the program.
    def state(self):
        """The page's state; None while a reload has the page between documents."""
        try:
            return self.page.evaluate("document.documentElement.dataset.state")
        except (DevToolsError, AssertionError):
            return None

    def loads(self):
        """How many times the tab has navigated to a page: 1, and 1 more for each reload."""
        return len([e for e in self.browser.events_of(self.page.session, {"Page.frameNavigated"})
                    if "parentId" not in e["params"]["frame"]])

    def visible_text(self):
        """The page's text as shown: hidden parts left out."""
        return self.page.evaluate("document.body.innerText").strip()

    def wait_for_state(self, wanted, timeout=PATIENCE):
        wait_for_state(self, wanted, timeout)

    def start(self):
        """Waits for the program to run, with the page the active, focused one."""
        self.wait_for_state("running")
        self.page.call("Page.bringToFront")
        wait_until(self.has_focus, PATIENCE, "the page getting the focus")

    def status_text(self):
        return self.page.evaluate("(document.getElementById('status') || {}).textContent")

    # Focus: a second tab made active takes it; activating the page again
    # gives it back.
    def has_focus(self):
        return self.page.evaluate("document.hasFocus()")

    def blur(self):
        """Opens a second tab and makes it the active one; returns it."""
        other = self.browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.browser.call("Target.activateTarget", {"targetId": other})
        wait_until(lambda: not self.has_focus(), PATIENCE, "the page losing the focus to a second tab")
        return Tab(self.browser, other)

    def come_back(self):
        self.browser.call("Target.activateTarget", {"targetId": self.page.target_id})
        self.page.call("Page.bringToFront")
        wait_until(self.has_focus, PATIENCE, "the page getting the focus back")

    # Pixels.
    def canvas_box(self):
        """The canvas's place on the page (not in the window), or None."""
        return self.page.evaluate(
            "(() => { const c = document.getElementById('canvas'); if (!c) return null;"
            " const r = c.getBoundingClientRect();"
            " return {x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height}; })()")

    def screenshot(self, label):
        """The canvas as shown, one screen pixel per canvas pixel, as a PNG
        file in the artefacts folder; returns its path. A canvas larger than
        the window is taken whole, parts out of view too."""
        box = self.canvas_box()
        if box is None:
            raise AssertionError("no canvas on the page to take a picture of")
        clip = dict(box, scale=1)
        shown = self.page.evaluate("({width: innerWidth, height: innerHeight})")
        whole = box["width"] <= shown["width"] and box["height"] <= shown["height"]
        data = self.page.call("Page.captureScreenshot",
                              {"format": "png", "clip": clip, "captureBeyondViewport": not whole})["data"]
        path = os.path.join(self.artefacts, "%s.%s.png" % (self.name, label))
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))
        return path

    # What the page printed.
    def console_entries(self, levels=("warning", "error")):
        """Console calls, log entries and exceptions at these levels, as text."""
        found = []
        console_types = {"warning": "warning", "error": "error", "assert": "error"}
        for event in self.browser.events_of(self.page.session, {"Runtime.consoleAPICalled", "Log.entryAdded",
                                                                "Runtime.exceptionThrown"}):
            params = event["params"]
            if event["method"] == "Runtime.consoleAPICalled":
                level = console_types.get(params["type"])
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            elif event["method"] == "Log.entryAdded":
                level = params["entry"]["level"]
                text = "%s (%s)" % (params["entry"]["text"], params["entry"].get("url", ""))
            else:
                level = "error"
                details = params["exceptionDetails"]
                text = details.get("exception", {}).get("description") or details.get("text")
            if level in levels:
                found.append("%s: %s" % (level, text))
        return found
