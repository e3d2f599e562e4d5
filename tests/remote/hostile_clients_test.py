#!/usr/bin/python3
"""Hostile clients against the mixer's web server, as a table: each case
does something a browser would not, checks the server's answer, and then
checks that the server still serves a good page (its hello, its state, a
move told back). Runs one case (its name as the first argument) against
the server the rest of the command line starts, which prints its page's
address on standard output ("Remote page: ..."); it binds 127.0.0.1 only."""
import resource
import socket
import sys
import threading
import time

import web_client as web


def expect(what, holds):
    if not holds:
        raise AssertionError(what)


def refused(server, status, **options):
    try:
        web.Socket(server, **options)
    except ConnectionRefusedError as e:
        expect(f"refused with {status}, got {e.args[0]}", e.args[0] == status)
        return
    raise AssertionError(f"upgraded although it should be refused with {status}")


def case_no_token(server):
    refused(server, 403, token="")


def case_wrong_token(server):
    wrong = ("0" if server.token[0] != "0" else "1") + server.token[1:]
    refused(server, 403, token=wrong)


def case_foreign_origin(server):
    refused(server, 403, origin="http://evil.example")


def case_rebinding_host(server):
    refused(server, 421, host=f"evil.example:{server.port}")
    status, _ = web.request(server, headers={"Host": f"evil.example:{server.port}"})
    expect("the page refused to a rebinding host", status == 421)


def case_paths_and_methods(server):
    for path in ("/index.html", "/../", "/%2e%2e/", "/%2E%2E/etc/passwd", "//", "/ws/", "/favicon.ico"):
        status, _ = web.request(server, path)
        expect(f"{path}: 404, not {status}", status == 404)
    for method in ("POST", "PUT", "DELETE", "OPTIONS", "HEAD"):
        status, _ = web.request(server, "/", method)
        expect(f"{method}: 404, not {status}", status == 404)
    # Methods that civetweb does not know it refuses itself, before our check.
    for method in ("TRACE", "BREW"):
        status, _ = web.request(server, "/", method)
        expect(f"{method}: refused, not {status}", status in (400, 404, 405, 501))


def case_page_headers(server):
    status, headers = web.request(server)
    expect("the page is served", status == 200)
    policy = headers.get("content-security-policy", "")
    for part in ("default-src 'none'", "frame-ancestors 'none'", "script-src 'sha256-", "connect-src 'self'"):
        expect(f"CSP has {part}: {policy}", part in policy)
    expect("CSP allows no inline script by default", "unsafe-inline" not in policy)
    expect("nosniff", headers.get("x-content-type-options") == "nosniff")
    expect("no-referrer", headers.get("referrer-policy") == "no-referrer")
    expect("no-store", headers.get("cache-control") == "no-store")


def case_huge_header(server):
    s = web.connect(server)
    s.sendall(b"GET / HTTP/1.1\r\nHost: " + server.host.encode() + b"\r\nX-Filler: ")
    sent = 0
    chunk = b"a" * 65536
    try:
        while sent < 50 * 1024 * 1024:
            s.sendall(chunk)
            sent += len(chunk)
    except (BrokenPipeError, ConnectionResetError):
        pass
    # The head is refused (413) or the connection cut; never served. (Linux
    # resets the connection after 16 KiB; Wine's sockets take the rest in.)
    try:
        s.shutdown(socket.SHUT_WR)
        status, _, _ = web.read_head(s)
    except OSError:
        status = None
    expect(f"a 50 MiB head is refused, not answered with {status}", status is None or status >= 400)
    s.close()


def case_request_never_ends(server):
    s = web.connect(server, timeout=30)
    start = time.monotonic()
    s.sendall(b"GET / HTTP/1.1\r\n")
    closed = False
    while time.monotonic() - start < 25:
        try:
            s.sendall(b"X: 1\r\n")  # a byte now and then, never the end of the head
            if s.recv(1, socket.MSG_DONTWAIT) == b"":
                closed = True
                break
        except BlockingIOError:
            pass
        except (BrokenPipeError, ConnectionResetError):
            closed = True
            break
        time.sleep(0.5)
    took = time.monotonic() - start
    expect(f"a head that never ends is cut off after about 10 s (closed: {closed}, {took:.1f} s)",
           closed and 9 <= took <= 16)


def case_thousand_connections(server):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, 1200)), hard))
    page = web.Socket(server)
    page.until(lambda m: m["type"] == "state")
    idle = []
    for _ in range(1000):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", server.port))  # what the backlog cannot take waits in the kernel
        idle.append(s)
    time.sleep(1)
    # A page already open goes on being served meanwhile.
    start = time.monotonic()
    page.send("fader 2 400")
    page.until(lambda m: m["type"] == "state" and m["faders"][2] == 400)
    expect("a move came back while 1,000 connections waited", time.monotonic() - start < 2)
    for s in idle:
        s.close()
    page.close()


def case_flood(server):
    page = web.Socket(server)
    for i in range(2000):
        try:
            page.send(f"fader 0 {i % 1000}")
        except (BrokenPipeError, ConnectionResetError):
            break
    expect("a flood is closed with 1008", page.close_code() == 1008)


