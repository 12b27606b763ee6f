"""An independent client of the game-server protocol for the development server tests, written
from the protocol description. Usage: client.py PORT SCENARIO; prints one line per thing it saw.
Scenarios: flow, bad, early, flood (20,000 notifies as fast as they go), greet (a handshake),
demo (the sample game's server: log in, list the rooms, join one and play a round to its end).

Frames: type byte, 24-bit big-endian body length, body. Data bodies: flag byte (bit 0 route
compressed, bits 1-3 type: 0 request, 1 notify, 2 response, 3 push), varint id for requests and
responses, route as 2-byte code or length-prefixed text, then the body.
"""
import asyncio
import json
import sys

import websockets

HANDSHAKE = b'{"sys":{"type":"js-websocket","version":"0.0.1","rsa":{},"protoVersion":0},"user":{"me":1}}'


def frame(kind, body=b""):
    n = len(body)
    return bytes([kind, (n >> 16) & 255, (n >> 8) & 255, n & 255]) + body


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def request(id_, route, body, code=None):
    head = bytes([0x00 | (1 if code is not None else 0)]) + varint(id_)
    head += code.to_bytes(2, "big") if code is not None else bytes([len(route)]) + route.encode()
    return frame(4, head + body)


def notify(route, body):
    return frame(4, bytes([0x02, len(route)]) + route.encode() + body)


def describe(data):
    kind, body = data[0], data[4:]
    if kind != 4:
        return "frame %d %s" % (kind, body.decode() if kind == 1 else body.hex())
    flag = body[0]
    mtype = (flag >> 1) & 7
    if mtype == 2:
        i, shift, id_ = 1, 0, 0
        while True:
            id_ |= (body[i] & 0x7F) << shift
            shift += 7
            i += 1
            if body[i - 1] < 0x80:
                break
        return "response %d %s" % (id_, body[i:].decode() if body[i:i + 1] == b"{" else body[i:].hex())
    if flag & 1:
        return "push code %d %s" % (int.from_bytes(body[1:3], "big"), body[3:].decode())
    n = body[1]
    return "push %s %s" % (body[2:2 + n].decode(), body[2 + n:].decode())


async def handshake(ws):
    await ws.send(frame(1, HANDSHAKE))
    print(describe(await ws.recv()))
    await ws.send(frame(2))


async def flow(ws):
    await handshake(ws)
    await ws.send(request(1, "area.echo", b'{"a":1}', code=7))
    print(describe(await ws.recv()))
    # Two frames in one message, and one frame split over three.
    both = request(2, "area.nothing", b"{}") + frame(3)
    await ws.send(both)
    print(describe(await ws.recv()))
    print(describe(await ws.recv()))
    split = request(300, "area.missing", b'{"x":"y"}')
    await ws.send(split[:2])
    await ws.send(split[2:9])
    await ws.send(split[9:])
    print(describe(await ws.recv()))
    await ws.send(request(4, "area.fail", b"{}"))
    print(describe(await ws.recv()))
    # Binary body both ways: repeated sInt32 1, -2, 3 (zigzag 2, 3, 6).
    await ws.send(request(5, "area.score", bytes([0x08, 0x03, 0x02, 0x03, 0x06])))
    print(describe(await ws.recv()))
    await ws.send(notify("area.notify", b'{"n":5}'))
    print(describe(await ws.recv()))
    await ws.send(request(6, "area.kickme", b"{}"))
    await until_closed(ws)


async def until_closed(ws):
    try:
        while True:
            print(describe(await ws.recv()))
    except websockets.ConnectionClosed as closed:
        print("closed %s" % (closed.rcvd.code if closed.rcvd else "-"))


async def bad(ws):
    await handshake(ws)
    await ws.send(frame(4, bytes([0x04, 0x01]) + b"{}"))  # a response: clients send none
    await until_closed(ws)


async def early(ws):
    await ws.send(request(1, "area.echo", b"{}"))  # data before any handshake
    await until_closed(ws)


async def flood(ws):
    # As fast as the server takes them: 20,000 notifies of about 200 bytes, then a request whose
    # response comes after all of them have been handled.
    await handshake(ws)
    body = b'{"pad":"' + b"x" * 180 + b'"}'
    for _ in range(20000):
        await ws.send(notify("area.count", body))
    await ws.send(request(1, "area.echo", b'{"last":1}', code=7))
    print(describe(await ws.recv()))


async def greet(ws):
    await handshake(ws)


def read_varint(data, i):
    value, shift = 0, 0
    while True:
        value |= (data[i] & 0x7F) << shift
        shift += 7
        i += 1
        if data[i - 1] < 0x80:
            return value, i


