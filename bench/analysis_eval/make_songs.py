#!/usr/bin/python3
"""Generates the tempo and key evaluation set: synthetic songs of 1-4 minutes
with a known tempo (70-190 BPM, fractional too) and key (all 24, three songs
each), in several styles, damaged in several ways, in several formats.

Usage: make_songs.py OUT_DIR
Writes the songs and truth.json (one entry per song) into OUT_DIR. Songs
already present are kept, so a second run costs nothing.
"""

import json
import math
import os
import subprocess
import sys

import numpy as np

SR = 44100
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
STYLES = ["four-on-the-floor", "backbeat", "half-time", "swing", "hats-only", "pad", "bass-riff"]
FORMATS = ["mp3", "flac", "ogg", "wav", "m4a", "mp3"]

# Chord progressions as (scale degree in semitones, chord quality) per bar.
MAJOR_PROGRESSIONS = [
    [(0, "maj"), (7, "maj"), (9, "min"), (5, "maj")],
    [(0, "maj"), (5, "maj"), (7, "maj"), (0, "maj")],
    [(2, "min"), (7, "dom"), (0, "maj"), (0, "maj")],
    [(9, "min"), (5, "maj"), (0, "maj"), (7, "maj")],
]
MINOR_PROGRESSIONS = [
    [(0, "min"), (8, "maj"), (3, "maj"), (10, "maj")],
    [(0, "min"), (5, "min"), (7, "dom"), (0, "min")],
    [(0, "min"), (10, "maj"), (8, "maj"), (7, "dom")],
    [(0, "min"), (5, "min"), (10, "maj"), (3, "maj")],
]
CHORD_SHAPES = {"maj": [0, 4, 7], "min": [0, 3, 7], "dom": [0, 4, 7, 10]}


