#!/usr/bin/env bash
# Starts or stops the JACK server that the MIDI tests of one test run share:
#   jack_server.sh start NAME STATE_DIR [PERIOD]   (returns once the server answers)
#   jack_server.sh stop NAME STATE_DIR             (ends it and removes its shared memory)
# NAME is unique to the build tree, so that test runs of other trees on the
# same machine have servers of their own. The dummy backend needs no sound
# card; no realtime scheduling, so it runs as any user. PERIOD is in frames
# at 48 kHz: the tests' default of 1024 (21 ms) gives each client time enough
# on a loaded machine (a client that misses its cycle loses that cycle's MIDI);
# the benchmarks take a short one to measure the mixer rather than JACK.
set -euo pipefail
action=$1 name=$2 state=$3 period=${4:-1024}
pidfile=$state/jackd.pid
log=$state/jackd.log

remove_shared_memory() {
  # The server's socket and semaphores carry its name; its segments are
  # freed by the server itself when it ends normally.
  rm -f /dev/shm/jack_"$name"_* /dev/shm/jack_sem.*_"$name"_* 2>/dev/null || true
}

stop() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
  remove_shared_memory
}

case $action in
  start)
    command -v jackd >/dev/null || { echo "jack_server.sh: jackd is missing (Debian's jackd2)" >&2; exit 1; }
    mkdir -p "$state"
    stop   # what an earlier run of this tree left
    setsid jackd --no-realtime -n "$name" -d dummy -r 48000 -p "$period" </dev/null >"$log" 2>&1 &
    echo $! >"$pidfile"
    if ! JACK_NO_START_SERVER=1 jack_wait -s "$name" -w -t 30 >/dev/null 2>&1; then
      echo "jack_server.sh: the JACK server $name did not start:" >&2
      cat "$log" >&2
      stop
      exit 1
    fi
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: jack_server.sh start|stop NAME STATE_DIR" >&2
    exit 2
    ;;
esac
