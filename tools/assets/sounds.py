"""Placeholder sounds: short tones, chirps and noise bursts, the praise words
spoken, and a gentle music loop. Each name gets its own pitch, so effects
can be told apart by ear. Encoded to MP3 with lame when it is installed;
otherwise the files hold WAV data under their .mp3 names, which the game's
sound engine recognises from the content.
"""
import io
import math
import os
import random
import shutil
import subprocess
import tempfile
import wave

from . import colours

RATE = 44100
TWO_PI = 2 * math.pi


def tools_found():
    return {"lame": shutil.which("lame"), "espeak-ng": shutil.which("espeak-ng")}


# --- Building blocks ------------------------------------------------------------

class Track:
    """A mono buffer of floats in -1..1 that parts are mixed into."""

    def __init__(self, seconds):
        self.samples = [0.0] * int(seconds * RATE)

    def add(self, start, part):
        i0 = int(start * RATE)
        s = self.samples
        for i, v in enumerate(part, start=i0):
            if i >= len(s):
                break
            s[i] += v

    def normalised(self, peak):
        top = max((abs(v) for v in self.samples), default=0.0)
        k = peak / top if top > 0 else 0.0
        return [v * k for v in self.samples]


def _decay(n, rate):
    return [math.exp(-rate * i / RATE) for i in range(n)]


def tone(freq, seconds, decay=8.0, attack=0.004, shape="sine"):
    n = int(seconds * RATE)
    a = max(1, int(attack * RATE))
    out = []
    phase = 0.0
    for i in range(n):
        phase += freq / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TWO_PI * p)
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:  # saw
            v = 2 * p - 1
        env = min(1.0, i / a) * math.exp(-decay * i / RATE)
        out.append(v * env)
    return out


def sweep(f0, f1, seconds, decay=6.0, attack=0.004):
    n = int(seconds * RATE)
    a = max(1, int(attack * RATE))
    out, phase = [], 0.0
    for i in range(n):
        t = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** t
        phase += f / RATE
        out.append(math.sin(TWO_PI * phase) * min(1.0, i / a) * math.exp(-decay * i / RATE))
    return out


def noise(rng, seconds, smooth=0.0, decay=0.0, attack=0.003):
    """White noise, low-passed by `smooth` (0 = none, towards 1 = darker)."""
    n = int(seconds * RATE)
    a = max(1, int(attack * RATE))
    out, last = [], 0.0
    for i in range(n):
        v = rng.uniform(-1, 1)
        last = last * smooth + v * (1 - smooth)
        out.append(last * min(1.0, i / a) * math.exp(-decay * i / RATE))
    return out


def hiss(rng, seconds, decay=0.0):
    """Noise with its low end removed: a spray."""
    low = noise(rng, seconds, smooth=0.9)
    rng2 = random.Random(rng.random())
    raw = [rng2.uniform(-1, 1) for _ in low]
    n = len(raw)
    return [(r - l) * math.exp(-decay * i / RATE) * min(1.0, i / 200) * min(1.0, (n - i) / 400)
            for i, (r, l) in enumerate(zip(raw, low))]


def bell(part):
    """Fades a part in and out so it starts and ends softly."""
    n = len(part)
    return [v * math.sin(math.pi * i / max(1, n - 1)) for i, v in enumerate(part)]


# --- Effects by kind ------------------------------------------------------------

def _pitch(name):
    """A factor in 0.8..1.3 that sets this name's own pitch."""
    return 0.8 + colours.name_hash(name, "pitch")[0] / 255 * 0.5


def fx_tap(name, rng, opts):
    f = 700 * _pitch(name)
    t = Track(0.1)
    t.add(0, tone(f, 0.1, decay=45))
    t.add(0, noise(rng, 0.01, decay=300))
    return t


def fx_whoosh(name, rng, opts):
    up = opts.get("dir", "up") == "up"
    t = Track(0.35)
    body = noise(rng, 0.35, smooth=0.8)
    f0, f1 = (300, 1400) if up else (1400, 300)
    t.add(0, bell(body))
    t.add(0, [0.35 * v for v in bell(sweep(f0 * _pitch(name), f1 * _pitch(name), 0.35, decay=0))])
    return t


