#!/usr/bin/env python3
"""Frees the JACK servers' registry slots of servers that are gone.

JACK 2 keeps a machine-wide registry of running servers in the shared
memory segment /dev/shm/jack-shm-registry, with room for eight. A server
that ends normally gives its slot back; one that is killed (SIGKILL, a test
run cut short) leaves it taken, and jackd reclaims a dead server's slot only
when a server of the same name starts again. The tests and the benchmarks
name their servers uniquely, so every killed one would hold its slot until
the machine restarts, and after eight no server starts ("Too many servers
already active"). This frees the slots whose process no longer exists,
under the registry's own lock (the System V semaphore that jackd takes),
and touches nothing when the segment's layout is not the one it knows.
Slots of live servers, of any user, are left alone.
"""
import ctypes
import errno
import mmap
import os
import struct
import sys
import time

REGISTRY = "/dev/shm/jack-shm-registry"
MAGIC = 0x4A41434B  # "JACK"
SEMAPHORE_KEY = 0x282929
MAX_SERVERS = 8
HEADER = 24  # magic, protocol, type, size, hdr_len, entry_len
SERVER_ENTRY = 264  # pid_t and a name of 257 bytes, aligned to 4
SEM_UNDO = 0x1000
IPC_NOWAIT = 0o4000


class SemBuf(ctypes.Structure):
    _fields_ = [("sem_num", ctypes.c_ushort), ("sem_op", ctypes.c_short), ("sem_flg", ctypes.c_short)]


def registry_lock():
    """The registry's semaphore id, or None when no JACK server ever ran here."""
    libc = ctypes.CDLL(None, use_errno=True)
    semid = libc.semget(SEMAPHORE_KEY, 0, 0)
    return (libc, semid) if semid >= 0 else None


def semaphore_add(lock, value, wait=True):
    libc, semid = lock
    op = SemBuf(0, value, SEM_UNDO | (0 if wait else IPC_NOWAIT))
    return libc.semop(semid, ctypes.byref(op), 1) == 0


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True  # another user's live process
    return True


def reclaim():
    try:
        fd = os.open(REGISTRY, os.O_RDWR)
    except FileNotFoundError:
        return []
    except PermissionError:
        print(f"{sys.argv[0]}: cannot write {REGISTRY}; its dead slots stay", file=sys.stderr)
        return []
    try:
        size = os.fstat(fd).st_size
        if size < HEADER + MAX_SERVERS * SERVER_ENTRY:
            return []
        with mmap.mmap(fd, size) as segment:
            magic, = struct.unpack_from("I", segment, 0)
            hdr_len, = struct.unpack_from("i", segment, 16)
            if magic != MAGIC or hdr_len != HEADER + MAX_SERVERS * SERVER_ENTRY:
                print(f"{sys.argv[0]}: {REGISTRY} has a layout this does not know; left alone", file=sys.stderr)
                return []
            lock = registry_lock()
            if lock is None:
                return []
            # Taken for a moment by a starting server; never waited for long.
            for _ in range(100):
                if semaphore_add(lock, -1, wait=False):
                    break
                if ctypes.get_errno() != errno.EAGAIN:
                    return []
                time.sleep(0.05)
            else:
                return []
            freed = []
            try:
                for slot in range(MAX_SERVERS):
                    offset = HEADER + slot * SERVER_ENTRY
                    pid, = struct.unpack_from("i", segment, offset)
                    if pid > 0 and not alive(pid):
                        name = bytes(segment[offset + 4:offset + SERVER_ENTRY]).split(b"\0")[0]
                        segment[offset:offset + SERVER_ENTRY] = bytes(SERVER_ENTRY)
                        freed.append(name.decode(errors="replace"))
            finally:
                semaphore_add(lock, 1)
            return freed
    finally:
        os.close(fd)


if __name__ == "__main__":
    for name in reclaim():
        print(f"freed the JACK registry slot of the server that is gone: {name}")
