"""WebKitGTK driven by WebKitWebDriver under its own Xvfb, over the
WebDriver protocol (JSON over HTTP, Python's standard library only).

The driver starts webkit_browser.py, the tests' own small browser, which
writes the page's console messages to standard output: to the driver's log
here. Every wait has a deadline and raises DevToolsTimeout when it runs out.
"""

import json
import os
import select
import shutil
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request

from devtools import DevToolsError, DevToolsTimeout

BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "webkit_browser.py")


def find_driver():
    found = shutil.which(os.environ.get("WEBKIT_WEBDRIVER") or "WebKitWebDriver")
    if not found:
        raise DevToolsError("no WebKitWebDriver on PATH (Debian: apt-get install webkit2gtk-driver)")
    return found


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Xvfb:
    """A private X server on the first free display."""

    def __init__(self, log, timeout=10):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,), start_new_session=True)
        os.close(write_end)
        # The pipe stays open while the server runs: a server whose write
        # of the number finds it closed ends at once.
        self._numbers = read_end
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
            chunk = os.read(read_end, 64) if ready else b""
            if ready and not chunk:
                break
            text += chunk
        if not text.endswith(b"\n"):
            self.close()
            raise DevToolsTimeout("Xvfb named no display within %g s" % timeout)
        self.display = ":" + text.decode().strip()

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=5)
        os.close(self._numbers)


class WebKit:
    """WebKitWebDriver, its browser and one session; environment: what the
    engine's processes get on top of ours (JSC_useSharedArrayBuffer=1, say)."""

    def __init__(self, log_path, environment=None, viewport=(1024, 768)):
        self._log = open(log_path, "wb")
        self.session = None
        self.xvfb = Xvfb(self._log)
        self.process = None
        try:
            # No accessibility bus: there is no session bus to find it on.
            env = dict(os.environ, DISPLAY=self.xvfb.display, NO_AT_BRIDGE="1", **(environment or {}))
            self._start(env)
            self.call("POST", "/window/rect", {"width": viewport[0], "height": viewport[1]})
        except BaseException:
            self.close()
            raise

    def _start(self, env):
        port = _free_port()
        self.process = subprocess.Popen([find_driver(), "--host=127.0.0.1", "--port=%d" % port],
                                        stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log, env=env,
                                        start_new_session=True)
        self.base = "http://127.0.0.1:%d" % port
        self._wait_for_driver()
        capabilities = {"webkitgtk:browserOptions": {"binary": BROWSER}}
        reply = self._request("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}}, timeout=30)
        self.session = "/session/" + reply["sessionId"]

    def _stop_driver(self):
        if self.process is not None and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()

    def _wait_for_driver(self, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._request("GET", "/status", timeout=2)
                return
            except (OSError, DevToolsError):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise DevToolsTimeout("WebKitWebDriver did not answer within %g s" % timeout) from None
                time.sleep(0.05)

    def _request(self, method, path, body=None, timeout=10):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                value = json.load(reply)["value"]
        except urllib.error.HTTPError as error:
            value = json.load(error)["value"]
            raise DevToolsError("%s %s: %s: %s" % (method, path, value.get("error"), value.get("message")))
        except socket.timeout:
            raise DevToolsTimeout("no reply to %s %s within %g s" % (method, path, timeout)) from None
        return value

    def call(self, method, path, body=None, timeout=10):
        """A command of the session."""
        return self._request(method, self.session + path, body, timeout)

    def close(self):
        if self.session is not None:
            try:
                self.call("DELETE", "", timeout=5)
            except (OSError, DevToolsError):
                pass
            self.session = None
        self._stop_driver()
        self.xvfb.close()
        self._log.close()
