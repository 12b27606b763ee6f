"""Reference XXTEA ("corrected block TEA"), written in the shape of the published btea()
routine (positive n enciphers, negative n deciphers), to check the host's cipher against.

usage: btea_reference.py KEYHEX  < words (hex, one message per line) > words (hex)
Each input line is: 'e' or 'd', a space, then the message words as 8-digit little-endian hex.
"""
import sys

DELTA = 0x9E3779B9
M = 0xFFFFFFFF


def btea(v, n, k):
    if n > 1:
        rounds = 6 + 52 // n
        total = 0
        z = v[n - 1]
        while rounds > 0:
            total = (total + DELTA) & M
            e = (total >> 2) & 3
            for p in range(n):
                y = v[(p + 1) % n]
                mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & M
                v[p] = (v[p] + mx) & M
                z = v[p]
            rounds -= 1
    elif n < -1:
        n = -n
        rounds = 6 + 52 // n
        total = (rounds * DELTA) & M
        y = v[0]
        while rounds > 0:
            e = (total >> 2) & 3
            for p in range(n - 1, -1, -1):
                z = v[(p - 1) % n]
                mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & M
                v[p] = (v[p] - mx) & M
                y = v[p]
            total = (total - DELTA) & M
            rounds -= 1


def main():
    key_bytes = bytes.fromhex(sys.argv[1])
    k = [int.from_bytes(key_bytes[4 * i:4 * i + 4], "little") for i in range(4)]
    for line in sys.stdin:
        mode, hexwords = line.split()
        v = [int.from_bytes(bytes.fromhex(hexwords[8 * i:8 * i + 8]), "little") for i in range(len(hexwords) // 8)]
        btea(v, len(v) if mode == "e" else -len(v), k)
        print("".join(w.to_bytes(4, "little").hex() for w in v))


main()
