#!/usr/bin/python3
"""Runs ZELVO's analysis and the peer tools on the evaluation set and prints
tempo and key accuracy and CPU time per song for each.

Usage: evaluate.py SONG_DIR TOOL_DIR ANALYSE_FILES
SONG_DIR holds the songs and truth.json (make_songs.py); TOOL_DIR holds the
built qm_key helper and node_modules with essentia.js; ANALYSE_FILES is
ZELVO's analyse_files program.
"""

import json
import os
import re
import resource
import statistics
import subprocess
import sys

NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
HERE = os.path.dirname(os.path.abspath(__file__))
VAMP_PATH = "/usr/lib/x86_64-linux-gnu/vamp"
# Formats that libsndfile (vamp-simple-host, the qm helper) cannot open.
SNDFILE_CANNOT = (".m4a",)


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(cmd, **kwargs):
    """Output and CPU seconds of a command (and everything it started)."""
    before = children_cpu()
    out = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    return out.stdout, children_cpu() - before


def readable_by_sndfile(path, scratch):
    """The file itself, or a WAV copy for formats libsndfile cannot read;
    with the CPU seconds the copy took."""
    if not path.endswith(SNDFILE_CANNOT):
        return path, 0.0
    wav = os.path.join(scratch, os.path.basename(path) + ".wav")
    _, cpu = run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, wav])
    return wav, cpu


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


# --- tempo tools -----------------------------------------------------------

def aubio_tempo(path, scratch):
    out, cpu = run(["aubio", "tempo", path])
    m = re.search(r"([0-9.]+) bpm\s*$", out)
    return (float(m.group(1)) if m else None), cpu


def bpm_tools(path, scratch):
    # bpm reads raw mono 32-bit float at 44.1 kHz from its input.
    out, cpu = run("ffmpeg -nostdin -v error -i '%s' -f f32le -ac 1 -ar 44100 - | bpm" % path, shell=True)
    return number(out.strip()), cpu


def vamp_fixed_tempo(path, scratch):
    readable, convert = readable_by_sndfile(path, scratch)
    out, cpu = run(["vamp-simple-host", "vamp-example-plugins:fixedtempo:tempo", readable],
                   env=dict(os.environ, VAMP_PATH=VAMP_PATH))
    m = re.search(r":\s*([0-9.]+)", out.strip().splitlines()[-1] if out.strip() else "")
    return (float(m.group(1)) if m else None), cpu + convert


# --- key tools -------------------------------------------------------------

def qm_key(tool_dir):
    def estimate(path, scratch):
        readable, convert = readable_by_sndfile(path, scratch)
        out, cpu = run([os.path.join(tool_dir, "qm_key"), readable])
        parts = out.strip().split("\t")
        key = (parts[1], parts[2]) if len(parts) == 3 and parts[1] != "-" else None
        return key, cpu + convert
    return estimate


ESSENTIA_PROFILES = ("krumhansl", "default")


def essentia_keys(tool_dir, path, scratch):
    """Essentia's KeyExtractor with each profile: per profile the key and the
    extractor's own CPU time plus that of decoding the file for it (Node's
    start-up is not counted)."""
    raw = os.path.join(scratch, "essentia-input.f32")
    _, decode = run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path,
                     "-f", "f32le", "-ac", "1", "-ar", "44100", raw])
    out, _ = run(["node", os.path.join(HERE, "essentia_key.js"), raw, *ESSENTIA_PROFILES],
                 env=dict(os.environ, ESSENTIA_JS_DIR=tool_dir))
    os.remove(raw)
    results = {p: (None, decode) for p in ESSENTIA_PROFILES}
    for line in out.strip().splitlines():
        profile, root, scale, cpu = line.split("\t")
        results[profile] = ((root, scale), float(cpu) + decode)
    return results


# --- scores ----------------------------------------------------------------

def fold(bpm):
    while bpm < 88:
        bpm *= 2
    while bpm >= 180:
        bpm /= 2
    return bpm


def within(estimate, truth, tolerance=0.04):
    return abs(estimate - truth) <= tolerance * truth


def tempo_scores(estimates, truths):
    acc1 = acc2 = folded = 0
    errors = []
    for est, truth in zip(estimates, truths):
        if est is None or est <= 0:
            errors.append(float("inf"))
            continue
        acc1 += within(est, truth)
        acc2 += any(within(est, truth * f) for f in (1, 2, 0.5, 3, 1 / 3))
        folded += within(fold(est), fold(truth))
        errors.append(abs(est - truth))
    n = len(truths)
    return acc1 / n, acc2 / n, folded / n, statistics.median(errors)


def key_score(estimate, truth):
    """MIREX weighting: 1 exact, 0.5 a fifth above in the same mode, 0.3 the
    relative key, 0.2 the parallel key, 0 otherwise."""
    if estimate is None:
        return 0.0
    est_root, est_mode = NAMES.index(estimate[0]), estimate[1]
    ref_root, ref_mode = truth
    if est_root == ref_root and est_mode == ref_mode:
        return 1.0
    if est_mode == ref_mode and (est_root - ref_root) % 12 == 7:
        return 0.5
    if ref_mode == "major" and est_mode == "minor" and (est_root - ref_root) % 12 == 9:
        return 0.3
    if ref_mode == "minor" and est_mode == "major" and (est_root - ref_root) % 12 == 3:
        return 0.3
    if est_root == ref_root:
        return 0.2
    return 0.0


