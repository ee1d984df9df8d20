"""The game's music and sound effects, synthesised here and encoded with oggenc.

Each sound is rendered to an exact number of samples at 44100 Hz, written as
16-bit WAV and encoded to Ogg Vorbis with a fixed stream serial, so the same
command gives the same bytes.
"""
import os
import subprocess
import tempfile
import wave

import numpy as np

from . import common

RATE = 44100


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


NOTE = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def n(name):
    """'C5' -> MIDI number."""
    return 12 * (int(name[-1]) + 1) + NOTE[name[:-1]]


# ---------------------------------------------------------------- instruments
def _env(length, attack, release, hold=None):
    e = np.ones(length)
    a = max(1, int(attack * RATE))
    e[:a] = np.linspace(0, 1, a, endpoint=False)
    r = max(1, int(release * RATE))
    if r < length:
        e[-r:] *= np.linspace(1, 0, r) ** 2
    return e


def _additive(freq, dur, partials, decays, attack, release, vibrato=0.0, detune=0.0, phase_seed=0):
    length = int((dur + release) * RATE)
    t = np.arange(length) / RATE
    phase_mod = 0.0
    if vibrato:
        depth = np.clip((t - 0.12) / 0.25, 0, 1) * vibrato
        phase_mod = depth * np.sin(2 * np.pi * 5.4 * t) / (2 * np.pi * 5.4)
    out = np.zeros(length)
    rng = np.random.default_rng(phase_seed)
    for k, (mult, amp) in enumerate(partials):
        f = freq * mult * (1 + detune * (k % 2 * 2 - 1))
        if f > RATE * 0.45:
            continue
        tau = decays[k] if k < len(decays) else decays[-1]
        dec = np.exp(-t / tau) if tau else 1.0
        ph = rng.uniform(0, 2 * np.pi)
        out += amp * dec * np.sin(2 * np.pi * f * (t + phase_mod * (1 if vibrato else 0)) + ph)
    env = np.ones(length)
    a = max(1, int(attack * RATE))
    env[:a] = np.linspace(0, 1, a, endpoint=False) ** 1.5
    start_rel = int(dur * RATE)
    rel = length - start_rel
    if rel > 0:
        env[start_rel:] *= np.linspace(1, 0, rel) ** 2
    return out * env


def bell(freq, dur, vel):
    """A music-box / celesta tone."""
    return vel * _additive(freq, dur, [(1, 1.0), (2.0, 0.45), (3.01, 0.2), (4.17, 0.12), (5.43, 0.05)],
                           [0.9, 0.5, 0.3, 0.18, 0.1], 0.004, 0.25)


def mallet(freq, dur, vel):
    """A soft marimba-like tone."""
    return vel * _additive(freq, dur, [(1, 1.0), (3.93, 0.25), (9.2, 0.05)], [0.45, 0.12, 0.05], 0.003, 0.12)


def pad(freq, dur, vel):
    """A warm string pad: two slightly detuned voices with a slow attack."""
    parts = [(m, 1.0 / m ** 1.3) for m in range(1, 8)]
    a = _additive(freq, dur, parts, [0], 0.25, 0.45, detune=0.0015, phase_seed=int(freq))
    b = _additive(freq * 1.003, dur, parts, [0], 0.3, 0.45, detune=0.001, phase_seed=int(freq) + 1)
    return vel * 0.5 * (a + b)


def brass(freq, dur, vel):
    """A bright fanfare voice with vibrato."""
    parts = [(m, 1.0 / m ** 0.95) for m in range(1, 11)]
    return vel * _additive(freq, dur, parts, [0], 0.035, 0.12, vibrato=0.006)


def bass(freq, dur, vel):
    return vel * _additive(freq, dur, [(1, 1.0), (2, 0.35), (3, 0.1)], [0.9, 0.4, 0.2], 0.006, 0.1)


def tick(dur, vel, seed):
    length = int(0.05 * RATE)
    rng = np.random.default_rng(seed)
    noise = rng.normal(0, 1, length)
    noise = np.diff(noise, prepend=0)            # brighter
    return vel * noise * np.exp(-np.arange(length) / (0.008 * RATE)) * 0.3