def fx_pop(name, rng, opts):
    down = opts.get("dir") == "down"
    f0, f1 = 300 * _pitch(name), 900 * _pitch(name)
    if down:
        f0, f1 = f1, f0
    t = Track(0.16)
    t.add(0, sweep(f0, f1, 0.16, decay=14))
    return t


def fx_chime(name, rng, opts):
    t = Track(0.55)
    base = 1046.5 * _pitch(name)
    for k, ratio in enumerate((1.0, 1.26, 1.5, 2.0)):
        t.add(0.08 * k, tone(base * ratio, 0.3, decay=10))
    return t


def fx_eat(name, rng, opts):
    t = Track(0.5)
    for k in range(3):
        t.add(0.16 * k + 0.01, noise(rng, 0.11, smooth=0.7, decay=30))
        t.add(0.16 * k, tone(140 * _pitch(name), 0.08, decay=40))
    return t


def fx_drink(name, rng, opts):
    t = Track(0.5)
    for k in range(3):
        t.add(0.16 * k, sweep(260 * _pitch(name), 150 * _pitch(name), 0.13, decay=18))
    return t


def fx_rub(name, rng, opts):
    t = Track(0.4)
    body = noise(rng, 0.4, smooth=0.55 + 0.3 * (_pitch(name) - 0.8))
    rate = 10 + 8 * (_pitch(name) - 0.8)
    t.add(0, bell([v * (0.55 + 0.45 * math.sin(TWO_PI * rate * i / RATE)) for i, v in enumerate(body)]))
    return t


def fx_cut(name, rng, opts):
    t = Track(0.15)
    t.add(0, noise(rng, 0.15, smooth=0.1, decay=40))
    t.add(0, tone(2400 * _pitch(name), 0.05, decay=90))
    return t


def fx_throw(name, rng, opts):
    t = Track(0.45)
    t.add(0, [0.6 * v for v in sweep(1300 * _pitch(name), 450, 0.3, decay=2)])
    t.add(0.3, tone(85, 0.15, decay=25))
    t.add(0.3, noise(rng, 0.08, smooth=0.8, decay=40))
    return t


def fx_clip(name, rng, opts):
    t = Track(0.12)
    t.add(0, noise(rng, 0.02, decay=250))
    t.add(0.05, noise(rng, 0.02, decay=250))
    t.add(0.05, tone(1800 * _pitch(name), 0.05, decay=80))
    return t


def fx_pump(name, rng, opts):
    t = Track(0.6)
    for k in range(3):
        t.add(0.2 * k, bell(noise(rng, 0.14, smooth=0.6)))
        t.add(0.2 * k, tone(90 * _pitch(name), 0.1, decay=30))
    return t


def fx_spray(name, rng, opts):
    t = Track(0.3)
    t.add(0, hiss(rng, 0.3, decay=4))
    return t


# Looped in the game: these keep a steady level and fit whole cycles, so the
# seam is not heard.

def fx_motor(name, rng, opts):
    seconds = 0.6
    f = round(110 * _pitch(name) * seconds) / seconds
    t = Track(seconds)
    t.add(0, [0.6 * v for v in tone(f, seconds, decay=0, attack=0.0001, shape="saw")])
    t.add(0, [0.3 * v for v in tone(2 * f, seconds, decay=0, attack=0.0001)])
    t.add(0, [0.25 * v for v in noise(rng, seconds, smooth=0.5, attack=0.0001)])
    wobble = 4 / seconds
    t.samples = [v * (0.8 + 0.2 * math.sin(TWO_PI * wobble * i / RATE / 4)) for i, v in enumerate(t.samples)]
    return t


def fx_water(name, rng, opts):
    seconds = 0.8
    t = Track(seconds)
    t.add(0, [0.7 * v for v in noise(rng, seconds, smooth=0.75, attack=0.0001)])
    for k in range(6):
        start = (k + rng.random() * 0.5) * seconds / 6
        f = (500 + rng.random() * 600) * _pitch(name)
        t.add(start, [0.4 * v for v in sweep(f, f * 1.6, 0.05, decay=40)])
    return t


def fx_beat(name, rng, opts):
    t = Track(0.8)
    t.add(0.0, tone(60 * _pitch(name), 0.12, decay=28, attack=0.01))
    t.add(0.22, [0.8 * v for v in tone(72 * _pitch(name), 0.1, decay=30, attack=0.01)])
    return t


