#!/usr/bin/env bash
# Installs the build tree into a scratch DESTDIR, as a package would lay it
# out under /usr. The other package tests run on what lands there.
# Usage: install_tree.sh BUILD_DIR
source "$(dirname "$0")/package_test_lib.sh"
build=$1
rm -rf "$ROOT"
DESTDIR="$ROOT" cmake --install "$build" --prefix "$PREFIX" >/dev/null
[ -x "$ROOT$PREFIX/bin/velquor_mix_demo" ] || fail "the mixer was not installed"
