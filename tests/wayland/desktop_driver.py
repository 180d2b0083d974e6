#!/usr/bin/python3
"""Drives a headless GNOME shell or KWin over their private session bus for
the Wayland window tests: pictures of the screen, the toplevels' titles and
app ids, and on GNOME keys and the pointer through a remote-desktop session.

Commands come on descriptor 3, one a line; each is answered on it with "ok"
(after the compositor has taken the request), "error WHY", or for "windows"
one "window" line per toplevel and then "end":
  down CODE | up CODE          a key by Linux input code (GNOME)
  pointer X Y                  the pointer to (X, Y) in the desktop's units (GNOME)
  button CODE 0|1              a pointer button by input code, up or down (GNOME)
  shot X Y W H FILE            that area at the output's resolution: a PNG
                               (GNOME) or a binary PPM (KWin)
  windows                      window<TAB>title<TAB>app id<TAB>focused<TAB>x<TAB>y<TAB>w<TAB>h
                               (the surface's place and size; GNOME tells no
                               place, so x and y are -1 there)
Usage: desktop_driver.py gnome BUS_ADDRESS
       desktop_driver.py kwin BUS_ADDRESS KWIN_LOG
"""
import os
import sys
import time

import dbus

COMMANDS = 3
# The desktops take seconds to start on a loaded machine.
PATIENCE = 30


def wait_for(what, ready):
    deadline = time.monotonic() + PATIENCE
    while not ready():
        if time.monotonic() > deadline:
            raise SystemExit("desktop_driver.py: %s within %d s" % (what, PATIENCE))
        time.sleep(0.02)


def wait_for_names(bus, names):
    wait_for("no " + ", ".join(names) + " on the bus", lambda: all(bus.name_has_owner(name) for name in names))


class Gnome:
    def __init__(self, bus):
        self.bus = bus
        # The shell answers pictures and window lists only to the portal
        # and the screenshot tool, which it knows by these names.
        for name in ("org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gnome"):
            bus.request_name(name)
        wait_for_names(bus, ["org.gnome.Shell", "org.gnome.Mutter.RemoteDesktop", "org.gnome.Shell.Screenshot",
                             "org.gnome.Shell.Introspect"])
        # Once started it shows the overview, where keys go to its search.
        shell = bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
        overview = lambda: shell.Get("org.gnome.Shell", "OverviewActive", dbus_interface=dbus.PROPERTIES_IFACE)
        wait_for("the shell did not show its overview", overview)
        shell.Set("org.gnome.Shell", "OverviewActive", False, dbus_interface=dbus.PROPERTIES_IFACE)
        wait_for("the shell did not leave its overview", lambda: not overview())
        desktop = bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        path = desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        self.session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()
        # The shell makes the session's keyboard at its first key, and a
        # window that gets the keyboard then is told that key is already
        # down: a Shift tapped now makes it before any window is there. The
        # pointer, likewise, at its first motion.
        for down in (True, False):
            self.key(42, down)
        self.session.NotifyPointerMotionRelative(0.0, 0.0)
        self.screenshot = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                                         "org.gnome.Shell.Screenshot")
        self.introspect = dbus.Interface(bus.get_object("org.gnome.Shell.Introspect", "/org/gnome/Shell/Introspect"),
                                         "org.gnome.Shell.Introspect")

    def key(self, code, down):
        self.session.NotifyKeyboardKeycode(dbus.UInt32(code), down)

    def pointer(self, x, y):
        # An absolute motion needs a screen cast stream, which needs
        # PipeWire; a relative one from the corner, where the pointer stops,
        # lands as exactly (no acceleration for a virtual pointer).
        self.session.NotifyPointerMotionRelative(-100000.0, -100000.0)
        self.session.NotifyPointerMotionRelative(float(x), float(y))

    def button(self, code, down):
        self.session.NotifyPointerButton(dbus.Int32(code), down)

    def shot(self, x, y, width, height, path):
        done, _ = self.screenshot.ScreenshotArea(x, y, width, height, False, path)
        if not done:
            raise RuntimeError("the shell took no picture")

    def windows(self):
        for details in self.introspect.GetWindows().values():
            yield (str(details.get("title", "")), str(details.get("wm-class", "")), bool(details.get("has-focus")),
                   -1, -1, int(details.get("width", 0)), int(details.get("height", 0)))


