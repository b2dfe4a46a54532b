#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops as dry mono WAV files.

Standard library only. Every sound is a list of note events rendered by a few small
instruments; loops fold their tails back onto their start so they repeat without a seam.
make-assets.sh passes the dry files through sox for room reverb and level.

    synth.py OUTDIR    writes OUTDIR/<name>.wav for every effect and OUTDIR/<name>.loop.wav
                       for every loop (loops need their reverb tail wrapped, see make-audio.sh)
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100
TWO_PI = 2.0 * math.pi


def midi(note):
    """Frequency of a MIDI note number (69 = A4 = 440 Hz)."""
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def n(name):
    """MIDI number of a note name such as 'C5', 'F#4' or 'Bb3'."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        pitch -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pitch


class Buffer:
    """A float sample buffer; a loop buffer folds anything past its length onto its start."""

    def __init__(self, seconds, loop=False):
        self.length = int(round(seconds * RATE))
        self.loop = loop
        self.data = [0.0] * (self.length * 2 if loop else self.length + RATE * 3)

    def add(self, start_seconds, samples):
        i0 = int(round(start_seconds * RATE))
        data = self.data
        end = min(len(data), i0 + len(samples))
        for i in range(i0, end):
            data[i] += samples[i - i0]

    def render(self):
        if not self.loop:
            # Trim the silent tail of one-shot sounds.
            last = len(self.data) - 1
            while last > 0 and abs(self.data[last]) < 1e-4:
                last -= 1
            return self.data[: last + 1]
        out = self.data[: self.length]
        for i in range(self.length, len(self.data)):
            out[i - self.length] += self.data[i]
        return out


def envelope(count, attack, decay_time, release=0.01, sustain_seconds=None):
    """Exponential decay after a linear attack, with a short linear release at the end."""
    env = [0.0] * count
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    k = 1.0 / (decay_time * RATE) if decay_time else 0.0
    for i in range(count):
        v = i / a if i < a else math.exp(-(i - a) * k)
        if i > count - r:
            v *= (count - i) / r
        env[i] = v
    return env


def kalimba(freq, seconds, gain=1.0, decay=0.35):
    """FM tine: a sine carrier whose brightness fades faster than its loudness."""
    count = int(seconds * RATE)
    env = envelope(count, 0.002, decay, 0.02)
    out = [0.0] * count
    w = TWO_PI * freq / RATE
    wm = TWO_PI * freq * 3.0 / RATE
    kb = 1.0 / (0.05 * RATE)
    for i in range(count):
        index = 1.2 * math.exp(-i * kb)
        out[i] = gain * env[i] * math.sin(w * i + index * math.sin(wm * i))
    return out


def bell(freq, seconds, gain=1.0):
    """Soft glass bell: inharmonic partials, each decaying at its own rate."""
    count = int(seconds * RATE)
    partials = ((1.0, 1.0, 0.9), (2.76, 0.35, 0.35), (5.4, 0.12, 0.18), (2.0, 0.25, 0.6))
    out = [0.0] * count
    for ratio, amp, decay in partials:
        w = TWO_PI * freq * ratio / RATE
        env = envelope(count, 0.001, decay, 0.02)
        for i in range(count):
            out[i] += gain * amp * env[i] * math.sin(w * i)
    return out


def pad(freqs, seconds, gain=1.0):
    """Warm chord: two slightly detuned sines per note, slow attack and release."""
    count = int(seconds * RATE)
    out = [0.0] * count
    attack = int(0.35 * RATE)
    release = int(0.6 * RATE)
    for f in freqs:
        for detune in (0.9985, 1.0015):
            w = TWO_PI * f * detune / RATE
            w2 = 2.0 * w
            for i in range(count):
                out[i] += math.sin(w * i) + 0.18 * math.sin(w2 * i)
    norm = gain / (2.0 * len(freqs))
    for i in range(count):
        v = 1.0
        if i < attack:
            v = i / attack
        elif i > count - release:
            v = (count - i) / release
        out[i] *= v * norm
    return out


def bass(freq, seconds, gain=1.0):
    count = int(seconds * RATE)
    env = envelope(count, 0.004, 0.5, 0.05)
    w = TWO_PI * freq / RATE
    return [gain * env[i] * (math.sin(w * i) + 0.3 * math.sin(2 * w * i)) for i in range(count)]


def tone(freq, seconds, gain=1.0, harmonics=((1, 1.0),), attack=0.004, decay=None,
         release=0.03, vibrato=0.0):
    """Steady tone of a few harmonics, for beeps and buzzes."""
    count = int(seconds * RATE)
    env = envelope(count, attack, decay or 0, release)
    out = [0.0] * count
    phase = 0.0
    for i in range(count):
        f = freq * (1.0 + vibrato * math.sin(TWO_PI * 6.0 * i / RATE))
        phase += TWO_PI * f / RATE
        s = 0.0
        for h, a in harmonics:
            s += a * math.sin(h * phase)
        out[i] = gain * env[i] * s
    return out


def sweep(f0, f1, seconds, gain=1.0, decay=0.08):
    """Sine glide from f0 to f1 (exponential), for pops and kicks."""
    count = int(seconds * RATE)
    env = envelope(count, 0.001, decay, 0.01)
    out = [0.0] * count
    phase = 0.0
    for i in range(count):
        f = f0 * (f1 / f0) ** (i / count)
        phase += TWO_PI * f / RATE
        out[i] = gain * env[i] * math.sin(phase)
    return out


def hat(seconds, gain, rng):
    """Short high noise tick: white noise through a one-pole high-pass."""
    count = int(seconds * RATE)
    env = envelope(count, 0.0005, 0.02, 0.005)
    out = [0.0] * count
    prev_in = prev_out = 0.0
    for i in range(count):
        x = rng.uniform(-1.0, 1.0)
        y = 0.7 * (prev_out + x - prev_in)
        prev_in, prev_out = x, y
        out[i] = gain * env[i] * y
    return out


def write_wav(path, samples, peak=0.5):
    top = max(1e-9, max(abs(s) for s in samples))
    scale = peak / top * 32767.0
    frames = struct.pack("<%dh" % len(samples), *(int(round(s * scale)) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


# --- the effects -------------------------------------------------------------------------

def button():
    b = Buffer(0.3)
    b.add(0.0, sweep(1900, 1100, 0.05, 0.5, 0.02))
    b.add(0.0, kalimba(midi(n("E6")), 0.18, 0.8, 0.07))
    return b.render()


def back_button():
    b = Buffer(0.4)
    b.add(0.0, kalimba(midi(n("G5")), 0.16, 0.8, 0.06))
    b.add(0.07, kalimba(midi(n("C5")), 0.22, 0.8, 0.08))
    return b.render()


def countdown():
    b = Buffer(4.0)
    beep = ((1, 1.0), (2, 0.25), (3, 0.1))
    for t in (0.0, 1.0, 2.0):
        b.add(t, tone(midi(n("A5")), 0.16, 0.6, beep, decay=0.12))
    b.add(3.0, tone(midi(n("A6")), 0.45, 0.6, beep, decay=0.25))
    b.add(3.0, bell(midi(n("E6")), 0.6, 0.3))
    return b.render()


def win():
    b = Buffer(1.2)
    for k, name in enumerate(("C6", "E6", "G6", "C7")):
        b.add(0.065 * k, kalimba(midi(n(name)), 0.5, 0.7, 0.18))
    b.add(0.26, bell(midi(n("G7")), 0.6, 0.18))
    b.add(0.3, bell(midi(n("C8")), 0.5, 0.12))
    return b.render()


def wrong():
    b = Buffer(0.9)
    buzz = ((1, 1.0), (3, 0.3), (5, 0.12))
    b.add(0.0, tone(midi(n("E3")), 0.18, 0.6, buzz, decay=0.3, vibrato=0.01))
    b.add(0.2, tone(midi(n("C3")), 0.4, 0.6, buzz, decay=0.25, vibrato=0.012))
    return b.render()


# --- the loops -------------------------------------------------------------------------------

def loop_of(bpm, bars):
    """Beat length and an empty loop buffer of `bars` bars of 4/4 at `bpm`."""
    beat = 60.0 / bpm
    return beat, Buffer(bars * 4 * beat, loop=True)


def menu_music():
    """Calm 8-bar loop: Cmaj7 Am7 Dm7 G7 (two bars each), pad, bass, kalimba tune, soft hats."""
    rng = random.Random(7)
    bars = 8
    beat, b = loop_of(96.0, bars)
    chords = [
        (("C3",), ("E4", "G4", "B4", "D5")),
        (("A2",), ("E4", "G4", "C5", "D5")),
        (("D3",), ("F4", "A4", "C5", "E5")),
        (("G2",), ("F4", "B4", "D5", "E5")),
    ]
    for c, (root, voicing) in enumerate(chords):
        t0 = c * 8 * beat
        b.add(t0, pad([midi(n(v)) for v in voicing], 8 * beat + 0.3, 0.22))
        r = midi(n(root[0]))
        for k, (pos, mult) in enumerate(((0, 1), (3, 1), (4, 1), (6, 1.5), (7.5, 2))):
            b.add(t0 + pos * beat, bass(r * mult, 1.2 * beat, 0.32 if k == 0 else 0.24))
    # Tune in eighths (beats, note or None); a call and an answer over the progression.
    tune = [
        (0, "E5"), (1, "G5"), (1.5, "B5"), (2, "G5"), (3, "E5"), (4, "D5"), (5.5, "E5"), (6, "G5"),
        (8, "A5"), (9, "G5"), (9.5, "E5"), (10, "C5"), (11, "D5"), (12, "E5"), (14, "G5"),
        (16, "F5"), (17, "A5"), (17.5, "C6"), (18, "A5"), (19, "F5"), (20, "E5"), (21.5, "F5"),
        (22, "A5"), (24, "G5"), (25, "F5"), (25.5, "D5"), (26, "B4"), (27, "D5"), (28, "G5"),
        (29.5, "F5"), (30, "D5"),
    ]
    for pos, name in tune:
        b.add(pos * beat, kalimba(midi(n(name)), 1.0, 0.42, 0.4))
        # A quiet echo an octave up, a dotted eighth later, for sparkle.
        b.add((pos + 0.75) * beat, kalimba(midi(n(name)) * 2, 0.5, 0.08, 0.2))
    for k in range(bars * 4):
        b.add((k + 0.5) * beat, hat(0.05, 0.05 if k % 2 else 0.035, rng))
    return b.render()


def bonus_music():
    """Bright, quicker 4-bar loop for the surprise box: plucked arpeggios over a bouncing bass."""
    rng = random.Random(11)
    bars = 4
    beat, b = loop_of(140.0, bars)
    progression = [("F3", ("F5", "A5", "C6", "A5")), ("G3", ("G5", "B5", "D6", "B5")),
                   ("E3", ("E5", "G5", "B5", "G5")), ("A3", ("A5", "C6", "E6", "C6"))]
    for c, (root, arp) in enumerate(progression):
        t0 = c * 4 * beat
        for k in range(8):
            note = midi(n(arp[k % 4]))
            b.add(t0 + k * 0.5 * beat, kalimba(note, 0.5, 0.32 if k % 2 == 0 else 0.24, 0.15))
        for k in range(4):
            f = midi(n(root)) * (1 if k % 2 == 0 else 2)
            b.add(t0 + k * beat, bass(f, 0.8 * beat, 0.3))
        b.add(t0, bell(midi(n(arp[2])) * 2, 1.2, 0.08))
    for k in range(bars * 4):
        b.add(k * beat, sweep(130, 48, 0.16, 0.35, 0.06))
        b.add((k + 0.5) * beat, hat(0.04, 0.06, rng))
        b.add((k + 0.75) * beat, hat(0.03, 0.025, rng))
    return b.render()


EFFECTS = {
    "ButtonMono": button,
    "backButtonMono": back_button,
    "countdownMono": countdown,
    "WinMono": win,
    "WrongMono": wrong,
}

LOOPS = {
    "musica_vlm_tamu_Ok_02": menu_music,
    "Bonus_48_Mono_4": bonus_music,
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: synth.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in EFFECTS.items():
        write_wav(os.path.join(out, name + ".wav"), make())
    for name, make in LOOPS.items():
        write_wav(os.path.join(out, name + ".loop.wav"), make())


if __name__ == "__main__":
    main()
