"""Campaigns on the file layer, imported by soak.py:

  flip-link     C:\\SWAP turned every 0.2 ms between a folder of the drive and one outside
                while the saver plays a reel through it and the editor saves a reel there
  part-kill     kill -9 at random moments of the first run's installation and of the
                editor's picture making; a clean run after each
  big-folder    the saver's first start on a folder of 40,000 names sharing their first
                letters and of 20,000 camera names, the alias record removed
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import struct
import subprocess
import threading
import time

from soak import AFTER_SPLASH, SECTION, ffmpeg_clip, files_of, reel_bytes, set_ini

IN_OPEN, IN_CREATE, IN_MOVED_TO, IN_NONBLOCK = 0x20, 0x100, 0x80, 0o4000


class Watch:
    """inotify on one folder: every open, create and move into it, by entry name."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = self.libc.inotify_init1(IN_NONBLOCK)
        if self.fd < 0 or self.libc.inotify_add_watch(
                self.fd, folder.encode(), IN_OPEN | IN_CREATE | IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def names(self):
        out = []
        while True:
            try:
                buf = os.read(self.fd, 65536)
            except BlockingIOError:
                return out
            i = 0
            while i < len(buf):
                _, mask, _, length = struct.unpack_from("iIII", buf, i)
                name = buf[i + 16:i + 16 + length].rstrip(b"\0").decode(errors="replace")
                if name:
                    out.append((mask, name))
                i += 16 + length

    def close(self):
        os.close(self.fd)


class Flipper(threading.Thread):
    """Turns LINK between INSIDE (relative) and OUTSIDE (absolute): a new link, then a
    rename over the old one, every PERIOD seconds."""

    def __init__(self, link, inside, outside, period=0.0002):
        super().__init__(daemon=True)
        self.link, self.inside, self.outside, self.period = link, inside, outside, period
        self.stop = threading.Event()
        self.turns = 0

    def run(self):
        out = False
        nxt = self.link + ".next"
        while not self.stop.is_set():
            try:
                os.unlink(nxt)
            except FileNotFoundError:
                pass
            os.symlink(self.outside if out else self.inside, nxt)
            os.rename(nxt, self.link)
            self.turns += 1
            out = not out
            time.sleep(self.period)


def flip_link(prog, runs, saves):
    base = os.path.join(prog.work, "flip-base")
    prog.install(base)
    c = os.path.join(base, "c")
    outside = os.path.join(prog.work, "flip-outside")
    os.makedirs(outside)
    os.makedirs(os.path.join(c, "IN"))
    ffmpeg_clip(os.path.join(c, "IN", "RED.AVI"), 1, "avi")
    shutil.copy(os.path.join(c, "IN", "RED.AVI"), os.path.join(outside, "RED.AVI"))
    with open(os.path.join(c, "REEL.LST"), "wb") as f:
        f.write(reel_bytes(["C:\\SWAP\\RED.AVI"] * 40))
    ini = os.path.join(c, "WINDOWS", "CONTROL.INI")
    set_ini(ini, SECTION, "ReelPath", "C:\\REEL.LST")
    watch = Watch(outside)
    flipper = Flipper(os.path.join(c, "SWAP"), "IN", outside)
    flipper.start()
    opens, inside_opens, failed_runs = 0, 0, 0
    reached = []
    try:
        for i in range(runs):
            status, _, evs = prog.run(base, "wait 20000\n", "/s", tag=f"flip{i}")
            failed_runs += status not in (0, 3)
            for e in evs:
                if e.get("ev") == "mci" and e.get("command") == 0x0803 and e.get("result") == 0:
                    opens += 1
            reached += watch.names()
        inside_opens = opens
        set_ini(ini, SECTION, "ReelPath", "C:\\SWAP\\REEL.LST")
        for i in range(saves):
            prog.run(base, AFTER_SPLASH + "key RETURN\nwait 500\n", "/c", tag=f"flipsave{i}")
            reached += watch.names()
    finally:
        flipper.stop.set()
        flipper.join()
        watch.close()
    reel_outside = os.path.exists(os.path.join(outside, "REEL.LST"))
    opened_out = sum(1 for m, n in reached if m & IN_OPEN)
    created_out = sum(1 for m, n in reached if m & (IN_CREATE | IN_MOVED_TO))
    print(f"flip-link: {flipper.turns} turns of C:\\SWAP; {runs} saver runs opened "
          f"{inside_opens} clips through it, {opened_out} opens reached the outside folder; "
          f"{saves} editor saves with ReelPath=C:\\SWAP\\REEL.LST, {created_out} files "
          f"created outside (REEL.LST {'there' if reel_outside else 'not there'}); "
          f"runs that did not end well: {failed_runs}")
    return opened_out == 0 and created_out == 0 and not reel_outside and inside_opens > 0


TEMP_NAME = re.compile(r"(.+\.part\d+|~VT[0-9A-F]{4}\.TMP|\..+\.[A-Za-z0-9]{6})$")


def temp_files(root):
    """The temporary names the program's writers use, left in ROOT."""
    return sorted(f for f in files_of(root) if TEMP_NAME.match(os.path.basename(f)))


def run_killed(prog, data, script, mode, delay):
    """Runs the program as Program.run does and sends SIGKILL after DELAY seconds (when it
    is still running). Returns its status (-9 when killed)."""
    side = data + ".run"
    os.makedirs(side, exist_ok=True)
    events = os.path.join(side, "events.txt")
    with open(events, "w") as f:
        f.write(script)
    env = dict(os.environ)
    env.setdefault("VANTLE_SAMPLEDISC", os.path.join(prog.work, "no-disc"))
    p = subprocess.Popen([prog.binary, "--headless", "--data", data, "--events", events, "--",
                          mode], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return p.wait(timeout=delay)
    except subprocess.TimeoutExpired:
        p.send_signal(signal.SIGKILL)
        return p.wait()


def kill_trials(prog, name, make, script, mode, trials):
    """Times an uninterrupted run on a folder MAKE gives, then kills TRIALS runs with
    SIGKILL at random moments of that time; each is followed by a clean run. Counts the
    temporary files after the kill and after the clean run."""
    cal = os.path.join(prog.work, f"{name}-cal")
    make(cal)
    start = time.monotonic()
    prog.run(cal, script, mode, trace=False, tag="cal")
    span = time.monotonic() - start
    moments = [prog.rng.uniform(0, span) for _ in range(trials)]

    def trial(i):
        d = os.path.join(prog.work, f"{name}-{i}")
        make(d)
        status = run_killed(prog, d, script, mode, moments[i])
        left = temp_files(d)
        prog.run(d, script, mode, trace=False, tag="again")
        still = temp_files(d)
        for folder in (d, d + ".run", d + ".again"):
            shutil.rmtree(folder, ignore_errors=True)
        return status, left, still

    results = prog.parallel(trial, range(trials))
    killed = sum(1 for r in results if r[0] == -9)
    left = [r[1] for r in results if r[1]]
    still = [r[2] for r in results if r[2]]
    print(f"{name}: uninterrupted run {span:.2f} s; {trials} trials, {killed} killed by "
          f"SIGKILL; trials leaving temporary files: {len(left)} "
          f"({sum(len(x) for x in left)} files), still there after a clean run: {len(still)}")
    for names in (still or left)[:5]:
        print(f"{name}:   {', '.join(names[:4])}")
    return not still


def part_kill(prog, trials):
    def fresh(d):
        os.makedirs(d)

    first = kill_trials(prog, "part-kill-install", fresh, "wait 0\n", "/s", trials)
    base = os.path.join(prog.work, "pictures-base")
    prog.install(base)
    movies = os.path.join(base, "c", "VANTLE", "MOVIES")
    for i in range(12):
        ffmpeg_clip(os.path.join(movies, f"CLIP{i}.AVI"), 1, "avi")
    for f in os.listdir(movies):
        if f.upper().endswith(".BMP"):
            os.unlink(os.path.join(movies, f))

    def pictures(d):
        shutil.copytree(base, d)

    # The editor's library shows the clips and makes their pictures.
    pics = kill_trials(prog, "part-kill-pictures", pictures, AFTER_SPLASH + "wait 3000\n",
                       "/c", trials)
    return first and pics


def big_folder(prog, limit_s=2.0):
    ok = True
    # The reel names the first clip by its alias, as the editor stores it, so that the
    # start looks the name up among all the folder's aliases.
    for label, count, alias, name in (
            ("names sharing their start", 40000, "HOLIDA~1.MP4",
             lambda i: f"holiday clip {i:05d}.mp4"),
            ("camera names", 20000, "VID_20~1.MP4",
             lambda i: f"VID_20230101_{i // 3600 % 24:02d}{i // 60 % 60:02d}{i % 60:02d}.mp4")):
        d = os.path.join(prog.work, f"big-{count}")
        prog.install(d)
        c = os.path.join(d, "c")
        clips = os.path.join(c, "CLIPS")
        os.makedirs(clips)
        ffmpeg_clip(os.path.join(clips, "CLIP.AVI"), 1, "avi")
        os.rename(os.path.join(clips, "CLIP.AVI"), os.path.join(clips, name(0)))
        for i in range(1, count):
            open(os.path.join(clips, name(i)), "wb").close()
        with open(os.path.join(c, "REEL.LST"), "wb") as f:
            f.write(reel_bytes(["C:\\CLIPS\\" + alias]))
        set_ini(os.path.join(c, "WINDOWS", "CONTROL.INI"), SECTION, "ReelPath", "C:\\REEL.LST")
        times = []
        for run in ("first", "second"):
            if run == "first":
                try:
                    os.unlink(os.path.join(d, "aliases.ini"))
                except FileNotFoundError:
                    pass
            status, seconds, evs = prog.run(d, "wait 2000\n", "/s", tag=run)
            played = any(e.get("ev") == "mci" and e.get("command") == 0x0803
                         and e.get("result") == 0 for e in evs)
            times.append((seconds, played))
        first, second = times
        good = first[0] <= limit_s and first[1]
        ok &= good
        print(f"big-folder: {count} {label}: first start {first[0]:.2f} s, the next "
              f"{second[0]:.2f} s (limit {limit_s:.0f} s); the clip "
              f"{'played' if first[1] else 'did not play'}")
        shutil.rmtree(d, ignore_errors=True)
    return ok
