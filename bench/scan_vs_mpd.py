#!/usr/bin/env python3
"""Library scan speed: ZELVO's LibraryScanner against mpd's database update.

Generates 10,000 small tagged files (MP3, FLAC, Ogg Vorbis, AAC in MP4; nested
artist/album folders; a few folder covers and embedded pictures), then times
on the same folder:
  - ZELVO's first scan into an empty database, and mpd's first update;
  - a rescan of the unchanged library by each;
  - a rescan after 1 % of the files were modified.
Times are medians of several runs where a run leaves nothing behind. The
last line gives the ratios ZELVO/mpd against the goals (first scan <= 0.5,
unchanged rescan <= 1.5).

mpd gets a throw-away configuration: the generated folder as its music
directory, its database in a temporary folder, a null audio output and a
Unix socket as its only listener. mpd is installed if missing.
"""

import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("ZELVO_BUILD_DIR", os.path.join(ROOT, "build"))
TOOL = os.path.join(BUILD, "bench", "zelvo_scan_timer")
SONGS = int(os.environ.get("ZELVO_SCAN_BENCH_SONGS", "10000"))
FIRST_RUNS = 3
RESCAN_RUNS = 5


def run(args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


def ensure_mpd():
    if shutil.which("mpd"):
        return
    print("installing mpd ...", flush=True)
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    run(prefix + ["apt-get", "install", "-y", "--no-install-recommends", "mpd"], stdout=subprocess.DEVNULL)


def make_seeds(folder):
    tone = ["-f", "lavfi", "-i", "sine=frequency=440:duration=0.5:sample_rate=44100", "-ac", "1"]
    encodings = {
        "seed.mp3": ["-c:a", "libmp3lame", "-b:a", "64k"],
        "seed.flac": ["-c:a", "flac"],
        "seed.ogg": ["-c:a", "libvorbis"],
        "seed.m4a": ["-c:a", "aac", "-b:a", "64k"],
    }
    ffmpeg = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]
    for name, encoding in encodings.items():
        run(ffmpeg + tone + encoding + [os.path.join(folder, name)])
    run(ffmpeg + ["-f", "lavfi", "-i", "color=c=orange:s=300x300", "-frames:v", "1",
                  os.path.join(folder, "cover.jpg")])


