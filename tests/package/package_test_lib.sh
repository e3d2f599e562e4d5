# Shared by the package tests: how a check fails, and where the scratch
# install lives. Sourced, not run.
set -euo pipefail

# The scratch install of the build tree: $PACKAGE_TEST_DIR/root/usr/...
: "${PACKAGE_TEST_DIR:?set by CTest}"
ROOT="$PACKAGE_TEST_DIR/root"
PREFIX=/usr

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_output <what> <pattern> <text>: the text holds the fixed string.
expect_in() {
  grep -qF -- "$2" <<<"$3" || fail "$1: no '$2' in:"$'\n'"$3"
}

# The files and folders under a tree, relative, sorted: "usr/bin/velquor_board".
tree_list() {
  (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
}
