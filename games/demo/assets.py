#!/usr/bin/env python3
"""Makes the demo's art and sounds at packaging time, so the game ships no drawn or recorded files:
   assets.py GAME_DIR  writes into a copy of the game folder (`tilehost package` and `tilehost run`
   make it and then package it; the same input gives the same bytes):
   Bundles/UI/tiles, buttons, panels, felt (.png + .json sprite sheets, built into bundles by
   Bundles/bundles.json), Resources/Sounds/*.wav and microphone.wav.

Art (art/tiles.py, art/widgets.py): a sprite per tile code and "back"; 9-sliced buttons, panel,
seat plate and felt. Sounds: lobby and table, two short music loops (a plucked arpeggio over a
soft pad); tile1..tile3, clicks of tiles laid on the table; click, a button's tick;
microphone.wav, a voice-like tone that the run plays as the microphone, so the demo can record
a voice message."""
import math
import os
import random
import struct
import sys
import wave

from art import tiles, widgets

RATE = 22050


def write(path, samples, rate=RATE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def note(freq, seconds, rate=RATE, decay=3.0):
    n = int(seconds * rate)
    return [math.sin(2 * math.pi * freq * i / rate) * math.exp(-decay * i / rate) for i in range(n)]


def music(chords, beat=0.25):
    """An arpeggio of each chord's notes, one per beat, with the chord held softly beneath."""
    out = []
    for chord in chords:
        pad_len = int(beat * 4 * RATE)
        pad = [sum(math.sin(2 * math.pi * f / 2 * i / RATE) for f in chord) * 0.06 for i in range(pad_len)]
        for k in range(4):
            pluck = note(chord[k % len(chord)], beat)
            start = int(k * beat * RATE)
            for i, v in enumerate(pluck):
                pad[start + i] += 0.3 * v
        out += pad
    return out


def click(pitch, seed):
    rng = random.Random(seed)
    n = int(0.06 * RATE)
    return [(rng.uniform(-1, 1) * 0.5 + math.sin(2 * math.pi * pitch * i / RATE) * 0.5) * math.exp(-70 * i / RATE)
            for i in range(n)]


def tick():
    """A short, soft button tick: a high blip that falls quickly."""
    n = int(0.035 * RATE)
    return [0.45 * math.sin(2 * math.pi * (3200 - 18000 * i / RATE) * i / RATE) * math.exp(-120 * i / RATE)
            for i in range(n)]


def voice(seconds=3.0, rate=16000):
    """Harmonics of a gliding fundamental under a syllable-like envelope."""
    out = []
    for i in range(int(seconds * rate)):
        t = i / rate
        f0 = 140 + 25 * math.sin(2 * math.pi * 0.7 * t)
        syllable = max(0.0, math.sin(math.pi * (t * 3 % 1))) ** 0.5
        out.append(0.2 * syllable * sum(math.sin(2 * math.pi * f0 * h * t) / h for h in range(1, 6)))
    return out


def main(game):
    tiles.write(os.path.join(game, "Bundles"))
    widgets.write(os.path.join(game, "Bundles"))
    sounds = os.path.join(game, "Resources", "Sounds")
    c, am, f, g = [261.6, 329.6, 392.0], [220.0, 261.6, 329.6], [174.6, 220.0, 261.6], [196.0, 246.9, 293.7]
    write(os.path.join(sounds, "lobby.wav"), music([c, am, f, g]))
    write(os.path.join(sounds, "table.wav"), music([am, f, c, g], beat=0.2))
    for k, pitch in enumerate([1800, 2100, 2500], start=1):
        write(os.path.join(sounds, "tile%d.wav" % k), click(pitch, k))
    write(os.path.join(sounds, "click.wav"), tick())
    write(os.path.join(game, "microphone.wav"), voice(), rate=16000)


if __name__ == "__main__":
    main(sys.argv[1])
