#!/usr/bin/env python3
"""Makes the fuzz targets' seed corpus: tiny music files of every supported
type, made by ffmpeg the way the test suite makes its fixtures (a short
tone, tagged, with a small picture where the format holds one), plus tag
layouts ffmpeg does not write (ID3v2 lyrics frames, APE and ID3v1 tags, an
ID3v2 chunk in WAV, an ID3v2 tag on raw AAC), playlists and hand-over
streams.

Usage: make_seeds.py OUTPUT_FOLDER
Writes OUTPUT_FOLDER/<target>/<name>. Does nothing when the folder was made
by this very script already."""

import base64
import hashlib
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# The selectors of FuzzFormats::extensions(), in its order.
EXTENSIONS = [".mp3", ".flac", ".ogg", ".m4a", ".alac", ".wav", ".aif", ".aiff", ".wma", ".aac",
              ".opus", ".m4b", ".m4r", ".wv", ".tta", ".aifc", ".mka", ".ac3", ".eac3", ".oga", ".spx", ".webm",
              ".dsf", ".dff", ".mpc",
              ".ape", ".shn", ".tak"]

TAGS = ["-metadata", "title=Seed Title", "-metadata", "artist=Seed Artist",
        "-metadata", "album=Seed Album", "-metadata", "album_artist=Seed Band",
        "-metadata", "genre=Jazz", "-metadata", "composer=Seed Writer",
        "-metadata", "date=2003-05-01", "-metadata", "track=3/12", "-metadata", "disc=1/2",
        "-metadata", "comment=seed", "-metadata", "lyrics=la la"]

# Each recipe: name, extension, encoding arguments, channels, whether the
# format can carry an attached picture through ffmpeg.
RECIPES = [
    ("mp3", ".mp3", ["-c:a", "libmp3lame", "-b:a", "32k", "-id3v2_version", "3"], 2, True),
    ("mp3-mono-v4", ".mp3", ["-c:a", "libmp3lame", "-b:a", "8k"], 1, False),
    ("flac", ".flac", ["-c:a", "flac"], 2, True),
    ("flac-24", ".flac", ["-c:a", "flac", "-sample_fmt", "s32"], 1, False),
    ("vorbis", ".ogg", ["-c:a", "libvorbis"], 1, False),
    ("opus", ".ogg", ["-c:a", "libopus", "-b:a", "16k"], 2, False),
    ("aac", ".m4a", ["-c:a", "aac", "-b:a", "16k"], 2, True),
    ("alac", ".alac", ["-c:a", "alac", "-f", "mp4"], 1, True),
    ("wav", ".wav", ["-c:a", "pcm_s16le"], 1, False),
    ("wav-float", ".wav", ["-c:a", "pcm_f32le", "-t", "0.05"], 2, False),
    ("wav-u8", ".wav", ["-c:a", "pcm_u8"], 1, False),
    ("wav-24-6ch", ".wav", ["-c:a", "pcm_s24le", "-t", "0.05"], 6, False),
    ("aif", ".aif", ["-c:a", "pcm_s16be", "-f", "aiff", "-write_id3v2", "1"], 1, True),
    ("aiff", ".aiff", ["-c:a", "pcm_s16be", "-write_id3v2", "1"], 2, False),
    ("aifc-float", ".aiff", ["-c:a", "pcm_f32be", "-f", "aiff"], 1, False),
    ("wma", ".wma", ["-c:a", "wmav2", "-b:a", "32k", "-f", "asf"], 2, False),
    # ffmpeg stores the picture as a video stream, which the decoder must pass over.
    ("wma-picture-stream", ".wma", ["-c:a", "wmav2", "-b:a", "32k", "-f", "asf"], 1, True),
    ("adts", ".aac", ["-c:a", "aac", "-b:a", "16k", "-f", "adts"], 1, False),
    ("ogg-flac", ".oga", ["-c:a", "flac"], 2, False),
    ("ogg-flac-in-ogg", ".ogg", ["-c:a", "flac"], 1, False),
    ("speex", ".spx", ["-c:a", "libspeex"], 1, False),
    ("webm-opus", ".webm", ["-c:a", "libopus", "-b:a", "16k"], 2, False),
    ("webm-vorbis", ".webm", ["-c:a", "libvorbis"], 1, False),
]

RATE = 8000
DSD_RATE = 64 * 44100
SECONDS = "0.15"


def run(arguments):
    result = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"] + arguments,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.returncode == 0


def synchsafe(n):
    return bytes([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f])


