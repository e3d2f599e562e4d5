#!/usr/bin/env bash
# The installed mixer in a real X session (Xvfb, Qt's xcb platform, given as
# a Qt option on its command line): the port dialog comes up, the user
# presses Escape, and the mixer's window follows without a board, as after
# Cancel; a second start hands its scene to that window and ends, and so
# does one without a file. Keys go in through the X server, as a user's would.
# The mixers run in a session without a UTF-8 locale (LC_ALL=C), where a
# window's older name (WM_NAME, which xdotool matches) still names the
# Cyrillic scene; xdotool itself needs a UTF-8 locale to match it.
# Usage: installed_mixer_test.sh
source "$(dirname "$0")/package_test_lib.sh"
bin="$ROOT$PREFIX/bin"
log="$PACKAGE_TEST_DIR/mixer.err"
displayfile="$PACKAGE_TEST_DIR/display"
# Generous: other programs compile on the same machine.
wait_s=60

xvfb= mixer=
cleanup() {
  [ -n "$mixer" ] && kill "$mixer" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells its number on descriptor 3.
rm -f "$displayfile"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$displayfile" 2>"$PACKAGE_TEST_DIR/xvfb.log" &
xvfb=$!
for _ in $(seq $((wait_s * 10))); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || fail "Xvfb did not start: $(cat "$PACKAGE_TEST_DIR/xvfb.log")"
export DISPLAY=":$(cat "$displayfile")"

xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }

# The first visible window titled exactly $1, waiting up to wait_s for one.
# A search fails when a window goes away while it looks (the dialog closing):
# then it looks again.
find_window() {
  local id
  for _ in $(seq $((wait_s * 10))); do
    id=$(xdo search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LC_ALL=C VELQUOR_SERIAL_PORTS="$PACKAGE_TEST_DIR/no-such-device" \
  "$bin/velquor_mix_demo" -platform xcb 2>"$log" &
mixer=$!

dialog=$(find_window "Select COM Port") || true
[ -n "$dialog" ] || fail "no port dialog; the mixer said: $(cat "$log")"
# What a dock or task switcher reads of the window: its icon, in the usual
# sizes, and a class that the installed desktop entry names.
icons=$(xprop -len 100000000 -id "$dialog" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
for size in 16 32 48 256; do
  [[ $icons == *"Icon ($size x $size)"* ]] || fail "the window has no $size px icon: $icons"
done
class=$(xprop -id "$dialog" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)".*/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$ROOT$PREFIX/share/applications/org.velquor.MixerDemo.desktop")
[ -n "$class" ] && [ "$class" = "$entry_class" ] || fail "the window's class '$class' is not its desktop entry's '$entry_class'"
# There is no window manager: give the dialog the keyboard focus directly.
xdo windowfocus --sync "$dialog"
xdo key Escape

window=$(find_window "Velquor Mixer Demo - no board") || true
[ -n "$window" ] || fail "no mixer window after Escape; the mixer said: $(cat "$log")"
kill -0 "$mixer" 2>/dev/null || fail "the mixer ended: $(cat "$log")"
if xdo search --onlyvisible --name "^Select COM Port\$" >/dev/null; then fail "the port dialog is still shown"; fi

# One mixer per session: a second start with a scene hands it to the running
# window, which opens it (its title names it), and ends; one without a file
# ends too. Neither shows a port dialog of its own.
scene="$PACKAGE_TEST_DIR/сцена 1.vq"
printf 'mute on\n' >"$scene"
second_log="$PACKAGE_TEST_DIR/second.err"
for arguments in "$scene" ""; do
  status=0
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LC_ALL=C VELQUOR_SERIAL_PORTS="$PACKAGE_TEST_DIR/no-such-device" \
    timeout "$wait_s" "$bin/velquor_mix_demo" -platform xcb ${arguments:+"$arguments"} 2>"$second_log" || status=$?
  [ "$status" -eq 0 ] || fail "a second start${arguments:+ with $arguments} ended with $status: $(cat "$second_log")"
done
find_window "Velquor Mixer Demo - no board - сцена 1.vq" >/dev/null ||
  fail "the running mixer did not open the scene handed over: $(xdo search --name 'Velquor' getwindowname %@ 2>&1)"
[ "$(xdo search --onlyvisible --name '^Velquor Mixer Demo' | wc -l)" -eq 1 ] || fail "a second mixer window came up"
if xdo search --onlyvisible --name "^Select COM Port\$" >/dev/null; then fail "a second start asked for a port"; fi
kill -0 "$mixer" 2>/dev/null || fail "the first mixer ended: $(cat "$log")"
grep -q "AddressSanitizer\|runtime error" "$log" && fail "the mixer reported: $(cat "$log")"
echo "installed mixer: window icon ($icons), class $class; dialog cancelled, window shown; a second start handed its scene over"