def decode_fields(data):
    """A binary body as (tag, value) pairs: varints as numbers, length-delimited values as bytes."""
    fields, i = [], 0
    while i < len(data):
        key, i = read_varint(data, i)
        if key & 7 == 0:
            value, i = read_varint(data, i)
        else:
            n, i = read_varint(data, i)
            value, i = data[i:i + n], i + n
        fields.append((key >> 3, value))
    return fields


class Demo:
    """A player of the demo's table: pongs and wins when offered, otherwise discards the tile just
    drawn, after a pong the highest tile."""

    def __init__(self, ws):
        self.ws, self.next_id, self.routes, self.pushes = ws, 1, {}, []

    async def receive(self):
        data = await self.ws.recv()
        body = data[4:]
        flag = body[0]
        if data[0] != 4 or (flag >> 1) & 7 not in (2, 3):
            return None
        if (flag >> 1) & 7 == 2:
            id_, i = read_varint(body, 1)
            return ("response", id_, body[i:])
        if flag & 1:
            route, payload = self.routes[int.from_bytes(body[1:3], "big")], body[3:]
        else:
            route, payload = body[2:2 + body[1]].decode(), body[2 + body[1]:]
        return ("push", route, json.loads(payload))

    async def request(self, route, msg):
        id_ = self.next_id
        self.next_id += 1
        await self.ws.send(request(id_, route, json.dumps(msg).encode()))
        while True:
            got = await self.receive()
            if got and got[0] == "response" and got[1] == id_:
                return got[2]
            if got and got[0] == "push":
                self.pushes.append(got[1:])

    async def push(self):
        if self.pushes:
            return self.pushes.pop(0)
        while True:
            got = await self.receive()
            if got and got[0] == "push":
                return got[1:]

    async def play(self):
        await self.ws.send(frame(1, HANDSHAKE))
        shake = json.loads((await self.ws.recv())[4:])
        self.routes = {code: route for route, code in shake["sys"]["dict"].items()}
        await self.ws.send(frame(2))
        print("join before login", (await self.request("lobby.roomHandler.join", {"room": 1})).decode())
        print("login", (await self.request("connector.entryHandler.login", {"name": "demo player"})).decode())
        listed = decode_fields(await self.request("lobby.roomHandler.list", {}))
        rooms = [dict(decode_fields(value)) for tag, value in listed if tag == 2]
        first = rooms[0]
        print("rooms %d first %d %s players %d wind %d" % (len(rooms), first[1], first[2].decode(), first[3], first[4]))
        print("winds", sorted({room[4] for room in rooms}))
        print("bad room", (await self.request("lobby.roomHandler.join", {"room": 1001})).decode())
        print("join", (await self.request("lobby.roomHandler.join", {"room": 1})).decode())
        hand, turns, tried = [], 0, False
        while True:
            route, msg = await self.push()
            if route == "onRoundStart":
                hand = list(msg["hand"])
                print("start hand %d wall %d" % (len(hand), msg["wall"]))
            elif route == "onDraw" and msg["seat"] == 0:
                turns += 1
                hand.append(msg["tile"])
                if not tried:
                    tried = True
                    print("bad discard", (await self.request("table.tableHandler.discard", {"tile": 99})).decode())
                    print("bad claim", (await self.request("table.tableHandler.claim", {"action": "pong"})).decode())
                if msg["canWin"]:
                    await self.request("table.tableHandler.claim", {"action": "win"})
                else:
                    hand.remove(msg["tile"])
                    await self.request("table.tableHandler.discard", {"tile": msg["tile"]})
            elif route == "onDraw" and msg["tile"] != 0:
                print("saw another seat's tile")
            elif route == "onClaimOffer":
                action = "win" if "win" in msg["actions"] else "pong"
                print("offer", msg["tile"], msg["actions"], "->", action)
                await self.request("table.tableHandler.claim", {"action": action})
            elif route == "onPong" and msg["seat"] == 0:
                turns += 1
                for _ in range(2):
                    hand.remove(msg["tile"])
                tile = max(hand)
                hand.remove(tile)
                await self.request("table.tableHandler.discard", {"tile": tile})
            elif route == "onRoundEnd":
                print("end winner %d scores %s sum %d turns %d" % (msg["winner"], msg["scores"], sum(msg["scores"]),
                                                                   turns))
                print("after the end", (await self.request("table.tableHandler.discard", {"tile": 11})).decode())
                print("leave", (await self.request("table.tableHandler.leave", {})).decode())
                print("after leaving", (await self.request("table.tableHandler.claim", {"action": "pass"})).decode())
                return


async def demo(ws):
    await Demo(ws).play()


async def main(port, scenario):
    scenarios = {"flow": flow, "bad": bad, "early": early, "flood": flood, "greet": greet, "demo": demo}
    async with websockets.connect("ws://127.0.0.1:%s" % port) as ws:
        await asyncio.wait_for(scenarios[scenario](ws), 60)


asyncio.run(main(sys.argv[1], sys.argv[2]))