def id3v23_frame(frame_id, body):
    return frame_id.encode() + struct.pack(">I", len(body)) + b"\0\0" + body


def id3v23_tag(picture):
    """An ID3v2.3 tag with text, comment, plain and synchronised lyrics, a user
    text frame and a picture."""
    frames = [
        id3v23_frame("TIT2", b"\x00Seed Title"),
        id3v23_frame("TPE1", b"\x01\xff\xfeS\x00e\x00e\x00d\x00"),
        id3v23_frame("TRCK", b"\x003/12"),
        id3v23_frame("TPOS", b"\x001/2"),
        id3v23_frame("TYER", b"\x002003"),
        id3v23_frame("COMM", b"\x00eng\x00a comment"),
        id3v23_frame("USLT", b"\x00eng\x00la la"),
        # Synchronised lyrics in milliseconds: language, format 2, type 1, descriptor.
        id3v23_frame("SYLT", b"\x00eng\x02\x01\x00" + b"one\x00" + struct.pack(">I", 1500)
                     + b"two\x00" + struct.pack(">I", 62250)),
        id3v23_frame("TXXX", b"\x00REPLAYGAIN_TRACK_GAIN\x00-3.2 dB"),
        id3v23_frame("APIC", b"\x00image/png\x00\x03cover\x00" + picture),
    ]
    body = b"".join(frames)
    return b"ID3\x03\x00\x00" + synchsafe(len(body)) + body


def ape_tag(picture=None):
    items = [(b"Title", b"Seed Title", 0), (b"Artist", b"Seed Artist", 0), (b"Track", b"3", 0)]
    if picture is not None:
        items.append((b"Cover Art (Front)", b"cover.png\0" + picture, 2))
    body = b"".join(struct.pack("<II", len(v), flags) + k + b"\0" + v for k, v, flags in items)
    size = len(body) + 32

    def header(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, size, len(items), flags) + b"\0" * 8

    return header(0xa0000000) + body + header(0x80000000)


def id3v1_tag():
    def field(text, n):
        return text.encode().ljust(n, b"\0")
    return b"TAG" + field("Seed Title", 30) + field("Seed Artist", 30) + field("Seed Album", 30) \
        + b"2003" + field("comment", 28) + b"\0\x03" + b"\x08"


def flac_picture_block(picture):
    mime, description = b"image/png", b"cover"
    return struct.pack(">I", 3) + struct.pack(">I", len(mime)) + mime \
        + struct.pack(">I", len(description)) + description \
        + struct.pack(">IIII", 2, 2, 24, 0) + struct.pack(">I", len(picture)) + picture


def without_flac_padding(flac):
    """The FLAC file without its padding blocks, which ffmpeg makes 8 KB long."""
    blocks, position = [], 4
    while position + 4 <= len(flac):
        header = flac[position]
        length = int.from_bytes(flac[position + 1:position + 4], "big")
        if header & 0x7f != 1:
            blocks.append(bytearray(flac[position:position + 4 + length]))
        position += 4 + length
        if header & 0x80:
            break
    for block in blocks:
        block[0] &= 0x7f
    blocks[-1][0] |= 0x80
    return b"fLaC" + b"".join(blocks) + flac[position:]


def with_wma_picture(asf, picture):
    """The ASF file with a WM/Picture attribute added to its extended content
    description, where Windows Media Player keeps cover art."""
    extended = bytes.fromhex("40a4d0d207e3d21197f000a0c95ea850")
    value = b"\x03" + struct.pack("<I", len(picture)) + "image/png\0".encode("utf-16-le") \
        + "cover\0".encode("utf-16-le") + picture
    name = "WM/Picture\0".encode("utf-16-le")
    descriptor = struct.pack("<H", len(name)) + name + struct.pack("<HH", 1, len(value)) + value

    header_size = struct.unpack_from("<Q", asf, 16)[0]
    position = 30
    while position + 24 <= header_size:
        size = struct.unpack_from("<Q", asf, position + 16)[0]
        if asf[position:position + 16] == extended:
            count = struct.unpack_from("<H", asf, position + 24)[0]
            grown = asf[position:position + 24 - 8] + struct.pack("<Q", size + len(descriptor)) \
                + struct.pack("<H", count + 1) + asf[position + 26:position + size] + descriptor
            header = asf[:16] + struct.pack("<Q", header_size + len(descriptor)) + asf[24:position]
            return header + grown + asf[position + size:]
        position += size
    return None


