"""The demo's sounds: music made by the small synthesiser below, effects made with sox, voice
lines spoken by espeak-ng's Japanese voice from the readings of voices.txt, all encoded as Ogg Vorbis with oggenc (fixed serial numbers); the two system
sounds as 16-bit PCM WAV files.

Run as a program ("sound.py music NAME OUT.wav") it renders one piece of music."""
import array
import itertools
import math
import operator
import os
import random
import re
import sys
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050
TABLE = 4096

# Each piece: tempo, key (MIDI note of the tonic), scale, chord roots by bar (scale degrees),
# melody instrument, accompaniment, seed. Eight bars make one loop.
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
MUSIC = {
    "TITLE": (72, 62, MAJOR, [0, 4, 5, 3, 0, 4, 3, 4], "bell", "pad", 1),
    "TOWN": (92, 65, MAJOR, [0, 5, 3, 4, 0, 5, 3, 4], "flute", "pluck", 2),
    "SHOP": (100, 67, MAJOR, [0, 3, 0, 4, 5, 3, 4, 0], "pluck", "pluck", 3),
    "NIGHT": (64, 57, MINOR, [0, 5, 2, 6, 0, 5, 6, 4], "bell", "pad", 4),
    "FESTA": (120, 60, MAJOR, [0, 0, 3, 4, 0, 5, 3, 4], "flute", "drum", 5),
    "LANTERN": (70, 63, MAJOR, [0, 4, 5, 3, 0, 4, 3, 0], "bell", "pad", 6),
    "ENDING": (80, 62, MAJOR, [0, 4, 5, 2, 3, 0, 3, 4], "flute", "pad", 7),
    "CGMODE": (84, 70, MAJOR, [0, 3, 4, 0, 5, 3, 4, 0], "bell", "pluck", 8),
}


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def wavetable(partials):
    return [sum(a * math.sin(2 * math.pi * k * i / TABLE) for k, a in partials) for i in range(TABLE)]


TABLES = {
    "sine": wavetable([(1, 1.0)]),
    "pluck": wavetable([(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08)]),
    "pad": wavetable([(1, 1.0), (2, 0.2), (3, 0.12)]),
    "flute": wavetable([(1, 1.0), (2, 0.12), (3, 0.05)]),
}


def tone(table, f, n, attack, decay, vibrato=0.0):
    """n samples of a wavetable at frequency f with an attack ramp and an exponential decay."""
    step = f * TABLE / RATE
    if vibrato:
        phases = itertools.accumulate(step * (1 + vibrato * math.sin(2 * math.pi * 5.0 * i / RATE)) for i in range(n))
        wave_ = [table[int(p) % TABLE] for p in phases]
    else:
        wave_ = [table[int(i * step) % TABLE] for i in range(n)]
    k = math.exp(-1.0 / (decay * RATE)) if decay else 1.0
    env = itertools.accumulate(itertools.repeat(k, n), operator.mul, initial=1.0)
    a = max(1, int(attack * RATE))
    release = max(1, int(0.05 * RATE))
    return [w * e * min(1.0, i / a) * min(1.0, (n - i) / release) for i, (w, e) in enumerate(zip(wave_, env))]


def instrument(name, midi, seconds, rnd):
    n = int(seconds * RATE)
    f = freq(midi)
    if name == "pluck":
        return tone(TABLES["pluck"], f, n, 0.004, 0.35)
    if name == "pad":
        one = tone(TABLES["pad"], f, n, 0.6, 0)
        two = tone(TABLES["pad"], f * 1.004, n, 0.6, 0)
        return [0.5 * (x + y) for x, y in zip(one, two)]
    if name == "bell":
        parts = [tone(TABLES["sine"], f * r, n, 0.002, d) for r, d in ((1, 1.2), (2.76, 0.4), (5.4, 0.15))]
        return [a + 0.4 * b + 0.2 * c for a, b, c in zip(*parts)]
    if name == "flute":
        return tone(TABLES["flute"], f, n, 0.05, 0, vibrato=0.004)
    if name == "drum":
        out = []
        phase = 0.0
        for i in range(n):
            t = i / RATE
            phase += 2 * math.pi * (55 + 90 * math.exp(-t * 30)) / RATE
            out.append(math.exp(-t * 9) * (math.sin(phase) + 0.15 * rnd.uniform(-1, 1)))
        return out
    raise ValueError(name)


