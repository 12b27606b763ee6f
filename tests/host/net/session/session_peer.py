"""A game server for the session tests, written from the protocol description.

Frames: type byte (1 handshake, 2 handshake ack, 3 heartbeat, 4 data, 5 kick), 24-bit big-endian
body length, body; carried in WebSocket binary messages, which form one byte stream.
Data body: flag byte (bit 0 route compressed, bits 1-3 message type: 0 request, 1 notify,
2 response, 3 push), varint id (request/response), route (2-byte code, or length byte + text;
not on responses), then the body: JSON text, or the proto encoding for routes with a proto.

usage: session_peer.py       prints "PORT n", then one line per thing the client did.
The query of the client's URL sets up the session: heartbeat=N (seconds, default 0),
reject=1 (the handshake answers code 500), silent=1 (heartbeats are not answered),
handshake=mute (the handshake is never answered), handshake=garbage (it is answered with a
body that is not JSON).
Requests to these routes make the server act:
  echo          respond with {"echo": <request body>}
  room.list     (proto both ways, dictionary code 258) respond with count, names, ids, delta
  test.push     push {"a":1} on room.push (dictionary code) and {"n":2} on chat.msg (plain route)
  test.split    respond with a frame split over three messages, then two pushes in one message
  test.kick     send a kick package
  test.unexpected  send a handshake package while working
  test.close    close the WebSocket
  test.deaf     stop reading anything the client sends (TCP then fills up)
"""
import asyncio
import json
import struct
import sys
import urllib.parse

import websockets

DICT = {"room.list": 258, "room.push": 259}
CODES = {v: k for k, v in DICT.items()}
CLIENT_PROTOS = {
    "room.list": {"page": {"option": "required", "type": "uInt32", "tag": 1},
                  "__messages": {}, "__tags": {"1": "page"}},
}
SERVER_PROTOS = {
    "room.list": {"count": {"option": "required", "type": "uInt32", "tag": 1},
                  "names": {"option": "repeated", "type": "string", "tag": 2},
                  "ids": {"option": "repeated", "type": "uInt32", "tag": 3},
                  "delta": {"option": "optional", "type": "sInt32", "tag": 4},
                  "__messages": {}, "__tags": {"1": "count", "2": "names", "3": "ids", "4": "delta"}},
}
SIMPLE = {"uInt32": 0, "sInt32": 0, "int32": 0, "float": 5, "double": 1}
EXPECTED_HANDSHAKE = '{"sys":{"type":"js-websocket","version":"0.0.1","rsa":{},"protoVersion":0},"user":{}}'


def say(*parts):
    print(*parts, flush=True)


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def read_varint(data, pos):
    n, shift = 0, 0
    while pos < len(data):
        b = data[pos]
        pos += 1
        n |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            break
    return n, pos


def zigzag(n):
    return ((n << 1) ^ (n >> 31)) & 0xFFFFFFFF


def unzigzag(z):
    return (z >> 1) ^ -(z & 1)


def encode_value(kind, value):
    if kind == "uInt32":
        return varint(int(value))
    if kind in ("sInt32", "int32"):
        return varint(zigzag(int(value)))
    if kind == "float":
        return struct.pack("<f", float(value))
    if kind == "double":
        return struct.pack("<d", float(value))
    if kind == "string":
        raw = value.encode()
        return varint(len(raw)) + raw
    raise ValueError("type not used by these tests: " + kind)


def encode_msg(proto, msg):
    out = bytearray()
    for key, value in msg.items():
        field = proto.get(key)
        if not field:
            continue
        kind, tag = field["type"], field["tag"]
        if field["option"] == "repeated":
            if not value:
                continue
            if kind in SIMPLE:
                out += varint(tag << 3 | SIMPLE[kind]) + varint(len(value))
                for item in value:
                    out += encode_value(kind, item)
            else:
                for item in value:
                    out += varint(tag << 3 | 2) + encode_value(kind, item)
        else:
            out += varint(tag << 3 | SIMPLE.get(kind, 2)) + encode_value(kind, value)
    return bytes(out)


def decode_value(kind, data, pos):
    if kind == "uInt32":
        return read_varint(data, pos)
    if kind in ("sInt32", "int32"):
        z, pos = read_varint(data, pos)
        return unzigzag(z), pos
    if kind == "string":
        n, pos = read_varint(data, pos)
        return data[pos:pos + n].decode(), pos + n
    raise ValueError("type not used by these tests: " + kind)


def decode_msg(proto, data):
    msg, pos = {}, 0
    while pos < len(data):
        key, pos = read_varint(data, pos)
        name = proto["__tags"][str(key >> 3)]
        field = proto[name]
        if field["option"] == "repeated":
            items = msg.setdefault(name, [])
            if field["type"] in SIMPLE:
                count, pos = read_varint(data, pos)
                for _ in range(count):
                    value, pos = decode_value(field["type"], data, pos)
                    items.append(value)
            else:
                value, pos = decode_value(field["type"], data, pos)
                items.append(value)
        else:
            msg[name], pos = decode_value(field["type"], data, pos)
    return msg


