#!/usr/bin/python3
"""Reads a running application over AT-SPI for the window tests.

Started by a test with the pid of the application to read. Reads one
command per line on stdin and answers each with one JSON line on stdout:

  tree              every object of the application's windows: role, name,
                    states, text (Text interface) and child count
  listen            starts recording announcements (notifications shown)
                    and focus changes; answers once the listeners are set
  events            the events recorded since the last "events", then forgets them
  up ROLE|NAME      the role and name of every object above the first
                    object of that role and name, nearest first, as a
                    screen reader reads where the focus is
  act ROLE|NAME|ACTION  does the named action of the first object of that role
                    and name (as a screen reader's "activate" does)
  quit              ends

Exit code 3 with a line on stderr: the accessibility bus cannot be reached.
"""

import json
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def role_name(obj):
    try:
        return obj.get_role_name()
    except GLib.Error:
        return "?"


def states(obj):
    try:
        s = obj.get_state_set()
    except GLib.Error:
        return []
    names = []
    for st in ("focusable", "focused", "showing", "expandable", "expanded", "sensitive"):
        if s.contains(getattr(Atspi.StateType, st.upper())):
            names.append(st)
    return names


def text_of(obj):
    try:
        if "Text" not in obj.get_interfaces():
            return None
        return Atspi.Text.get_text(obj, 0, Atspi.Text.get_character_count(obj))
    except (GLib.Error, AttributeError, TypeError):
        return None


def describe(obj, path, count):
    try:
        name = obj.get_name() or ""
    except GLib.Error:
        name = ""
    return {"path": path, "role": role_name(obj), "name": name, "states": states(obj), "text": text_of(obj),
            "children": count}


# The items of lists and tables are many and say nothing of the window's controls.
UNWALKED = ("list", "table", "tree table", "text")


class Probe:
    def __init__(self, pid):
        self.pid = pid
        self.events = []
        self.listeners = []

    def app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except GLib.Error:
                continue
        return None

    def tree(self):
        app = self.app()
        if app is None:
            return {"ok": False, "error": "application not on the bus"}
        nodes = []

        def walk(obj, path, depth):
            if obj is None or depth > 40 or len(nodes) > 5000:
                return
            try:
                count = obj.get_child_count()
            except GLib.Error:
                count = 0
            node = describe(obj, path, count)
            nodes.append(node)
            if node["role"] in UNWALKED:
                return
            for i in range(count):
                try:
                    child = obj.get_child_at_index(i)
                except GLib.Error:
                    continue
                walk(child, path + [i], depth + 1)

        walk(app, [], 0)
        return {"ok": True, "nodes": nodes}

    def on_event(self, event):
        try:
            source = event.source
            if source is None or source.get_process_id() != self.pid:
                return
        except GLib.Error:
            return
        record = {"type": event.type, "detail1": event.detail1, "role": role_name(source)}
        try:
            record["name"] = source.get_name() or ""
        except GLib.Error:
            record["name"] = ""
        self.events.append(record)

    def listen(self):
        if not self.listeners:
            for kind in ("object:state-changed:showing", "object:state-changed:focused"):
                listener = Atspi.EventListener.new(self.on_event)
                listener.register(kind)
                self.listeners.append(listener)
        return {"ok": True}

    def find(self, role, name):
        app = self.app()
        found = []

        def walk(obj, depth):
            if obj is None or found or depth > 40:
                return
            if role_name(obj) == role and (obj.get_name() or "") == name:
                found.append(obj)
                return
            for i in range(obj.get_child_count()):
                walk(obj.get_child_at_index(i), depth + 1)

        walk(app, 0)
        return found[0] if found else None

    def up(self, role, name):
        obj = self.find(role, name)
        if obj is None:
            return {"ok": False, "error": "no %s named %s" % (role, name)}
        above = []
        parent = obj.get_parent()
        while parent is not None and len(above) < 40:
            above.append({"role": role_name(parent), "name": parent.get_name() or ""})
            if role_name(parent) == "application":
                break
            parent = parent.get_parent()
        return {"ok": True, "above": above}

    def act(self, role, name, action):
        if self.app() is None:
            return {"ok": False, "error": "application not on the bus"}
        obj = self.find(role, name)
        if obj is None:
            return {"ok": False, "error": "no %s named %s" % (role, name)}
        names = [obj.get_action_name(i) for i in range(obj.get_n_actions())]
        if action not in names:
            return {"ok": False, "error": "actions are %s" % names}
        return {"ok": bool(obj.do_action(names.index(action))), "actions": names}

    def take_events(self):
        events, self.events = self.events, []
        return {"ok": True, "events": events}


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_probe.py PID", file=sys.stderr)
        return 2
    try:
        Atspi.init()
        Atspi.get_desktop(0).get_child_count()
    except GLib.Error as e:
        print("accessibility bus unavailable: %s" % e, file=sys.stderr)
        return 3
    probe = Probe(int(sys.argv[1]))
    loop = GLib.MainLoop()

    def answer(reply):
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()

    def on_line(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        command = line.strip()
        try:
            if command == "tree":
                answer(probe.tree())
            elif command == "listen":
                answer(probe.listen())
            elif command.startswith("up "):
                answer(probe.up(*command[3:].split("|", 1)))
            elif command.startswith("act "):
                answer(probe.act(*command[4:].split("|", 2)))
            elif command == "events":
                answer(probe.take_events())
            elif command == "quit":
                answer({"ok": True})
                loop.quit()
                return False
            else:
                answer({"ok": False, "error": "unknown command " + command})
        except Exception as e:  # a dead object or a bus error: the test reads it
            answer({"ok": False, "error": repr(e)})
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_line)
    answer({"ok": True, "ready": os.getpid()})
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
