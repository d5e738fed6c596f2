#!/usr/bin/env python3
"""The outside campaigns against the real program, run headless on scratch data folders:

  reel-kill     kill -9 at random moments of the editor's save of a 30,000-entry reel
  setup-kill    kill -9 at random moments of the Setup dialog's OK
  clips         mutated clips in reels of 20, each bad clip followed by a good one
  passwords     random wrong passwords against the stored hash, and damaged hashes
  copy-beside   a removable drive's clip copied beside user files with the same alias stem
  delete-replaced  Delete after a recorded copy was replaced by a user's file of its name
  copy-kill     kill -9 at random moments of a clip copy
  settings      settings writes with ENOSPC and EIO: each dialog's OK on a failing disk
  flip-link, part-kill, big-folder   the file layer's campaigns (kernel_campaigns.py)

Each campaign prints its figures and the trials that failed; the exit status is 1 when
any trial failed. soak.sh builds the preloaded kill helper and the hash tool and calls
this script; see README.md.
"""
import argparse
import concurrent.futures as futures
import json
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

MCI_OPEN = 0x0803
MCI_PLAY = 0x0806
SECTION = "Screen Saver.Vantle"
AFTER_SPLASH = "wait 5300\n"  # the editor's start-up picture lasts five seconds


# ---- data folders --------------------------------------------------------------------

def le16(v):
    return struct.pack("<H", v)


def reel_bytes(paths):
    """A reel file: the list's class, the count, then each clip (class CMovie the first
    time, a reference to class 3 after) with its path behind a one-byte length."""
    out = le16(0xFFFF) + le16(0) + le16(10) + b"CMovieList" + le16(len(paths))
    for i, p in enumerate(paths):
        out += (le16(0xFFFF) + le16(0) + le16(6) + b"CMovie") if i == 0 else le16(0x8003)
        raw = p.encode("cp1252")
        out += bytes([len(raw)]) + raw
    return out


def set_ini(path, section, key, value):
    """Sets KEY=VALUE in [SECTION] of an INI file, the way a user's editor would."""
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
    except FileNotFoundError:
        lines = []
    out, in_section, done, found_section = [], False, False, False
    for line in lines:
        t = line.strip()
        if t.startswith("["):
            if in_section and not done:
                out.append(f"{key}={value}")
                done = True
            in_section = t[1:].split("]")[0].strip().lower() == section.lower()
            found_section |= in_section
            out.append(line)
            continue
        if in_section and not done and t.split("=")[0].strip().lower() == key.lower():
            out.append(f"{key}={value}")
            done = True
            continue
        out.append(line)
    if not done:
        if not found_section:
            out.append(f"[{section}]")
        elif in_section:
            pass
        else:
            # The section exists but ended before: put the key right after its header.
            for i, line in enumerate(out):
                if line.strip()[1:].split("]")[0].strip().lower() == section.lower():
                    out.insert(i + 1, f"{key}={value}")
                    done = True
                    break
        if not done:
            out.append(f"{key}={value}")
    with open(path, "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("latin-1"))


def files_of(root):
    """Every file under root, by path relative to it."""
    out = set()
    for d, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(d, n), root))
    return out


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except (FileNotFoundError, IsADirectoryError):
        return None


class Program:
    def __init__(self, args):
        self.binary = os.path.abspath(args.binary)
        self.shim = os.path.abspath(args.shim)
        self.mkhash = os.path.abspath(args.mkhash)
        self.faultshim = os.path.abspath(args.faultshim) if args.faultshim else ""
        self.work = args.work
        self.jobs = args.jobs
        self.rng = random.Random(args.seed)

    def run(self, data, script, mode="/s", timeout=120, env=None, trace=True, tag="run",
            extra=()):
        """Runs the program on DATA with the events SCRIPT (EXTRA: more host options).
        Returns (status, seconds, trace events); status None when it had to be killed
        after TIMEOUT seconds."""
        side = data + "." + tag
        os.makedirs(side, exist_ok=True)
        events = os.path.join(side, "events.txt")
        with open(events, "w") as f:
            f.write(script)
        argv = [self.binary, "--headless", "--data", data, "--events", events]
        trace_file = os.path.join(side, "trace.jsonl")
        if trace:
            argv += ["--trace", trace_file]
        argv += list(extra) + ["--", mode]
        e = dict(os.environ)
        e.setdefault("VANTLE_SAMPLEDISC", os.path.join(self.work, "no-disc"))
        e.update(env or {})
        start = time.monotonic()
        p = subprocess.Popen(argv, env=e, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            _, err = p.communicate(timeout=timeout)
            status = p.returncode
        except subprocess.TimeoutExpired:
            p.kill()
            p.communicate()
            status = None
        seconds = time.monotonic() - start
        evs = []
        if trace and os.path.exists(trace_file):
            with open(trace_file, encoding="utf-8", errors="replace") as f:
                for line in f:
                    try:
                        evs.append(json.loads(line))
                    except ValueError:
                        pass
        return status, seconds, evs

    def install(self, data, disc=None):
        """A fresh data folder installed by the program's own first run."""
        env = {"VANTLE_SAMPLEDISC": disc} if disc else None
        status, _, _ = self.run(data, "wait 0\n", env=env, trace=False, tag="install")
        if not os.path.exists(os.path.join(data, "c", "WINDOWS", "CONTROL.INI")):
            sys.exit(f"installation into {data} failed ({status})")
        shutil.rmtree(data + ".install", ignore_errors=True)

    def parallel(self, fn, items, jobs=None):
        with futures.ThreadPoolExecutor(max_workers=jobs or self.jobs) as pool:
            return list(pool.map(fn, items))


def ffmpeg_clip(path, seconds, kind, size="160x120"):
    """A small clip of a moving test picture: AVI (Cinepak, PCM) or MPEG-1 (with MP2)."""
    rate = 15 if kind == "avi" else 25
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
           f"testsrc=size={size}:rate={rate}:duration={seconds}", "-f", "lavfi", "-i",
           f"sine=frequency=440:sample_rate=22050:duration={seconds}"]
    if kind == "avi":
        cmd += ["-c:v", "cinepak", "-c:a", "pcm_u8", "-ac", "1", path]
    else:
        cmd += ["-c:v", "mpeg1video", "-b:v", "200k", "-c:a", "mp2", "-b:a", "64k",
                "-ar", "44100", "-f", "mpeg", path]
    subprocess.run(cmd, check=True)


# ---- kill -9 during a save -------------------------------------------------------------

def read_log(path):
    out = []
    try:
        with open(path) as f:
            for line in f:
                us, call, p = line.rstrip("\n").split(" ", 2)
                out.append((int(us), call, p))
    except FileNotFoundError:
        pass
    return out


def mixed(old, new, now):
    """'mixed' for a whole file whose every line is that of the old or the new file (some
    keys of one save written, others not), else 'torn'."""
    o, n, w = (x.splitlines() if x else [] for x in (old, new, now))
    if len(o) == len(n) == len(w) and all(a in (b, c) for a, b, c in zip(w, o, n)):
        return "mixed"
    return "torn"