def with_wav_id3_chunk(wav, tag):
    """A WAV file with an "id3 " chunk appended and the RIFF size made right."""
    if len(tag) % 2:
        tag += b"\0"
    body = wav[12:] + b"id3 " + struct.pack("<I", len(tag)) + tag
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def dsd_bits(samples, lsb_first):
    """A 440 Hz tone at DSD64, one-bit by a second-order sigma-delta modulator."""
    out = bytearray((samples + 7) // 8)
    first = second = 0.0
    bit = 1.0
    for n in range(samples):
        x = 0.5 * math.sin(2 * math.pi * 440 * n / DSD_RATE)
        first += x - bit
        second += first - bit
        bit = 1.0 if second >= 0 else -1.0
        if bit > 0:
            out[n >> 3] |= (1 << (n & 7)) if lsb_first else (0x80 >> (n & 7))
    return bytes(out)


def dsf_file(tag):
    """Sony's layout: "DSD ", "fmt " and "data" chunks, blocks of 4096 bytes
    per channel, least significant bit first, and the tag at the end."""
    samples = 4 * 4096 * 8 + 100
    channel = dsd_bits(samples, True)
    data = b""
    for start in range(0, len(channel), 4096):
        block = channel[start:start + 4096]
        data += (block + b"\0" * (4096 - len(block))) * 2
    data_chunk = b"data" + struct.pack("<Q", 12 + len(data)) + data
    fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, 2, 2, DSD_RATE, 1, samples, 4096, 0)
    size = 28 + len(fmt) + len(data_chunk)
    return b"DSD " + struct.pack("<QQQ", 28, size + len(tag), size) + fmt + data_chunk + tag


def dff_file(tag):
    """Philips' DSDIFF: big-endian chunks in a FRM8 form, bytes of the two
    channels in turn, most significant bit first, and an "ID3 " chunk."""
    def chunk(name, body):
        return name + struct.pack(">Q", len(body)) + body + (b"\0" if len(body) % 2 else b"")
    channel = dsd_bits(3 * 4096 * 8, False)
    audio = bytes(b for pair in zip(channel, channel) for b in pair)
    properties = (b"SND " + chunk(b"FS  ", struct.pack(">I", DSD_RATE))
                  + chunk(b"CHNL", struct.pack(">H", 2) + b"SLFTSRGT")
                  + chunk(b"CMPR", b"DSD \x0enot compressed\0"))
    body = (b"DSD " + chunk(b"FVER", struct.pack(">I", 0x01050000)) + chunk(b"PROP", properties)
            + chunk(b"DSD ", audio) + chunk(b"ID3 ", tag))
    return b"FRM8" + struct.pack(">Q", len(body)) + body


