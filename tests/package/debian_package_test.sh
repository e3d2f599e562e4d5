#!/usr/bin/env bash
# The Debian package made by CPack from the build tree: it holds exactly what
# `cmake --install` installs, its dependencies (from dpkg-shlibdeps) name the
# Qt 6 libraries, it runs no maintainer scripts, and lintian finds no error.
# Usage: debian_package_test.sh BUILD_DIR VERSION
source "$(dirname "$0")/package_test_lib.sh"
build=$1 version=$2
out="$PACKAGE_TEST_DIR/deb"
rm -rf "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$PACKAGE_TEST_DIR/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$PACKAGE_TEST_DIR/cpack.log")"
package="$out/velquor-mix-demo_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || fail "no $package: $(ls "$out")"

packaged=$(dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\./||; s|/$||' | grep -v '^$' | LC_ALL=C sort)
installed=$(tree_list "$ROOT")
[ "$packaged" = "$installed" ] ||
  fail "the package's files differ from the installed ones:"$'\n'"$(diff <(echo "$installed") <(echo "$packaged"))"

depends=$(dpkg-deb -f "$package" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6; do
  expect_in "Depends" "$library (>= 6." "$depends"
done
for field in Section Maintainer Description; do
  [ -n "$(dpkg-deb -f "$package" "$field")" ] || fail "the package has no $field"
done
# Nothing beyond its files: no script that could add groups, rules or users.
scripts=$(dpkg-deb -I "$package" | grep -E ' (pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# dpkg itself installs and removes it, in a scratch root with a database of
# its own (the libraries it depends on are the host's, hence --force-depends).
root="$PACKAGE_TEST_DIR/dpkg-root"
rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
scratch_dpkg() {
  HOME="$PACKAGE_TEST_DIR" dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@" \
    >>"$PACKAGE_TEST_DIR/dpkg.log" 2>&1 || fail "dpkg $*: $(cat "$PACKAGE_TEST_DIR/dpkg.log")"
}
scratch_dpkg --install "$package"
[ "$(tree_list "$root/usr")" = "$(tree_list "$ROOT/usr")" ] || fail "dpkg installed other files than cmake --install"
scratch_dpkg --purge velquor-mix-demo
[ ! -e "$root/usr" ] || fail "removing the package left: $(find "$root/usr")"

report=$(lintian --fail-on error "$package" 2>&1) || fail "lintian: $report"
echo "debian package: ok ($depends)"
