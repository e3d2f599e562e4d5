#!/usr/bin/env bash
# The installed programs, run from the scratch install: --version and --help
# without any display, an unknown option refused before anything starts, the
# board decoding a capture as the build tree's board does.
# Usage: installed_programs_test.sh VERSION CAPTURE BUILT_BOARD
source "$(dirname "$0")/package_test_lib.sh"
version=$1 capture=$2 built_board=$3
bin="$ROOT$PREFIX/bin"

# No display of any kind: what needs none must work without one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

out=$(run "$bin/velquor_mix_demo" --version) || fail "mixer --version exited $?"
[ "$out" = "velquor_mix_demo $version" ] || fail "mixer --version printed '$out'"

out=$(run "$bin/velquor_mix_demo" --help) || fail "mixer --help exited $?"
for text in "Usage: velquor_mix_demo" "--version" "VELQUOR_SERIAL_PORTS" "/dev/ttyUSB*, then /dev/ttyACM*" \
            "/dev/ttyS*, /dev/ttyAMA*" "the group that" "dialout" "usermod -aG"; do
  expect_in "mixer --help" "$text" "$out"
done

status=0
out=$(run "$bin/velquor_mix_demo" --frobnicate 2>"$PACKAGE_TEST_DIR/err") || status=$?
[ "$status" -eq 2 ] || fail "mixer --frobnicate exited $status, not 2"
[ -z "$out" ] || fail "mixer --frobnicate printed on standard output: $out"
expect_in "mixer --frobnicate" "velquor_mix_demo: Unknown option 'frobnicate'." "$(cat "$PACKAGE_TEST_DIR/err")"

out=$(run "$bin/velquor_board" --help) || fail "board --help exited $?"
for text in "--decode" "--json" "--trace" "--pace"; do
  expect_in "board --help" "$text" "$out"
done

status=0
run "$bin/velquor_board" --decode "$capture" >"$PACKAGE_TEST_DIR/decoded" || status=$?
[ "$status" -eq 0 ] || fail "board --decode of a clean capture exited $status"
expect_in "board --decode" "codec 1: 11 registers written" "$(cat "$PACKAGE_TEST_DIR/decoded")"
run "$built_board" --decode "$capture" | cmp -s - "$PACKAGE_TEST_DIR/decoded" ||
  fail "the installed board decodes the capture differently from the built one"
echo "installed programs: ok"