def main():
    song_dir, tool_dir, analyse_files = sys.argv[1:4]
    scratch = os.path.join(tool_dir, "scratch")
    os.makedirs(scratch, exist_ok=True)
    songs = json.load(open(os.path.join(song_dir, "truth.json")))
    files = [os.path.join(song_dir, s["file"]) for s in songs]
    bpm_truth = [s["bpm"] for s in songs]
    key_truth = [(s["root"], "minor" if s["minor"] else "major") for s in songs]

    tempo_rows, key_rows = [], []

    # ZELVO: tempo and key from one analysis; its own per-file CPU time.
    out, _ = run([analyse_files, *files])
    zelvo = {}
    for line in out.strip().splitlines():
        path, bpm, root, scale, cpu = line.split("\t")
        zelvo[path] = (number(bpm), None if root == "-" else (root, scale), float(cpu))
    z = [zelvo.get(f, (None, None, 0.0)) for f in files]
    z_cpu = [r[2] for r in z]
    mp3_cpu = [r[2] for r, f in zip(z, files) if f.endswith(".mp3")]
    tempo_rows.append(("ZELVO analyse", [r[0] for r in z], z_cpu))
    key_rows.append(("ZELVO analyse", [r[1] for r in z], z_cpu))

    for name, tool in (("aubio tempo", aubio_tempo), ("bpm-tools bpm", bpm_tools),
                       ("vamp fixedtempo", vamp_fixed_tempo)):
        results = [tool(f, scratch) for f in files]
        tempo_rows.append((name, [r[0] for r in results], [r[1] for r in results]))

    qm = [qm_key(tool_dir)(f, scratch) for f in files]
    key_rows.append(("qm-dsp GetKeyMode", [r[0] for r in qm], [r[1] for r in qm]))
    essentia = [essentia_keys(tool_dir, f, scratch) for f in files]
    for profile in ESSENTIA_PROFILES:
        key_rows.append(("essentia " + profile, [r[profile][0] for r in essentia], [r[profile][1] for r in essentia]))

    print("Evaluation set: %d songs, %.0f minutes" % (len(songs), sum(s["duration"] for s in songs) / 60))
    print()
    print("%-20s %6s %6s %9s %10s %8s %8s" % ("tempo", "Acc1", "Acc2", "folded", "med |err|", "missing", "CPU s"))
    for name, estimates, cpu in tempo_rows:
        acc1, acc2, folded, median = tempo_scores(estimates, bpm_truth)
        missing = sum(1 for e in estimates if e is None or e <= 0)
        print("%-20s %6.3f %6.3f %9.3f %10.2f %8d %8.3f" % (name, acc1, acc2, folded, median, missing,
                                                            statistics.mean(cpu)))
    print()
    print("%-20s %6s %9s %8s %8s" % ("key", "exact", "weighted", "missing", "CPU s"))
    for name, estimates, cpu in key_rows:
        truth_named = [(NAMES[r], m) for r, m in key_truth]
        exact = sum(1 for e, t in zip(estimates, truth_named) if e == t) / len(songs)
        weighted = statistics.mean(key_score(e, t) for e, t in zip(estimates, key_truth))
        missing = sum(1 for e in estimates if e is None)
        print("%-20s %6.3f %9.3f %8d %8.3f" % (name, exact, weighted, missing, statistics.mean(cpu)))
    print()
    print("ZELVO CPU per MP3 song: mean %.3f s, max %.3f s (%d songs; goal <= 0.4 s)"
          % (statistics.mean(mp3_cpu), max(mp3_cpu), len(mp3_cpu)))

    # Per style, the folded tempo accuracy and key score of every tool, to see
    # where each one fails.
    styles = sorted(set(s["style"] for s in songs))
    print()
    print("folded Acc1 by style: " + ", ".join(name for name, _, _ in tempo_rows))
    for style in styles:
        idx = [i for i, s in enumerate(songs) if s["style"] == style]
        cells = []
        for _, estimates, _ in tempo_rows:
            cells.append("%.2f" % (sum(1 for i in idx if estimates[i] and within(fold(estimates[i]), fold(bpm_truth[i])))
                                   / len(idx)))
        print("  %-18s %s" % (style, "  ".join(cells)))
    print("key weighted by style: " + ", ".join(name for name, _, _ in key_rows))
    for style in styles:
        idx = [i for i, s in enumerate(songs) if s["style"] == style]
        cells = ["%.2f" % statistics.mean(key_score(estimates[i], key_truth[i]) for i in idx)
                 for _, estimates, _ in key_rows]
        print("  %-18s %s" % (style, "  ".join(cells)))

    # Every song, for a closer look.
    with open(os.path.join(tool_dir, "results.tsv"), "w") as f:
        f.write("file\tstyle\ttruth_bpm\ttruth_key\t" + "\t".join(n for n, _, _ in tempo_rows) + "\t"
                + "\t".join(n for n, _, _ in key_rows) + "\n")
        for i, s in enumerate(songs):
            f.write("\t".join([s["file"], s["style"], str(s["bpm"]), "%s %s" % (NAMES[s["root"]], key_truth[i][1])]
                              + [str(est[i]) for _, est, _ in tempo_rows]
                              + [("%s %s" % est[i]) if est[i] else "-" for _, est, _ in key_rows]) + "\n")


if __name__ == "__main__":
    main()
