"""One small driver per browser engine, all with the same few verbs, so
that the checks of engine_tests.py are written once: open a page, hold or
release a key by its physical code, evaluate an expression, take a picture
of the canvas at device scale 1, and list what the console said at warning
or error level.

Chromium is driven over the DevTools protocol, Firefox over WebDriver BiDi,
WebKitGTK over WebDriver through WebKitWebDriver.
"""

import base64
import json
import os
import re
import subprocess
import sys
import time

from bidi import Firefox
from devtools import Browser, DevToolsError
from page_session import KEYS, PATIENCE, wait_until
from webdriver import WebKit

VIEWPORT = (1024, 768)

# The WebDriver key values of the physical keys the tests press. Firefox
# gives U+E007 the keypad's code, NumpadEnter, and the main Enter is U+E006;
# WebKitWebDriver gives U+E007 the code Enter.
FIREFOX_KEYS = {"Escape": "\ue00c", "Enter": "\ue006", "Space": "\ue00d"}
WEBKIT_KEYS = {"Escape": "\ue00c", "Enter": "\ue007", "Space": "\ue00d"}

# The canvas's box in the viewport, for the engines that clip a picture by
# it. A box at half a pixel (the page centres the canvas, its keys' line and
# the status line together) is drawn on the next whole one, where the clip
# must start too.
CANVAS_BOX = ("(() => { const c = document.getElementById('canvas'); if (!c) return null;"
              " const r = c.getBoundingClientRect();"
              " return {x: Math.round(r.left), y: Math.round(r.top), width: r.width, height: r.height}; })()")


class Chromium:
    name = "chromium"

    def __init__(self, scratch, log_path, environment=None):
        self.browser = Browser(os.path.join(scratch, "profile"), log_path)
        targets = wait_until(lambda: [t for t in self.browser.call("Target.getTargets")["targetInfos"]
                                      if t["type"] == "page"], PATIENCE, "the browser's first tab")
        self._attach(targets[0]["targetId"])

    def _attach(self, target):
        self.session = self.browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self._call(domain + ".enable")
        self._call("Emulation.setDeviceMetricsOverride",
                   {"width": VIEWPORT[0], "height": VIEWPORT[1], "deviceScaleFactor": 1, "mobile": False})

    def _call(self, method, params=None):
        return self.browser.call(method, params, session=self.session)

    def open(self, url):
        self._call("Page.navigate", {"url": url})
        # A tab takes the keyboard focus once it is the active one.
        self._call("Page.bringToFront")

    def reload(self):
        self._call("Page.reload")

    def new_tab(self, url):
        """Opens url in a new tab, which the verbs then drive."""
        self._attach(self.browser.call("Target.createTarget", {"url": "about:blank"})["targetId"])
        self.open(url)

    def evaluate(self, expression):
        result = self._call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise DevToolsError("%s threw: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def key(self, name, down):
        params = dict(KEYS[name], type="keyDown" if down else "keyUp")
        if not down:
            params.pop("text", None)
        self._call("Input.dispatchKeyEvent", params)

    def picture(self):
        box = self.evaluate(CANVAS_BOX)
        return base64.b64decode(self._call("Page.captureScreenshot",
                                           {"format": "png", "clip": dict(box, scale=1)})["data"])

    def console_entries(self):
        found = []
        for event in self.browser.events_of(self.session, {"Runtime.consoleAPICalled", "Log.entryAdded",
                                                           "Runtime.exceptionThrown"}):
            params = event["params"]
            if event["method"] == "Runtime.consoleAPICalled":
                if params["type"] in ("warning", "error", "assert"):
                    found.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params["args"]))
            elif event["method"] == "Log.entryAdded":
                if params["entry"]["level"] in ("warning", "error"):
                    found.append(params["entry"]["text"])
            else:
                details = params["exceptionDetails"]
                found.append(details.get("exception", {}).get("description") or details.get("text"))
        return found

    def close(self):
        self.browser.close()


