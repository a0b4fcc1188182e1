"""Reads a program's accessibility tree over the AT-SPI bus, as a screen reader does.

    atspi_tree.py dump APP              one line per node: role "name" [labelled-by ...] [states]
    atspi_tree.py act APP ROLE NAME     runs the first action of the first node of that role
                                        and name
    atspi_tree.py role-name ROLE        this AT-SPI's name for Atspi.Role.ROLE (PUSH_BUTTON)
    atspi_tree.py names APP ROLE        prints every new name of a node of that role, one line
                                        each with the local time it arrived (HH:MM:SS.ffffff),
                                        until stopped

APP is the application's name on the bus. Both wait up to 10 s for the application to appear.
"""
import sys
import time
from datetime import datetime

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def find_application(name):
    deadline = time.monotonic() + 10
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name and app.get_child_count() > 0:
                return app
        if time.monotonic() > deadline:
            sys.exit(f"no application {name!r} on the accessibility bus")
        time.sleep(0.2)


def nodes(node, depth=0):
    yield node, depth
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from nodes(child, depth + 1)


def describe(node):
    line = f'{node.get_role_name()} "{node.get_name()}"'
    labels = [
        relation.get_target(i).get_name()
        for relation in node.get_relation_set() or []
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
        for i in range(relation.get_n_targets())
    ]
    if labels:
        line += " labelled-by " + ",".join(labels)
    states = node.get_state_set()
    marks = [
        word
        for word, on in (
            ("invisible", not states.contains(Atspi.StateType.VISIBLE)),
            ("checked", states.contains(Atspi.StateType.CHECKED)),
        )
        if on
    ]
    if marks:
        line += " [" + ",".join(marks) + "]"
    return line


def main():
    command, app_name = sys.argv[1], sys.argv[2]
    if command == "role-name":
        print(Atspi.role_get_name(getattr(Atspi.Role, app_name)))
        return
    app = find_application(app_name)
    if command == "dump":
        for node, depth in nodes(app):
            print("  " * depth + describe(node))
    elif command == "act":
        role, name = sys.argv[3], sys.argv[4]
        for node, _ in nodes(app):
            if node.get_role_name() == role and node.get_name() == name:
                node.do_action(0)
                return
        sys.exit(f'no {role} "{name}"')
    elif command == "names":
        role = sys.argv[3]

        def on_name(event):
            source = event.source
            try:
                if source.get_role_name() != role:
                    return
                if source.get_application().get_name() != app_name:
                    return
                name = event.any_data if isinstance(event.any_data, str) else source.get_name()
            except GLib.Error:
                return
            print(datetime.now().strftime("%H:%M:%S.%f"), name, flush=True)

        listener = Atspi.EventListener.new(on_name)
        listener.register("object:property-change:accessible-name")
        print("listening", flush=True)
        Atspi.event_main()
    else:
        sys.exit(f"unknown command {command!r}")


if __name__ == "__main__":
    main()