def fx_tick(name, rng, opts):
    t = Track(1.0)
    t.add(0.0, tone(2000 * _pitch(name), 0.03, decay=160))
    t.add(0.5, tone(1500 * _pitch(name), 0.03, decay=160))
    return t


def fx_speech_fallback(name, rng, opts):
    """Without espeak-ng: a rising 'ta-da' in this word's own pitch."""
    t = Track(0.5)
    f = 520 * _pitch(name)
    t.add(0, tone(f, 0.2, decay=10, shape="triangle"))
    t.add(0.18, tone(f * 1.5, 0.3, decay=7, shape="triangle"))
    return t


def music(name, rng, opts):
    """An 8 s loop: four soft chords with a slow pentatonic tune on top."""
    seconds = 8.0
    t = Track(seconds)
    chords = ((261.63, 329.63, 392.0), (220.0, 261.63, 329.63), (174.61, 220.0, 261.63), (196.0, 246.94, 293.66))
    for k, chord in enumerate(chords):
        for f in chord:
            pad = tone(f / 2, 2.0, decay=0.6, attack=0.25, shape="triangle")
            t.add(2.0 * k, [0.18 * v for v in bell(pad)])
    tune = (523.25, 587.33, 659.25, 783.99, 659.25, 587.33, 523.25, 440.0,
            523.25, 659.25, 783.99, 880.0, 783.99, 659.25, 587.33, 523.25)
    for k, f in enumerate(tune):
        t.add(0.5 * k, [0.22 * v for v in tone(f, 0.48, decay=5, attack=0.02)])
    # Let the last notes die away before the loop starts again.
    n = len(t.samples)
    tail = int(0.25 * RATE)
    for i in range(n - tail, n):
        t.samples[i] *= (n - i) / tail
    return t


EFFECTS = {
    "tap": fx_tap, "whoosh": fx_whoosh, "pop": fx_pop, "chime": fx_chime, "eat": fx_eat,
    "drink": fx_drink, "rub": fx_rub, "cut": fx_cut, "throw": fx_throw, "clip": fx_clip,
    "pump": fx_pump, "spray": fx_spray, "motor": fx_motor, "water": fx_water, "beat": fx_beat,
    "tick": fx_tick, "music": music,
}
KINDS = sorted(EFFECTS) + ["speech"]


# --- Files ------------------------------------------------------------------------

def wav_bytes(samples):
    frames = bytearray()
    for v in samples:
        frames += int(max(-1.0, min(1.0, v)) * 32767).to_bytes(2, "little", signed=True)
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return buf.getvalue()


def _speak(text, name, folder):
    """espeak-ng's WAV of the text, in a voice pitched by the name."""
    d = colours.name_hash(name, "voice")
    path = os.path.join(folder, "speech.wav")
    cmd = ["espeak-ng", "-w", path, "-s", str(140 + d[0] % 25), "-p", str(50 + d[1] % 25), text]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(path, "rb") as f:
        return f.read()


def _encode_mp3(wav, folder, bitrate):
    src, dst = os.path.join(folder, "in.wav"), os.path.join(folder, "out.mp3")
    with open(src, "wb") as f:
        f.write(wav)
    cmd = ["lame", "--quiet", "--noreplaygain", "--resample", "44.1", "-m", "m", "-b", str(bitrate), src, dst]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(dst, "rb") as f:
        return f.read()


def make(entry, tools):
    """The bytes of a manifest 'sound' entry: MP3 with lame, else WAV."""
    kind = entry.args[0]
    rng = random.Random(colours.name_hash(entry.name, "noise"))
    with tempfile.TemporaryDirectory(prefix="cradle-sound-") as folder:
        if kind == "speech":
            text = entry.options.get("say", os.path.splitext(entry.name)[0].replace("_", " "))
            if tools.get("espeak-ng"):
                wav = _speak(text, entry.name, folder)
            else:
                wav = wav_bytes(fx_speech_fallback(entry.name, rng, entry.options).normalised(0.8))
        elif kind in EFFECTS:
            peak = 0.5 if kind == "music" else 0.8
            wav = wav_bytes(EFFECTS[kind](entry.name, rng, entry.options).normalised(peak))
        else:
            raise ValueError(f"unknown sound kind '{kind}' (known: {', '.join(KINDS)})")
        if tools.get("lame"):
            return _encode_mp3(wav, folder, 96 if kind == "music" else 64)
        return wav