def zelvo_scan(database, library):
    out = run([TOOL, "scan", database, library], capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


class Mpd:
    def __init__(self, work):
        self.work = work
        self.process = None
        self.socket_path = os.path.join(work, "mpd.sock")
        self.database = os.path.join(work, "mpd.db")

    def start(self, music):
        config = os.path.join(self.work, "mpd.conf")
        with open(config, "w") as f:
            f.write(f'''music_directory "{music}"
db_file "{self.database}"
log_file "{os.path.join(self.work, 'mpd.log')}"
pid_file "{os.path.join(self.work, 'mpd.pid')}"
playlist_directory "{self.work}"
bind_to_address "{self.socket_path}"
auto_update "no"
zeroconf_enabled "no"
audio_output {{
    type "null"
    name "null"
}}
''')
        self.process = subprocess.Popen(["mpd", "--no-daemon", config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while True:
            try:
                self.connection = socket.socket(socket.AF_UNIX)
                self.connection.connect(self.socket_path)
                self.reader = self.connection.makefile("r")
                assert self.reader.readline().startswith("OK MPD")
                return
            except OSError:
                if time.time() > deadline or self.process.poll() is not None:
                    raise RuntimeError("mpd did not start; see " + os.path.join(self.work, "mpd.log"))
                time.sleep(0.02)

    def command(self, text):
        self.connection.sendall((text + "\n").encode())
        lines = []
        while True:
            line = self.reader.readline().rstrip("\n")
            if line == "OK":
                return lines
            if line.startswith("ACK"):
                raise RuntimeError(line)
            lines.append(line)

    def updating(self):
        return any(line.startswith("updating_db:") for line in self.command("status"))

    def wait_idle(self):
        while self.updating():
            time.sleep(0.005)

    def timed_update(self):
        self.wait_idle()
        start = time.perf_counter()
        self.command("update")
        while self.updating():
            time.sleep(0.0005)
        return time.perf_counter() - start

    def songs(self):
        stats = dict(line.split(": ", 1) for line in self.command("stats"))
        return int(stats["songs"])

    def stop(self):
        self.connection.close()
        self.process.terminate()
        self.process.wait(30)


def main():
    ensure_mpd()
    run(["ninja", "-C", BUILD, "zelvo_scan_timer"], stdout=subprocess.DEVNULL)

    work = tempfile.mkdtemp(prefix="zelvo-scan-bench-")
    try:
        seeds = os.path.join(work, "seeds")
        library = os.path.join(work, "library")
        empty = os.path.join(work, "empty")
        for folder in (seeds, library, empty):
            os.makedirs(folder)

        print(f"generating {SONGS} files in {library} ...", flush=True)
        make_seeds(seeds)
        run([TOOL, "generate", seeds, library, str(SONGS)])

        # ZELVO: first scans into fresh databases, then rescans of the last one.
        firsts, locks, waits = [], [], []
        for i in range(FIRST_RUNS):
            database = os.path.join(work, f"zelvo-{i}.db")
            result = zelvo_scan(database, library)
            assert result["added"] == SONGS, result
            firsts.append(result["seconds"])
            locks.append(result["longest_write_lock_ms"])
            waits.append(result["longest_favourite_wait_ms"])
        rescans = []
        for _ in range(RESCAN_RUNS):
            result = zelvo_scan(database, library)
            assert result["added"] == result["updated"] == result["removed"] == 0, result
            rescans.append(result["seconds"])

        # mpd: an empty database made from an empty folder, then first updates
        # of the library from that empty database.
        mpd = Mpd(os.path.join(work, "mpd"))
        os.makedirs(mpd.work)
        mpd.start(empty)
        mpd.wait_idle()
        mpd.stop()
        empty_database = mpd.database + ".empty"
        shutil.copy(mpd.database, empty_database)

        mpd_firsts = []
        for i in range(FIRST_RUNS):
            shutil.copy(empty_database, mpd.database)
            mpd.start(library)
            mpd_firsts.append(mpd.timed_update())
            if i < FIRST_RUNS - 1:
                mpd.stop()
        mpd_songs = mpd.songs()
        mpd_rescans = [mpd.timed_update() for _ in range(RESCAN_RUNS)]

        # 1 % of the files get a new title, and so a new size and time.
        modified = json.loads(run([TOOL, "modify", library, "1"], capture_output=True, text=True).stdout)["modified"]
        changed = zelvo_scan(database, library)
        assert changed["updated"] == modified, changed
        mpd_changed = mpd.timed_update()
        mpd.stop()

        first, rescan = statistics.median(firsts), statistics.median(rescans)
        mpd_first, mpd_rescan = statistics.median(mpd_firsts), statistics.median(mpd_rescans)
        print(f"files: {SONGS} (mpd's database holds {mpd_songs} songs); medians of {FIRST_RUNS} first scans "
              f"and {RESCAN_RUNS} rescans")
        print(f"{'':34}{'ZELVO':>10}{'mpd':>10}{'ZELVO/mpd':>12}")
        for name, ours, theirs in (("first scan", first, mpd_first),
                                   ("rescan, unchanged", rescan, mpd_rescan),
                                   (f"rescan, {modified} files modified", changed["seconds"], mpd_changed)):
            print(f"{name:34}{ours:9.3f}s{theirs:9.3f}s{ours / theirs:12.2f}")
        print(f"ratio ZELVO/mpd: first scan {first / mpd_first:.2f} (goal <= 0.50), "
              f"unchanged rescan {rescan / mpd_rescan:.2f} (goal <= 1.50)")
        print(f"ZELVO's first scans: longest write lock {max(locks):.1f} ms (goal <= 100), "
              f"longest wait of a favourite written meanwhile {max(waits):.1f} ms (goal <= 200)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
