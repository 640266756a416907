#!/usr/bin/python3
"""Reads flip as a screen reader does, through the AT-SPI tree of the running program,
and works it as a blind user would: keys to move the focus and type, the readers'
actions to press. Prints the tree it read; exits 1 with the first fault it finds.

Usage: a11y_tree.py WORK_FOLDER CHOSEN_FILE TREE_OUTPUT
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

work, chosen, tree_output = sys.argv[1:4]
events = []


def fail(message):
    print("a11y: " + message, file=sys.stderr)
    sys.exit(1)


def pump(seconds):
    """Lets the readers' events arrive for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, find, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        pump(0.1)
    a = app()
    windows = [(w.getRoleName(), w.name) for w in children(a)] if a else "no program named flip"
    fail("%s did not appear; flip's windows read as %s" % (what, windows))


def states(node):
    return node.getState()


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "flip":
            return a
    return None


def window(role, name):
    """A window of flip, showing, by role and name."""
    a = app()
    if a is None:
        return None
    for w in children(a):
        try:
            if w.getRoleName() == role and w.name == name and states(w).contains(pyatspi.STATE_SHOWING):
                return w
        except Exception:  # a window that closed while it was being read
            pass
    return None


def descendants(node):
    for c in children(node):
        yield c
        yield from descendants(c)


def control(parent, role, name):
    """The control of the window by role and name, however deep it lies."""
    for c in descendants(parent):
        if c.getRoleName() == role and c.name == name:
            return c
    fail("%s has no %s named %r; it holds %s" % (parent.name, role, name,
                                                [(c.getRoleName(), c.name) for c in descendants(parent)]))


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%s %r cannot be pressed (its actions: %s)" % (node.getRoleName(), node.name, names))
    action.doAction(names.index("Press"))


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def describe(node, depth=0, lines=None):
    """The tree as a reader announces it: role, name, text and the states that matter."""
    lines = [] if lines is None else lines
    s = states(node)
    marks = [pyatspi.stateToString(x) for x in (pyatspi.STATE_CHECKED, pyatspi.STATE_FOCUSED) if s.contains(x)]
    if not s.contains(pyatspi.STATE_SHOWING):
        marks.append("hidden")
    line = "%s%s %r" % ("  " * depth, node.getRoleName(), node.name)
    if node.description:
        line += " description=%r" % node.description
    try:
        line += " text=%r" % text_of(node)
    except NotImplementedError:
        pass
    if marks:
        line += " [" + ", ".join(marks) + "]"
    lines.append(line)
    for c in children(node):
        describe(c, depth + 1, lines)
    return lines


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "120"] + list(names), check=True)


def on_event(event):
    """(kind, role, name) of what the event is about: for a new child, the child."""
    node = event.any_data if event.type.startswith("object:children-changed") else event.source
    try:
        events.append((event.type, node.getRoleName(), node.name))
    except Exception:
        events.append((event.type, "", ""))


pyatspi.Registry.registerEventListener(on_event, "focus:", "object:children-changed:add")
tree = []

# The main dialog, with the file chosen on the command line.
# A start on a busy machine can take a while.
main = wait_for("the main dialog", lambda: window("dialog", "ZarvoEx  最终+0.4版"), seconds=40)
pump(1)  # the program hears that a reader listens
for role, name in [("push button", "基 本 说 明"), ("push button", "  退   出  "),
                   ("radio button", "默认方式"), ("radio button", "增强方式(文本文件不适宜)"),
                   ("check box", "包括子目录"), ("push button", "< <    前    翻"),
                   ("label", "温馨提示:"), ("label", "我要翻:"), ("label", "圈"), ("label", "乘余待处理"),
                   ("text", "我要翻:"), ("text", "乘余待处理"), ("list", "温馨提示:")]:
    control(main, role, name)
if not states(control(main, "check box", "包括子目录")).contains(pyatspi.STATE_CHECKED):
    fail("the subfolder check box does not read as checked")
lists = [c for c in children(main) if c.getRoleName() == "list"]
targets = [l for l in lists if l.name != "温馨提示:"]
messages = control(main, "list", "温馨提示:")
if len(targets) != 1 or [r.getRoleName() for r in children(targets[0])] != ["list item"] or targets[0].getChildAtIndex(0).name != chosen:
    fail("the target list does not read as one row with %s: %s" % (chosen, describe(targets[0]) if targets else lists))
if chosen not in [r.name for r in children(messages)]:
    fail("the message list does not read the chosen path among its rows: %s" % describe(messages))