def pcm16_tone(frames, channels, rate=44100):
    """A 440 Hz tone at half scale, interleaved 16-bit samples."""
    samples = []
    for n in range(frames):
        value = int(round(0.5 * 32767 * math.sin(2 * math.pi * 440 * n / rate)))
        samples.extend([value] * channels if channels == 1 else [value, value // 3])
    return samples


def _wrap32(x):
    x &= 0xffffffff
    return x - (1 << 32) if x & 0x80000000 else x


def _inverse_sign(x):
    return (x < 0) - (x > 0)


class _ApeRangeEncoder:
    """The range coder Monkey's Audio's decoder undoes: seven code bits in the
    first byte, renormalised a byte at a time at 2^23; the low end is kept
    whole and ends the frame."""
    def __init__(self):
        self.out = bytearray()
        self.tail = 0
        self.range = 1 << 7

    def _normalise(self):
        while self.range <= 1 << 23:
            self.out.append(self.tail >> 24)
            self.tail = (self.tail << 8) & 0xffffffff
            self.range <<= 8

    def _add(self, amount):
        self.tail += amount << 1
        if self.tail > 0xffffffff:
            self.tail &= 0xffffffff
            i = len(self.out) - 1
            while i >= 0:
                self.out[i] = (self.out[i] + 1) & 0xff
                if self.out[i]:
                    break
                i -= 1

    def encode(self, total, low, width):
        self._normalise()
        step = self.range // total
        self._add(step * low)
        self.range = step * width

    def encode_shift(self, shift, low, width):
        self._normalise()
        step = self.range >> shift
        self._add(step * low)
        self.range = step * width

    def finish(self):
        return bytes(self.out + self.tail.to_bytes(4, "big"))[3:]


_APE_COUNTS = [0, 19578, 36160, 48417, 56323, 60899, 63265, 64435, 64971, 65232, 65351, 65416,
               65447, 65466, 65476, 65482, 65485, 65488, 65490, 65491, 65492, 65493]


class _ApeResiduals:
    def __init__(self, rc):
        self.rc, self.k, self.ksum = rc, 10, (1 << 10) * 16

    def put(self, value):
        x = 2 * value - 1 if value > 0 else -2 * value
        pivot = max(1, self.ksum >> 5)
        overflow, base = divmod(x, pivot)
        if overflow < 21:
            self.rc.encode_shift(16, _APE_COUNTS[overflow], _APE_COUNTS[overflow + 1] - _APE_COUNTS[overflow])
        elif overflow < 63:
            self.rc.encode_shift(16, overflow + 65535 - 63, 1)
        else:
            self.rc.encode_shift(16, 65535, 1)
            self.rc.encode_shift(16, overflow >> 16, 1)
            self.rc.encode_shift(16, overflow & 0xffff, 1)
        if pivot < 0x10000:
            self.rc.encode(pivot, base, 1)
        else:
            bits = 0
            while (pivot >> bits) & ~0xffff:
                bits += 1
            self.rc.encode((pivot >> bits) + 1, base >> bits, 1)
            self.rc.encode(1 << bits, base & ((1 << bits) - 1), 1)
        limit = 1 << (self.k + 4) if self.k else 0
        self.ksum = (self.ksum + (x + 1) // 2 - ((self.ksum + 16) >> 5)) & 0xffffffff
        if self.ksum < limit:
            self.k -= 1
        elif self.ksum >= 1 << (self.k + 5):
            self.k += 1


class _ApePredictor:
    """The decoder's prediction (file version 3.99) run forward."""
    def __init__(self):
        self.history = [0] * 563
        self.position = 0
        self.last_a, self.filter_a, self.filter_b = [0, 0], [0, 0], [0, 0]
        self.coeffs_a = [[360, 317, -109, 98], [360, 317, -109, 98]]
        self.coeffs_b = [[0] * 5, [0] * 5]

    def stereo(self, target, f):
        delay_a, delay_b, adapt_a, adapt_b = (50, 42, 18, 10) if f == 0 else (34, 26, 14, 5)
        h, p = self.history, self.position
        h[p + delay_a] = self.last_a[f]
        h[p + adapt_a] = _inverse_sign(h[p + delay_a])
        h[p + delay_a - 1] = _wrap32(h[p + delay_a] - h[p + delay_a - 1])
        h[p + adapt_a - 1] = _inverse_sign(h[p + delay_a - 1])
        prediction_a = sum(h[p + delay_a - i] * self.coeffs_a[f][i] for i in range(4))
        h[p + delay_b] = _wrap32(self.filter_a[f ^ 1] - ((self.filter_b[f] * 31) >> 5))
        h[p + adapt_b] = _inverse_sign(h[p + delay_b])
        h[p + delay_b - 1] = _wrap32(h[p + delay_b] - h[p + delay_b - 1])
        h[p + adapt_b - 1] = _inverse_sign(h[p + delay_b - 1])
        self.filter_b[f] = self.filter_a[f ^ 1]
        prediction_b = sum(h[p + delay_b - i] * self.coeffs_b[f][i] for i in range(5))
        last_a = _wrap32(target - ((self.filter_a[f] * 31) >> 5))
        residual = _wrap32(last_a - (_wrap32(_wrap32(prediction_a) + (_wrap32(prediction_b) >> 1)) >> 10))
        self.last_a[f], self.filter_a[f] = last_a, target
        sign = _inverse_sign(residual)
        for i in range(4):
            self.coeffs_a[f][i] += h[p + adapt_a - i] * sign
        for i in range(5):
            self.coeffs_b[f][i] += h[p + adapt_b - i] * sign
        return residual

    def mono(self, target):
        h, p = self.history, self.position
        h[p + 50] = self.last_a[0]
        h[p + 49] = _wrap32(h[p + 50] - h[p + 49])
        prediction_a = sum(h[p + 50 - i] * self.coeffs_a[0][i] for i in range(4))
        last_a = _wrap32(target - ((self.filter_a[0] * 31) >> 5))
        residual = _wrap32(last_a - (_wrap32(prediction_a) >> 10))
        h[p + 18], h[p + 17] = _inverse_sign(h[p + 50]), _inverse_sign(h[p + 49])
        sign = _inverse_sign(residual)
        for i in range(4):
            self.coeffs_a[0][i] += h[p + 18 - i] * sign
        self.last_a[0], self.filter_a[0] = last_a, target
        return residual

    def next_block(self):
        self.position += 1
        if self.position == 512:
            self.history[:50] = self.history[512:562]
            self.position = 0


def _ape_frame(samples, channels):
    rc = _ApeRangeEncoder()
    rice_y, rice_x, predictor = _ApeResiduals(rc), _ApeResiduals(rc), _ApePredictor()
    for n in range(len(samples) // channels):
        frame = samples[n * channels:(n + 1) * channels]
        if channels == 1:
            rice_y.put(predictor.mono(frame[0]))
        else:
            difference = frame[1] - frame[0]
            mean = frame[0] + int(difference / 2)
            y = predictor.stereo(difference, 0)
            x = predictor.stereo(mean, 1)
            rice_y.put(y)
            rice_x.put(x)
        predictor.next_block()
    crc = (zlib.crc32(struct.pack("<%dh" % len(samples), *samples)) >> 1) & 0x7fffffff
    data = struct.pack(">I", crc) + b"\0" + rc.finish()
    return data + b"\0" * ((4 - len(data) % 4) % 4 + 4)


def ape_file(tag, channels=2, frames=4000, blocks_per_frame=1500):
    """Monkey's Audio, file version 3.99 at the fast level (the adaptive
    predictor and the range coder), in frames of `blocks_per_frame`, each
    stored as 32-bit little-endian words, then `tag`."""
    samples = pcm16_tone(frames, channels)
    coded = [_ape_frame(samples[i * channels:(i + blocks_per_frame) * channels], channels)
             for i in range(0, frames, blocks_per_frame)]
    final = frames - (len(coded) - 1) * blocks_per_frame
    descriptor = b"MAC " + struct.pack("<HHIIIIIII", 3990, 0, 52, 24, 4 * len(coded), 0,
                                       sum(map(len, coded)), 0, 0) + b"\0" * 16
    header = struct.pack("<HHIIIHHI", 1000, 32, blocks_per_frame, final, len(coded), 16, channels, 44100)
    offset, table = 52 + 24 + 4 * len(coded), b""
    for frame in coded:
        table += struct.pack("<I", offset)
        offset += len(frame)
    audio = b"".join(struct.pack("<%dI" % (len(f) // 4), *struct.unpack(">%dI" % (len(f) // 4), f)) for f in coded)
    return descriptor + header + table + audio + tag


class _Bits:
    def __init__(self):
        self.bits = []

    def unsigned(self, value, k):
        self.bits += [0] * (value >> k) + [1] + [(value >> i) & 1 for i in range(k - 1, -1, -1)]

    def signed(self, value, k):
        self.unsigned(value << 1 if value >= 0 else ((~value) << 1) | 1, k + 1)

    def long(self, value):
        width = value.bit_length()
        self.unsigned(width, 2)
        self.unsigned(value, width)

    def bytes(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def shorten_file(channels=2, frames=3000, block=256):
    """Shorten, format version 2: 16-bit little-endian samples, the source's
    WAV header stored verbatim, each block of each channel coded by the first
    difference with the cheapest Rice width, a short last block."""
    samples = pcm16_tone(frames, channels)
    data = 2 * len(samples)
    wav = (b"RIFF" + struct.pack("<I", data + 36) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, channels, 44100,
                                                                                 44100 * 2 * channels, 2 * channels, 16)
           + b"data" + struct.pack("<I", data))
    out = _Bits()
    for value in (5, channels, block, 0, 0, 0):
        out.long(value)
    out.unsigned(9, 2)
    out.unsigned(len(wav), 5)
    for b in wav:
        out.unsigned(b, 8)
    previous = [0] * channels
    for first in range(0, frames, block):
        length = min(block, frames - first)
        if length != block:
            out.unsigned(5, 2)
            out.long(length)
            block = length
        for c in range(channels):
            values = [samples[(first + i) * channels + c] for i in range(length)]
            residuals = [v - p for v, p in zip(values, [previous[c]] + values[:-1])]
            previous[c] = values[-1]
            width = min(range(20), key=lambda k: sum(((abs(r) * 2) >> (k + 1)) + k + 2 for r in residuals))
            out.unsigned(1, 2)
            out.unsigned(width, 3)
            for r in residuals:
                out.signed(r, width)
    out.unsigned(4, 2)
    return b"ajkg\x02" + out.bytes() + b"\0" * 4


def tak_crc(data):
    """CRC-24 (polynomial 0x864CFB, the OpenPGP one), stored least
    significant byte first after what it covers, as TAK's decoder checks it."""
    crc = 0xB704CE
    for byte in data:
        crc ^= byte << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc.to_bytes(3, "little")


class LsbBits:
    def __init__(self):
        self.data, self.count = bytearray(), 0

    def put(self, value, bits):
        for i in range(bits):
            if self.count % 8 == 0:
                self.data.append(0)
            self.data[-1] |= ((value >> i) & 1) << (self.count % 8)
            self.count += 1

    def crc(self, start):
        self.data += tak_crc(self.data[start:])
        self.count = len(self.data) * 8


def tak_file(tag):
    """A 16-bit stereo TAK stream as FFmpeg reads it: "tBaK", the stream info,
    the end of the metadata, then frames of 4134 samples (94 ms at 44.1 kHz)
    holding each channel's first sample and its differences in a plain
    19-bit residue code (code 35), the last frame shorter."""
    rate, samples = 44100, 4134 + 500
    tone = [int(16000 * math.sin(2 * math.pi * 440 * n / rate)) for n in range(samples)]

    def stream_info(bits):
        for value, width in ((2, 6), (0, 4), (0, 4), (samples, 35), (0, 3), (rate - 6000, 18), (8, 5), (1, 4), (0, 1)):
            bits.put(value, width)

    frames = LsbBits()
    for number, start in enumerate(range(0, samples, 4134)):
        count = min(4134, samples - start)
        last = start + count == samples
        at = len(frames.data)
        frames.put(0xA0FF, 16)
        frames.put((1 if last else 0) | 2, 3)
        frames.put(number, 21)
        if last:
            frames.put(count - 1, 14)
            frames.put(0, 2)
        stream_info(frames)
        frames.put(0, 6)
        frames.crc(at)
        at = len(frames.data)
        for channel in range(2):
            frames.put(0, 1)
            frames.put(tone[start] & 0xffff, 16)
            frames.put(1, 2)
            frames.put(0, 3)
            frames.put(0, 2)
            frames.put(35, 6)
            for n in range(start + 1, start + count):
                d = tone[n] - tone[n - 1]
                frames.put((d << 1) if d >= 0 else (-2 * d - 1), 19)
        frames.put(0, 4)
        frames.crc(at)
    info = LsbBits()
    stream_info(info)
    block = bytes(info.data)
    return (b"tBaK" + bytes([1]) + struct.pack("<I", len(block) + 3)[:3] + block + tak_crc(block)
            + b"\0" * 4 + bytes(frames.data) + tag)


def make_audio(work, picture_file, picture):
    """name -> (extension, bytes) for every recipe and hand-made layout."""
    tone = ["-f", "lavfi", "-i", "sine=frequency=440:duration=%s:sample_rate=%d" % (SECONDS, RATE)]
    files = {}
    for name, extension, encoding, channels, pictured in RECIPES:
        out = os.path.join(work, name + extension)
        plain = tone + ["-ac", str(channels)] + encoding + TAGS
        made = False
        if pictured:
            made = run(tone + ["-i", picture_file, "-map", "0:a", "-map", "1:v", "-c:v", "copy",
                               "-disposition:v", "attached_pic", "-ac", str(channels)] + encoding + TAGS + [out])
        if not made and not run(plain + [out]):
            print("make_seeds: ffmpeg could not make %s; left out" % name, file=sys.stderr)
            continue
        with open(out, "rb") as f:
            files[name] = (extension, f.read())

    # Vorbis with a picture, the way Ogg files carry one.
    block = base64.b64encode(flac_picture_block(picture)).decode()
    out = os.path.join(work, "vorbis-picture.ogg")
    if run(tone + ["-c:a", "libvorbis", "-metadata", "METADATA_BLOCK_PICTURE=" + block, out]):
        with open(out, "rb") as f:
            files["vorbis-picture"] = (".ogg", f.read())

    # Ogg FLAC carries its picture the same way.
    out = os.path.join(work, "ogg-flac-picture.oga")
    if run(tone + ["-c:a", "flac", "-metadata", "METADATA_BLOCK_PICTURE=" + block, out]):
        with open(out, "rb") as f:
            files["ogg-flac-picture"] = (".oga", f.read())

    # Sound with a moving picture beside it, which the decoder must pass over.
    out = os.path.join(work, "video.mka")
    if run(tone + ["-f", "lavfi", "-i", "testsrc=size=16x16:rate=5:duration=0.2", "-map", "1:v", "-map", "0:a",
                   "-c:v", "mpeg4", "-c:a", "flac", "-f", "matroska", out]):
        with open(out, "rb") as f:
            files["mka-video"] = (".mka", f.read())

    # MP3 frames behind a hand-made ID3v2.3 tag, with APE and ID3v1 tags at the end.
    out = os.path.join(work, "bare.mp3")
    if run(tone + ["-c:a", "libmp3lame", "-b:a", "8k", "-write_id3v2", "0", "-write_xing", "0", out]):
        with open(out, "rb") as f:
            frames = f.read()
        files["mp3-lyrics-ape"] = (".mp3", id3v23_tag(picture) + frames + ape_tag() + id3v1_tag())

    if "flac" in files:
        files["flac"] = (".flac", without_flac_padding(files["flac"][1]))
    if "flac-24" in files:
        files["flac-24"] = (".flac", without_flac_padding(files["flac-24"][1]))
    if "wma" in files:
        pictured = with_wma_picture(files["wma"][1], picture)
        if pictured is not None:
            files["wma"] = (".wma", pictured)
    if "wav" in files:
        files["wav-id3"] = (".wav", with_wav_id3_chunk(files["wav"][1], id3v23_tag(picture)))
    if "adts" in files:
        files["adts-id3"] = (".aac", id3v23_tag(picture) + files["adts"][1])
    # No encoder makes DSD: written from the formats' layouts.
    files["dsf"] = (".dsf", dsf_file(id3v23_tag(picture)))
    files["dff"] = (".dff", dff_file(id3v23_tag(picture)))
    # Nor Monkey's Audio or Shorten: written here the way the tests' own
    # writers (tests/support/ApeWriter, ShortenWriter) write them.
    files["ape"] = (".ape", ape_file(ape_tag(picture)))
    files["ape-mono"] = (".ape", ape_file(b"", channels=1))
    files["shn"] = (".shn", shorten_file())
    files["shn-mono"] = (".shn", shorten_file(channels=1))
    # No encoder for TAK runs here either; its tag is APEv2, with a cover.
    files["tak"] = (".tak", tak_file(ape_tag(picture)))
    # Musepack comes from its own encoder (musepack-tools), at a rate it takes.
    wav = os.path.join(work, "mpc-source.wav")
    out = os.path.join(work, "seed.mpc")
    if run(tone + ["-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", wav]):
        try:
            made = subprocess.run(["mpcenc", "--silent", "--overwrite", "--quality", "3", "--title", "Seed Title",
                                   "--artist", "Seed Artist", "--track", "3", wav, out],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT).returncode == 0
        except OSError:
            made = False
        if made:
            with open(out, "rb") as f:
                files["mpc"] = (".mpc", f.read())
        else:
            print("make_seeds: mpcenc could not make the Musepack seed; left out", file=sys.stderr)
    return files


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def playlists():
    return {
        "extended.m3u8": "#EXTM3U\n#EXTINF:3,Seed Artist - Seed Title\n/music/a.mp3\n"
                         "#EXTINF:-1,Unknown artist - \n../b/c.flac\n".encode(),
        "crlf-bom.m3u8": b"\xef\xbb\xbf#EXTM3U\r\n  song one.ogg  \r\n\r\n#comment\r\n/x/\xc3\xa9t\xc3\xa9.wav\r\n",
        "utf16.m3u": "#EXTM3U\n/music/\u00e9\u4e2d.mp3\nrelative.m4a\n".encode("utf-16"),
        "plain.m3u": b"a.mp3\rb.mp3\n./c.mp3\n~/d.mp3\n/e/../f.mp3\n",
    }


def hand_overs():
    real_limit, cut = b"\xff", b"\x03"
    return {
        "two-messages": real_limit + cut + b"zelvo\0/music/a song.mp3\0",
        "unfinished": real_limit + b"\x07" + "zelvo\0/m/\u00e9t\u00e9.flac\0--enqueue".encode(),
        "too-long": b"\x08" + b"\x01" + b"zelvo\0far too long for eight\0",
        "not-utf8": b"\x20" + b"\x05" + b"ok\0\xc0\xaf\0after\0",
        "four-byte": real_limit + b"\x0b" + "\U0001f3b5 \u20ac\0".encode(),
    }


def cd_text_packs():
    def reply(packs):
        body = b"\0\0" + b"".join(packs)
        return struct.pack(">H", len(body)) + body

    def pack(kind, track, text, block=0, double=False):
        text = text.ljust(12, b"\0")[:12]
        return bytes([kind, track, 0, (0x80 if double else 0) | (block << 4)]) + text + b"\0\0"

    return {
        "album": reply([pack(0x80, 0, b"My Album\0Fir"), pack(0x80, 1, b"st\0\t\0Third\0"),
                        pack(0x81, 0, b"The Band\0"), pack(0x81, 1, b"\t\0Guest\0")]),
        "blocks": reply([pack(0x80, 0, b"Kept\0"), pack(0x80, 1, b"Other\0", block=1),
                         pack(0x80, 2, b"Wide\0", double=True), pack(0x8f, 0, b"\0\1\2")]),
        "latin1": reply([pack(0x81, 3, b"Bj\xf6rk  \0 \0")]),
    }


def lyrics():
    return {
        "synced.lrc": "[ar:Seed Artist]\n[ti:Seed]\n[00:01.50]First\n[00:03.00][01:02:03]Chorus\n[1:75]Late\n".encode(),
        "plain.txt": b"\r\n  Verse one  \r\n\r\nVerse two\r\n\r\n",
        "mixed.lrc": "plain\n[00:02.00]timed \u266a\n[Chorus]\n[00:00.5]early\n".encode(),
    }


def service_replies():
    lrclib_record = b'{"id":1,"duration":200,"syncedLyrics":"[00:01.00]a\\n[00:02.00]b","plainLyrics":"a\\nb"}'
    return {
        "lrclib-record": b"\x00" + lrclib_record,
        "lrclib-search": b"\x01[" + lrclib_record + b',{"duration":230,"plainLyrics":"x","instrumental":false},'
                         b'{"instrumental":true}]',
        "deezer": b'\x02{"data":[{"title":"Seed Title (Club Remix)","duration":201,"artist":{"name":"Seed Artist"},'
                  b'"album":{"title":"Seed Title","cover_xl":"https://e.example/xl.jpg","cover_medium":"https://e.example/m.jpg"}}],"total":1}',
        "deezer-error": b'\x02{"error":{"type":"Exception","message":"Quota limit exceeded","code":4}}',
        "itunes": b'\x03{"resultCount":1,"results":[{"artistName":"Seed Artist","trackName":"Seed Title",'
                  b'"collectionName":"Greatest Hits Vol. 2","trackTimeMillis":200000,"artworkUrl100":"https://e.example/a/100x100bb.jpg"}]}',
        "lastfm-similar": b'\x04{"similartracks":{"track":[{"name":"A","match":1,"artist":{"name":"B"}},'
                          b'{"name":"C","match":"0.5","artist":{"name":"D"}}]}}',
        "lastfm-error": b'\x04{"error":11,"message":"Service Offline"}',
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = sys.argv[1]
    with open(__file__, "rb") as f:
        stamp = hashlib.sha1(f.read()).hexdigest()
    stamp_file = os.path.join(output, ".made-by")
    if os.path.exists(stamp_file) and open(stamp_file).read() == stamp:
        return

    shutil.rmtree(output, ignore_errors=True)
    with tempfile.TemporaryDirectory() as work:
        picture_file = os.path.join(work, "cover.png")
        if not run(["-f", "lavfi", "-i", "color=c=red:s=2x2", "-frames:v", "1", picture_file]):
            sys.exit("make_seeds: ffmpeg could not make the picture")
        with open(picture_file, "rb") as f:
            picture = f.read()

        # Pictures as covers come: PNG, JPEG (small and larger).
        for name, arguments in (("small.png", ["-vf", "scale=3:2"]),
                                ("small.jpg", ["-vf", "scale=16:9"]),
                                ("larger.jpg", ["-vf", "scale=120:90"])):
            image_file = os.path.join(work, name)
            if run(["-i", picture_file] + arguments + ["-frames:v", "1", image_file]):
                with open(image_file, "rb") as f:
                    write(os.path.join(output, "images"), name, f.read())

        for name, (extension, data) in sorted(make_audio(work, picture_file, picture).items()):
            selector = bytes([EXTENSIONS.index(extension)])
            write(os.path.join(output, "tags"), name, selector + data)
            # Decoders: seek to the middle.
            write(os.path.join(output, "decoders"), name, selector + b"\x80" + data)

    for name, data in playlists().items():
        write(os.path.join(output, "m3u"), name, data)
    for name, data in cd_text_packs().items():
        write(os.path.join(output, "cdtext"), name, data)
    for name, data in hand_overs().items():
        write(os.path.join(output, "handover"), name, data)
    for name, data in lyrics().items():
        write(os.path.join(output, "lrc"), name, data)
    for name, data in service_replies().items():
        write(os.path.join(output, "replies"), name, data)

    with open(stamp_file, "w") as f:
        f.write(stamp)


if __name__ == "__main__":
    main()