# ---------------------------------------------------------------- mixing
class Mix:
    def __init__(self, seconds, stereo):
        self.length = int(round(seconds * RATE))
        self.buf = np.zeros((self.length, 2 if stereo else 1))

    def add(self, sig, start, pan=0.0):
        s = int(round(start * RATE))
        if s >= self.length:
            return
        sig = sig[:self.length - s]
        if self.buf.shape[1] == 1:
            self.buf[s:s + len(sig), 0] += sig
        else:
            ang = (pan + 1) * np.pi / 4
            self.buf[s:s + len(sig), 0] += sig * np.cos(ang) * 1.414
            self.buf[s:s + len(sig), 1] += sig * np.sin(ang) * 1.414

    def reverb(self, wet, seconds, seed):
        """Convolution with a decaying noise tail: a small warm room."""
        rng = np.random.default_rng(seed)
        ir_len = int(seconds * RATE)
        t = np.arange(ir_len) / RATE
        for ch in range(self.buf.shape[1]):
            ir = rng.normal(0, 1, ir_len) * np.exp(-t / (seconds / 6.9))
            ir = np.convolve(ir, np.ones(8) / 8, mode="same")   # darker tail
            ir[:int(0.012 * RATE)] = 0
            ir /= np.sqrt(np.sum(ir ** 2))
            size = 1 << int(np.ceil(np.log2(self.length + ir_len)))
            y = np.fft.irfft(np.fft.rfft(self.buf[:, ch], size) * np.fft.rfft(ir, size), size)[:self.length]
            self.buf[:, ch] = self.buf[:, ch] + wet * y

    def finish(self, fade_out=0.05, fade_in=0.002, peak=0.89):
        b = self.buf
        fi = max(1, int(fade_in * RATE))
        b[:fi] *= np.linspace(0, 1, fi)[:, None]
        fo = max(1, int(fade_out * RATE))
        b[-fo:] *= (np.linspace(1, 0, fo) ** 2)[:, None]
        b -= b.mean(axis=0)[None, :] * 0  # keep DC as it is: every voice is zero-mean
        m = np.max(np.abs(b))
        if m > 0:
            b *= peak / m
        b[-1] = 0
        return b


def write_ogg(buf, rel, quality):
    path = common.out_path(rel)
    pcm = np.clip(np.rint(buf * 32767), -32768, 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(buf.shape[1])
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "20240601", "-o", path, wav],
                       check=True)


# ---------------------------------------------------------------- music
def _harmony_below(note, chord):
    """The closest chord tone at least a minor third below the melody note."""
    best = None
    for m in range(note - 3, note - 10, -1):
        if m % 12 in [c % 12 for c in chord]:
            best = m
            break
    return best


def _play(mix, melody, chords, beat, voice, voice_vel, pan=0.0, harmony=None, harmony_vel=0.0,
          harmony_pan=0.0):
    t = 0.0
    for name, beats in melody:
        if name != "-":
            m = n(name)
            dur = beats * beat
            mix.add(voice(midi_hz(m), dur * 0.92, voice_vel), t, pan)
            if harmony is not None:
                chord = _chord_at(chords, t / beat)
                h = _harmony_below(m, chord)
                if h is not None:
                    mix.add(harmony(midi_hz(h), dur * 0.92, harmony_vel), t, harmony_pan)
        t += beats * beat
    return t


def _chord_at(chords, beat_pos):
    pos = 0.0
    for names, beats in chords:
        if beat_pos < pos + beats - 1e-9:
            return [n(x) for x in names]
        pos += beats
    return [n(x) for x in chords[-1][0]]


