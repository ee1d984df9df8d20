#!/usr/bin/env python3
"""Start to first presented frame of the real game.

Starts build/app/vudivudover N times under one Xvfb server, each time with a
fresh temporary HOME (no settings file: the first run; with --stored the
settings of a cut 100-piece puzzle, written by make_settings), and reads the frame
times the present_log shim writes. The start is this script's CLOCK_MONOTONIC
time just before it spawns the game, so exec, loading the libraries and static
construction count. The game is ended with SIGTERM after its first frame.

  startup_bench.py [--build DIR] [--runs N] [--cores LIST] [--display NUM]
                   [--screen WxHxD] [--frames K] [--stored] [--warm-cache]
                   [--floor]

--cores pins Xvfb and the game (taskset's list syntax, e.g. 4,5 or 0-7).
--frames K also prints the time to the K-th frame (the intro's first ones).
--warm-cache keeps Mesa's shader cache across the runs, as on a later start.
--floor alternates each start of the game with one of bench/startup/window_floor,
which only opens the same window and shows the background once: the difference
is what the game's own start-up costs.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def parse_cores(text):
    cores = set()
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            cores.update(range(int(a), int(b) + 1))
        elif part:
            cores.add(int(part))
    return cores


def start_xvfb(display, screen):
    # An X server resets itself when its last client leaves, and a client that
    # connects meanwhile waits for the reset (about 25 ms here). A desktop's
    # server has other clients and never does so between two starts.
    args = ["Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-auth", "/dev/null",
            "-noreset"]
    if display is None:
        r, w = os.pipe()
        proc = subprocess.Popen(args + ["-displayfd", str(w)], pass_fds=(w,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            num = f.readline().strip()
        if not num:
            proc.kill()
            sys.exit("startup_bench: Xvfb did not start")
        return proc, ":" + num
    proc = subprocess.Popen(args[:1] + [":" + str(display)] + args[1:],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sock = "/tmp/.X11-unix/X%d" % display
    for _ in range(200):
        if os.path.exists(sock) or proc.poll() is not None:
            break
        time.sleep(0.025)
    if proc.poll() is not None:
        sys.exit("startup_bench: Xvfb :%d did not start (in use?)" % display)
    return proc, ":" + str(display)


def read_log(path):
    start, frames = None, []
    try:
        with open(path) as f:
            for line in f:
                if not line.endswith("\n"):
                    break
                if line.startswith("start "):
                    start = int(line.split()[1])
                else:
                    frames.append(int(line))
    except FileNotFoundError:
        pass
    return start, frames


def one_run(game, shim, display, frames_wanted, timeout_s, settings, shader_cache):
    home = tempfile.mkdtemp(prefix="vud-startup-")
    try:
        if settings:
            shutil.copy(settings, os.path.join(home, ".VudivUdover.ini"))
        log = os.path.join(home, "present.log")
        env = dict(os.environ)
        env.update({
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": home,
            "MESA_SHADER_CACHE_DIR": shader_cache or os.path.join(home, ".cache"),
            "DISPLAY": display, "SDL_AUDIODRIVER": "dummy",
            "LD_PRELOAD": shim, "VUD_PRESENT_LOG": log,
        })
        t0 = time.monotonic_ns()
        env["VUD_PRESENT_START"] = str(t0)
        proc = subprocess.Popen([game], env=env, cwd=home, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout_s
        frames = []
        while time.monotonic() < deadline and proc.poll() is None:
            _, frames = read_log(log)
            if len(frames) >= frames_wanted:
                break
            time.sleep(0.002)
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        start, frames = read_log(log)
        if start is None or len(frames) < frames_wanted:
            return None
        return [(f - start) / 1e6 for f in frames[:frames_wanted]]
    finally:
        shutil.rmtree(home, ignore_errors=True)


def summary(values):
    return "%.1f ms (%.1f-%.1f)" % (statistics.median(values), min(values), max(values))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--cores")
    ap.add_argument("--display", type=int)
    ap.add_argument("--screen", default="1920x1200x24")
    ap.add_argument("--frames", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--stored", action="store_true")
    ap.add_argument("--warm-cache", action="store_true")
    ap.add_argument("--floor", action="store_true")
    a = ap.parse_args()

    game = os.path.abspath(os.path.join(a.build, "app", "vudivudover"))
    shim = os.path.abspath(os.path.join(a.build, "bench", "support", "present_log.so"))
    programs = {"game": game}
    if a.floor:
        programs["window_floor"] = os.path.abspath(
            os.path.join(a.build, "bench", "startup", "window_floor"))
    for p in list(programs.values()) + [shim]:
        if not os.path.exists(p):
            sys.exit("startup_bench: %s is missing; build vudivudover, present_log and "
                     "window_floor" % p)
    if a.cores:
        # Xvfb and every game inherit it.
        os.sched_setaffinity(0, parse_cores(a.cores))
    frames_wanted = max(1, a.frames)

    fixture = tempfile.mkdtemp(prefix="vud-startup-settings-")
    xvfb = None
    try:
        settings = None
        if a.stored:
            maker = os.path.abspath(os.path.join(a.build, "bench", "startup", "make_settings"))
            env = dict(os.environ, HOME=fixture)
            subprocess.run([maker], env=env, check=True, stdout=subprocess.DEVNULL)
            settings = os.path.join(fixture, ".VudivUdover.ini")
        xvfb, display = start_xvfb(a.display, a.screen)
        shader_cache = None
        if a.warm_cache:
            # One run each to fill the cache, as an earlier start would have.
            shader_cache = os.path.join(fixture, "shader-cache")
            for program in programs.values():
                one_run(program, shim, display, 1, a.timeout, settings, shader_cache)
        results = {name: [] for name in programs}
        # Alternating, so that a change in the machine's load meets both alike.
        for _ in range(a.runs):
            for name, program in programs.items():
                # The floor presents one frame only.
                wanted = frames_wanted if name == "game" else 1
                r = one_run(program, shim, display, wanted, a.timeout, settings, shader_cache)
                if r is None:
                    sys.exit("startup_bench: %s presented no frame" % name)
                results[name].append(r)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(fixture, ignore_errors=True)
    cores = a.cores or "all %d" % os.cpu_count()
    print("startup_bench: %s, screen %s, cores %s, %d runs, %s, %s shader cache, load %.1f" %
          (game, a.screen, cores, a.runs,
           "stored 100-piece puzzle" if a.stored else "first run",
           "warm" if a.warm_cache else "cold", os.getloadavg()[0]))
    for name, runs in results.items():
        label = "" if name == "game" else " (%s)" % name
        print("start to first frame%s: %s" % (label, summary([r[0] for r in runs])))
        if frames_wanted > 1 and name == "game":
            print("start to frame %d: %s" % (frames_wanted, summary([r[-1] for r in runs])))


if __name__ == "__main__":
    main()
