"""Loopback peers for the WebSocket client tests, written against the protocol, not our code.

usage: peer.py ws      a WebSocket server: echoes text and binary messages; the text
                       "close CODE REASON" makes it close with that code and reason, and
                       "burst N" makes it send N binary messages b"m0", b"m1", ... at once.
                       Prints "closed CODE REASON" when a connection has ended.
       peer.py http    a plain HTTP server answering every request with 404 "Nothing Here".
Both print "PORT n" first, for the port they listen on at 127.0.0.1.
"""
import asyncio
import http.server
import sys

import websockets


async def handle(ws, path=None):
    try:
        async for message in ws:
            if isinstance(message, str) and message.startswith("close "):
                _, code, reason = message.split(" ", 2)
                await ws.close(int(code), reason)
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


if __name__ == "__main__":
    if sys.argv[1] == "ws":
        asyncio.run(serve_ws())
    else:
        serve_http()
