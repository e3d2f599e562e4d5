# Sourced by the scripts that build a library for MinGW once and keep it in a
# cache outside the checkout (${XDG_CACHE_HOME:-$HOME/.cache}/velquor). An
# entry is named after a hash of its recipe: the recipe function's own text
# (bash prints it without comments), the toolchain file, and the versions it
# builds from. A changed recipe makes a new entry; an unchanged one is reused.
# A build logs to a file and says one line; on failure it prints the log's tail.

windows_cache_root() {
  printf '%s\n' "${XDG_CACHE_HOME:-$HOME/.cache}/velquor"
}

# windows_cache_hash TEXT...: a short hash of the texts given.
windows_cache_hash() {
  printf '%s\n' "$@" | sha256sum | cut -c1-16
}

# windows_cache_build NAME PREFIX RECIPE: runs the function RECIPE with the
# arguments PREFIX.partial and a scratch folder unless PREFIX exists, then
# moves PREFIX.partial to PREFIX. One build at a time per entry (a lock file
# beside it); a second caller waits and then reuses the entry.
windows_cache_build() {
  local name=$1 prefix=$2 recipe=$3
  local log="$prefix.log" work="$prefix.work"
  mkdir -p "$(dirname "$prefix")"
  exec {lock}>"$prefix.lock"
  flock "$lock"
  if [ -d "$prefix" ]; then
    exec {lock}>&-
    return 0
  fi
  rm -rf "$prefix.partial" "$work"
  mkdir -p "$work"
  echo "${0##*/}: building $name for MinGW into $prefix (log: $log)" >&2
  local start=$SECONDS
  # In the background so that set -e holds inside the recipe (bash ignores
  # it in a subshell whose status is tested).
  ( set -euo pipefail; "$recipe" "$prefix.partial" "$work" ) >"$log" 2>&1 &
  if ! wait $!; then
    echo "${0##*/}: building $name failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exec {lock}>&-
    return 1
  fi
  mv "$prefix.partial" "$prefix"
  rm -rf "$work"
  echo "${0##*/}: built $name in $((SECONDS - start)) s" >&2
  exec {lock}>&-
}
