"""A small WebSocket and HTTP client over plain sockets, for the tests of the
mixer's web server: it says exactly the bytes a test wants, including ones
no browser would send, and reads replies and frames as they arrive."""
import base64
import json
import os
import re
import socket
import struct
import subprocess
import time


class Server:
    """Runs COMMAND (the mixer or a stand-in) until it prints its page's
    address ("Remote page: http://HOST:PORT/#token=T"); stop() ends it."""

    def __init__(self, command, env=None, timeout=120):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=env, text=True, bufsize=1)
        deadline = time.monotonic() + timeout
        self.lines = []
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the server ended before it served: " + self.process.stderr.read())
            self.lines.append(line)
            m = re.match(r"Remote page: http://([^/]+)/#token=([0-9a-f]{32})$", line.strip())
            if m:
                self.host, self.token = m.group(1), m.group(2)
                self.port = int(self.host.rsplit(":", 1)[1])
                return
        raise RuntimeError("no 'Remote page:' line from the server")

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


def connect(server, timeout=10):
    s = socket.create_connection(("127.0.0.1", server.port), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def read_head(s, limit=1 << 20):
    """The reply's status and its headers (lower-case names), or (None, {})
    when the server closed without a reply."""
    data = b""
    while b"\r\n\r\n" not in data and len(data) < limit:
        try:
            chunk = s.recv(4096)
        except (ConnectionResetError, socket.timeout):
            break
        if not chunk:
            break
        data += chunk
    if not data:
        return None, {}, b""
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return status, headers, rest


def request(server, path="/", method="GET", headers=None):
    headers = {"Host": server.host} if headers is None else headers
    s = connect(server)
    text = f"{method} {path} HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in headers.items()) + "\r\n"
    s.sendall(text.encode("latin-1"))
    status, reply_headers, body = read_head(s)
    s.close()
    return status, reply_headers


def upgrade_headers(server, token=None, origin=None, host=None):
    host = host or server.host
    headers = {"Host": host, "Upgrade": "websocket", "Connection": "Upgrade",
               "Sec-WebSocket-Key": base64.b64encode(os.urandom(16)).decode(), "Sec-WebSocket-Version": "13"}
    if origin is not False:
        headers["Origin"] = origin or ("http://" + host)
    return headers


class Socket:
    """One WebSocket to the server; raises on a refused handshake."""

    def __init__(self, server, token=None, origin=None, host=None, receive_buffer=None, timeout=10):
        self.sock = socket.socket()
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(timeout)
        self.sock.connect(("127.0.0.1", server.port))
        token = server.token if token is None else token
        headers = upgrade_headers(server, token, origin, host)
        text = f"GET /ws?token={token} HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in headers.items()) + "\r\n"
        self.sock.sendall(text.encode())
        self.status, self.headers, self.buffer = read_head(self.sock)
        if self.status != 101:
            raise ConnectionRefusedError(self.status)

    def send_frame(self, opcode, payload, final=True):
        mask = os.urandom(4)
        head = bytes([(0x80 if final else 0) | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        masked = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self.send_frame(1, text.encode())

    def _take(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("connection closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def frame(self):
        """(opcode, payload) of the next frame; pings are answered."""
        while True:
            b0, b1 = self._take(2)
            n = b1 & 127
            if n == 126:
                n = struct.unpack(">H", self._take(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._take(8))[0]
            payload = self._take(n)
            opcode = b0 & 15
            if opcode == 9:
                self.send_frame(10, payload)
                continue
            return opcode, payload

    def message(self):
        """The next text message as JSON; raises EOFError with the close code on a close."""
        opcode, payload = self.frame()
        if opcode == 8:
            code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None
            raise EOFError(code)
        return json.loads(payload)

    def until(self, holds, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            m = self.message()
            if holds(m):
                return m
        raise TimeoutError("no such message")

    def close_code(self, timeout=10):
        """Reads until the server's close frame; its code (None for a bare end)."""
        self.sock.settimeout(timeout)
        try:
            while True:
                opcode, payload = self.frame()
                if opcode == 8:
                    return struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None
        except (EOFError, ConnectionResetError, TimeoutError):
            return None

    def close(self):
        self.sock.close()
