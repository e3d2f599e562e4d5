#!/usr/bin/env bash
# Starts or stops a JACK server for the MIDI tests:
#   jack_server.sh start NAME STATE_DIR [PERIOD]   (returns once the server serves its ports)
#   jack_server.sh stop NAME STATE_DIR             (ends it and removes what it left in /dev/shm)
# NAME is unique to the build tree (and to the server's use in it), so that
# test runs of other trees on the same machine have servers of their own.
# STATE_DIR keeps the server's pid and log. The dummy backend needs no sound
# card; no realtime scheduling, so it runs as any user. PERIOD is in frames
# at 48 kHz: the tests' default of 1024 (21 ms) gives each client time enough
# on a loaded machine (a client that misses its cycle loses that cycle's MIDI);
# the benchmarks take a short one to measure the mixer rather than JACK.
set -euo pipefail
action=$1 name=$2 state=$3 period=${4:-1024}
pidfile=$state/jackd.pid
log=$state/jackd.log

remove_shared_memory() {
  # The server's socket and semaphores carry its name (a server that ends
  # with clients still connected leaves theirs); its segments are freed by
  # the server itself when it ends, or by the next one when it was killed.
  rm -f /dev/shm/jack_"$name"_* /dev/shm/jack_sem.*_"$name"_* 2>/dev/null || true
}

# Whether Pid is this NAME's jackd (a pid of a server long gone may have been
# given to another process since).
ours() {
  [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q -- "^jackd .*-n $name "
}

gone() { ! kill -0 "$1" 2>/dev/null || ! ours "$1"; }

stop() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    if ours "$pid"; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 100); do gone "$pid" && break; sleep 0.05; done
      if ! gone "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
        # A server of this name must be gone before another one starts.
        for _ in $(seq 100); do gone "$pid" && break; sleep 0.05; done
      fi
    fi
    rm -f "$pidfile"
  fi
  remove_shared_memory
}

# Ready: the server answers a client and lists the dummy backend's ports,
# so its engine and its driver are both in place.
serves() {
  JACK_NO_START_SERVER=1 jack_lsp -s "$name" system:playback_1 2>/dev/null | grep -qx system:playback_1
}

case $action in
  start)
    command -v jackd >/dev/null || { echo "jack_server.sh: jackd is missing (Debian's jackd2)" >&2; exit 1; }
    mkdir -p "$state"
    stop   # what an earlier run of this tree left
    # Slots of the machine's JACK registry that killed servers left taken
    # (of this or any other run) would keep this one from starting.
    if command -v python3 >/dev/null; then
      python3 "$(dirname "$0")/jack_registry_reclaim.py" >>"$state/registry.log" 2>&1 || true
    fi
    setsid jackd --no-realtime -n "$name" -d dummy -r 48000 -p "$period" </dev/null >"$log" 2>&1 &
    pid=$!
    echo "$pid" >"$pidfile"
    for _ in $(seq 600); do   # 30 s
      serves && exit 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    echo "jack_server.sh: the JACK server $name did not start:" >&2
    cat "$log" >&2
    stop
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: jack_server.sh start|stop NAME STATE_DIR [PERIOD]" >&2
    exit 2
    ;;
esac