def intro_music():
    """Mono, 15.02 s: a bright, bouncy tune in C major over pad, bass and a light tick."""
    beat = 0.5
    mix = Mix(15.02, stereo=False)
    melody = [("E5", .5), ("G5", .5), ("C6", 1), ("B5", .5), ("A5", .5), ("G5", 1),
              ("A5", .5), ("C6", .5), ("E6", 1), ("D6", .5), ("C6", .5), ("A5", 1),
              ("F5", .5), ("A5", .5), ("C6", 1), ("A5", .5), ("F5", .5), ("A5", 1),
              ("G5", .5), ("B5", .5), ("D6", .5), ("B5", .5), ("G5", 1), ("D5", 1),
              ("E5", .5), ("G5", .5), ("C6", .5), ("E6", .5), ("D6", 1), ("C6", 1),
              ("A5", .5), ("C6", .5), ("F6", 1), ("E6", .5), ("D6", .5), ("B5", 1)]
    chords = [(("C4", "E4", "G4"), 4), (("A3", "C4", "E4"), 4), (("F3", "A3", "C4"), 4),
              (("G3", "B3", "D4"), 4), (("C4", "E4", "G4"), 4), (("F3", "A3", "C4"), 2),
              (("G3", "B3", "D4"), 2)]
    _play(mix, melody, chords, beat, mallet, 0.55, harmony=bell, harmony_vel=0.16)
    _play(mix, melody, chords, beat, bell, 0.18)
    t = 0.0
    for names, beats in chords:
        for x in names:
            mix.add(pad(midi_hz(n(x)), beats * beat, 0.07), t)
        root = n(names[0]) - 12
        for b in range(int(beats)):
            mix.add(bass(midi_hz(root if b % 2 == 0 else root + 7), beat * 0.8, 0.32), t + b * beat)
            mix.add(tick(0.05, 0.22, seed=int(t * 10) + b), t + b * beat + beat / 2)
        t += beats * beat
    # Final chord, left to ring out.
    end = t
    for x in ("C4", "E4", "G4", "C5", "E5"):
        mix.add(pad(midi_hz(n(x)), 2.3, 0.08), end)
        mix.add(bell(midi_hz(n(x) + 12), 2.3, 0.12), end)
    mix.add(mallet(midi_hz(n("C6")), 2.0, 0.6), end)
    mix.add(bass(midi_hz(n("C2")), 2.3, 0.4), end)
    mix.reverb(0.22, 1.4, seed=47)
    write_ogg(mix.finish(fade_out=0.6), "Sounds/IntroMusic.ogg", 4)


def help_music():
    """Stereo, 18.01 s: a gentle music-box waltz in G major."""
    beat = 0.6
    mix = Mix(18.01, stereo=True)
    melody = [("D6", 1), ("B5", 1), ("G5", 1),
              ("E6", 2), ("D6", 1),
              ("C6", 1), ("E6", 1), ("G6", 1),
              ("F#6", 2), ("E6", .5), ("D6", .5),
              ("D6", 1), ("B5", 1), ("D6", 1),
              ("G6", 2), ("E6", 1),
              ("E6", 1), ("D6", 1), ("C6", 1),
              ("A5", 1), ("C6", 1), ("E6", 1),
              ("D6", 2), ("C6", .5), ("A5", .5)]
    chords = [(("G3", "B3", "D4"), 3), (("E3", "G3", "B3"), 3), (("C3", "E3", "G3"), 3),
              (("D3", "F#3", "A3"), 3), (("G3", "B3", "D4"), 3), (("E3", "G3", "B3"), 3),
              (("C3", "E3", "G3"), 3), (("A3", "C4", "E4"), 3), (("D3", "F#3", "C4"), 3)]
    _play(mix, melody, chords, beat, bell, 0.5, pan=0.2, harmony=bell, harmony_vel=0.2, harmony_pan=-0.3)
    t = 0.0
    for names, beats in chords:
        notes = [n(x) for x in names]
        mix.add(bass(midi_hz(notes[0] - 12), beat * 0.9, 0.35), t, 0.0)
        for x in notes:
            mix.add(pad(midi_hz(x + 12), beats * beat, 0.045), t, -0.5 if x % 2 else 0.5)
        for b in (1, 2):
            for k, x in enumerate(notes[1:]):
                mix.add(mallet(midi_hz(x + 12), beat * 0.5, 0.16), t + b * beat, -0.4 + 0.8 * k)
        t += beats * beat
    end = t
    for k, x in enumerate(("G3", "D4", "G4", "B4", "D5")):
        mix.add(pad(midi_hz(n(x)), 1.6, 0.06), end, -0.6 + 0.3 * k)
    for k, x in enumerate(("G5", "B5", "D6", "G6")):
        mix.add(bell(midi_hz(n(x)), 1.5, 0.3), end + 0.09 * k, -0.3 + 0.2 * k)
    mix.add(bass(midi_hz(n("G2")), 1.7, 0.4), end)
    mix.reverb(0.3, 1.8, seed=53)
    write_ogg(mix.finish(fade_out=0.5), "Sounds/HelpMusic.ogg", 4)