def loop_samples(name):
    """The length of one loop of a piece: its bars of four beats."""
    tempo, bars = MUSIC[name][0], MUSIC[name][3]
    return int(len(bars) * 4 * 60.0 / tempo * RATE)


def render_music(name, out):
    tempo, key, scale, bars, lead, accompaniment, seed = MUSIC[name]
    rnd = random.Random(seed)
    beat = 60.0 / tempo
    bar = 4 * beat
    loop = loop_samples(name)
    total = loop + 2 * RATE
    mix = [0.0] * total

    def add(start, samples, gain):
        s = int(start * RATE)
        end = min(total, s + len(samples))
        mix[s:end] = [m + gain * x for m, x in zip(mix[s:end], samples)]

    def note(degree, octave=0):
        return key + 12 * (octave + degree // 7) + scale[degree % 7]

    rhythms = [[2, 1, 1], [1, 1, 2], [1.5, 0.5, 2], [1, 1, 1, 1], [3, 1], [1, 0.5, 0.5, 2]]
    motif = [[(length, rnd.choice([-2, -1, 1, 1, 2])) for length in rnd.choice(rhythms)] for _ in range(2)]
    previous = [9]
    for b, root in enumerate(bars):
        t0 = b * bar
        chord = [root, root + 2, root + 4]
        add(t0, instrument("pluck" if accompaniment == "drum" else "pad", note(root, -2), bar, rnd), 0.25)
        if accompaniment == "pad":
            for d in chord:
                add(t0, instrument("pad", note(d, -1), bar, rnd), 0.10)
        elif accompaniment == "pluck":
            for i in range(8):
                add(t0 + i * beat / 2, instrument("pluck", note(chord[(i * 2) % 3] + 7 * (i // 4), -1), beat * 1.5, rnd), 0.16)
        else:
            for i in range(4):
                add(t0 + i * beat, instrument("drum", 0, beat, rnd), 0.5 if i % 2 == 0 else 0.3)
            for i in range(4):
                add(t0 + i * beat + beat / 2, instrument("pluck", note(chord[i % 3], -1), beat, rnd), 0.12)
        # The melody: a two-bar motif (rhythm and steps) heard four times, each time starting
        # on a tone of the bar's chord; the last bar rests on the tonic.
        if b == len(bars) - 1:
            add(t0, instrument(lead, note(7), bar * 0.9, rnd), 0.22)
            continue
        t = t0
        degree = min((c + 7 for c in chord), key=lambda d: abs(d - previous[0]))
        for length, step in motif[b % 2]:
            add(t, instrument(lead, note(degree), length * beat * 1.1, rnd), 0.22)
            t += length * beat
            degree += step
        previous[0] = degree
    # The piece loops: what rings on past the end is folded back onto its beginning.
    mix = [x + (mix[i + loop] if i + loop < total else 0.0) for i, x in enumerate(mix[:loop])]
    peak = max(1e-6, max(abs(x) for x in mix))
    samples = array.array("h", (int(28000 * x / peak) for x in mix))
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


# ---------------------------------------------------------------------------------------
# Recipes

def serial(member):
    return str(zlib.crc32(member.encode("utf-8")) & 0x7FFFFFFF)


def ogg(member, wav):
    return ["oggenc", "-Q", "-q", "3", "-s", serial(member), "-o", "{out}", wav]


SOX = ["sox", "-R"]
# Effects: sox command lines that write {tmp}/a.wav. WIND and CROWD loop: their tremolo makes
# whole cycles in their 8 seconds and they have no fades, so the loop has no dip.
EFFECTS = {
    "STEP": [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "{tmp}/s.wav", "synth", "0.09", "brownnoise", "lowpass", "500",
                    "fade", "q", "0.005", "0.09", "0.07", "pad", "0", "0.33"],
             SOX + ["{tmp}/s.wav", "{tmp}/s.wav", "{tmp}/s.wav", "{tmp}/s.wav", "{tmp}/a.wav", "gain", "-n", "-3"]],
    "BELL": [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "{tmp}/a.wav", "synth", "2.2", "pluck", "E6", "pluck", "B6",
                    "pluck", "G#6", "remix", "-", "fade", "0", "2.2", "2.0", "reverb", "30", "gain", "-n", "-3"]],
    "WIND": [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "{tmp}/a.wav", "synth", "8", "pinknoise", "band", "-n", "450", "350",
                    "tremolo", "0.25", "70", "gain", "-n", "-6"]],
    "CROWD": [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "{tmp}/a.wav", "synth", "8", "brownnoise", "synth", "8",
                     "pinknoise", "mix", "band", "900", "1200", "tremolo", "3.25", "40", "gain", "-n", "-8"]],
    "FIREWORK": [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "{tmp}/a.wav", "synth", "2.5", "brownnoise", "lowpass", "300",
                        "fade", "q", "0.01", "2.5", "2.4", "tremolo", "18", "60", "reverb", "60", "gain", "-n", "-2"]],
    "INS02": [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "{tmp}/a.wav", "synth", "1.4", "pluck", "C5", "pluck", "E5",
                     "pluck", "G5", "remix", "-", "fade", "0", "1.4", "1.2", "gain", "-n", "-3"]],
}
SYSTEM_SOUNDS = {
    "SUBMIT.WAV": ["synth", "0.12", "sine", "880-1320", "fade", "0", "0.12", "0.08", "gain", "-n", "-6"],
    "CANCEL.WAV": ["synth", "0.16", "sine", "660-440", "fade", "0", "0.16", "0.1", "gain", "-n", "-6"],
}
SPEAKERS = {"A": ["-v", "ja+f3", "-p", "70", "-s", "185"], "B": ["-v", "ja+f2", "-p", "45", "-s", "165"],
            "V": ["-v", "ja+f3", "-p", "60", "-s", "180"]}


