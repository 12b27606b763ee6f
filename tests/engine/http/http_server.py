"""Local HTTP(S) peer for the HTTP client tests.

Prints "PORT <n>" once listening on 127.0.0.1 and exits when its stdin closes.
  /echo            200, JSON of what arrived: method, path, headers in order, body as hex
  /status/<code>   that status; a short body unless the status forbids one
  /redirect?to=U   302 to U
  /bytes           every byte value 0..255 once
  /flaky/<n>/<p>   503 for the first n requests of that path, then 200 with a Lua script
                   (byte-order mark first) returning the path and query it was asked with
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import urllib.parse


FLAKY_COUNTS = {}
FLAKY_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go in separate writes

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if status not in (204, 304):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status not in (204, 304):
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/echo":
            seen = {"method": self.command, "path": self.path,
                    "headers": [[k, v] for k, v in self.headers.items()], "body": body.hex()}
            self.reply(200, json.dumps(seen).encode(),
                       [("Content-Type", "application/json"), ("X-Order", "first"),
                        ("X-Second", "2"), ("X-Order", "third")])
        elif url.path.startswith("/status/"):
            code = int(url.path[len("/status/"):])
            self.reply(code, ("status %d" % code).encode())
        elif url.path == "/redirect":
            target = urllib.parse.parse_qs(url.query)["to"][0]
            self.reply(302, b"", [("Location", target)])
        elif url.path == "/bytes":
            self.reply(200, bytes(range(256)))
        elif url.path.startswith("/flaky/"):
            fails = int(url.path.split("/")[2])
            with FLAKY_LOCK:
                FLAKY_COUNTS[url.path] = FLAKY_COUNTS.get(url.path, 0) + 1
                seen = FLAKY_COUNTS[url.path]
            if seen <= fails:
                self.reply(503, b"not yet")
            else:
                script = "return %r, %d" % (self.path, seen)
                self.reply(200, b"\xef\xbb\xbf" + script.encode())
        else:
            self.reply(404, b"no such path")

    do_GET = handle_any
    do_POST = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # many clients connect at once


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
