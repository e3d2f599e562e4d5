#!/usr/bin/env bash
# The installed programs, run from the scratch install without any display:
# each answers --version and --help, and names in its manual page exactly
# the options its --help lists; each refuses an unknown option before
# anything starts; the mixer's help explains the port table and it finds
# its MIDI module; the board
# decodes a capture as the build tree's board does; velquor_ctl lists its
# commands and prints a command's bytes.
# Usage: installed_programs_test.sh VERSION CAPTURE BUILT_BOARD
source "$(dirname "$0")/package_test_lib.sh"
version=$1 capture=$2 built_board=$3
bin="$ROOT$PREFIX/bin"
pages="$ROOT$PREFIX/share/man/man1"

# No display of any kind: what needs none must work without one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
# The long options a text names, each once, sorted.
long_options() { grep -oE -- '--[a-z][a-z-]*[a-z]' | LC_ALL=C sort -u; }

programs=("$bin"/*)
[ ${#programs[@]} -ge 3 ] || fail "expected the mixer, the board and velquor_ctl in $bin, found: ${programs[*]}"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  out=$(run "$program" --version) || fail "$name --version exited $?"
  [ "$out" = "$name $version" ] || fail "$name --version printed '$out'"

  help=$(run "$program" --help) || fail "$name --help exited $?"
  # Wide enough that no option is broken across lines; plain ASCII hyphens.
  page=$(LC_ALL=C MANWIDTH=1000 man -E ascii -l "$pages/$name.1.gz" 2>/dev/null) || fail "no manual page for $name"
  [ "$(long_options <<<"$help")" = "$(long_options <<<"$page")" ] ||
    fail "$name: its --help and its manual page name different options:"$'\n'"$(
      diff <(long_options <<<"$help") <(long_options <<<"$page"))"

  status=0
  out=$(run "$program" --frobnicate 2>"$PACKAGE_TEST_DIR/err") || status=$?
  [ "$status" -eq 2 ] || fail "$name --frobnicate exited $status, not 2"
  [ -z "$out" ] || fail "$name --frobnicate printed on standard output: $out"
  expect_in "$name --frobnicate" "frobnicate" "$(cat "$PACKAGE_TEST_DIR/err")"
done

help=$(run "$bin/velquor_mix_demo" --help)
for text in "Usage: velquor_mix_demo" "VELQUOR_SERIAL_PORTS" "/sys/class/tty" \
            "USB-attached devices first" "the group that" "dialout" "usermod -aG"; do
  expect_in "mixer --help" "$text" "$help"
done
expect_in "mixer --frobnicate" "velquor_mix_demo: Unknown option 'frobnicate'." \
  "$(run "$bin/velquor_mix_demo" --frobnicate 2>&1 || true)"

# The installed mixer finds its MIDI module where the package put it.
midi=$(run "$bin/velquor_mix_demo" --midi-list 2>/dev/null) || fail "mixer --midi-list exited $?"
case "$midi" in
  *"MIDI is not available"*) fail "the installed mixer does not find its MIDI module: $midi" ;;
esac
expect_in "mixer --midi-list" "jack:" "$midi"

status=0
run "$bin/velquor_board" --decode "$capture" >"$PACKAGE_TEST_DIR/decoded" || status=$?
[ "$status" -eq 0 ] || fail "board --decode of a clean capture exited $status"
expect_in "board --decode" "codec 1: 11 registers written" "$(cat "$PACKAGE_TEST_DIR/decoded")"
run "$built_board" --decode "$capture" | cmp -s - "$PACKAGE_TEST_DIR/decoded" ||
  fail "the installed board decodes the capture differently from the built one"

help=$(run "$bin/velquor_ctl" --help)
for text in "Usage: velquor_ctl" "codecs" "program" "init" "gain ch1|ch2|ch3|ch4|sum|mon DB" \
            "gain ch1|ch2|ch3|ch4|sum|mon pos P" "monitor 1|2|3|4|mix|off" "mute on|off" "send HEX" "wait MS"; do
  expect_in "ctl --help" "$text" "$help"
done
out=$(run "$bin/velquor_ctl" --hex mute on, gain ch1 0) || fail "ctl --hex exited $?"
[ "$out" = "1B 00 F1 02 00 01 1B 01"$'\n'"1B 00 F1 00 20 00 00 00 00 01 1B 01 1B 00 F1 00 20 20 00 01 00 00 1B 01" ] ||
  fail "ctl --hex printed '$out'"
echo "installed programs: ok"
