#!/usr/bin/env python3
"""How much CPU the running program takes, per thread, in the states a
player spends its day in: nothing loaded, paused, playing with the window
on screen, and playing with the window minimised.

Runs the real program (build/bin/zelvo) on a virtual screen of its own
(Xvfb), with an ALSA home whose default device plays at a sound card's pace
into a file (the paced device the tests use), and a FLAC song made here with
ffmpeg. Each state is measured over --seconds (30 by default) after a few
seconds to settle, from the utime and stime of every thread in /proc.

    python3 bench/idle_cpu.py [--build build] [--seconds 30]

Prints one table per state: each thread's share of one core, and the total.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Every online service at a closed local port: the program never reaches the
# internet while it is measured.
OFFLINE_SERVICES = {name: "http://127.0.0.1:1" for name in (
    "ZELVO_LRCLIB_URL", "ZELVO_DEEZER_URL", "ZELVO_ITUNES_URL",
    "ZELVO_LASTFM_URL", "ZELVO_MUSICBRAINZ_URL", "ZELVO_COVERART_URL")}

TICKS = os.sysconf("SC_CLK_TCK")


def thread_times(pid):
    """{thread id: (name, cpu seconds)} of the process's threads."""
    times = {}
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/stat") as f:
                stat = f.read()
            with open(f"{task}/{tid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        utime, stime = int(fields[11]), int(fields[12])
        times[tid] = (name, (utime + stime) / TICKS)
    return times


def measure(pid, seconds):
    before = thread_times(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_times(pid)
    elapsed = time.monotonic() - start
    per_thread = {}
    for tid, (name, spent) in after.items():
        used = spent - before.get(tid, (name, 0.0))[1]
        key = f"{name} ({tid})"
        per_thread[key] = 100.0 * used / elapsed
    return per_thread


def report(state, per_thread):
    total = sum(per_thread.values())
    print(f"\n{state}: {total:.2f} % of one core")
    for name, share in sorted(per_thread.items(), key=lambda item: -item[1]):
        if share >= 0.01:
            print(f"  {share:6.2f} %  {name}")
    sys.stdout.flush()
    return total


def free_display():
    for number in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise SystemExit("no free display number")


def xdotool(display, *arguments):
    return subprocess.run(["xdotool", *arguments], env={**os.environ, "DISPLAY": display},
                          capture_output=True, text=True)


def main_window(display, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool(display, "search", "--onlyvisible", "--name", "^ZELVO$").stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise SystemExit("the window did not come")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("ZELVO_BUILD_DIR", "build"))
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--settle", type=float, default=5.0)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    program = os.path.join(build, "bin", "zelvo")
    plugin = os.path.join(build, "tests", "libasound_module_pcm_zelvo_paced.so")
    for needed in (program, plugin):
        if not os.path.exists(needed):
            raise SystemExit(f"missing {needed}: build with tests first")

    work = tempfile.mkdtemp(prefix="zelvo-idle-cpu-")
    processes = []
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write(f'pcm_type.zelvo_paced {{ lib "{plugin}" }}\n'
                    'pcm.paced { type zelvo_paced  channels 2  format "S16_LE" }\n'
                    f'pcm.!default {{ type file  slave.pcm "paced"  file "{work}/out.raw"  format "raw" }}\n')
        song = os.path.join(work, "song.flac")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=600",
                        "-ac", "2", "-metadata", "title=Idle Test", song], check=True)

        display = free_display()
        processes.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1.0)

        def start(arguments, data):
            runtime = os.path.join(work, "runtime")
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            env = {**os.environ, "DISPLAY": display, "HOME": home, "XDG_RUNTIME_DIR": runtime,
                   "ZELVO_DATA_DIR": os.path.join(work, data), "ZELVO_ALLOW_SECOND_INSTANCE": "1",
                   "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(work, "no-bus"), "GTK_THEME": "",
                   **OFFLINE_SERVICES}
            process = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            processes.append(process)
            return process

        def stop(process):
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=30)

        totals = {}
        print(f"ZELVO's CPU per thread, {args.seconds:.0f} s per state, paced ALSA device, Xvfb {display}")

        idle = start([], "data-empty")
        main_window(display)
        time.sleep(args.settle)
        totals["nothing loaded"] = report("Nothing loaded, window visible", measure(idle.pid, args.seconds))
        stop(idle)

        player = start([song], "data-song")
        window = main_window(display)
        time.sleep(args.settle)
        xdotool(display, "windowfocus", "--sync", window)
        xdotool(display, "key", "--window", window, "space")
        time.sleep(args.settle)
        totals["paused"] = report("Paused, window visible", measure(player.pid, args.seconds))

        xdotool(display, "key", "--window", window, "space")
        time.sleep(args.settle)
        totals["playing"] = report("Playing, window visible", measure(player.pid, args.seconds))

        # Without a window manager, minimising is what one does to the window: unmapping it.
        xdotool(display, "windowunmap", "--sync", window)
        time.sleep(args.settle)
        totals["playing minimised"] = report("Playing, window minimised", measure(player.pid, args.seconds))
        stop(player)

        print("\nSummary (% of one core): " + ", ".join(f"{state} {value:.2f}" for state, value in totals.items()))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