def voice_lines():
    """(name, reading) for each voice command of the scenario, and the sound dialog's test
    voice, with the readings of voices.txt."""
    readings = {}
    with open(os.path.join(HERE, "voices.txt"), encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split(None, 1)
            if len(words) == 2:
                readings[words[0].upper()] = words[1].strip()
    with open(os.path.join(HERE, "script", "_start.txt"), "rb") as f:
        lines = f.read().decode("cp932").splitlines()
    names = []
    for line in lines:
        m = re.match(r"^(?:@|\.VOI\s+)([A-Za-z0-9_]+)\s*$", line, re.IGNORECASE)
        if m and m.group(1) != "00" and m.group(1).upper() not in names:
            names.append(m.group(1).upper())
    missing = [n for n in names if n not in readings]
    if missing:
        raise RuntimeError("voices.txt has no reading for %s" % ", ".join(missing))
    return [(n, readings[n]) for n in names + ["V_TEST"]]


def assets():
    from recipe import Asset

    me = os.path.abspath(__file__)
    out = []
    for name in MUSIC:
        member = "bgm/%s.ogg" % name
        out.append(Asset("sound", member, [
            [sys.executable, me, "music", name, "{tmp}/m.wav"],
            # Reverb over two rounds, keeping the second, so that the loop joins without a seam.
            SOX + ["{tmp}/m.wav", "{tmp}/m.wav", "-b", "16", "{tmp}/s.wav", "remix", "1", "1", "reverb", "-w", "40", "50", "70",
                   "gain", "-n", "-2", "trim", "%ds" % loop_samples(name), "%ds" % loop_samples(name)],
            ogg(member, "{tmp}/s.wav")], inputs=[me]))
    for name, steps in EFFECTS.items():
        member = "se/%s.ogg" % name
        out.append(Asset("sound", member, steps + [ogg(member, "{tmp}/a.wav")]))
    for name, text in voice_lines():
        member = "voice/%s.ogg" % name
        out.append(Asset("sound", member, [
            ["espeak-ng"] + SPEAKERS[name[0]] + ["-w", "{tmp}/e.wav", text],
            SOX + ["{tmp}/e.wav", "-b", "16", "{tmp}/a.wav", "rate", "22050", "gain", "-n", "-2", "pad", "0.05", "0.2"],
            ogg(member, "{tmp}/a.wav")]))
    for name, synth in SYSTEM_SOUNDS.items():
        out.append(Asset("system", name, [SOX + ["-n", "-r", "22050", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "wav",
                                                 "{out}"] + synth]))
    return out


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "music":
        render_music(sys.argv[2], sys.argv[3])
    else:
        sys.exit("usage: sound.py music NAME OUT.wav")