class FirefoxEngine:
    name = "firefox"

    def __init__(self, scratch, log_path, environment=None):
        self.browser = Firefox(os.path.join(scratch, "profile"), log_path)
        # The window headless Firefox opens first never gets the focus; one
        # made over BiDi has it.
        self.context = self.browser.call("browsingContext.create", {"type": "window"})["context"]
        self.browser.call("browsingContext.setViewport",
                          {"context": self.context, "viewport": {"width": VIEWPORT[0], "height": VIEWPORT[1]},
                           "devicePixelRatio": 1})
        self.browser.call("session.subscribe", {"events": ["log.entryAdded"]})

    def open(self, url):
        self.browser.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "none"})

    def reload(self):
        self.browser.call("browsingContext.reload", {"context": self.context, "wait": "none"})

    def new_tab(self, url):
        """Opens url in a new tab of the window, which the verbs then drive."""
        self.context = self.browser.call("browsingContext.create",
                                         {"type": "tab", "referenceContext": self.context})["context"]
        self.open(url)

    def evaluate(self, expression):
        result = self.browser.call("script.evaluate", {
            "expression": "JSON.stringify(%s)" % expression, "target": {"context": self.context},
            "awaitPromise": False, "resultOwnership": "none"})
        if result.get("type") == "exception":
            raise DevToolsError("%s threw: %s" % (expression, result["exceptionDetails"].get("text")))
        value = result["result"]
        return json.loads(value["value"]) if value["type"] == "string" else None

    def key(self, name, down):
        self.browser.call("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard",
             "actions": [{"type": "keyDown" if down else "keyUp", "value": FIREFOX_KEYS[name]}]}]})

    def picture(self):
        box = self.evaluate(CANVAS_BOX)
        return base64.b64decode(self.browser.call("browsingContext.captureScreenshot", {
            "context": self.context, "clip": dict(box, type="box")})["data"])

    def console_entries(self):
        return ["%s: %s" % (e["params"]["level"], e["params"].get("text"))
                for e in self.browser.events_of({"log.entryAdded"}) if e["params"]["level"] in ("warn", "error")]

    def close(self):
        self.browser.close()


class WebKitEngine:
    name = "webkit"

    # The browser writes each console message as a line "<place>: CONSOLE
    # <source> <level> <text>", the source left out for the console's own
    # calls and the place for messages that have none.
    CONSOLE_LINE = re.compile(rb"^.*\bCONSOLE (?:\S+ )?(?:WARN|ERROR)\b.*$", re.MULTILINE)

    def __init__(self, scratch, log_path, environment=None):
        self.log_path = log_path
        self.browser = WebKit(log_path, environment, VIEWPORT)

    def open(self, url):
        # The driver answers once the page has loaded, which the page's own
        # reload may put off; the tests wait on the page instead.
        try:
            self.browser.call("POST", "/url", {"url": url}, timeout=PATIENCE)
        except DevToolsError:
            pass

    def reload(self):
        try:
            self.browser.call("POST", "/refresh", {}, timeout=PATIENCE)
        except DevToolsError:
            pass

    def new_tab(self, url):
        """Opens url in a new window of the browser, which the verbs then drive."""
        handle = self.browser.call("POST", "/window/new", {"type": "tab"})["handle"]
        self.browser.call("POST", "/window", {"handle": handle})
        self.open(url)

    def evaluate(self, expression):
        return self.browser.call("POST", "/execute/sync", {"script": "return %s;" % expression, "args": []})

    def key(self, name, down):
        actions = {"actions": [{"type": "key", "id": "keyboard",
                                "actions": [{"type": "keyDown" if down else "keyUp", "value": WEBKIT_KEYS[name]}]}]}
        try:
            self.browser.call("POST", "/actions", actions)
        except DevToolsError as error:
            # Now and then, on a loaded machine, the driver answers a key's
            # action with an "unknown error" and no message, in a session
            # that goes on working. The key is sent once more, and said so;
            # a second failure fails the test. A key sent twice is harmless:
            # a second key-down leaves the key held, a second key-up released.
            if "unknown error" not in str(error):
                raise
            print("WebKitWebDriver: %s; the key is sent again" % error, file=sys.stderr)
            self.browser.call("POST", "/actions", actions)

    def picture(self):
        # The element's own picture leaves the canvas's top rows black; the
        # window's is exact, and is cut to the canvas's box.
        box = self.evaluate(CANVAS_BOX)
        window = base64.b64decode(self.browser.call("GET", "/screenshot"))
        return subprocess.run(["convert", "png:-", "-crop", "%(width)dx%(height)d+%(x)d+%(y)d" % box, "+repage", "png:-"],
                              input=window, capture_output=True, check=True, timeout=30).stdout

    def console_entries(self):
        time.sleep(0.1)  # the web process's output is written as it comes
        with open(self.log_path, "rb") as log:
            return [line.decode(errors="replace") for line in self.CONSOLE_LINE.findall(log.read())]

    def close(self):
        self.browser.close()


ENGINES = {engine.name: engine for engine in (Chromium, FirefoxEngine, WebKitEngine)}
