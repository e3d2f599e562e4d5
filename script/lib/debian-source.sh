# Sourced by the scripts that build a library for MinGW from Debian's own
# source package: its deb-src entries are made from this machine's apt
# sources (same archives and suites) in a private apt state, so the machine's
# apt setup is left alone; apt checks the files against the signed indexes.

# The machine's enabled "deb" entries of its own distribution (suites named
# after its codename), turned into "deb-src" entries in folder $1. Both the
# one-line (.list) and the deb822 (.sources) forms are read.
write_deb_src_entries() {
  local out=$1 codename
  codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "no VERSION_CODENAME in /etc/os-release" >&2; return 1; }
  local lists=() parts=()
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && parts+=("$f"); done
  : >"$out/distribution.list"
  if [ ${#lists[@]} -gt 0 ]; then
    awk -v codename="$codename" '
      $1 == "deb" {
        i = 2
        options = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { options = options " " $i; i++ } options = options " " $i; i++ }
        suite = $(i + 1)
        if (suite == codename || index(suite, codename "-") == 1 || index(suite, codename "/") == 1) {
          line = "deb-src" options
          for (j = i; j <= NF; j++) line = line " " $j
          print line
        }
      }' "${lists[@]}" >>"$out/distribution.list"
  fi
  : >"$out/distribution.sources"
  if [ ${#parts[@]} -gt 0 ]; then
    awk -v codename="$codename" '
      function flush(   n, k, s, kept) {
        if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
          n = split(suites, s, " ")
          kept = ""
          for (k = 1; k <= n; k++)
            if (s[k] == codename || index(s[k], codename "-") == 1 || index(s[k], codename "/") == 1)
              kept = kept " " s[k]
          if (kept != "") {
            printf "Types: deb-src\nURIs: %s\nSuites:%s\nComponents: %s\n", uris, kept, components
            if (signed != "") printf "Signed-By: %s\n", signed
            print ""
          }
        }
        types = uris = suites = components = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = $1; sub(/:$/, "", key); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (key == "Types") types = value
        else if (key == "URIs") uris = value
        else if (key == "Suites") suites = value
        else if (key == "Components") components = value
        else if (key == "Signed-By") signed = value
        else if (key == "Enabled") enabled = value
      }
      END { flush() }' "${parts[@]}" >>"$out/distribution.sources"
  fi
  if ! [ -s "$out/distribution.list" ] && ! [ -s "$out/distribution.sources" ]; then
    echo "no apt source of the distribution ($codename) found to take the source package from" >&2
    return 1
  fi
}

# fetch_debian_source WORK PACKAGE VERSION: fetches and unpacks the source
# package PACKAGE at VERSION into folder WORK (Debian's patches applied).
fetch_debian_source() {
  local work=$1 package=$2 version=$3 apt=$1/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/sources.list"
  write_deb_src_entries "$apt/sources.list.d"
  local options=(
    -o Dir::Etc::SourceList="$apt/sources.list"
    -o Dir::Etc::SourceParts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists"
    -o Dir::Cache="$apt/cache"
  )
  apt-get "${options[@]}" update
  (cd "$work" && apt-get "${options[@]}" source --only-source "$package=$version")
}