def congratulations_music():
    """Stereo, 11.49 s: a short fanfare in C major ending on a held chord."""
    beat = 0.42
    mix = Mix(11.49, stereo=True)
    melody = [("C5", .5), ("E5", .5), ("G5", 1), ("E5", .5), ("G5", .5), ("C6", 1),
              ("A5", 1), ("F5", .5), ("A5", .5), ("C6", 1.5), ("A5", .5),
              ("B5", 1), ("G5", .5), ("B5", .5), ("D6", 1), ("B5", 1),
              ("C6", .5), ("B5", .5), ("A5", .5), ("G5", .5), ("E5", 1), ("A5", 1),
              ("F5", .5), ("A5", .5), ("C6", .5), ("D6", .5), ("E6", 1), ("D6", 1)]
    chords = [(("C4", "E4", "G4"), 4), (("F3", "A3", "C4"), 4), (("G3", "B3", "D4"), 4),
              (("C4", "E4", "G4"), 2), (("A3", "C4", "E4"), 2), (("F3", "A3", "C4"), 2),
              (("G3", "B3", "D4"), 2)]
    _play(mix, melody, chords, beat, brass, 0.45, pan=-0.15, harmony=brass, harmony_vel=0.28, harmony_pan=0.35)
    t = 0.0
    for names, beats in chords:
        notes = [n(x) for x in names]
        for k, x in enumerate(notes):
            mix.add(pad(midi_hz(x), beats * beat, 0.05), t, -0.6 + 0.6 * k)
        for b in range(int(beats)):
            mix.add(bass(midi_hz(notes[0] - 12), beat * 0.7, 0.38), t + b * beat)
            for k, x in enumerate(notes):
                mix.add(bell(midi_hz(x + 24), beat * 0.3, 0.08), t + b * beat + k * beat / 3, -0.5 + 0.5 * k)
        t += beats * beat
    end = t
    # The held closing chord with a little roll of sparkles.
    for k, x in enumerate(("C4", "G4", "C5", "E5", "G5")):
        mix.add(brass(midi_hz(n(x)), 2.4, 0.22), end, -0.5 + 0.25 * k)
        mix.add(pad(midi_hz(n(x)), 2.6, 0.05), end, 0.5 - 0.25 * k)
    mix.add(brass(midi_hz(n("C6")), 2.4, 0.4), end, 0.0)
    for k, x in enumerate(("C6", "E6", "G6", "C7", "E7", "G7")):
        mix.add(bell(midi_hz(n(x)), 0.8, 0.16), end + 0.06 * k, -0.6 + 0.24 * k)
    mix.add(bass(midi_hz(n("C2")), 2.6, 0.5), end)
    mix.reverb(0.25, 1.6, seed=59)
    write_ogg(mix.finish(fade_out=0.6), "Sounds/CongratulationsMusic.ogg", 4)


# ---------------------------------------------------------------- effects
def _svf_bandpass(x, freqs, q):
    """A state-variable band-pass whose centre follows freqs (per sample)."""
    low = band = 0.0
    out = np.empty_like(x)
    f = 2 * np.sin(np.pi * np.clip(freqs, 20, RATE / 6) / RATE)
    damp = 1.0 / q
    for i in range(len(x)):
        high = x[i] - low - damp * band
        band += f[i] * high
        low += f[i] * band
        out[i] = band
    return out


def _effect(seconds, seed):
    """A mono mix with its time axis and its own random numbers."""
    mix = Mix(seconds, stereo=False)
    return mix, np.arange(mix.length) / RATE, np.random.default_rng(seed)


def _snap(rng, t, tau):
    """A bright noise transient that dies away with time constant tau."""
    return np.diff(rng.normal(0, 1, len(t)), prepend=0) * np.exp(-t / tau)


