#!/usr/bin/python3
"""An OSC peer for the mixer's tests, through python3-liblo (a binding of
liblo independent of the mixer's code): it listens on a port of its own and
prints every message that reaches it, one line each ("/path types values",
flushed), and sends what its standard input asks, one command a line:

  send PATH [TYPE VALUE]...     a message (types i h f d s T F N I)
  bundle N                      the next N messages as one bundle (python3-liblo
                                nests none: nested bundles are the tests' own bytes)
  ready                         prints "ready" (the lines before it are sent)

The mixer's address and port are its arguments; it ends at end of input.
Usage: osc_peer.py HOST PORT
"""
import sys

import liblo


def value_of(kind, text):
    if kind in "ih":
        return (kind, int(text))
    if kind in "fd":
        return (kind, float(text))
    if kind == "s":
        return (kind, text)
    return (kind,)


def message_of(words):
    path, rest = words[0], words[1:]
    arguments = []
    while rest:
        kind = rest.pop(0)
        if kind in "ihfds":
            arguments.append(value_of(kind, rest.pop(0)))
        else:
            arguments.append((kind,))
    return liblo.Message(path, *arguments)


def main():
    target = liblo.Address(sys.argv[1], int(sys.argv[2]))
    server = liblo.ServerThread()

    def heard(path, arguments, types, source):
        shown = " ".join("%g" % a if isinstance(a, float) else str(a) for a in arguments)
        print(("%s %s %s" % (path, types, shown)).rstrip(), flush=True)

    server.add_method(None, None, heard)
    server.start()
    print("port %d" % server.port, flush=True)
    bundle = None
    waiting = 0
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "send":
            message = message_of(words[1:])
            if bundle is not None:
                bundle.add(message)
                waiting -= 1
                if waiting == 0:
                    server.send(target, bundle)
                    bundle = None
            else:
                server.send(target, message)
        elif words[0] == "bundle":
            bundle = liblo.Bundle()
            waiting = int(words[1])
        elif words[0] == "ready":
            print("ready", flush=True)
    server.stop()


if __name__ == "__main__":
    main()
