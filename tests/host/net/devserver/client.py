"""An independent client of the game-server protocol for the development server tests, written
from the protocol description. Usage: client.py PORT SCENARIO; prints one line per thing it saw.
Scenarios: flow, bad, early, flood (20,000 notifies as fast as they go), greet (a handshake).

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


async def main(port, scenario):
    scenarios = {"flow": flow, "bad": bad, "early": early, "flood": flood, "greet": greet}
    async with websockets.connect("ws://127.0.0.1:%s" % port) as ws:
        await asyncio.wait_for(scenarios[scenario](ws), 60)


asyncio.run(main(sys.argv[1], sys.argv[2]))
