"""Loopback peers for the WebSocket client tests, written against the protocol, not our code.

usage: peer.py ws      a WebSocket server: echoes text and binary messages; the text
                       "close CODE REASON" makes it close with that code and reason, and
                       "burst N" makes it send N binary messages b"m0", b"m1", ... at once, and
                       "flood N SIZE" N binary messages of SIZE bytes, each starting "m<i> ",
                       as fast as the connection takes them.
                       Prints "closed CODE REASON" when a connection has ended.
       peer.py http    a plain HTTP server answering every request with 404 "Nothing Here".
       peer.py mute    accepts the upgrade of one client, then reads and ignores everything,
                       close frames included.
Both print "PORT n" first, for the port they listen on at 127.0.0.1.
"""
import asyncio
import base64
import hashlib
import http.server
import socket
import sys

import websockets


async def handle(ws, path=None):
    try:
        async for message in ws:
            if isinstance(message, str) and message.startswith("close "):
                _, code, reason = message.split(" ", 2)
                await ws.close(int(code), reason)
            elif isinstance(message, str) and message.startswith("flood "):
                _, count, size = message.split(" ")
                for i in range(int(count)):
                    head = b"m%d " % i
                    await ws.send(head + b"x" * (int(size) - len(head)))
            elif isinstance(message, str) and message.startswith("burst "):
                for i in range(int(message.split(" ")[1])):
                    await ws.send(b"m%d" % i)
            else:
                await ws.send(message)
    except websockets.ConnectionClosed:
        pass
    print("closed %s %s" % (ws.close_code, ws.close_reason), flush=True)


async def serve_ws():
    async with websockets.serve(handle, "127.0.0.1", 0, ping_interval=None) as server:
        print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


class NotFound(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"nothing here\n"
        self.send_response(404, "Nothing Here")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve_http():
    server = http.server.HTTPServer(("127.0.0.1", 0), NotFound)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def serve_mute():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    request = b""
    while b"\r\n\r\n" not in request:
        request += conn.recv(4096)
    key = [line.split(b":", 1)[1].strip() for line in request.split(b"\r\n")
           if line.lower().startswith(b"sec-websocket-key:")][0]
    accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                 b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    while conn.recv(4096):
        pass


if __name__ == "__main__":
    {"ws": lambda: asyncio.run(serve_ws()), "http": serve_http, "mute": serve_mute}[sys.argv[1]]()
