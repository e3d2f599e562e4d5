# Sourced by the scripts that run the Windows build under Wine.
#   wine_fresh_prefix FOLDER   a new Wine prefix in FOLDER, made quietly, with
#                              no COM port links (the tests make their own) and
#                              the fonts of Windows programs (see below)
#   wine_windows_path PATH     PATH as Wine's programs see it (drive Z:)
#   wine_server_here           starts the prefix's wineserver in this session
#                              (see below); ended by wineserver --kill
#   wine_tree_paths TREE       exports WINEPATH and QT_PLUGIN_PATH for the
#                              programs of the Windows build tree TREE
# Wine prints nothing of its own (WINEDEBUG=-all) and installs neither Mono
# nor Gecko (nothing here needs them).
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

wine_windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s\n' "${path//\//\\}"
}

# The fonts that Windows programs expect (Tahoma, Marlett, ...: Debian's
# fonts-wine) are in Wine's own folder, which this Wine does not read: it
# finds its fonts through fontconfig, so a configuration of the prefix's own
# adds that folder to the system's. MS Sans Serif, the port dialog's font, is
# there as bitmaps only, as on Windows: the dialog itself takes a scalable
# face in its place, which the tests check (no font substitute hides it).
wine_fonts_for_prefix() {
  cat >"$WINEPREFIX.fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/wine/fonts</dir>
  <cachedir>$WINEPREFIX.fontconfig</cachedir>
</fontconfig>
EOF
  export FONTCONFIG_FILE=$WINEPREFIX.fonts.conf
}

wine_fresh_prefix() {
  export WINEPREFIX=$1
  rm -rf "$WINEPREFIX" "$WINEPREFIX.fontconfig"
  mkdir -p "$WINEPREFIX"
  wine_fonts_for_prefix
  { wineboot --init && wineserver --wait; } >"$WINEPREFIX.log" 2>&1 || {
    echo "making the Wine prefix $WINEPREFIX failed; the end of its log:" >&2
    tail -n 20 "$WINEPREFIX.log" >&2
    return 1
  }
  rm -f "$WINEPREFIX"/dosdevices/com*
}

# Wine's serial ports are opened by its server, and a server that has made
# itself a session leader (as it does when a program starts it) takes the
# first terminal it opens as its controlling terminal: when a test then pulls
# the cable, the hang-up signals the server, which dumps all its objects. A
# server started here in the foreground is no session leader.
wine_server_here() {
  wineserver --foreground --persistent &
  # Ready once its socket is there; until then a program would start another.
  local pattern
  pattern="/tmp/*wine*/server-$(stat -c '%d %i' "$WINEPREFIX" | awk '{ printf "%x-%x", $1, $2 }')/socket"
  for _ in $(seq 200); do
    compgen -G "$pattern" >/dev/null && break
    sleep 0.1
  done
  compgen -G "$pattern" >/dev/null || { echo "wineserver did not start" >&2; return 1; }
  # Wine's own services start now, away from any program's output: started
  # by the first test, they would keep its output open, as the server lives on.
  wine wineboot </dev/null >/dev/null 2>&1 || { echo "Wine's services did not start in $WINEPREFIX" >&2; return 1; }
}

# The programs of a Windows build tree find the Qt, MinGW and liblo libraries
# through WINEPATH, and Qt its platform plugins through QT_PLUGIN_PATH.
wine_tree_paths() {
  local tree=$1 qt_prefix runtime liblo_dll dirs=() dir winepath
  qt_prefix=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=\([^;]*\);.*/\1/p' "$tree/CMakeCache.txt")
  for runtime in libstdc++-6.dll libwinpthread-1.dll; do
    dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$runtime)")")
  done
  # liblo's DLL, for the mixer's OSC, where script/windows-liblo keeps it.
  liblo_dll=$(sed -n 's/^VELQUOR_LIBLO_DLL:[A-Z]*=//p' "$tree/CMakeCache.txt")
  [ -z "$liblo_dll" ] || dirs+=("$(dirname "$liblo_dll")")
  winepath=$(wine_windows_path "$qt_prefix/bin")
  for dir in "${dirs[@]}"; do winepath+=";$(wine_windows_path "$dir")"; done
  export WINEPATH=$winepath
  QT_PLUGIN_PATH=$(wine_windows_path "$qt_prefix/plugins")
  export QT_PLUGIN_PATH
}