def kill_campaign(prog, name, base, script, mode, watch, key, targets, trials):
    """Kills the program at random moments of the save that SCRIPT makes. The helper
    logs the file calls whose path holds WATCH; in an uninterrupted run the save runs
    from the first call whose path holds KEY (or the folder's opening just before it, an
    unnamed file's) to the last such call, and each trial's kill comes at a random time
    from the save's first call to a margin past its last. After each kill every file of
    TARGETS must be whole, old or new; files that neither the old folder nor the finished
    run has are counted right after the kill and again after one more uninterrupted run,
    whose successful save may sweep up what a killed one left."""
    old = {t: read(os.path.join(base, t)) for t in targets}
    before = files_of(base)
    cal = base + ".cal"
    shutil.copytree(base, cal)
    log = cal + ".log"
    status, seconds, _ = prog.run(cal, script, mode, trace=False, tag="run",
                                  env={"LD_PRELOAD": prog.shim, "SOAK_WATCH": watch,
                                       "SOAK_LOG": log})
    if status != 0:
        print(f"{name}: the uninterrupted run ended with status {status}")
        return False
    new = {t: read(os.path.join(cal, t)) for t in targets}
    after = files_of(cal)
    calls = read_log(log)
    if not calls:
        print(f"{name}: the uninterrupted run made no file call under {watch}")
        return False
    keyed = [i for i, c in enumerate(calls) if key in c[2]]
    if not keyed:
        print(f"{name}: the uninterrupted run made no file call on {key}")
        return False
    first, last = keyed[0], keyed[-1]
    if first > 0 and calls[first - 1][1].startswith("open") and key not in calls[first - 1][2]:
        first -= 1
    lo, hi = calls[first][0], calls[last][0]
    margin = max(1000, (hi - lo) // 4)
    changed = [t for t in targets if old[t] != new[t]]
    print(f"{name}: uninterrupted run {seconds:.2f} s; the save's {last + 1 - first} file "
          f"calls span {(hi - lo) / 1000:.1f} ms at {lo / 1e6:.2f} s; files it changes: "
          f"{', '.join(changed) or 'none'}")

    # Each trial's moment: a time after the save's first call, up to its last and a
    # margin beyond, drawn ahead so that the trials do not depend on their order.
    delays = [prog.rng.randint(0, hi - lo + margin) for _ in range(trials)]

    def trial(i):
        d = os.path.join(prog.work, f"{name}-{i}")
        shutil.copytree(base, d)
        tlog = d + ".log"
        status, _, _ = prog.run(d, script, mode, trace=False, tag="run",
                                env={"LD_PRELOAD": prog.shim, "SOAK_WATCH": watch,
                                     "SOAK_LOG": tlog, "SOAK_KILL_CALL": str(first),
                                     "SOAK_KILL_US": str(delays[i])})
        seen = len(read_log(tlog))
        phase = seen - first  # the save's calls made before the kill
        states = {}
        for t in targets:
            now = read(os.path.join(d, t))
            states[t] = ("old" if now == old[t] else "new" if now == new[t]
                         else "missing" if now is None else mixed(old[t], new[t], now))
        left = sorted(files_of(d) - before - after)
        prog.run(d, script, mode, trace=False, tag="again")
        still = sorted(files_of(d) - before - after)
        for folder in (d, d + ".run", d + ".again"):
            shutil.rmtree(folder, ignore_errors=True)
        return status, min(phase, last + 1 - first), states, left, still

    results = prog.parallel(trial, range(trials))
    killed = sum(1 for r in results if r[0] == -9)
    phases = {}
    for r in results:
        phases[r[1]] = phases.get(r[1], 0) + 1
    bad_files = [(i, r[2]) for i, r in enumerate(results)
                 if any(s not in ("old", "new") for s in r[2].values())]
    leftovers = [(i, r[3]) for i, r in enumerate(results) if r[3]]
    remaining = [(i, r[4]) for i, r in enumerate(results) if r[4]]
    print(f"{name}: {trials} trials, {killed} killed by SIGKILL (the rest had ended), "
          f"the save's {len(calls) - first} calls made before the kill: "
          + ", ".join(f"{k}: {v} trials" for k, v in sorted(phases.items())))
    for t in targets:
        counts = {}
        for r in results:
            counts[r[2][t]] = counts.get(r[2][t], 0) + 1
        print(f"{name}:   {t}: " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    print(f"{name}: files neither old nor new: {len(bad_files)} trials; "
          f"trials leaving files behind: {len(leftovers)} "
          f"({sum(len(x[1]) for x in leftovers)} files), still there after the next "
          f"save: {len(remaining)} ({sum(len(x[1]) for x in remaining)} files)")
    for i, st in bad_files[:5]:
        print(f"{name}:   trial {i}: {st}")
    for i, names in leftovers[:5]:
        print(f"{name}:   trial {i} left: {', '.join(names[:4])}")
    for i, names in remaining[:5]:
        print(f"{name}:   trial {i}, after the next save: {', '.join(names[:4])}")
    return not bad_files and not remaining


def reel_kill(prog, trials, entries):
    base = os.path.join(prog.work, "reel-base")
    prog.install(base)
    c = os.path.join(base, "c")
    os.makedirs(os.path.join(c, "CLIPS"))
    os.makedirs(os.path.join(c, "REELS"))
    for n in "ABC":
        ffmpeg_clip(os.path.join(c, "CLIPS", f"{n}.AVI"), 1, "avi")
    paths = [f"C:\\CLIPS\\{'ABC'[i % 3]}.AVI" for i in range(entries)]
    with open(os.path.join(c, "REELS", "REEL.LST"), "wb") as f:
        f.write(reel_bytes(paths))
    set_ini(os.path.join(c, "WINDOWS", "CONTROL.INI"), SECTION, "ReelPath",
            "C:\\REELS\\REEL.LST")
    # The reel gets the focus, End selects its last entry, Delete removes it, OK saves.
    script = (AFTER_SPLASH + "key R\nwait 200\nkey END\nwait 200\nkey DELETE\nwait 200\n"
              "key RETURN\nwait 3000\n")
    return kill_campaign(prog, "reel-kill", base, script, "/c", os.sep + "REELS", "REELS",
                         ["c/REELS/REEL.LST", "c/WINDOWS/CONTROL.INI"], trials)


def setup_kill(prog, trials):
    base = os.path.join(prog.work, "setup-base")
    prog.install(base)
    ini = os.path.join(base, "c", "WINDOWS", "CONTROL.INI")
    # Values the dialog reads as they mean but writes in its own spelling, so that every
    # key it writes changes the file and a file with some keys written shows.
    for key, value in [("NoSound", "01"), ("Random", "01"), ("Overlap", "01"),
                       ("RandomPlacement", "01"), ("PlayType", "01"), ("Interval", "010")]:
        set_ini(ini, SECTION, key, value)
    # Setup (the button at the editor's foot), OK, then the editor's Cancel.
    script = (AFTER_SPLASH + "click 443 399\nwait 500\nkey RETURN\nwait 500\nkey ESCAPE\n"
              "wait 1000\n")
    return kill_campaign(prog, "setup-kill", base, script, "/c", os.sep + "WINDOWS",
                         "CONTROL.INI", ["c/WINDOWS/CONTROL.INI"], trials)


# ---- clip copies from a removable drive ------------------------------------------------

MOVIES = os.path.join("c", "VANTLE", "MOVIES")
COPY_RECORD = "VANTCOPY.INI"
# Stems of the drive's clips: long names whose aliases share a stem with the user's
# files, a short name, a camera-style name, a name with dots.
COPY_STEMS = ["surfing in maui", "SURF", "holiday zzz", "VID_20230101_101500", "Clip.Final"]


def copy_record(data):
    """The movie folder's record of copies: long name -> (size, mtime, name, source);
    entries of another form are left out."""
    out = {}
    text = read(os.path.join(data, MOVIES, COPY_RECORD))
    for line in (text or b"").decode("latin-1").splitlines():
        if "=" not in line or line.startswith("["):
            continue
        key, value = line.split("=", 1)
        f = value.split("|", 6)
        if len(f) == 7 and f[0] == "2":
            out[key] = (int(f[1]), int(f[2]), f[5], f[6])
    return out


def copy_base(prog, name):
    base = os.path.join(prog.work, name)
    prog.install(base)
    ini = os.path.join(base, "c", "WINDOWS", "CONTROL.INI")
    for key, value in [("DoNotDisplayCopyDlg", "1"), ("ReelPath", "C:\\REEL.LST"),
                       ("CDROMPath", "E:\\")]:
        set_ini(ini, SECTION, key, value)
    clip = os.path.join(prog.work, "copy-clip.avi")
    if not os.path.exists(clip):
        ffmpeg_clip(clip, 1, "avi")
    return base, read(clip)


def user_names(stem, rng):
    """Names of the user's own files that answer to the drive clip's names in the movie
    folder or share its alias stem: another long name with the same first letters, the
    clip's name in another case, the very name."""
    out = set()
    for _ in range(rng.randint(1, 6)):
        how = rng.choice(["prefix", "case", "same"])
        ext = rng.choice([".avi", ".mpg", ".bmp", ".AVI", ".BMP"])
        if how == "prefix":
            n = stem[:6] + rng.choice([" in hawaii", "_other", " 2", "x", " zzz aaa"])
        elif how == "case":
            n = stem.swapcase()
        else:
            n = stem
        out.add(n + ext)
    return sorted(out)


def make_trial(prog, base, name, i, stem, clip, users):
    d = os.path.join(prog.work, f"{name}-{i}")
    shutil.copytree(base, d)
    stick = d + ".stick"
    os.makedirs(stick)
    with open(os.path.join(stick, stem + ".avi"), "wb") as f:
        f.write(clip)
    with open(os.path.join(stick, stem + ".bmp"), "wb") as f:
        f.write(f"picture of {stem}".encode())
    user = {}
    for n in users:
        b = f"the user's own {n} ".encode() * (1 + len(user))
        with open(os.path.join(d, MOVIES, n), "wb") as f:
            f.write(b)
        user[n] = b
    return d, stick, ["--drive", f"E={stick},removable"], user


def cleanup(d):
    for folder in (d, d + ".stick", d + ".run", d + ".again", d + ".delete", d + ".copy"):
        shutil.rmtree(folder, ignore_errors=True)


def copy_beside(prog, trials):
    """Copies of a removable drive's clip into a movie folder holding the user's files
    with the same alias stem, by library Insert or by a reel entry, then Delete and OK."""
    base, clip = copy_base(prog, "copy-beside-base")
    cases = []
    for i in range(trials):
        stem = prog.rng.choice(COPY_STEMS)
        cases.append((i, stem, user_names(stem, prog.rng), prog.rng.random() < 0.5))

    def trial(case):
        i, stem, users, library = case
        d, stick, drive, user = make_trial(prog, base, "copy-beside", i, stem, clip, users)
        lower = [u.lower() for u in users]
        clips = [u for u in users if u.lower().endswith((".avi", ".mpg"))]
        # Through the library only where the drive's clip is listed after the user's clips
        # and none of them could be listed twice or hide it.
        library = (library and len(set(lower)) == len(lower) and
                   (stem + ".avi").lower() not in lower)
        if library:
            with open(os.path.join(d, "c", "REEL.LST"), "wb") as f:
                f.write(reel_bytes([]))
            script = AFTER_SPLASH + "key RIGHT\nwait 100\n" * len(clips) + "key INSERT\nwait 100\n"
        else:
            with open(os.path.join(d, "c", "REEL.LST"), "wb") as f:
                f.write(reel_bytes([f"E:\\{stem}.avi"]))
            script = AFTER_SPLASH
        status, _, _ = prog.run(d, script + "key RETURN\nwait 1000\n", "/c", trace=False,
                                tag="copy", extra=drive)
        changed = [n for n, b in user.items() if read(os.path.join(d, MOVIES, n)) != b]
        # The copies: the files the run added to the movie folder.
        made = [n for n in os.listdir(os.path.join(d, MOVIES)) if n not in user and n != COPY_RECORD]
        clip_copy = [n for n in made if n.lower().endswith(".avi")]
        pic_copy = [n for n in made if n.lower().endswith(".bmp")]
        wrong = 0
        if clip_copy and read(os.path.join(d, MOVIES, clip_copy[0])) != clip:
            wrong += 1
        paired = (len(clip_copy) == 1 and len(pic_copy) == 1 and
                  os.path.splitext(clip_copy[0])[0] == os.path.splitext(pic_copy[0])[0] and
                  read(os.path.join(d, MOVIES, pic_copy[0])) == f"picture of {stem}".encode())
        # Delete and OK: the reel's entry must name the copy, which goes with its picture.
        st2, _, evs = prog.run(d, AFTER_SPLASH + "key R\nwait 100\nkey DELETE\nwait 100\n"
                               "key RETURN\nwait 1000\n", "/c", tag="delete", extra=drive)
        reclaimed = bool(clip_copy) and not os.path.exists(os.path.join(d, MOVIES, clip_copy[0]))
        lost = [n for n, b in user.items() if read(os.path.join(d, MOVIES, n)) != b]
        left = sorted(n for n in os.listdir(os.path.join(d, MOVIES))
                      if n not in user and n != COPY_RECORD and not n.lower().endswith(".bmp"))
        cleanup(d)
        return (i, stem, users, library, status, st2, changed, bool(clip_copy), wrong, paired,
                reclaimed, lost, left)

    results = prog.parallel(trial, cases)
    failed = [r for r in results if r[4] != 0 or r[5] != 0]
    changed = [r for r in results if r[6]]
    nocopy = [r for r in results if not r[7]]
    wrong = [r for r in results if r[8]]
    unpaired = [r for r in results if r[7] and not r[9]]
    unreclaimed = [r for r in results if r[7] and not r[10]]
    lost = [r for r in results if r[11]]
    left = [r for r in results if r[12]]
    print(f"copy-beside: {trials} trials ({sum(1 for r in results if r[3])} by library Insert, "
          f"the rest by a reel entry), {sum(len(r[2]) for r in results)} user files sharing "
          f"the clip's alias stem, its name in another case or its very name")
    print(f"copy-beside: runs that failed: {len(failed)}; user files changed by the copy: "
          f"{sum(len(r[6]) for r in changed)} in {len(changed)} trials; no copy made: "
          f"{len(nocopy)}; copies with other bytes: {len(wrong)}; clip and picture not paired: "
          f"{len(unpaired)}")
    print(f"copy-beside: after Delete and OK: copies not reclaimed (the reel did not name "
          f"them): {len(unreclaimed)}; user files deleted or changed: "
          f"{sum(len(r[11]) for r in lost)} in {len(lost)} trials; other files left: {len(left)}")
    for r in (failed + changed + nocopy + wrong + unpaired + unreclaimed + lost + left)[:6]:
        print(f"copy-beside:   trial {r[0]}: {r[1]!r} beside {r[2]}, "
              f"{'library' if r[3] else 'reel'}, status {r[4]}/{r[5]}, changed {r[6]}, "
              f"lost {r[11]}, left {r[12]}")
    return not (failed or changed or nocopy or wrong or unpaired or unreclaimed or lost)


def delete_replaced(prog, trials):
    """A recorded copy removed by hand and replaced by a file of the user's that answers
    to its name (its alias, its name in another case, its very name with other bytes, or
    the same size), then Delete and OK on the reel entry; and, as a control, copies left
    alone, which Delete and OK must reclaim."""
    base, clip = copy_base(prog, "delete-base")
    kinds = ["alias", "case", "same-name", "same-size", "untouched"]
    cases = [(i, prog.rng.choice(COPY_STEMS), kinds[i % len(kinds)]) for i in range(trials)]

    def trial(case):
        i, stem, kind = case
        d, stick, drive, _ = make_trial(prog, base, "delete", i, stem, clip, [])
        with open(os.path.join(d, "c", "REEL.LST"), "wb") as f:
            f.write(reel_bytes([f"E:\\{stem}.avi"]))
        movies = os.path.join(d, MOVIES)
        before = set(os.listdir(movies))
        st1, _, _ = prog.run(d, AFTER_SPLASH + "key RETURN\nwait 1000\n", "/c", trace=False,
                             tag="copy", extra=drive)
        copies = sorted(set(os.listdir(movies)) - before - {COPY_RECORD})
        user = {}
        if kind != "untouched":
            for n in copies:
                os.remove(os.path.join(movies, n))
            for n in copies:
                stem_, ext = os.path.splitext(n)
                new = {"alias": stem_[:6] + " in hawaii" + ext if len(stem_) > 8 else
                       stem_.swapcase() + ext,
                       "case": stem_.swapcase() + ext, "same-name": n, "same-size": n}[kind]
                size = len(clip) if ext.lower() == ".avi" else len(f"picture of {stem}")
                b = (b"u" * size) if kind == "same-size" else f"the user's {new}".encode()
                time.sleep(0.01)
                with open(os.path.join(movies, new), "wb") as f:
                    f.write(b)
                user[new] = b
        st2, _, evs = prog.run(d, AFTER_SPLASH + "key R\nwait 100\nkey DELETE\nwait 100\n"
                               "key RETURN\nwait 1000\n", "/c", tag="delete", extra=drive)
        deleted = [e.get("path") for e in evs if e.get("ev") == "delete"]
        lost = [n for n, b in user.items() if read(os.path.join(movies, n)) != b]
        remaining = [n for n in copies if kind == "untouched" and os.path.exists(os.path.join(movies, n))]
        text = (read(os.path.join(movies, COPY_RECORD)) or b"").decode("latin-1")
        stale = [ln for ln in text.splitlines() if "=" in ln and kind != "untouched"]
        cleanup(d)
        return i, stem, kind, st1, st2, len(copies), deleted, lost, remaining, stale

    results = prog.parallel(trial, cases)
    ok = True
    print(f"delete-replaced: {trials} trials, each: a copy made by OK, then (but for the "
          f"control) removed by hand and replaced by a user's file that answers to its name, "
          f"then Delete and OK")
    for kind in kinds:
        rs = [r for r in results if r[2] == kind]
        failed = [r for r in rs if r[3] != 0 or r[4] != 0 or r[5] != 2]
        if kind == "untouched":
            bad = [r for r in rs if r[8] or len(r[6]) != 2]
            print(f"delete-replaced:   {kind} (control): {len(rs)} trials; runs failed or no "
                  f"copy: {len(failed)}; copies not reclaimed: {len(bad)}")
        else:
            bad = [r for r in rs if r[7] or r[6]]
            print(f"delete-replaced:   {kind}: {len(rs)} trials; runs failed or no copy: "
                  f"{len(failed)}; user files deleted: {sum(len(r[7]) for r in rs)} "
                  f"({len(bad)} trials deleted something); stale entries left in the record: "
                  f"{sum(len(r[9]) for r in rs)}")
        for r in (failed + bad)[:4]:
            print(f"delete-replaced:     trial {r[0]} {r[1]!r}: status {r[3]}/{r[4]}, "
                  f"{r[5]} copies, deleted {r[6]}, lost {r[7]}, left {r[8]}")
        ok = ok and not failed and not bad
    return ok


def copy_kill(prog, trials, megabytes):
    """kill -9 at random moments of a clip copy from a CD-ROM drive (a clip of MEGABYTES):
    no file may be left under the copy's name unless whole; the next OK completes and
    records it, and Delete and OK then leave nothing of it."""
    base, clip = copy_base(prog, "copy-kill-base")
    big = clip + b"\0" * (megabytes * 1000000 - len(clip))
    disc = os.path.join(prog.work, "copy-kill-disc")
    os.makedirs(disc)
    with open(os.path.join(disc, "BIG.AVI"), "wb") as f:
        f.write(big)
    drive = ["--drive", f"E={disc},cdrom"]
    with open(os.path.join(base, "c", "REEL.LST"), "wb") as f:
        f.write(reel_bytes(["E:\\BIG.AVI"]))
    ok_script = AFTER_SPLASH + "key RETURN\nwait 1000\n"
    delete_script = AFTER_SPLASH + "key R\nwait 100\nkey DELETE\nwait 100\nkey RETURN\nwait 1000\n"
    # An uninterrupted run: where the copy's file calls lie.
    cal = base + ".cal"
    shutil.copytree(base, cal)
    log = cal + ".log"
    status, seconds, _ = prog.run(cal, ok_script, "/c", trace=False, extra=drive,
                                  env={"LD_PRELOAD": prog.shim, "SOAK_WATCH": "MOVIES",
                                       "SOAK_LOG": log})
    calls = read_log(log)
    if status != 0 or not calls:
        print(f"copy-kill: the uninterrupted run ended with {status}, {len(calls)} calls")
        return False
    lo, hi = calls[0][0], calls[-1][0]
    margin = max(1000, (hi - lo) // 4)
    print(f"copy-kill: a {megabytes} MB clip; uninterrupted run {seconds:.2f} s; the copy's "
          f"{len(calls)} file calls span {(hi - lo) / 1000:.1f} ms")
    delays = [prog.rng.randint(0, hi - lo + margin) for _ in range(trials)]

    def trial(i):
        d = os.path.join(prog.work, f"copy-kill-{i}")
        shutil.copytree(base, d)
        movies = os.path.join(d, MOVIES)
        st, _, _ = prog.run(d, ok_script, "/c", trace=False, extra=drive,
                            env={"LD_PRELOAD": prog.shim, "SOAK_WATCH": "MOVIES",
                                 "SOAK_LOG": d + ".log", "SOAK_KILL_CALL": "0",
                                 "SOAK_KILL_US": str(delays[i])})
        after_kill = {n: os.path.getsize(os.path.join(movies, n)) for n in os.listdir(movies)}
        torn = [n for n, size in after_kill.items() if n.upper() == "BIG.AVI" and size != len(big)]
        other = [n for n in after_kill if n.upper() != "BIG.AVI" and n != COPY_RECORD]
        st2, _, _ = prog.run(d, ok_script, "/c", trace=False, tag="again", extra=drive)
        whole = read(os.path.join(movies, "BIG.AVI")) == big
        rec = copy_record(d).get("BIG.AVI")
        recorded = (rec is not None and rec[0] == len(big) and
                    rec[1] == os.stat(os.path.join(movies, "BIG.AVI")).st_mtime_ns)
        st3, _, _ = prog.run(d, delete_script, "/c", trace=False, tag="delete", extra=drive)
        # The library makes a picture for a copy it lists without one; that picture is
        # not a copy and stays (counted apart).
        left = sorted(n for n in os.listdir(movies) if n != COPY_RECORD)
        pictures = [n for n in left if n.upper() == "BIG.BMP"]
        left = [n for n in left if n not in pictures]
        for folder in (d, d + ".run", d + ".again", d + ".delete"):
            shutil.rmtree(folder, ignore_errors=True)
        return (i, st, torn, other, st2, whole, recorded, st3, left, "BIG.AVI" in after_kill,
                pictures)

    results = prog.parallel(trial, range(trials))
    killed = sum(1 for r in results if r[1] == -9)
    torn = [r for r in results if r[2]]
    other = [r for r in results if r[3]]
    failed = [r for r in results if r[4] != 0 or r[7] != 0]
    partial = [r for r in results if not r[5]]
    unrecorded = [r for r in results if not r[6]]
    left = [r for r in results if r[8]]
    print(f"copy-kill: {trials} trials, {killed} killed by SIGKILL (the rest had ended); a file "
          f"under the copy's name after the kill: {sum(1 for r in results if r[9])}, of them "
          f"torn: {len(torn)}; other files left by the kill: {len(other)}")
    print(f"copy-kill: the next OK: runs failed: {len(failed)}; copy not whole: {len(partial)}; "
          f"not recorded: {len(unrecorded)}; after Delete and OK, files left in the movie "
          f"folder: {len(left)} trials (and the library's own picture of the copy, which is "
          f"no copy: {sum(1 for r in results if r[10])})")
    for r in (torn + other + failed + partial + unrecorded + left)[:6]:
        print(f"copy-kill:   trial {r[0]}: status {r[1]}/{r[4]}/{r[7]}, torn {r[2]}, "
              f"other {r[3]}, whole {r[5]}, recorded {r[6]}, left {r[8]}")
    return not (torn or other or failed or partial or unrecorded or left)


# ---- damaged clips ---------------------------------------------------------------------

# The longest a damaged clip may hold the reel: its frames are those of a source clip (at
# most 5 s at 25 frames a second), and a clip that claims fewer than 0.9 frames a second
# is refused, so a slowed clip plays at most 125 / 0.9 s. Longer holds are faults.
HOLD_LIMIT_MS = 150_000
EXTREMES = [0, 1, 2, 0x7F, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]


def mutate(data, rng):
    """One damaged copy of a clip: bytes changed at random, a cut, absurd header fields
    (frame durations, rates, lengths, sizes), an absurd frame duration of the video
    stream, or broken chunk sizes."""
    b = bytearray(data)
    how = rng.choice(["flip", "flip", "cut", "fields", "fields", "chunks", "timing"])
    at = b.find(b"strh")
    if how == "timing" and at >= 0:
        # The video stream's frame duration (scale / rate seconds) made absurd.
        scale, rate = rng.choice([(0xFFFF, 10), (0xFFFFFFFF, 1), (1, 0), (1000, 1), (0, 1),
                                  (1, 0xFFFFFFFF)])
        b[at + 28:at + 36] = struct.pack("<II", scale, rate)
        return bytes(b), f"timing scale {scale:#x} rate {rate}"
    if how == "timing":
        how = "fields"
    if how in ("flip", "cut"):
        for _ in range(rng.randint(1, 24)):
            b[rng.randrange(len(b))] = rng.randrange(256)
        if how == "cut":
            del b[rng.randint(8, len(b) - 1):]
    elif how == "fields":
        marks = [b"avih", b"strh", b"strf", b"\x00\x00\x01\xb3", b"\x00\x00\x01\xba"]
        changes = []
        for _ in range(rng.randint(1, 4)):
            mark = rng.choice(marks)
            at = b.find(mark)
            if at < 0:
                at = rng.randrange(len(b) - 64)
            field = 8 + 4 * rng.randrange(14)
            value = rng.choice(EXTREMES + [rng.getrandbits(32)])
            if at + field + 4 <= len(b):
                b[at + field:at + field + 4] = struct.pack("<I", value)
                changes.append(f"{mark.hex() if mark[0] == 0 else mark.decode()}+{field}={value:#x}")
        how = "fields " + " ".join(changes)
    else:
        for _ in range(rng.randint(1, 6)):
            mark = rng.choice([b"LIST", b"00dc", b"01wb", b"idx1", b"JUNK", b"movi"])
            hits = [i for i in range(len(b)) if b.startswith(mark, i)][:64]
            if hits:
                at = rng.choice(hits) + 4
                b[at:at + 4] = struct.pack("<I", rng.choice(EXTREMES + [rng.getrandbits(32)]))
    return bytes(b), how


def clips(prog, count, per_reel, disc, save):
    half = per_reel // 2
    reels = (count + half - 1) // half
    src = os.path.join(prog.work, "clip-sources")
    os.makedirs(src)
    goods = []
    for i in range(half):
        kind = "avi" if i % 2 == 0 else "mpg"
        path = os.path.join(src, f"GOOD{i}.{kind.upper()}")
        ffmpeg_clip(path, 1, kind)
        goods.append(path)
    bases = [(read(g), g[-3:]) for g in goods[:2]]
    for name in sorted(os.listdir(os.path.join(disc, "CLIPS"))) if disc else []:
        if name.endswith((".AVI", ".MPG")):
            bases.append((read(os.path.join(disc, "CLIPS", name)), name[-3:]))
    base = os.path.join(prog.work, "clips-base")
    prog.install(base)
    ini = os.path.join(base, "c", "WINDOWS", "CONTROL.INI")
    for key, value in [("ReelPath", "C:\\REEL.LST"), ("PlayType", "0"), ("Random", "0"),
                       ("NoSound", "1")]:
        set_ini(ini, SECTION, key, value)
    made = [mutate(bases[k % len(bases)][0], prog.rng) + (bases[k % len(bases)][1],)
            for k in range(count)]

    def reel(r):
        d = os.path.join(prog.work, f"clips-{r}")
        shutil.copytree(base, d)
        folder = os.path.join(d, "c", "CLIPS")
        os.makedirs(folder)
        paths = []
        for j in range(half):
            k = r * half + j
            if k >= count:
                break
            data, _, ext = made[k]
            with open(os.path.join(folder, f"BAD{k}.{ext}"), "wb") as f:
                f.write(data)
            shutil.copy(goods[j], folder)
            paths += [f"C:\\CLIPS\\BAD{k}.{ext}", "C:\\CLIPS\\" + os.path.basename(goods[j])]
        with open(os.path.join(d, "c", "REEL.LST"), "wb") as f:
            f.write(reel_bytes(paths))
        status, seconds, evs = prog.run(d, "wait 300000\n", "/s", timeout=180)
        opens = [(e["t"], e.get("arg", ""), e.get("id")) for e in evs
                 if e.get("ev") == "mci" and e.get("command") == MCI_OPEN and e.get("arg")]
        plays = {(e.get("id"), e["t"]) for e in evs
                 if e.get("ev") == "mci" and e.get("command") == MCI_PLAY and e.get("result") == 0}
        # The first pass: each entry's first open, in reel order.
        first = {}
        for t, arg, dev in opens:
            first.setdefault(arg.upper(), (t, dev))
        unplayed, held = [], []
        for n, p in enumerate(paths):
            if p.startswith("C:\\CLIPS\\GOOD"):
                hit = first.get(p.upper())
                if hit is None or not any(dev == hit[1] and t >= hit[0] for dev, t in plays):
                    unplayed.append(p)
            elif n + 1 < len(paths):
                a, b2 = first.get(p.upper()), first.get(paths[n + 1].upper())
                start = a[0] if a else None
                k = int(p[len("C:\\CLIPS\\BAD"):].split(".")[0])
                if start is not None and b2 is not None:
                    held.append((b2[0] - start, k))
                elif start is not None:
                    held.append((None, k))  # the next clip never came
        shutil.rmtree(d, ignore_errors=True)
        shutil.rmtree(d + ".run", ignore_errors=True)
        return status, seconds, unplayed, held, paths

    results = prog.parallel(reel, range(reels))
    crashed = [(r, x[0]) for r, x in enumerate(results) if x[0] not in (3, None)]
    hung = [r for r, x in enumerate(results) if x[0] is None]
    unplayed = [(r, p) for r, x in enumerate(results) for p in x[2]]
    holds = [h for x in results for h, _ in x[3] if h is not None]
    never = [k for x in results for h, k in x[3] if h is None]
    slow = [(h, k) for x in results for h, k in x[3] if h is not None and h > 30_000]
    long_holds = [(h, k) for h, k in slow if h > HOLD_LIMIT_MS]
    print(f"clips: {count} mutated clips in {reels} reels of {per_reel} (each bad clip "
          f"followed by a good one); {len(bases)} source clips")
    print(f"clips: runs that crashed or ended: {len(crashed)}; hung (killed after 180 s of "
          f"wall time): {len(hung)}; good clips that did not play: {len(unplayed)} of "
          f"{sum(1 for x in results for p in x[4] if 'GOOD' in p)}")
    if holds:
        print(f"clips: time a bad clip held the reel before the next clip (virtual): median "
              f"{statistics.median(holds) / 1000:.1f} s, max {max(holds) / 1000:.1f} s; "
              f"over 30 s: {len(slow)}, over {HOLD_LIMIT_MS // 1000} s: {len(long_holds)}; bad clips "
              f"after which nothing came: {len(never)}")
    print(f"clips: wall time per reel: median {statistics.median(x[1] for x in results):.1f} s, "
          f"max {max(x[1] for x in results):.1f} s")
    for r, s in crashed[:5]:
        print(f"clips:   reel {r} ended with status {s}")
    for r, p in unplayed[:8]:
        print(f"clips:   reel {r}: {p} did not play")
    for h, k in slow[:8]:
        print(f"clips:   BAD{k} ({made[k][1]}) held the reel {h / 1000:.1f} s")
    for k in never[:8]:
        print(f"clips:   BAD{k} ({made[k][1]}) held the reel to the end of the run")
    if save:
        os.makedirs(save, exist_ok=True)
        for k in [k for _, k in long_holds] + never:
            with open(os.path.join(save, f"BAD{k}.{made[k][2]}"), "wb") as f:
                f.write(made[k][0])
    return not crashed and not hung and not unplayed and not long_holds and not never


# ---- passwords -------------------------------------------------------------------------

def damaged_hash(good, rng):
    """A stored value that is no hash of the parameters the program writes."""
    swaps = [("t=2", "t=4294967295"), ("t=2", "t=100000"), ("t=2", "t=0"),
             ("m=65536", "m=4294967295"), ("m=65536", "m=1048576"), ("m=65536", "m=0"),
             ("m=65536", "m=8"), ("p=1", "p=0"), ("p=1", "p=255"), ("p=1", "p=4294967295"),
             ("v=19", "v=16"), ("v=19", "v=99"), ("$argon2id$", "$argon2i$"),
             ("$argon2id$", "$argon2d$"), ("$argon2id$", "$7$")]
    how = rng.randrange(6)
    if how <= 1:
        a, b = rng.choice(swaps)
        return good.replace(a, b, 1)
    if how == 2:
        return good[:rng.randrange(len(good))]
    if how == 3:
        s = list(good)
        for _ in range(rng.randint(1, 5)):
            s[rng.randrange(len(s))] = chr(rng.randrange(33, 127))
        return "".join(s)
    if how == 4:
        return rng.choice(["$argon2id$$$$", "$argon2id$v=19$m=65536,t=2,p=1$$",
                           "x" * 300, "\xe9\xe8" * 40, good + good, "$" * 127])
    a, b = rng.choice(swaps)
    return good.replace(a, b, 1)[: rng.randrange(20, len(good) + 1)]


def wrong_password(rng):
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$%&()*+,-./:;<=>?@[]^_{}~"
    while True:
        pw = "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 24)))
        if pw.upper() != "SECRET":
            return pw


def passwords(prog, trials):
    good = subprocess.run([prog.mkhash, "secret"], check=True, capture_output=True,
                          text=True).stdout.strip()
    base = os.path.join(prog.work, "password-base")
    prog.install(base)
    c = os.path.join(base, "c")
    os.makedirs(os.path.join(c, "CLIPS"))
    ffmpeg_clip(os.path.join(c, "CLIPS", "LONG.AVI"), 4, "avi")
    with open(os.path.join(c, "REEL.LST"), "wb") as f:
        f.write(reel_bytes(["C:\\CLIPS\\LONG.AVI"]))
    ini = os.path.join(c, "WINDOWS", "CONTROL.INI")
    for key, value in [("ReelPath", "C:\\REEL.LST"), ("PWProtected", "1"), ("PlayType", "0"),
                       ("Random", "0")]:
        set_ini(ini, SECTION, key, value)
    set_ini(os.path.join(c, "WINDOWS", "WIN.INI"), "windows", "ScreenSaveTimeOut", "60")
    cases = []
    for i in range(trials):
        stored = good if i % 2 == 0 else damaged_hash(good, prog.rng)
        cases.append((i, stored, wrong_password(prog.rng), wrong_password(prog.rng)))

    def trial(case):
        i, stored, pw1, pw2 = case
        d = os.path.join(prog.work, f"password-{i}")
        shutil.copytree(base, d)
        set_ini(os.path.join(d, "c", "WINDOWS", "CONTROL.INI"), "ScreenSaver", "Password",
                stored)
        # Asked on a move, a wrong password, its box closed with Enter (the saver goes on);
        # twice; then asked a third time and left to give up after the screen-saver
        # delay. The saver must still run at the end.
        script = (f"wait 2000\nmove 400 400\nwait 1000\ntype {pw1}\nkey RETURN\nwait 1000\n"
                  "key RETURN\nwait 2000\nmove 300 300\nwait 1000\n"
                  f"type {pw2}\nkey RETURN\nwait 1000\nkey RETURN\nwait 2000\n"
                  "move 200 200\nwait 70000\nwait 3000\n")
        status, seconds, evs = prog.run(d, script, "/s", timeout=30)
        windows = [e.get("class") for e in evs if e.get("ev") == "window"]
        boxes = windows.count("InvalidPasswordClass")
        asks = windows.count("EnterPasswordClass")
        shutil.rmtree(d, ignore_errors=True)
        shutil.rmtree(d + ".run", ignore_errors=True)
        return i, stored, status, seconds, boxes, asks

    results = prog.parallel(trial, cases, jobs=min(prog.jobs, 4))  # a damaged hash may ask 1 GiB
    ok = True
    for label, pick in (("stored hash, wrong passwords", lambda i: i % 2 == 0),
                        ("damaged hashes", lambda i: i % 2 == 1)):
        rs = [r for r in results if pick(r[0])]
        ended = [r for r in rs if r[2] == 0]
        crashed = [r for r in rs if r[2] not in (0, 3, None)]
        froze = [r for r in rs if r[2] is None]
        unanswered = [r for r in rs if r[2] == 3 and (r[4] < 2 or r[5] < 3)]
        print(f"passwords: {label}: {len(rs)} trials ({2 * len(rs)} wrong passwords); ended the "
              f"saver: {len(ended)}; crashed: {len(crashed)}; froze (killed after 30 s): "
              f"{len(froze)}; a wrong password unanswered or a dialog missing: {len(unanswered)}; "
              f"wall time median "
              f"{statistics.median(r[3] for r in rs):.1f} s, max {max(r[3] for r in rs):.1f} s")
        for r in (ended + crashed + froze + unanswered)[:6]:
            print(f"passwords:   trial {r[0]}: status {r[2]}, {r[4]} boxes, {r[5]} dialogs, "
                  f"{r[3]:.1f} s, stored {r[1]!r}")
        ok = ok and not (ended or crashed or froze or unanswered)
    return ok


# ---- settings writes on a failing disk ----------------------------------------------------

# Screen points of the editor on 640 x 480: Setup's button, Setup's OK, the editor's OK
# and Setup's Choose Backdrop button.
SETUP = "click 443 399\nwait 300\n"
SETUP_OK = "click 237 375\nwait 300\n"
EDITOR_OK = "click 54 399\nwait 300\n"
CHOOSE_BACKDROP = "click 495 260\nwait 300\n"
OK = "key RETURN\nwait 300\n"  # a dialog's default button, or a box closed
SET_PASSWORD = ("keydown MENU\nkey P\nkeyup MENU\nkeydown MENU\nkey S\nkeyup MENU\nwait 300\n"
                "type secret\nkey TAB\ntype secret\n" + OK)
# Each dialog that writes CONTROL.INI: the script up to its OK, that OK, what follows a
# stored OK to end the editor with OK, and the keys the second (stored) OK must leave.
SETTINGS_DIALOGS = {
    "setup": (SETUP + "keydown MENU\nkey N\nkeyup MENU\nkeydown MENU\nkey O\nkeyup MENU\n",
              OK, EDITOR_OK, {"NoSound": "1", "Overlap": "0", "PlayType": "1", "Interval": "10"}),
    "backdrop": (SETUP + CHOOSE_BACKDROP + "key DOWN\nwait 100\n", OK,
                 "key ESCAPE\nwait 300\n" + EDITOR_OK, {"Background": "1", "Tiled": "0"}),
    "editor": ("", EDITOR_OK, "", {"PWProtected": "0"}),
    "password": (SETUP + SET_PASSWORD[:-len(OK)], OK, SETUP_OK + EDITOR_OK, {"PWProtected": "1"}),
}
SETTINGS_CALLS = ["write", "fsync", "link", "rename"]
SETTINGS_ERRORS = ["ENOSPC", "EIO"]


def ini_value(text, section, key):
    cur = None
    for line in (text or b"").decode("latin-1").splitlines():
        t = line.strip()
        if t.startswith("["):
            cur = t[1:].split("]")[0].strip().lower()
        elif cur == section.lower() and "=" in t and t.split("=")[0].strip().lower() == key.lower():
            return t.split("=", 1)[1].strip()
    return None


def settings_writes(prog, repeats):
    """Every dialog that writes CONTROL.INI, with each failing call (write, fsync, link,
    rename of the replacement) and ENOSPC or EIO, through the preloaded fault shim. A
    trial runs the editor twice from the same folder: with the fault lasting, every OK
    of the dialog must be answered by a box and leave the file byte for byte as it was;
    with one failure only, the first OK gives one box and the second stores every key.
    Protection without a password (PWProtected=1 and no hash) must never be in the file."""
    if not prog.faultshim:
        print("settings: no fault shim given")
        return False
    base = os.path.join(prog.work, "settings-base")
    prog.install(base)
    ini_rel = os.path.join("c", "WINDOWS", "CONTROL.INI")
    set_ini(os.path.join(base, ini_rel), SECTION, "PlayType", "1")
    set_ini(os.path.join(base, ini_rel), SECTION, "Background", "0")
    old = read(os.path.join(base, ini_rel))
    cases = [(d, c, e, r) for d in SETTINGS_DIALOGS for c in SETTINGS_CALLS
             for e in SETTINGS_ERRORS for r in range(repeats)]

    def env(call, error, count):
        return {"LD_PRELOAD": prog.faultshim, "FAULT_NAME": "CONTROL.INI",
                "FAULT_MARK": "[" + SECTION + "]", "FAULT_CALLS": call, "FAULT_ERRNO": error,
                "FAULT_COUNT": str(count), "ASAN_OPTIONS": "verify_asan_link_order=0"}

    def boxes(evs):
        return [e for e in evs if e.get("ev") == "msgbox"
                and "Can't write to control.ini" in e.get("text", "")]

    def unprotected(text):
        return (ini_value(text, SECTION, "PWProtected") not in (None, "0")
                and not ini_value(text, "ScreenSaver", "Password"))

    def trial(case):
        dialog, call, error, rep = case
        script, ok, out, want = SETTINGS_DIALOGS[dialog]
        d = os.path.join(prog.work, f"settings-{dialog}-{call}-{error}-{rep}")
        shutil.copytree(base, d)
        # The fault lasts: two OKs, two boxes, then Cancel everywhere.
        status1, _, evs = prog.run(d, AFTER_SPLASH + script + ok + OK + ok + OK +
                                   "key ESCAPE\nwait 300\n" * 4, "/c",
                                   env=env(call, error, -1), tag="lasting")
        lasting = read(os.path.join(d, ini_rel))
        r = {"boxes_lasting": len(boxes(evs)), "kept": lasting == old,
             "unprotected": unprotected(lasting), "status1": status1}
        # One failure: the second OK stores.
        status2, _, evs = prog.run(d, AFTER_SPLASH + script + ok + OK + ok + out, "/c",
                                   env=env(call, error, 1), tag="once")
        now = read(os.path.join(d, ini_rel))
        r["boxes_once"] = len(boxes(evs))
        r["stored"] = all(ini_value(now, SECTION, k) == v for k, v in want.items())
        if dialog == "password":
            r["stored"] = r["stored"] and bool(ini_value(now, "ScreenSaver", "Password"))
        r["unprotected"] = r["unprotected"] or unprotected(now)
        r["status2"] = status2
        for folder in (d, d + ".lasting", d + ".once"):
            shutil.rmtree(folder, ignore_errors=True)
        return case, r

    results = prog.parallel(trial, cases)
    full_ok = settings_on_a_full_disk(prog, base, ini_rel, unprotected, boxes)
    bad = []
    for dialog in SETTINGS_DIALOGS:
        rs = [r for c, r in results if c[0] == dialog]
        kept = sum(1 for r in rs if r["kept"])
        once = sum(1 for r in rs if r["boxes_once"] == 1)
        stored = sum(1 for r in rs if r["stored"] and r["status2"] == 0)
        unprot = sum(1 for r in rs if r["unprotected"])
        print(f"settings: {dialog}: {len(rs)} trials; failing OKs answered by a box: "
              f"{sum(r['boxes_lasting'] for r in rs)} of {2 * len(rs)}; file kept whole and "
              f"old: {kept}; one failure then stored at the next OK: {stored} (one box: {once});"
              f" protection without a password: {unprot}")
        bad += [(c, r) for c, r in results if c[0] == dialog and not (
            r["boxes_lasting"] >= 2 and r["kept"] and r["boxes_once"] == 1 and r["stored"]
            and r["status2"] == 0 and not r["unprotected"])]
    for c, r in bad[:8]:
        print(f"settings:   {c[0]} {c[1]} {c[2]}: {r}")
    return not bad and full_ok


def settings_on_a_full_disk(prog, base, ini_rel, unprotected, boxes):
    """The same dialogs on a real full file system: the data folder's C:\\WINDOWS (where
    CONTROL.INI lives) on a small tmpfs (root only), filled to the last byte. Every OK
    must be answered by a box and leave the file as it was; once the filler is removed,
    one OK stores every key."""
    if os.geteuid() != 0:
        print("settings: full disk: skipped (mounting a tmpfs needs root)")
        return True
    ok = True
    for dialog, (script, ok_key, out, want) in SETTINGS_DIALOGS.items():
        d = os.path.join(prog.work, f"settings-full-{dialog}")
        shutil.copytree(base, d)
        # The reel outside the full folder: the editor's OK saves it before its settings.
        set_ini(os.path.join(d, ini_rel), SECTION, "ReelPath", "C:\\REEL.LST")
        old = read(os.path.join(d, ini_rel))
        windows = os.path.join(d, "c", "WINDOWS")
        saved = windows + ".saved"
        os.rename(windows, saved)
        os.makedirs(windows)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", windows]).returncode:
            print("settings: full disk: skipped (no tmpfs mount)")
            return ok
        try:
            for name in os.listdir(saved):
                src = os.path.join(saved, name)
                (shutil.copytree if os.path.isdir(src) else shutil.copy2)(
                    src, os.path.join(windows, name))
            filler = os.path.join(windows, "FILLER")
            fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
            try:
                for size in (1 << 16, 512, 1):  # to the last byte
                    try:
                        while True:
                            os.write(fd, b"\0" * size)
                    except OSError:
                        pass
            finally:
                os.close(fd)
            status1, _, evs = prog.run(d, AFTER_SPLASH + script + ok_key + OK + ok_key + OK +
                                       "key ESCAPE\nwait 300\n" * 4, "/c", tag="full")
            lasting = read(os.path.join(d, ini_rel))
            n_full = len(boxes(evs))
            os.remove(filler)
            status2, _, evs = prog.run(d, AFTER_SPLASH + script + ok_key + out, "/c", tag="room")
            now = read(os.path.join(d, ini_rel))
        finally:
            subprocess.run(["umount", windows])
        stored = all(ini_value(now, SECTION, k) == v for k, v in want.items())
        if dialog == "password":
            stored = stored and bool(ini_value(now, "ScreenSaver", "Password"))
        good = (n_full >= 2 and lasting == old and not unprotected(lasting) and stored
                and not boxes(evs) and status2 == 0)
        print(f"settings: full disk, {dialog}: OKs answered by a box while full: {n_full} of 2; "
              f"file kept: {lasting == old}; every key stored at the first OK once there was "
              f"room: {stored}")
        ok = ok and good
        for folder in (d, d + ".full", d + ".room"):
            shutil.rmtree(folder, ignore_errors=True)
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--shim", required=True)
    ap.add_argument("--mkhash", required=True)
    ap.add_argument("--faultshim", default="", help="the fault shim (settings campaign)")
    ap.add_argument("--disc", default="", help="the sample disc folder (its clips are mutated too)")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--seed", type=int, default=20261220)
    ap.add_argument("--trials", type=int, default=200, help="kill trials per save")
    ap.add_argument("--entries", type=int, default=30000, help="entries of the saved reel")
    ap.add_argument("--clips", type=int, default=1000, help="mutated clips")
    ap.add_argument("--passwords", type=int, default=200, help="password trials")
    ap.add_argument("--copies", type=int, default=100,
                    help="trials of the copy-beside and delete-replaced campaigns")
    ap.add_argument("--copy-kills", type=int, default=40, help="kill trials of copy-kill")
    ap.add_argument("--copy-mb", type=int, default=42, help="size of copy-kill's clip (MB)")
    ap.add_argument("--settings-repeats", type=int, default=3,
                    help="trials of each dialog, failing call and error")
    ap.add_argument("--flip-runs", type=int, default=20, help="saver runs through a turning link")
    ap.add_argument("--only", nargs="*", default=[],
                    choices=["reel-kill", "setup-kill", "clips", "passwords", "copy-beside",
                             "delete-replaced", "copy-kill", "settings", "flip-link",
                             "part-kill", "big-folder"])
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder")
    ap.add_argument("--save-clips", default="", help="copy the clips that held the reel here")
    args = ap.parse_args()
    args.work = tempfile.mkdtemp(prefix="vantle-soak-")
    prog = Program(args)
    import kernel_campaigns as kc
    wanted = args.only or ["reel-kill", "setup-kill", "clips", "passwords", "copy-beside",
                           "delete-replaced", "copy-kill", "settings", "flip-link", "part-kill",
                           "big-folder"]
    failed = []
    try:
        for name in wanted:
            start = time.monotonic()
            ok = {"reel-kill": lambda: reel_kill(prog, args.trials, args.entries),
                  "setup-kill": lambda: setup_kill(prog, args.trials),
                  "clips": lambda: clips(prog, args.clips, 20, args.disc, args.save_clips),
                  "passwords": lambda: passwords(prog, args.passwords),
                  "copy-beside": lambda: copy_beside(prog, args.copies),
                  "delete-replaced": lambda: delete_replaced(prog, args.copies),
                  "copy-kill": lambda: copy_kill(prog, args.copy_kills, args.copy_mb),
                  "settings": lambda: settings_writes(prog, args.settings_repeats),
                  "flip-link": lambda: kc.flip_link(prog, args.flip_runs, 60),
                  "part-kill": lambda: kc.part_kill(prog, args.trials),
                  "big-folder": lambda: kc.big_folder(prog)}[name]()

            print(f"{name}: {'PASS' if ok else 'FAIL'} ({time.monotonic() - start:.0f} s)")
            sys.stdout.flush()
            if not ok:
                failed.append(name)
    finally:
        if args.keep:
            print(f"scratch folder kept: {args.work}")
        else:
            shutil.rmtree(args.work, ignore_errors=True)
    print("soak: " + ("every campaign passed" if not failed else "FAILED: " + ", ".join(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
