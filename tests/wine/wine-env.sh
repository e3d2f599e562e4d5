# Sourced by the scripts that run the Windows build under Wine.
#   wine_fresh_prefix FOLDER   a new Wine prefix in FOLDER, made quietly, with
#                              no COM port links (the tests make their own)
#   wine_windows_path PATH     PATH as Wine's programs see it (drive Z:)
#   wine_server_here           starts the prefix's wineserver in this session
#                              (see below); ended by wineserver --kill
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

wine_fresh_prefix() {
  export WINEPREFIX=$1
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init >"$WINEPREFIX.log" 2>&1 || { tail -n 20 "$WINEPREFIX.log" >&2; return 1; }
  wineserver --wait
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
  wine wineboot </dev/null >/dev/null 2>&1
}
