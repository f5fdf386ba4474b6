#!/usr/bin/env python3
"""Times the real program from its start to the first painted Home page on
the generated 100,000-song library (made by bench_browse or bench_library in
$TMPDIR/zelvo-bench/). ZELVO runs on an Xvfb screen of its own; the screen is
polled with ImageMagick's `import` until the Home page's first section title
("Recently Added Songs", in the accent colour) is on it. The figure includes
the polling's own delay (one screenshot, some 50-150 ms).

    python3 bench/start_to_home.py [build folder] [runs]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

# Every online service at a closed local port: the program never reaches the
# internet while it is measured.
OFFLINE_SERVICES = {name: "http://127.0.0.1:1" for name in (
    "ZELVO_LRCLIB_URL", "ZELVO_DEEZER_URL", "ZELVO_ITUNES_URL",
    "ZELVO_LASTFM_URL", "ZELVO_MUSICBRAINZ_URL", "ZELVO_COVERART_URL")}

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
program = os.path.abspath(os.path.join(build, "bin", "zelvo"))
library = os.path.join(tempfile.gettempdir(), "zelvo-bench", "library-100k-v2.db")
if not os.path.exists(library):
    sys.exit("No generated library: run build/bench/bench_browse once first.")

# The window is centred on a 1600 x 1000 screen at (120, 70); the first
# section title sits 16 px below the 56 px navigation bar, 28 px in.
screen = ":%d" % (90 + os.getpid() % 50)
title = (120 + 28, 70 + 56 + 16, 300, 40)
accent = (0xE4, 0x00, 0x7C)


def home_painted():
    x, y, w, h = title
    out = subprocess.run(["import", "-display", screen, "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                          "-depth", "8", "rgb:-"], capture_output=True).stdout
    hits = 0
    for i in range(0, len(out) - 2, 3):
        if abs(out[i] - accent[0]) < 24 and out[i + 1] < 40 and abs(out[i + 2] - accent[2]) < 24:
            hits += 1
    return hits > 40


xvfb = subprocess.Popen(["Xvfb", screen, "-screen", "0", "1600x1000x24"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)
times = []
try:
    for run in range(runs):
        home = tempfile.mkdtemp(prefix="zelvo-start-")
        data = os.path.join(home, "data")
        os.makedirs(data)
        shutil.copy(library, os.path.join(data, "library.db"))
        env = dict(os.environ, DISPLAY=screen, HOME=home, ZELVO_DATA_DIR=data, ZELVO_ALLOW_SECOND_INSTANCE="1",
                   XDG_RUNTIME_DIR=home, ZELVO_START_PAGE="", DBUS_SESSION_BUS_ADDRESS="unix:path=" + home + "/no-bus",
                   **OFFLINE_SERVICES)
        start = time.monotonic()
        zelvo = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not home_painted():
            if time.monotonic() - start > 60 or zelvo.poll() is not None:
                break
        elapsed = time.monotonic() - start
        times.append(elapsed)
        print("run %d: %.2f s" % (run + 1, elapsed), flush=True)
        zelvo.terminate()
        zelvo.wait(30)
        shutil.rmtree(home, ignore_errors=True)
finally:
    xvfb.terminate()

times.sort()
print("start to the first painted Home page: median %.2f s of %d runs (goal 1.5 s)" % (times[len(times) // 2], len(times)))
