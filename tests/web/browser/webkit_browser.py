#!/usr/bin/python3
"""The small WebKitGTK browser that WebKitWebDriver starts (with
--automation) for the browser tests: a window per view the driver asks for,
and the page's console messages written to standard output, which the
engine's own automation browser does not report."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402


def new_view(context):
    settings = WebKit2.Settings(enable_write_console_messages_to_stdout=True, enable_developer_extras=True)
    view = WebKit2.WebView(web_context=context, settings=settings, is_controlled_by_automation=True)
    window = Gtk.Window(default_width=1024, default_height=768)
    window.add(view)
    window.show_all()
    return view


def started(context, session):
    info = WebKit2.ApplicationInfo()
    info.set_name("ombrelquazit-tests")
    session.set_application_info(info)
    session.connect("create-web-view", lambda _session: new_view(context))


def main():
    context = WebKit2.WebContext.get_default()
    context.set_automation_allowed(True)
    context.connect("automation-started", started)
    # The process lives as long as the driver's session; it ends it.
    Gtk.main()


if __name__ == "__main__":
    main()