def click_sound():
    """Mono, 0.07 s: a crisp tick of a letter snapping into place."""
    mix, t, rng = _effect(0.07, 7)
    body = np.sin(2 * np.pi * 2600 * t) * np.exp(-t / 0.006) + 0.5 * np.sin(2 * np.pi * 1250 * t) * np.exp(-t / 0.012)
    sig = 0.6 * body + 0.25 * _snap(rng, t, 0.002)
    mix.add(sig, 0.0)
    write_ogg(mix.finish(fade_out=0.02, fade_in=0.0005), "Sounds/CreditsClickSound.ogg", 5)


def join_sound():
    """Mono, 0.19 s: two wooden pieces clicking together."""
    mix, t, rng = _effect(0.19, 11)

    def knock(f0, tau, amp):
        return amp * (np.sin(2 * np.pi * f0 * t) + 0.4 * np.sin(2 * np.pi * f0 * 2.71 * t) * np.exp(-t / (tau / 3))) \
            * np.exp(-t / tau)
    first = knock(820, 0.018, 0.8) + knock(190, 0.03, 0.5)
    first += 0.2 * _snap(rng, t, 0.003)
    second = knock(1180, 0.012, 0.5)
    mix.add(first, 0.0)
    mix.add(second, 0.045)
    write_ogg(mix.finish(fade_out=0.04, fade_in=0.0005), "Sounds/PuzzleVerbund.ogg", 5)


def flyin_sound():
    """Mono, 1.44 s: a whoosh of pieces sweeping in."""
    mix, t, rng = _effect(1.44, 13)
    length = mix.length
    noise = rng.normal(0, 1, length)
    x = t / t[-1]
    centre = 300 + 2600 * np.sin(np.pi * np.clip(x * 1.1, 0, 1)) ** 2
    sig = _svf_bandpass(noise, centre, 3.0)
    env = np.sin(np.pi * np.clip(x, 0, 1)) ** 1.6 * (0.75 + 0.25 * np.sin(2 * np.pi * 7 * t))
    swish = _svf_bandpass(rng.normal(0, 1, length), 5000 - 2500 * x, 6.0) * np.exp(-((x - 0.45) / 0.2) ** 2) * 0.5
    mix.add(sig * env + swish, 0.0)
    write_ogg(mix.finish(fade_out=0.1, fade_in=0.01), "Sounds/FlyIn.ogg", 5)


def fall_sound():
    """Stereo, 5.29 s: the letters tumbling out of the window, falling in pitch."""
    mix = Mix(5.29, stereo=True)
    rng = np.random.default_rng(17)
    count = 64
    for k in range(count):
        start = 0.05 + 3.9 * (k / count) ** 1.1 + rng.uniform(0, 0.05)
        m = 96 - 40 * (k / count) + rng.uniform(-2, 2)
        dur = 0.18
        length = int((dur + 0.2) * RATE)
        t = np.arange(length) / RATE
        f = midi_hz(m) * 2 ** (-t * 1.0)            # each letter slides down as it drops
        ph = 2 * np.pi * np.cumsum(f) / RATE
        tone = (np.sin(ph) + 0.3 * np.sin(2 * ph)) * np.exp(-t / 0.18)
        vel = 0.3 * (1 - 0.5 * k / count)
        mix.add(vel * tone, start, rng.uniform(-0.8, 0.8))
    length = mix.length
    t = np.arange(length) / RATE
    x = t / t[-1]
    wind = _svf_bandpass(rng.normal(0, 1, length), 2200 * (1 - x) ** 1.5 + 180, 4.0)
    wind *= np.sin(np.pi * np.clip(x * 1.05, 0, 1)) ** 1.2 * 0.07
    mix.add(wind, 0.0, -0.2)
    mix.add(np.roll(wind, 900) * 0.9, 0.0, 0.25)
    mix.reverb(0.25, 1.2, seed=19)
    write_ogg(mix.finish(fade_out=0.5, fade_in=0.005), "Sounds/CreditsFallSound.ogg", 4)


ALL = [intro_music, help_music, congratulations_music, click_sound, join_sound, flyin_sound, fall_sound]