def song_plan(index, rng):
    """Everything that defines song `index`, drawn from a seeded generator."""
    key = index % 24
    bpm = float(rng.uniform(70.0, 190.0))
    if index % 3 == 0:
        bpm = float(round(bpm))  # a third at whole tempos, the rest fractional
    else:
        bpm = round(bpm, 2)
    duration = float(rng.choice([60, 75, 90, 120, 150, 180, 240]))
    damage = {
        "jitter_ms": float(rng.choice([0, 0, 6, 12])),
        "drift": float(rng.choice([0, 0, 0.01, 0.02])),
        "noise_db": float(rng.choice([-60, -60, -40, -28])),
        "drums_db": float(rng.choice([0, 0, 6, 12])),
        "detune_cents": float(rng.choice([0, 0, 0, 18, -24, 30])),
        "mp3_round_trip": bool(rng.random() < 0.2),
    }
    return {
        "name": "song%02d" % index,
        "style": STYLES[index % len(STYLES)],
        "format": FORMATS[(index // len(STYLES)) % len(FORMATS)],
        "bpm": bpm,
        "root": key % 12,
        "minor": key >= 12,
        "duration": duration,
        "progression": int(rng.integers(0, 4)),
        "damage": damage,
        "seed": int(rng.integers(0, 2**31 - 1)),
    }


def beat_times(plan, rng):
    """Beat onsets in seconds, with the plan's slow tempo drift. The drift is
    a sine whose mean is the stated tempo."""
    drift = plan["damage"]["drift"]
    times, t, k = [], 0.0, 0
    while t < plan["duration"]:
        times.append(t)
        local = plan["bpm"] * (1.0 + drift * math.sin(2 * math.pi * k / 64.0))
        t += 60.0 / local
        k += 1
    return np.array(times)


def jittered(t, plan, rng):
    j = plan["damage"]["jitter_ms"] / 1000.0
    return t + (rng.normal(0.0, j) if j > 0 else 0.0)


def add(out, start_s, signal):
    start = int(round(start_s * SR))
    if start < 0:
        signal, start = signal[-start:], 0
    end = min(len(out), start + len(signal))
    if end > start:
        out[start:end] += signal[: end - start]


def env(n, decay_s):
    return np.exp(-np.arange(n) / (decay_s * SR))


def kick(rng):
    n = int(0.3 * SR)
    t = np.arange(n) / SR
    f = 45 + 75 * np.exp(-t * 30)
    return 0.9 * np.sin(2 * np.pi * np.cumsum(f) / SR) * env(n, 0.12)


def snare(rng):
    n = int(0.2 * SR)
    t = np.arange(n) / SR
    noise = rng.uniform(-1, 1, n)
    return (0.45 * noise + 0.3 * np.sin(2 * np.pi * 185 * t)) * env(n, 0.05)


def hat(rng, open_hat=False, level=0.25):
    n = int((0.25 if open_hat else 0.06) * SR)
    noise = rng.uniform(-1, 1, n)
    noise = np.diff(noise, prepend=0.0)  # tilt towards the highs
    return level * noise * env(n, 0.08 if open_hat else 0.015)


def ride(rng):
    n = int(0.4 * SR)
    t = np.arange(n) / SR
    tone = sum(np.sin(2 * np.pi * f * t) for f in (3150.0, 4270.0, 5860.0, 7410.0))
    return 0.05 * tone * env(n, 0.15) + 0.05 * rng.uniform(-1, 1, n) * env(n, 0.02)


def tone(freq, seconds, level, harmonics=5, attack=0.01, release=0.05, decay=None):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    v = np.zeros(n)
    for h in range(1, harmonics + 1):
        if freq * h < SR / 2 - 1000:
            v += np.sin(2 * np.pi * freq * h * t) / h
    shape = np.ones(n)
    a, r = min(int(attack * SR), n), min(int(release * SR), n)
    if a > 0:
        shape[:a] = np.linspace(0, 1, a)
    if r > 0:
        shape[-r:] *= np.linspace(1, 0, r)
    if decay is not None:
        shape *= env(n, decay)
    return level * v * shape


def freq_of(midi, detune_cents):
    return 440.0 * 2 ** ((midi - 69 + detune_cents / 100.0) / 12.0)


def render(plan):
    rng = np.random.default_rng(plan["seed"])
    n = int(plan["duration"] * SR)
    drums = np.zeros(n)
    harmony = np.zeros(n)
    beats = beat_times(plan, rng)
    style = plan["style"]
    detune = plan["damage"]["detune_cents"]
    root = plan["root"]
    minor = plan["minor"]
    progression = (MINOR_PROGRESSIONS if minor else MAJOR_PROGRESSIONS)[plan["progression"]]

    def beat_length(i):
        return (beats[i + 1] - beats[i]) if i + 1 < len(beats) else 60.0 / plan["bpm"]

    # Drums.
    for i, b in enumerate(beats):
        pos = i % 4
        half = beat_length(i) / 2
        if style == "four-on-the-floor":
            add(drums, jittered(b, plan, rng), kick(rng))
            add(drums, jittered(b + half, plan, rng), hat(rng, open_hat=True, level=0.15))
            if pos in (1, 3):
                add(drums, jittered(b, plan, rng), snare(rng))
        elif style == "backbeat":
            if pos in (0, 2):
                add(drums, jittered(b, plan, rng), kick(rng))
            if pos == 2:
                add(drums, jittered(b + half, plan, rng), 0.7 * kick(rng))
            if pos in (1, 3):
                add(drums, jittered(b, plan, rng), snare(rng))
            add(drums, jittered(b, plan, rng), hat(rng))
            add(drums, jittered(b + half, plan, rng), hat(rng, level=0.15))
        elif style == "half-time":
            if pos == 0:
                add(drums, jittered(b, plan, rng), kick(rng))
            if pos == 2:
                add(drums, jittered(b, plan, rng), snare(rng))
            add(drums, jittered(b, plan, rng), hat(rng, level=0.18))
            add(drums, jittered(b + half, plan, rng), hat(rng, level=0.12))
        elif style == "swing":
            swung = beat_length(i) * 2.0 / 3.0
            add(drums, jittered(b, plan, rng), ride(rng))
            if pos in (1, 3):
                add(drums, jittered(b + swung, plan, rng), 0.6 * ride(rng))
                add(drums, jittered(b, plan, rng), 0.5 * snare(rng))
            if pos in (0, 2):
                add(drums, jittered(b, plan, rng), 0.6 * kick(rng))
        elif style == "hats-only":
            quarter = beat_length(i) / 4
            for s in range(4):
                level = 0.3 if s == 0 else 0.12
                add(drums, jittered(b + s * quarter, plan, rng), hat(rng, level=level))

    # Harmony: chords change every bar of four beats.
    for bar_start in range(0, len(beats), 4):
        degree, quality = progression[(bar_start // 4) % len(progression)]
        chord_root = 48 + root + degree
        bar_end = beats[bar_start + 4] if bar_start + 4 < len(beats) else plan["duration"]
        bar_len = bar_end - beats[bar_start]
        third = 3 if minor else 4
        if style == "bass-riff":
            riff = [0, 12, 7, 0, third, 7, 12, 10 if minor else 11]
            step = bar_len / 8
            for s, interval in enumerate(riff):
                note = 36 + root + interval + (degree if s < 4 else 0)
                add(harmony, jittered(beats[bar_start] + s * step, plan, rng),
                    tone(freq_of(note, detune), step * 0.9, 0.35, harmonics=8, decay=0.3))
            continue
        if style == "pad":
            # Soft pad re-struck on every beat so that the tempo is audible.
            for s in range(4):
                if bar_start + s >= len(beats):
                    break
                length = beat_length(bar_start + s)
                for interval in CHORD_SHAPES[quality]:
                    add(harmony, jittered(beats[bar_start + s], plan, rng),
                        tone(freq_of(chord_root + 12 + interval, detune), length, 0.1,
                             attack=0.03, release=0.08, decay=0.6))
        else:
            for interval in CHORD_SHAPES[quality]:
                add(harmony, beats[bar_start],
                    tone(freq_of(chord_root + 12 + interval, detune), bar_len, 0.08, attack=0.05, release=0.1))
        # Bass on the chord root, on beats one and three.
        for s in (0, 2):
            if bar_start + s < len(beats):
                add(harmony, jittered(beats[bar_start + s], plan, rng),
                    tone(freq_of(chord_root - 12, detune), beat_length(bar_start + s) * 1.8, 0.25,
                         harmonics=6, decay=0.4))

    gain = 10 ** (plan["damage"]["drums_db"] / 20.0)
    mix = drums * gain + harmony
    peak = np.max(np.abs(mix)) or 1.0
    mix = mix / peak * 0.8
    noise = rng.normal(0.0, 1.0, n) * 10 ** (plan["damage"]["noise_db"] / 20.0)
    return np.clip(mix + noise, -1.0, 1.0)


def write_wav(path, samples):
    pcm = (samples * 32767).astype("<i2")
    stereo = np.repeat(pcm[:, None], 2, axis=1).tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + (36 + len(stereo)).to_bytes(4, "little") + b"WAVEfmt ")
        f.write((16).to_bytes(4, "little") + (1).to_bytes(2, "little") + (2).to_bytes(2, "little"))
        f.write(SR.to_bytes(4, "little") + (SR * 4).to_bytes(4, "little"))
        f.write((4).to_bytes(2, "little") + (16).to_bytes(2, "little"))
        f.write(b"data" + len(stereo).to_bytes(4, "little") + stereo)


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


ENCODE = {
    "mp3": ["-c:a", "libmp3lame", "-b:a", "192k"],
    "flac": ["-c:a", "flac"],
    "ogg": ["-c:a", "libvorbis", "-q:a", "5"],
    "m4a": ["-c:a", "aac", "-b:a", "192k"],
}


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    rng = np.random.default_rng(20240607)
    truth = []
    count = 72
    for index in range(count):
        plan = song_plan(index, rng)
        path = os.path.join(out_dir, plan["name"] + "." + plan["format"])
        plan["file"] = os.path.basename(path)
        truth.append(plan)
        if os.path.exists(path):
            continue
        wav = os.path.join(out_dir, plan["name"] + ".tmp.wav")
        write_wav(wav, render(plan))
        if plan["damage"]["mp3_round_trip"]:
            mp3 = os.path.join(out_dir, plan["name"] + ".tmp.mp3")
            ffmpeg("-i", wav, "-c:a", "libmp3lame", "-b:a", "128k", mp3)
            ffmpeg("-i", mp3, wav)
            os.remove(mp3)
        if plan["format"] == "wav":
            os.replace(wav, path)
        else:
            ffmpeg("-i", wav, *ENCODE[plan["format"]], path)
            os.remove(wav)
        print("made", plan["file"], plan["style"], plan["bpm"], NAMES[plan["root"]],
              "minor" if plan["minor"] else "major", flush=True)
    with open(os.path.join(out_dir, "truth.json"), "w") as f:
        json.dump(truth, f, indent=1)


if __name__ == "__main__":
    main()