tree += describe(main)

# The radio buttons read their check as it changes.
mode_default = control(main, "radio button", "默认方式")
mode_enhanced = control(main, "radio button", "增强方式(文本文件不适宜)")
press(mode_enhanced)
wait_for("the enhanced mode's check", lambda: states(mode_enhanced).contains(pyatspi.STATE_CHECKED))
press(mode_default)
wait_for("the default mode's check", lambda: states(mode_default).contains(pyatspi.STATE_CHECKED))
if states(mode_enhanced).contains(pyatspi.STATE_CHECKED):
    fail("both radio buttons read as checked")

# Tab goes through the template's order and the reader hears every step.
focus_order = ["和 我 联 系", "  退   出  ", "选 择 文 件", "选 择 目 录", "我要翻:", "默认方式",
               "增强方式(文本文件不适宜)", "< <    前    翻", "后   翻    > >", "包括子目录", "生 成 报 告",
               "关   于", "基 本 说 明"]
control(main, "push button", "基 本 说 明").queryComponent().grabFocus()
pump(0.5)
del events[:]
for expected in focus_order:
    key("Tab")
    pump(0.3)
heard = [name for kind, role, name in events if kind.startswith("focus")]
if heard != focus_order:
    fail("Tab was heard as %s, expected %s" % (heard, focus_order))

# Five rounds typed into the rounds box, read back as its text; then a run, whose new
# message lines are announced as they come, and whose end is an alert.
for _ in range(5):
    key("Tab")
pump(0.3)
rounds = control(main, "text", "我要翻:")
if not states(rounds).contains(pyatspi.STATE_FOCUSED):
    fail("the rounds box did not get the focus after Tab: %s" % events[-3:])
key("5")
wait_for("the rounds typed", lambda: text_of(rounds) == "5")
del events[:]
press(control(main, "push button", "< <    前    翻"))
done = wait_for("the box at the end of the run", lambda: window("alert", "flip"))
if done.description != "完成":
    fail("the box at the end of the run reads %r" % done.description)
tree += describe(done)
pump(0.5)
announced = [name for kind, role, name in events if kind.startswith("object:children-changed:add") and role == "list item"]
reminder = "一定要记住,你前翻了5圈"
if reminder not in announced:
    fail("the reminder line was not announced as a new row; heard %s" % announced)
if messages.getChildAtIndex(0).name not in announced:
    fail("the newest row %r is not first" % messages.getChildAtIndex(0).name)
if not text_of(control(main, "text", "乘余待处理")).isdigit():
    fail("the remaining box does not read a count")
press(control(done, "push button", "确定"))
wait_for("the end of the box", lambda: not window("alert", "flip"))
tree += describe(main)

# The About dialog: its picture is hidden until the icon is activated; the link reads
# its address and opens it; the picture's box is an alert with its text.
press(control(main, "push button", "关   于"))
about = wait_for("the About dialog", lambda: window("dialog", "关于Zarvo"))
icon = control(about, "image", "图标")
picture = control(about, "image", "图片")
if states(picture).contains(pyatspi.STATE_SHOWING):
    fail("the hidden picture reads as showing")
links = [c for c in children(about) if c.getRoleName() == "link"]
if len(links) != 1 or "@" not in links[0].name:
    fail("the About dialog has no link with an address: %s" % describe(about))
control(about, "label", "Zarvo增强威力版(内部版本 V3.5)")
press(links[0])
opened = f"{work}/opened"
wait_for("the address opened", lambda: os.path.exists(opened) and open(opened).read().strip())
if open(opened).read().strip() != "mailto:" + links[0].name:
    fail("the link opened %r" % open(opened).read().strip())
press(icon)
wait_for("the picture", lambda: states(picture).contains(pyatspi.STATE_SHOWING))
tree += describe(about)
press(picture)
box = wait_for("the picture's box", lambda: window("alert", "flip"))
if box.description != "Zarvo威力加强版 (ver 3.5) 无坚不摧":
    fail("the picture's box reads %r" % box.description)
tree += describe(box)
press(control(box, "push button", "确定"))
wait_for("the end of the picture's box", lambda: not window("alert", "flip"))
press(control(about, "push button", "确   定"))
wait_for("the end of the About dialog", lambda: not window("dialog", "关于Zarvo"))

with open(tree_output, "w") as out:
    out.write("\n".join(tree) + "\n")
print("a11y: read as expected")
