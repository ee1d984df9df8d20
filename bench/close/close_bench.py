#!/usr/bin/env python3
"""Time from SIGTERM to the end of the real game while a message box is due.

Four cases, each run N times under one Xvfb of the bench's own (1024 x 768):

  plain      SIGTERM in the menu, no box: the reference.
  question   the menu is open and Escape has opened the quit question; the
             box stands when SIGTERM comes.
  home-file  HOME is a regular file, so the settings can't be saved; SIGTERM
             comes in the menu, and the failed save at the end is due.

  xkill      the quit question stands and its X client is killed (xkill -id,
             as a window manager's force-quit does); the time runs until
             the game asks again while Escape is held (its next box process
             starts), not until an end; the note gives when the killed box's
             process ended.

For each run it prints the seconds from SIGTERM until the process has ended
(polled every 2 ms), or that it still ran after --cap seconds (it is killed
then, with its boxes), whether a box of the game still stood then, and
whether the settings were saved or, with HOME a file, the failed save was
reported on stderr; then the median of each case. The game is
build/app/vudivudover unless --game names another build; --cores pins Xvfb
and the game (taskset's list syntax).

  close_bench.py [--game PATH] [--runs N] [--cap SECONDS] [--cores LIST] [--cases LIST]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MESSAGE = "The ini-file with your personal configuration couldn't be saved."


def start_xvfb(cores):
    r, w = os.pipe()
    args = ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            "-auth", "/dev/null", "-noreset"]
    proc = subprocess.Popen(pinned(args, cores), pass_fds=(w,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        num = f.readline().strip()
    if not num:
        proc.kill()
        sys.exit("close_bench: Xvfb did not start")
    return proc, ":" + num


def pinned(args, cores):
    return ["taskset", "-c", cores] + args if cores else args


def run(args, env, timeout=10):
    try:
        return subprocess.run(args, env=env, capture_output=True, text=True,
                              timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        return ""


def windows_titled(title, env):
    """Ids of the viewable X windows with exactly this title."""
    out = run(["xwininfo", "-root", "-tree"], env)
    ids = re.findall(r'^\s*(0x[0-9a-f]+) "%s"' % re.escape(title), out, re.M)
    return [i for i in ids if "IsViewable" in run(["xwininfo", "-id", i], env)]


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def wait_for(pred, seconds, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = pred()
        if got:
            return got
        time.sleep(step)
    return None


def children(pid):
    """The pids of a process's children, read from /proc (no helper program)."""
    kids = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                kids += f.read().split()
    except OSError:
        pass
    return kids


def answer_after_xkill(game, box, env, cap):
    """Seconds from killing the box's client to the game's next box (it asks
    again as Escape is held), and to the end of the killed box's process;
    both read from /proc, so that no slow helper program gets in the way."""
    killed = set(children(game))
    run(["xkill", "-id", box[0]], env)
    t0 = time.monotonic()  # the client is killed once xkill has returned
    t_freed = None
    while time.monotonic() - t0 < cap:
        run(["xdotool", "keydown", "Escape"], env)
        end = time.monotonic() + 0.5
        asked = None
        while time.monotonic() < end and not asked:
            now = set(children(game))
            if t_freed is None and not now & killed:
                t_freed = time.monotonic() - t0
            asked = now - killed
            time.sleep(0.002)
        run(["xdotool", "keyup", "Escape"], env)
        if asked:
            return time.monotonic() - t0, "asked again; the box's process ended after %.3f s" % t_freed
    return None, "Escape not answered; " + (
        "the box's process ended after %.3f s" % t_freed if t_freed is not None
        else "the box's process still ran")


def one_run(case, game, display, cores, cap):
    tmp = tempfile.mkdtemp(prefix="vud-close-bench-")
    home = os.path.join(tmp, "home")
    if case == "home-file":
        with open(home, "w") as f:
            f.write("not a folder\n")
    else:
        os.mkdir(home)
    env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy",
               XDG_RUNTIME_DIR=tmp, MESA_SHADER_CACHE_DIR=tmp)
    err_path = os.path.join(tmp, "stderr")
    proc = None
    try:
        with open(err_path, "w") as err:
            # A group of its own: killing it takes any box it left along.
            proc = subprocess.Popen(pinned([game], cores), env=env, stdout=subprocess.DEVNULL,
                                    stderr=err, start_new_session=True)
        found = run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VudivUdover$"],
                    env, 20).split()
        if not found:
            kill_group(proc)
            return None, "no game window"
        wid = found[0]
        run(["xdotool", "windowfocus", "--sync", wid], env)
        # A typed character ends the intro: the menu.
        run(["xdotool", "mousemove", "--window", wid, "700", "20", "type", "a"], env)
        time.sleep(2.0)
        # The box is a window of its own with the game's title.
        before = set(windows_titled("VudivUdover", env))
        boxes = lambda: [w for w in windows_titled("VudivUdover", env) if w not in before]
        if case in ("question", "xkill"):
            # The game asks while Escape is held at one of its frames.
            run(["xdotool", "keydown", "Escape"], env)
            asked = wait_for(boxes, 10)
            run(["xdotool", "keyup", "Escape"], env)
            if not asked:
                kill_group(proc)
                return None, "no quit question"
            time.sleep(0.3)
        if case == "xkill":
            return answer_after_xkill(proc.pid, asked, env, cap)
        t0 = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        ended = wait_for(lambda: proc.poll() is not None, cap, 0.002)
        seconds = time.monotonic() - t0
        box_then = bool(boxes())
        if not ended:
            kill_group(proc)
        with open(err_path) as f:
            reported = MESSAGE in f.read()
        note = []
        if box_then:
            note.append("a box still stood")
        if case == "home-file":
            note.append("message on stderr" if reported else "no message on stderr")
        if case != "home-file":
            saved = os.path.exists(os.path.join(home, ".VudivUdover.ini"))
            note.append("settings saved" if saved else "settings not saved")
        return (seconds if ended else None), ", ".join(note)
    finally:
        if proc is not None:
            kill_group(proc)  # whatever it left behind
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(HERE, "..", "..", "build", "app",
                                                   "vudivudover"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cap", type=float, default=10.0)
    ap.add_argument("--cores", default="")
    ap.add_argument("--cases", default="plain,question,home-file,xkill",
                    help="comma-separated cases to run")
    a = ap.parse_args()
    if not os.access(a.game, os.X_OK):
        sys.exit("close_bench: no game at %s" % a.game)
    xvfb, display = start_xvfb(a.cores)
    try:
        for case in a.cases.split(","):
            times = []
            for k in range(a.runs):
                seconds, note = one_run(case, a.game, display, a.cores, a.cap)
                if seconds is None and note in ("no game window", "no quit question"):
                    print("%-9s run %d: %s" % (case, k + 1, note))
                    continue
                times.append(seconds)
                shown = "%.3f s" % seconds if seconds is not None else \
                    "not answered after %.0f s" % a.cap if case == "xkill" else \
                    "still running after %.0f s (killed)" % a.cap
                print("%-9s run %d: %s; %s" % (case, k + 1, shown, note))
            ended = [t for t in times if t is not None]
            if len(ended) == len(times) and times:
                what = "from xkill to Escape answered" if case == "xkill" else \
                    "from SIGTERM to the end"
                print("%-9s median %.3f s %s" % (case, statistics.median(ended), what))
            elif times:
                print("%-9s %d of %d runs did not %s within %.0f s" %
                      (case, len(times) - len(ended), len(times),
                       "answer Escape" if case == "xkill" else "end", a.cap))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
