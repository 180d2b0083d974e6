"""Headless Firefox driven over WebDriver BiDi, through a websocket client
made of Python's standard library.

Firefox prints the address it listens on; the session's websocket is at
/session there. Messages are JSON in text frames; every wait has a deadline
and raises DevToolsTimeout when it runs out.
"""

import base64
import json
import os
import select
import shutil
import socket
import struct
import subprocess
import threading
import time

from devtools import DevToolsError, DevToolsTimeout, file_messages, take_reply

# The device scale is fixed at 1, so that a picture has one pixel per CSS
# pixel; the rest keeps a fresh profile from reaching out to the network.
PROFILE_PREFS = {
    "layout.css.devPixelsPerPx": "1.0",
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.normandy.enabled": False,
    "browser.newtabpage.enabled": False,
}


def find_firefox():
    """The browser named by FIREFOX, else firefox-esr or firefox on PATH."""
    for name in filter(None, (os.environ.get("FIREFOX"), "firefox-esr", "firefox")):
        found = shutil.which(name)
        if found:
            return found
    raise DevToolsError("no firefox-esr on PATH (Debian: apt-get install firefox-esr), and FIREFOX is not set")


class WebSocket:
    """A client websocket: the opening handshake, masked text frames out,
    text frames in (pings answered, fragments joined)."""

    def __init__(self, host, port, path, timeout):
        self._socket = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self._socket.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                              % (path, host, port, key)).encode())
        self._pending = b""
        while b"\r\n\r\n" not in self._pending:
            chunk = self._socket.recv(4096)
            if not chunk:
                raise DevToolsError("the websocket closed during its handshake")
            self._pending += chunk
        head, self._pending = self._pending.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise DevToolsError("websocket handshake refused: %r" % head.split(b"\r\n")[0])
        self._socket.settimeout(None)
        self._send_lock = threading.Lock()

    def send(self, text, opcode=1):
        data = text.encode() if isinstance(text, str) else text
        mask = os.urandom(4)
        length = len(data)
        if length < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | length)
        elif length < 1 << 16:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, length)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, length)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        with self._send_lock:
            self._socket.sendall(head + mask + masked)

    def _read(self, count):
        while len(self._pending) < count:
            chunk = self._socket.recv(1 << 16)
            if not chunk:
                raise EOFError
            self._pending += chunk
        data, self._pending = self._pending[:count], self._pending[count:]
        return data

    def receive(self):
        """The next text message; None once the connection has closed."""
        message = b""
        try:
            while True:
                first, second = self._read(2)
                length = second & 0x7F
                if length == 126:
                    length = struct.unpack("!H", self._read(2))[0]
                elif length == 127:
                    length = struct.unpack("!Q", self._read(8))[0]
                payload = self._read(length)
                opcode = first & 0x0F
                if opcode == 8:
                    return None
                if opcode == 9:
                    self.send(payload, opcode=10)
                    continue
                if opcode in (0, 1, 2):
                    message += payload
                    if first & 0x80:
                        return message.decode()
        except (EOFError, OSError):
            return None

    def close(self):
        try:
            self._socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self._socket.close()


class Firefox:
    """One headless Firefox with a fresh profile and a BiDi session."""

    def __init__(self, profile_dir, log_path):
        os.makedirs(profile_dir, exist_ok=True)
        with open(os.path.join(profile_dir, "user.js"), "w") as prefs:
            for name, value in PROFILE_PREFS.items():
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(
            [find_firefox(), "--headless", "--no-remote", "--remote-debugging-port=0", "--profile", profile_dir],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.PIPE, start_new_session=True)
        self._lock = threading.Condition()
        self._replies = {}
        self.events = []
        self._next_id = 0
        self._closed = False
        self._socket = None
        self._log_thread = None
        try:
            port = self._listening_port(log_path)
            self._socket = WebSocket("127.0.0.1", port, "/session", timeout=10)
            self._thread = threading.Thread(target=self._read_messages, daemon=True)
            self._thread.start()
            self.call("session.new", {"capabilities": {}})
        except BaseException:
            self.close()
            raise

    def _listening_port(self, log_path, timeout=30):
        """The port from Firefox's line naming it; its other output goes on to the log."""
        deadline = time.monotonic() + timeout
        pending = b""
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stderr], [], [], 0.2)
            if not ready:
                continue
            chunk = os.read(self.process.stderr.fileno(), 4096)
            if not chunk:
                break
            self._log.write(chunk)
            pending += chunk
            for line in pending.split(b"\n")[:-1]:  # whole lines only
                if b"WebDriver BiDi listening on ws://" in line:
                    self._log_thread = threading.Thread(target=self._copy_log, daemon=True)
                    self._log_thread.start()
                    return int(line.rsplit(b":", 1)[1])
        raise DevToolsTimeout("Firefox named no BiDi port within %g s (see %s)" % (timeout, log_path))

    def _copy_log(self):
        for chunk in iter(lambda: os.read(self.process.stderr.fileno(), 4096), b""):
            self._log.write(chunk)

    def _read_messages(self):
        while True:
            raw = self._socket.receive()
            if raw is None:
                break
            file_messages(self, [json.loads(raw)])
        file_messages(self, [], closed=True)

    def call(self, method, params=None, timeout=10):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        self._socket.send(json.dumps({"id": ident, "method": method, "params": params or {}}))
        reply = take_reply(self, ident, method, timeout, "Firefox")
        if reply.get("type") == "error":
            raise DevToolsError("%s: %s: %s" % (method, reply.get("error"), reply.get("message")))
        return reply.get("result", {})

    def events_of(self, methods):
        with self._lock:
            return [e for e in self.events if e["method"] in methods]

    def close(self):
        if self._socket is not None and not self._closed:
            try:
                self.call("browser.close", timeout=5)
            except DevToolsError:
                pass
        if self.process.poll() is None:
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        if self._socket is not None:
            self._socket.close()
        if self._log_thread is not None:
            self._log_thread.join(timeout=5)  # the browser has gone: its output has ended
        self.process.stderr.close()
        self._log.close()
