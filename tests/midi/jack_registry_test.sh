#!/usr/bin/env bash
# A JACK server that is killed leaves its slot in the machine's registry
# taken; the tests' server script frees it before it starts a server, so
# killed servers never add up to the eight that keep every new one out.
# Kills one server of its own (a unique name) and checks that its slot is
# taken afterwards and free once the script has started the next one. The
# slot may be freed by another test's start on the same machine just before
# ours (any start frees every dead server's slot), so who reported it is not
# checked: without the script nothing frees it at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$(mktemp -d "${TMPDIR:-/tmp}/velquor-jack-registry.XXXXXX")
name="velquor-registry-test-$$-$RANDOM"
other="$name-next"
trap '"$here/jack_server.sh" stop "$other" "$state/next" >/dev/null 2>&1 || true
      "$here/jack_server.sh" stop "$name" "$state/killed" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT

slot_of() {  # prints the pid registered under server name $1, if any
  PYTHONPATH="$here" python3 - "$1" <<'PY'
import struct, sys
import jack_registry_reclaim as registry
d = open(registry.REGISTRY, "rb").read()
for slot in range(registry.MAX_SERVERS):
    offset = registry.HEADER + slot * registry.SERVER_ENTRY
    pid, = struct.unpack_from("i", d, offset)
    name = d[offset + 4:offset + registry.SERVER_ENTRY].split(b"\0")[0].decode()
    if name.endswith(":" + sys.argv[1] + ":") and pid:
        print(pid)
PY
}

"$here/jack_server.sh" start "$name" "$state/killed"
pid=$(cat "$state/killed/jackd.pid")
[ "$(slot_of "$name")" = "$pid" ] || { echo "the server $name is not in the registry"; exit 1; }
kill -KILL "$pid"
while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
[ "$(slot_of "$name")" = "$pid" ] || { echo "jackd freed a killed server's slot by itself: nothing to test"; exit 1; }

"$here/jack_server.sh" start "$other" "$state/next"
[ -z "$(slot_of "$name")" ] || { echo "the killed server's slot is still taken"; exit 1; }
"$here/jack_server.sh" stop "$other" "$state/next"
echo "a killed server's registry slot was freed before the next server started"
