# Sourced by script/setup: when apt cannot install a task's packages without
# removing installed ones (script/setup never lets it), why it would remove
# each, read from a simulated run (apt-get install -s) and the packages'
# Provides, Conflicts and Breaks. A package conflicts with another when
# either names the other, or a name the other provides, in its Conflicts or
# Breaks; a removed package with no such conflict goes because it needs one
# that goes.

# apt_removal_reasons STANZAS SIMULATION: one line per package the simulated
# run would remove, "NAME<TAB>why", in apt's order. STANZAS is a file of the
# packages' control stanzas (apt-cache show), SIMULATION the run's output.
apt_removal_reasons() {
  awk '
    function names(text, into,   parts, n, k, alternatives, m, j, name) {
      n = split(text, parts, ",")
      for (k = 1; k <= n; k++) {
        m = split(parts[k], alternatives, "|")
        for (j = 1; j <= m; j++) {
          name = alternatives[j]
          sub(/\(.*/, "", name); sub(/\[.*/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
          if (name != "") into = into " " name
        }
      }
      return into
    }
    # Does a package whose Conflicts and Breaks are in "against" name one of
    # the names (the package and what it provides) in "claims"?
    function names_one(against, claims,   n, k, list) {
      n = split(against, list, " ")
      for (k = 1; k <= n; k++) if (index(claims " ", " " list[k] " ") > 0) return 1
      return 0
    }
    { file = FILENAME == ARGV[1] ? 1 : 2 }
    file == 1 {
      if (/^Package:/) { package = $2; claims[package] = " " package; field = ""; next }
      # A field starts in the first column; its continuation lines are indented.
      if (/^[^ \t]/) { field = $1; sub(/^[^:]*:/, "") }
      if (field == "Provides:") claims[package] = names($0, claims[package])
      else if (field == "Conflicts:" || field == "Breaks:") against[package] = names($0, against[package])
      next
    }
    file == 2 && $1 == "Remv" { removed[++removals] = $2; sub(/:.*/, "", removed[removals]) }
    file == 2 && $1 == "Inst" { name = $2; sub(/:.*/, "", name); installed[++installs] = name }
    END {
      for (r = 1; r <= removals; r++) {
        gone = removed[r]; why = ""
        for (i = 1; i <= installs; i++) {
          new = installed[i]
          if (names_one(against[new], claims[gone]) || names_one(against[gone], claims[new]))
            why = why (why == "" ? "" : ", ") new
        }
        if (why != "") print gone "\tconflicts with " why ", to be installed"
        else print gone "\tneeds a package that is removed"
      }
    }' "$1" "$2"
}
