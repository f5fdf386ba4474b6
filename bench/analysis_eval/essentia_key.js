// Prints Essentia's KeyExtractor results for one raw audio file (32-bit
// float, mono, 44.1 kHz), one line per profile:
// "profile<TAB>root<TAB>scale<TAB>cpu seconds". "default" is the extractor
// with all its own defaults. Bench-only.
"use strict";
const fs = require("fs");
const path = require("path");
const { EssentiaWASM, Essentia } = require(path.resolve(process.env.ESSENTIA_JS_DIR || ".", "node_modules", "essentia.js"));

const essentia = new Essentia(EssentiaWASM);
const flats = { Db: "C#", Eb: "D#", Gb: "F#", Ab: "G#", Bb: "A#" };
const [file, ...profiles] = process.argv.slice(2);

const bytes = fs.readFileSync(file);
for (const profile of profiles) {
    const start = process.cpuUsage();
    const samples = new Float32Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4));
    const vector = essentia.arrayToVector(samples);
    const result = profile === "default"
        ? essentia.KeyExtractor(vector)
        : essentia.KeyExtractor(vector, true, 4096, 4096, 12, 3500, 60, 25, 0.2, profile, 44100);
    vector.delete();
    const used = process.cpuUsage(start);
    const root = flats[result.key] || result.key;
    console.log([profile, root, result.scale, ((used.user + used.system) / 1e6).toFixed(4)].join("\t"));
}