def case_binary_frame(server):
    page = web.Socket(server)
    page.send_frame(2, b"fader 0 100")
    expect("a binary frame is closed with 1003", page.close_code() == 1003)


def case_fragmented_message(server):
    page = web.Socket(server)
    page.send_frame(1, b"fader 0", final=False)
    expect("a fragmented message is closed with 1003", page.close_code() == 1003)


def case_big_message(server):
    page = web.Socket(server)
    page.send("fader 0 1" + " " * 1100)
    expect("a message over 1 KiB is closed with 1009", page.close_code() == 1009)


def case_not_a_command(server):
    page = web.Socket(server)
    page.until(lambda m: m["type"] == "state")
    page.send("open /etc/passwd")
    expect("a message that is not a command is closed with 1007", page.close_code() == 1007)


def case_too_many_pages(server):
    pages = [web.Socket(server) for _ in range(32)]
    refused(server, 503)
    pages.pop().close()
    deadline = time.monotonic() + 10
    while True:
        try:
            pages.append(web.Socket(server))
            break
        except ConnectionRefusedError:
            expect("a place frees when a page leaves", time.monotonic() < deadline)
            time.sleep(0.2)
    for p in pages:
        p.close()


def case_never_reads(server):
    # A page that never reads, with a tiny receive buffer, while five others
    # toggle mute (each toggle is told to every page; fader moves would be
    # coalesced to the line's rate) and read all: the others are not slowed
    # and none of them is closed. (That the stalled page is dropped once 1 MB
    # waits for it is remote_outbox_test's: on loopback the kernel first takes
    # megabytes into its own buffers, more than a test should wait for.)
    stalled = web.Socket(server, receive_buffer=4096)
    drivers = [web.Socket(server) for _ in range(5)]
    stop = threading.Event()
    errors = []
    came_back = threading.Event()

    def drive(page, index):
        try:
            n = 0
            while not stop.is_set():
                for _ in range(10):
                    page.send("mute on" if n % 2 else "mute off")
                    n += 1
                time.sleep(0.1)  # 100 a second: 500 changes a second told to every page
        except OSError as e:
            errors.append(f"driver {index} could not send: {e}")

    def drain(page):
        # Raw bytes, only looked through: a reader as fast as a browser's.
        tail = b""
        try:
            while not stop.is_set():
                chunk = page.sock.recv(1 << 20)
                if not chunk:
                    raise EOFError("closed")
                at = chunk.find(b"\x88\x02")  # a close frame and its code
                if at >= 0 and len(chunk) >= at + 4:
                    raise EOFError(f"closed with {int.from_bytes(chunk[at + 2:at + 4], 'big')}")
                if b'"monitor":3' in tail + chunk:
                    came_back.set()
                tail = chunk[-16:]
        except (OSError, EOFError) as e:
            if not stop.is_set():
                errors.append(e)

    threads = [threading.Thread(target=drive, args=(p, i)) for i, p in enumerate(drivers)]
    threads += [threading.Thread(target=drain, args=(p,)) for p in drivers]
    for t in threads:
        t.start()
    time.sleep(8)
    start = time.monotonic()
    drivers[0].send("monitor 3")
    # A server held up by the stalled page would never tell it: how soon it
    # comes back is the load's, so only that it comes is held.
    came_back.wait(30)
    took = time.monotonic() - start
    stop.set()
    for p in drivers:
        p.sock.shutdown(socket.SHUT_RDWR)
    for t in threads:
        t.join()
    expect(f"no driver was closed ({errors})", not errors)
    expect(f"a change came back while a page stalled (waited {took:.3f} s)", came_back.is_set())
    stalled.close()


def case_silent_page_closed(server):
    page = web.Socket(server)
    page.sock.settimeout(60)
    start = time.monotonic()
    # Reads what comes but never answers a ping.
    data = b""
    try:
        while True:
            chunk = page.sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except ConnectionResetError:
        pass
    took = time.monotonic() - start
    expect(f"a page that answers no ping is closed after about 30 s ({took:.0f} s)", 20 <= took <= 50)


def works(server):
    """A good page still gets its hello and its state, and a move comes back."""
    a, b = web.Socket(server), web.Socket(server)
    hello = a.message()
    expect("hello first", hello["type"] == "hello" and len(hello["labels"]) == 1001)
    a.until(lambda m: m["type"] == "state")
    b.until(lambda m: m["type"] == "state")
    a.send("fader 1 250")
    b.until(lambda m: m["type"] == "state" and m["faders"][1] == 250)
    a.close()
    b.close()


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    name, command = sys.argv[1], sys.argv[2:]
    server = web.Server(command)
    try:
        CASES[name](server)
        expect("the server is still running", server.alive())
        works(server)
    finally:
        status = server.stop()
        sys.stderr.write(server.process.stderr.read())
    print(f"{name}: passed (server ended with {status})")


if __name__ == "__main__":
    main()