# Each run of the script prints its windows under a tag of its own.
KWIN_SCRIPT = """
const place = g => [g.x, g.y, g.width, g.height].join("\\t");
for (const w of workspace.clientList())
    print(["TAG", w.caption, w.desktopFileName, w.active, place(w.bufferGeometry)].join("\\t"));
print("TAG\\tend");
"""


class Kwin:
    def __init__(self, bus, log):
        wait_for_names(bus, ["org.kde.KWin"])
        self.bus = bus
        self.log = log
        self.runs = 0
        self.screenshots = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                          "org.kde.KWin.ScreenShot2")
        self.scripting = dbus.Interface(bus.get_object("org.kde.KWin", "/Scripting"), "org.kde.kwin.Scripting")

    def shot(self, x, y, width, height, path):
        reading, writing = os.pipe()
        try:
            answer = self.screenshots.CaptureArea(dbus.Int32(x), dbus.Int32(y), dbus.UInt32(width), dbus.UInt32(height),
                                                  dbus.Dictionary({"native-resolution": True}, signature="sv"),
                                                  dbus.types.UnixFd(writing))
        finally:
            os.close(writing)
        data = bytearray()
        with os.fdopen(reading, "rb") as pipe:
            for chunk in iter(lambda: pipe.read(1 << 20), b""):
                data += chunk
        width, height, stride = int(answer["width"]), int(answer["height"]), int(answer["stride"])
        # 32-bit pixels, blue first in memory (QImage's ARGB32), opaque here.
        pixels = bytearray().join(data[row * stride:row * stride + width * 4] for row in range(height))
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        with open(path, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)

    def windows(self):
        self.runs += 1
        tag = "ombrelquazit-windows-%d-%d" % (os.getpid(), self.runs)
        script = os.path.join(os.path.dirname(self.log), tag + ".js")
        with open(script, "w") as out:
            out.write(KWIN_SCRIPT.replace("TAG", tag))
        self.scripting.loadScript(script, tag, signature="ss")
        self.scripting.start()
        deadline = time.monotonic() + 10
        try:
            while time.monotonic() < deadline:
                with open(self.log, errors="replace") as log:
                    lines = [line.rstrip("\n").split("\t") for line in log if tag + "\t" in line]
                if any(fields[-1] == "end" for fields in lines):
                    return [(fields[1], fields[2], fields[3] == "true", *map(int, fields[4:8]))
                            for fields in lines if len(fields) == 8]
                time.sleep(0.01)
            raise RuntimeError("KWin's script printed no window list within 10 s")
        finally:
            self.scripting.unloadScript(tag)
            os.remove(script)


def serve(desktop, commands, answers):
    for line in commands:
        words = line.split()
        try:
            if words[0] in ("down", "up"):
                desktop.key(int(words[1]), words[0] == "down")
            elif words[0] == "pointer":
                desktop.pointer(int(words[1]), int(words[2]))
            elif words[0] == "button":
                desktop.button(int(words[1]), words[2] == "1")
            elif words[0] == "shot":
                desktop.shot(*map(int, words[1:5]), line.split(None, 5)[5].rstrip("\n"))
            elif words[0] == "windows":
                for window in desktop.windows():
                    answers.write("window\t" + "\t".join(str(field).lower() if isinstance(field, bool) else str(field)
                                                          for field in window) + "\n")
                answers.write("end\n")
                answers.flush()
                continue
            else:
                raise RuntimeError("unknown command " + line.strip())
            answer = "ok"
        except (dbus.DBusException, RuntimeError, OSError, AttributeError, ValueError, IndexError) as failure:
            answer = "error " + " ".join(str(failure).split())
        answers.write(answer + "\n")
        answers.flush()


def main():
    kind, address = sys.argv[1], sys.argv[2]
    bus = dbus.bus.BusConnection(address)
    desktop = Gnome(bus) if kind == "gnome" else Kwin(bus, sys.argv[3])
    answers = os.fdopen(os.dup(COMMANDS), "w")
    answers.write("ready\n")
    answers.flush()
    serve(desktop, os.fdopen(COMMANDS, "r"), answers)


if __name__ == "__main__":
    main()