def frame(kind, body=b""):
    return bytes([kind]) + len(body).to_bytes(3, "big") + body


def compact(obj):
    return json.dumps(obj, separators=(",", ":")).encode()


def response(req_id, body):
    return frame(4, bytes([2 << 1]) + varint(req_id) + body)


def push(route, obj):
    if route in DICT:
        head = bytes([3 << 1 | 1]) + DICT[route].to_bytes(2, "big")
    else:
        raw = route.encode()
        head = bytes([3 << 1, len(raw)]) + raw
    return frame(4, head + compact(obj))


class Session:
    def __init__(self, ws, query):
        self.ws = ws
        self.heartbeat = int(query.get("heartbeat", ["0"])[0])
        self.reject = query.get("reject") == ["1"]
        self.silent = query.get("silent") == ["1"]
        self.handshake = query.get("handshake", [""])[0]
        self.stream = b""

    async def run(self):
        try:
            async for message in self.ws:
                if isinstance(message, str):
                    say("text", message)
                    continue
                self.stream += message
                while len(self.stream) >= 4:
                    length = int.from_bytes(self.stream[1:4], "big")
                    if len(self.stream) < 4 + length:
                        break
                    kind, body = self.stream[0], self.stream[4:4 + length]
                    self.stream = self.stream[4 + length:]
                    await self.on_frame(kind, body)
        except websockets.ConnectionClosed:
            pass
        say("closed", self.ws.close_code)

    async def on_frame(self, kind, body):
        if kind == 1:
            say("handshake", "ok" if body.decode() == EXPECTED_HANDSHAKE else "unexpected " + body.decode())
            if self.reject:
                await self.ws.send(frame(1, compact({"code": 500})))
                return
            if self.handshake == "mute":
                return
            if self.handshake == "garbage":
                await self.ws.send(frame(1, b"<html>not json"))
                return
            sys_part = {"heartbeat": self.heartbeat, "dict": DICT,
                        "protos": {"server": SERVER_PROTOS, "client": CLIENT_PROTOS}}
            await self.ws.send(frame(1, compact({"code": 200, "sys": sys_part, "user": {"name": "tester"}})))
        elif kind == 2:
            say("ack", len(body))
        elif kind == 3:
            say("heartbeat")
            if not self.silent:
                await self.ws.send(frame(3))
        elif kind == 4:
            await self.on_message(body)
        else:
            say("package", kind)

    async def on_message(self, body):
        flag, pos = body[0], 1
        kind = (flag >> 1) & 7
        req_id = 0
        if kind == 0:
            req_id, pos = read_varint(body, pos)
        if flag & 1:
            route = CODES[int.from_bytes(body[pos:pos + 2], "big")]
            pos += 2
        else:
            n = body[pos]
            route = body[pos + 1:pos + 1 + n].decode()
            pos += 1 + n
        raw = body[pos:]
        data = decode_msg(CLIENT_PROTOS[route], raw) if route in CLIENT_PROTOS else json.loads(raw)
        say("request" if kind == 0 else "notify", req_id, route, json.dumps(data, separators=(",", ":")))
        if kind != 0:
            return
        if route == "echo":
            await self.ws.send(response(req_id, compact({"echo": data})))
        elif route == "room.list":
            rooms = {"count": 2, "names": ["east", "west"], "ids": [7, 300], "delta": -5}
            await self.ws.send(response(req_id, encode_msg(SERVER_PROTOS["room.list"], rooms)))
        elif route == "test.push":
            await self.ws.send(push("room.push", {"a": 1}))
            await self.ws.send(push("chat.msg", {"n": 2}))
        elif route == "test.split":
            whole = response(req_id, compact({"part": "whole"}))
            for piece in (whole[:2], whole[2:7], whole[7:]):
                await self.ws.send(piece)
            await self.ws.send(push("chat.msg", {"n": 1}) + push("chat.msg", {"n": 2}))
        elif route == "test.kick":
            await self.ws.send(frame(5))
        elif route == "test.unexpected":
            await self.ws.send(frame(1, compact({"code": 200, "sys": {}})))
        elif route == "test.close":
            await self.ws.close(1000, "bye")
        elif route == "test.deaf":
            say("deaf")
            await asyncio.sleep(3600)


async def handle(ws, path=None):
    query = urllib.parse.parse_qs(urllib.parse.urlparse(path if path is not None else ws.path).query)
    await Session(ws, query).run()


async def main():
    async with websockets.serve(handle, "127.0.0.1", 0, ping_interval=None) as server:
        say("PORT %d" % server.sockets[0].getsockname()[1])
        await asyncio.Future()


if __name__ == "__main__":
    asyncio.run(main())
