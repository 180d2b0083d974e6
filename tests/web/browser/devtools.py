"""Headless Chromium driven through the DevTools protocol over a pipe.

Chromium reads commands from its descriptor 3 and writes replies and events
to its descriptor 4, each message JSON ended by a NUL byte. Every wait here
has a deadline and raises DevToolsTimeout when it runs out.
"""

import fcntl
import json
import os
import shutil
import subprocess
import threading
import time

CHROMIUM_FLAGS = [
    "--headless=new",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--remote-debugging-pipe",
]



def file_messages(connection, messages, closed=False):
    """Files what a connection's reader thread received, replies by their id
    and events in order, and wakes whoever waits on its lock; closed says the
    peer has gone."""
    with connection._lock:
        for message in messages:
            if "id" in message:
                connection._replies[message["id"]] = message
            else:
                connection.events.append(message)
        connection._closed = connection._closed or closed
        connection._lock.notify_all()


def take_reply(connection, ident, method, timeout, peer):
    """Waits for the reply to command ident of a connection whose reader
    thread files replies under its lock, and takes it; raises when the peer
    goes away or no reply comes within timeout."""
    deadline = time.monotonic() + timeout
    with connection._lock:
        while ident not in connection._replies:
            left = deadline - time.monotonic()
            if connection._closed:
                raise DevToolsError("%s went away during %s" % (peer, method))
            if left <= 0:
                raise DevToolsTimeout("no reply to %s within %g s" % (method, timeout))
            connection._lock.wait(left)
        return connection._replies.pop(ident)

class DevToolsError(Exception):
    pass


class DevToolsTimeout(DevToolsError):
    pass


def find_chromium():
    """The browser named by CHROMIUM, else chromium on PATH."""
    named = os.environ.get("CHROMIUM")
    if named:
        found = shutil.which(named)
        if not found:
            raise DevToolsError("CHROMIUM names %r, which is not an executable" % named)
        return found
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    raise DevToolsError("no chromium on PATH (Debian: apt-get install chromium), and CHROMIUM is not set")


def _high_descriptor(fd):
    """fd moved above the child's 3 and 4, so that placing those cannot clobber it."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class Browser:
    """One headless Chromium with a fresh profile; a context manager that
    kills the browser on exit."""

    def __init__(self, profile_dir, log_path):
        to_browser_read, to_browser_write = map(_high_descriptor, os.pipe())
        from_browser_read, from_browser_write = map(_high_descriptor, os.pipe())

        def place_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        command = [find_chromium(), *CHROMIUM_FLAGS, "--user-data-dir=" + profile_dir]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("about:blank")
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                                        pass_fds=(3, 4), preexec_fn=place_pipes, start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._writer = os.fdopen(to_browser_write, "wb", buffering=0)
        self._reader = os.fdopen(from_browser_read, "rb", buffering=0)

        self._lock = threading.Condition()
        self._next_id = 0
        self._replies = {}
        self.events = []  # every event, in arrival order
        self._closed = False
        self._thread = threading.Thread(target=self._read_messages, daemon=True)
        self._thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", timeout=5)
            except DevToolsError:
                pass
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        self._writer.close()
        self._thread.join(timeout=5)
        self._reader.close()
        self._log.close()

    def _read_messages(self):
        pending = b""
        while True:
            chunk = self._reader.read(1 << 16)
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            file_messages(self, [json.loads(raw) for raw in messages])
        file_messages(self, [], closed=True)

    def call(self, method, params=None, session=None, timeout=10):
        """Sends a command and returns its result; raises on an error reply."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._writer.write(json.dumps(message).encode() + b"\0")
        reply = take_reply(self, ident, method, timeout, "the browser")
        if "error" in reply:
            raise DevToolsError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def wait_for_event(self, predicate, timeout, what):
        """The first event (from the start) for which predicate holds."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for event in self.events:
                    if predicate(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsTimeout("%s did not happen within %g s" % (what, timeout))
                self._lock.wait(left)

    def events_of(self, session, methods):
        with self._lock:
            return [e for e in self.events if e.get("sessionId") == session and e["method"] in methods]
