#!/usr/bin/python3
"""Prints, as one JSON array, the controls that a screen reader finds over AT-SPI in the
application of the given process id: every object that can take the focus (a combo box's pop-up
list left out), with its role, its name, the names of the objects that label it and its
description. Waits up to ten seconds for the
application's window."""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def controls(node, found, depth=0):
    if node is None or depth > 60:
        return
    states = node.get_state_set()
    if states.contains(Atspi.StateType.FOCUSABLE):
        labels = []
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                labels += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
        found.append({
            "role": node.get_role_name(),
            "name": node.get_name(),
            "labels": labels,
            "description": node.get_description(),
            "enabled": states.contains(Atspi.StateType.ENABLED),
        })
    # A combo box's children are its closed pop-up list, read when it opens.
    if node.get_role() == Atspi.Role.COMBO_BOX:
        return
    for i in range(node.get_child_count()):
        controls(node.get_child_at_index(i), found, depth + 1)


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 10
    app = application(pid)
    while app is None and time.monotonic() < deadline:
        time.sleep(0.1)
        app = application(pid)
    if app is None:
        print("no application with process id %d on the accessibility bus" % pid, file=sys.stderr)
        return 1
    found = []
    controls(app, found)
    print(json.dumps(found, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
