#!/usr/bin/python3
# What a screen reader sees of Tarsel, through the real AT-SPI bus with pyatspi.
#   a11y_probe.py tree            the program's accessible tree, one object a line:
#                                 depth, role, name, value, states (focusable, focused, ...)
#   a11y_probe.py watch LOGFILE   until killed, one line per focus event and name change:
#                                 "focus<TAB>role<TAB>name" or "name<TAB>role<TAB>name"
import signal
import sys

import pyatspi


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name.lower().startswith("tarsel"):
            return a
    return None


def value_of(acc):
    try:
        v = acc.queryValue()
        return "%g [%g..%g]" % (v.currentValue, v.minimumValue, v.maximumValue)
    except Exception:
        pass
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return ""


def states(acc):
    s = acc.getState()
    names = []
    for st, n in ((pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_FOCUSED, "focused"),
                  (pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_CHECKED, "checked"),
                  (pyatspi.STATE_ENABLED, "enabled")):
        if s.contains(st):
            names.append(n)
    return ",".join(names)


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def dump(acc, depth, out):
    if acc is None or depth > 40:
        return
    out.write("%d\t%s\t%s\t%s\t%s\n" % (depth, acc.getRoleName(), clean(acc.name),
                                         clean(value_of(acc)), states(acc)))
    for i in range(acc.childCount):
        try:
            dump(acc.getChildAtIndex(i), depth + 1, out)
        except Exception:
            pass


def watch(path):
    log = open(path, "a", buffering=1)

    def on_event(e):
        try:
            src = e.source
            if e.type.startswith("object:state-changed:focused"):
                if e.detail1:
                    log.write("focus\t%s\t%s\n" % (src.getRoleName(), clean(src.name)))
            elif e.type.startswith("object:property-change:accessible-name"):
                log.write("name\t%s\t%s\n" % (src.getRoleName(), clean(src.name)))
        except Exception as ex:
            log.write("error\t%s\n" % ex)

    signal.signal(signal.SIGTERM, lambda *a: pyatspi.Registry.stop())
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                           "object:property-change:accessible-name")
    log.write("ready\n")
    pyatspi.Registry.start()


if __name__ == "__main__":
    if sys.argv[1] == "tree":
        a = app()
        if a is None:
            sys.exit(1)
        dump(a, 0, sys.stdout)
    elif sys.argv[1] == "watch":
        watch(sys.argv[2])
