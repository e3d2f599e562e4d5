#!/usr/bin/python3
"""What a screen reader reads from the mixer's and the board's windows, read
the way one reads it: through the real accessibility bus.

The test starts its own X server (Xvfb), its own session bus, the
accessibility bus with its registry (at-spi2-core), then the virtual board and
the mixer on the board's pseudo-terminal, both on the xcb platform with the
accessibility bridge on, and reads them with libatspi (the library under
pyatspi and Orca). Once in the C and once in the German locale:
  - the port dialog: its port box labelled by "COM Port";
  - the mixer window: its title, each fader's name, role, value in dB and
    the value's text in the user's settings; Increase raises the gain and
    Decrease lowers it, one round each on the board; a gain set through the
    bus reaches the board as one round with its coefficient;
  - Mute: its state as checked once pressed, its caption "Unmute";
  - the monitor source buttons: a group named "Monitor source" holding the
    five in their order;
  - the board window: its title names the device, and it says that the
    mixer has the device open.

Without Xvfb, dbus-daemon, at-spi2-core or libatspi's Python binding the test
is skipped (exit 77) and says which one is missing.

Usage: atspi_windows_test.py MIXER BOARD
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import warnings

# libatspi's older calls, which the Debian releases we build on all have.
warnings.filterwarnings("ignore", category=DeprecationWarning)

SKIP = 77
DEADLINE_S = 30
ROUND_LINES = 12  # one coefficient line per write, twelve writes a round

FADERS = [
    ("Channel 1 gain", 0),
    ("Channel 2 gain", 1),
    ("Channel 3 gain", 2),
    ("Channel 4 gain", 3),
    ("Sum gain", 9),
    ("Monitor gain", 11),
]
MONITOR_BUTTONS = [
    "Monitor source: channel 1",
    "Monitor source: channel 2",
    "Monitor source: channel 3",
    "Monitor source: channel 4",
    "Monitor source: the mix",
]
# The locales and the decimal separator each writes.
LOCALES = [("C", "."), ("de_DE.UTF-8", ",")]

BUS_LAUNCHER_PLACES = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
                       "/usr/lib/at-spi2/at-spi-bus-launcher"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return condition


def skip(why):
    print("SKIP: " + why, flush=True)
    sys.exit(SKIP)


def wait_for(probe, what, deadline_s=DEADLINE_S):
    """probe() until it gives something true; that value, or None after the deadline."""
    end = time.monotonic() + deadline_s
    while True:
        try:
            value = probe()
        except Exception:  # an object going away while it is read: read again
            value = None
        if value:
            return value
        if time.monotonic() > end:
            check(False, "timed out waiting for " + what)
            return None
        time.sleep(0.05)


class Session:
    """Xvfb, a session bus and the accessibility bus, for this test alone."""

    def __init__(self):
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="velquor-atspi-")
        runtime = os.path.join(self.folder, "run")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="0")
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            self.env.pop(name, None)

    def start(self, launcher):
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1280x720x24"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as displays:
            display = displays.readline().strip()
        if not display:
            skip("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                         stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            skip("dbus-daemon did not start a session bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.spawn([launcher, "--launch-immediately"])
        ask = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
               "org.a11y.Bus.GetAddress"]
        if not wait_for(lambda: subprocess.run(ask, env=self.env, capture_output=True).returncode == 0,
                        "the accessibility bus", 10):
            skip("at-spi-bus-launcher did not start the accessibility bus")

    def spawn(self, command, **options):
        process = subprocess.Popen(command, env=options.pop("env", self.env), stderr=options.pop("stderr", None),
                                   **options)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Board:
    """The virtual board with its trace read alongside the test."""

    def __init__(self, session, program, env):
        self.process = session.spawn([program, "--trace"], env=env, stdout=subprocess.PIPE)
        self.device = self.process.stdout.readline().decode().strip()
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.decode(errors="replace").rstrip("\n"))

    def coefficient_lines(self):
        with self.lock:
            return [line for line in self.lines if re.search(r"coefficient \d+ .*:= ", line)]

    def has_line(self, text):
        with self.lock:
            return any(line.endswith(text) for line in self.lines)

    def quiet_count(self):
        """The number of coefficient lines once none came for half a second."""
        count, since = len(self.coefficient_lines()), time.monotonic()
        end = since + DEADLINE_S
        while time.monotonic() < end:
            time.sleep(0.05)
            now = len(self.coefficient_lines())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since > 0.5:
                break
        return count


def atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def fresh(node):
    node.clear_cache()
    return node


def role(node):
    return fresh(node).get_role_name()


def name(node):
    return fresh(node).get_name()


def states(node, Atspi):
    state_set = fresh(node).get_state_set()
    return {s for s in ("checked", "pressed", "checkable") if state_set.contains(getattr(Atspi.StateType, s.upper()))}


def children(node):
    fresh(node)
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, wanted_role, wanted_name):
    if role(node) == wanted_role and (wanted_name is None or name(node) == wanted_name):
        return node
    for child in children(node):
        found = find(child, wanted_role, wanted_name)
        if found:
            return found
    return None


def application(Atspi, app_name, pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid and app.get_name() == app_name:
            return app
    return None


def do_action(node, *action_names):
    """The first of action_names that node offers."""
    actions = node.get_action_iface()
    offered = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
    for action_name in action_names:
        if action_name in offered:
            return actions.do_action(offered.index(action_name))
    check(False, "%s offers %r, none of %r" % (name(node), offered, action_names))
    return False


def fader_value(node):
    value = node.get_value_iface()
    return value.get_current_value()


def label(point_text, separator):
    return point_text.replace(".", separator)


def read_port_dialog(Atspi, app):
    dialog = wait_for(lambda: find(app, "dialog", "Select COM Port"), "the port dialog")
    if not dialog:
        return None
    box = wait_for(lambda: [c for c in children(dialog) if role(c) == "combo box"][0], "the port box")
    labels = []
    for relation in box.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            labels += [name(relation.get_target(i)) for i in range(relation.get_n_targets())]
    print("port box: name %r, labelled by %r" % (name(box), labels), flush=True)
    check(labels == ["COM Port"], "the port box is labelled by %r, not by \"COM Port\"" % labels)
    return dialog


def check_faders(window, board, separator):
    for fader_name, _ in FADERS:
        fader = find(window, "slider", fader_name)
        if not check(fader is not None, "no slider named %r" % fader_name):
            continue
        value = fader.get_value_iface()
        check(abs(value.get_current_value() - 0.048) < 1e-3,
              "%s reads %r, not the start-up gain of +0.048 dB" % (fader_name, value.get_current_value()))
        check(value.get_minimum_value() == -60.0 and value.get_maximum_value() == 12.0,
              "%s spans %r to %r dB" % (fader_name, value.get_minimum_value(), value.get_maximum_value()))
        check(fresh(fader).get_description() == label("0.0 dB", separator),
              "%s's value text is %r" % (fader_name, fader.get_description()))
    print("fader: %r, value %r, text %r" % (name(fader), fader_value(fader), fader.get_description()), flush=True)

    # Increase, Decrease and a gain set through the bus: each one round.
    channel = find(window, "slider", "Channel 1 gain")
    steps = [
        ("Increase", lambda: do_action(channel, "Increase"), 0.12, "0.1 dB", 17010608),
        ("Decrease", lambda: do_action(channel, "Decrease"), 0.048, "0.0 dB", 16870186),
        ("a gain set to -24", lambda: channel.get_value_iface().set_current_value(-24.0), -24.0, "-24.0 dB", 1058571),
        ("a gain set to -80", lambda: channel.get_value_iface().set_current_value(-80.0), -60.0, "-60.0 dB", 16777),
    ]
    for what, act, gain, text, coefficient in steps:
        before = board.quiet_count()
        act()
        reached = wait_for(lambda: abs(fader_value(channel) - gain) < 1e-3, "%s to reach %r dB" % (what, gain))
        check(reached, "after %s Channel 1 reads %r dB, not %r" % (what, fader_value(channel), gain))
        check(fresh(channel).get_description() == label(text, separator),
              "after %s Channel 1's text is %r, not %r" % (what, channel.get_description(), label(text, separator)))
        after = board.quiet_count()
        lines = board.coefficient_lines()[before:after]
        check(len(lines) == ROUND_LINES, "%s sent %d coefficient writes, not one round: %r" % (what, len(lines), lines))
        check(bool(lines) and ":= %d " % coefficient in lines[0],
              "%s sent %r for channel 1, not %d" % (what, lines[:1], coefficient))


def check_mute(Atspi, window, board):
    mute = find(window, "check box", "Mute")
    if not check(mute is not None, "no Mute check box"):
        print("the window holds %r" % [(role(c), name(c)) for c in children(window)])
        return
    print("Mute: role %r, states %r, description %r" % (role(mute), sorted(states(mute, Atspi)),
                                                       mute.get_description()), flush=True)
    check("checked" not in states(mute, Atspi), "Mute reads as checked before it is pressed")
    check(mute.get_description() == "Mute the outputs", "Mute's description is %r" % mute.get_description())
    do_action(mute, "Toggle", "Press")
    check(wait_for(lambda: "checked" in states(mute, Atspi), "Mute's checked state"),
          "pressed Mute reads %r, not checked" % sorted(states(mute, Atspi)))
    check(name(mute) == "Mute", "a checked Mute is named %r" % name(mute))
    check(wait_for(lambda: board.has_line("mute on"), "the mute frame on the board"), "Mute sent no mute frame")
    check(wait_for(lambda: fresh(mute).get_description() == "Unmute the outputs", "Mute's new description"),
          "a checked Mute's description is %r" % mute.get_description())
    print("Mute pressed: role %r, states %r, description %r" % (role(mute), sorted(states(mute, Atspi)),
                                                               mute.get_description()), flush=True)
    do_action(mute, "Toggle", "Press")
    check(wait_for(lambda: "checked" not in states(mute, Atspi), "Mute released"), "Mute stays checked")


def check_monitor_group(window):
    group = None
    for node_role in ("panel", "grouping", "filler"):
        group = group or find(window, node_role, "Monitor source")
    if not check(group is not None, "no group named \"Monitor source\""):
        return
    names = [name(c) for c in children(group)]
    check(names == MONITOR_BUTTONS, "the group holds %r" % names)
    check(all(role(c) == "radio button" for c in children(group)), "the group holds other than radio buttons")


def run_locale(Atspi, session, mixer_program, board_program, locale, separator):
    print("--- locale %s" % locale, flush=True)
    env = dict(session.env, LC_ALL=locale, LANG=locale, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1")
    board = Board(session, board_program, env)
    if not check(board.device.startswith("/"), "the board printed %r, not its device" % board.device):
        return
    mixer = session.spawn([mixer_program], env=dict(env, VELQUOR_SERIAL_PORTS=board.device))
    app = wait_for(lambda: application(Atspi, "Velquor Mixer Demo", mixer.pid), "the mixer on the bus")
    if not app:
        return
    dialog = read_port_dialog(Atspi, app)
    if not dialog:
        return
    do_action(find(dialog, "push button", "OK"), "Press")
    window = wait_for(lambda: find(app, "frame", "Velquor Mixer Demo - COM1"), "the mixer window")
    if not window:
        print("the mixer shows %r" % [(role(c), name(c)) for c in children(app)])
        return
    check_faders(window, board, separator)
    check_mute(Atspi, window, board)
    check_monitor_group(window)

    board_app = wait_for(lambda: application(Atspi, "velquor_board", board.process.pid), "the board on the bus")
    if board_app:
        frames = [c for c in children(board_app) if role(c) == "frame"]
        titles = [name(c) for c in frames]
        check(titles == ["Velquor Virtual Board - " + board.device], "the board window is titled %r" % titles)
        if frames:
            check(wait_for(lambda: find(frames[0], "label", "has the device open"), "the board to see the mixer"),
                  "the board window does not say that the mixer has the device open")
    else:
        desktop = Atspi.get_desktop(0)
        print("on the bus: %r" % [(a.get_name(), a.get_process_id()) for a in children(desktop)])
    mixer.terminate()
    board.process.terminate()
    mixer.wait()
    board.process.wait()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    mixer_program, board_program = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "dbus-daemon", "dbus-send"):
        if not shutil.which(tool):
            skip("%s is not installed (script/setup installs it)" % tool)
    launcher = next((place for place in BUS_LAUNCHER_PLACES if os.access(place, os.X_OK)), None)
    if not launcher:
        skip("at-spi-bus-launcher (at-spi2-core) is not installed")
    try:
        atspi()
    except (ImportError, ValueError) as error:
        skip("libatspi's Python binding (gir1.2-atspi-2.0, python3-gi) is missing: %s" % error)
    session = Session()
    try:
        session.start(launcher)
        # libatspi finds the accessibility bus through these, once.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = session.env["DISPLAY"]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        Atspi = atspi()
        Atspi.init()
        for locale, separator in LOCALES:
            run_locale(Atspi, session, mixer_program, board_program, locale, separator)
    finally:
        session.close()
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
