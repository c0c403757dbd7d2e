#!/usr/bin/env python3
"""Time and memory benchmark of the generator qn.

Builds qn in Release in its own build folder, generates closed test meshes
(a sphere as OBJ, a torus as STL, a cylinder of long thin side faces as OBJ)
unless model files are given, and runs qn on
every model at each "base_size" with SNOT off, SNOT on, and SNOT on with
upside-down building. Every run enables all 170 parts of the catalogue,
whatever the settings file holds. Each run is measured from outside: wall
time, and the peak resident memory that the operating system reports for the
process (wait4 rusage). The memory qn recommends on its "Approx. ...GB RAM
recommended" line is printed beside it with the ratio of the two. Beside each
run come the element count of the same settings with no part enabled (the
1 x 1 model) and the ratio of the two counts, and the estimate of qne for the
same model and settings divided by the measured wall time: the speed-up over
the time the design was expected to take.

    bench/qn_bench.py                      # generated sphere, torus and cylinder
    bench/qn_bench.py model.obj part.stl   # any OBJ or STL files
    bench/qn_bench.py --sizes 24 --modes on
    bench/qn_bench.py --connectivity --sizes 100 --shapes sphere torus
    bench/qn_bench.py --landscape --sizes 24 48 100 --modes off on
    bench/qn_bench.py --mosaic assets/examples/smiley.png --sizes 24 48
    bench/qn_bench.py --against ed1a4d0 --sizes 100 --modes updown
    bench/qn_bench.py --landscape --against ed1a4d0 --sizes 24 48 --modes off on
    bench/qn_bench.py --landscape --other-build --sizes 24

With --connectivity every model runs twice, hollowed both times: without
the connectivity stage and the cull, and with both (two repair iterations),
and the seconds of the two stages are printed beside the peaks of the two
runs. --trace adds, for that mode, the seconds of each step of the two
stages, taken under gdb from breakpoints at their entry and return.

With --mosaic PICTURE the settings of assets/examples/mosaic.json run with
PICTURE as their picture, once at each "base_size" (the mosaic turns SNOT
off itself, so --modes does not apply), in an empty asset folder; per run
the same figures as --landscape: wall time, peak, recommendation, their
ratio and the elements.

With --against REV the same runs are made with REV and with the working
tree, alternately, --rounds times (three at least): REV is exported with
git archive and built in Release in its own folder, build-bench-REV/. Per
run it prints the median wall and CPU time of each (user plus system, from
wait4), their ratios, the highest peak resident memory of each, the seconds
of the connectivity stage of each when the settings turn it on, and whether
the model files are byte-identical after their header line and the console
lines after the header and the date (progress lines, the file name and the
time elapsed aside) in every round. --set KEY=VALUE changes a setting of
every run (VALUE as JSON), e.g. --set brick=true --set tile=true. With
--landscape or --mosaic the rounds are those runs; REV and the working tree
take turns in the run's one asset folder, emptied of what the previous run
wrote.

With --other-build the working tree's qn is built once more, in Debug (-O0,
no sanitizers) in its own folder (the build folder's name with "-debug",
build-bench-debug/ by default), and every run is made again with it, after
the timed run and untimed: the plain runs and their 1 x 1 runs, the
--landscape and --mosaic runs, both --connectivity runs, the --against
rounds (once, after the working tree's last round). A "Debug" column says
per run whether its model files are byte-identical after their header line
and its console lines agree as --against compares them, with what differs
in the note; the script exits with status 1 when any run differs.

Only the Python standard library is used. Linux (wait4, ru_maxrss in KiB).
"""

import argparse
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
from collections import OrderedDict

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODES = {
    "off": (False, False),
    "on": (True, False),
    "updown": (True, True),
}
MODE_TEXT = {"off": "SNOT off", "on": "SNOT on", "updown": "SNOT+upside-down",
             "mosaic": "mosaic (no SNOT)"}  # the mosaic turns SNOT off itself
MOSAIC_SETTINGS = os.path.join(REPO, "assets", "examples", "mosaic.json")
PART_ROW = re.compile(r'^\s*\{"([^"]+)",\s*"')
RAM_LINE = re.compile(r"Approx\. (\d+(?:\.\d+)?)GB RAM recommended")
GB = 1e9  # the recommendation is computed in units of 10^9 bytes


# ---- meshes ------------------------------------------------------------------------


def sphere(radius=10.0, lat=48, lon=96):
    """Latitude-longitude sphere: single vertices at the poles, closed."""
    verts = [(0.0, radius, 0.0)]
    for i in range(1, lat):
        th = math.pi * i / lat
        for j in range(lon):
            ph = 2 * math.pi * j / lon
            verts.append((radius * math.sin(th) * math.cos(ph), radius * math.cos(th),
                          radius * math.sin(th) * math.sin(ph)))
    verts.append((0.0, -radius, 0.0))
    south = len(verts) - 1

    def ring(i, j):  # ring i = 1 .. lat - 1
        return 1 + (i - 1) * lon + (j % lon)

    tris = []
    for j in range(lon):
        tris.append((0, ring(1, j + 1), ring(1, j)))
        tris.append((south, ring(lat - 1, j), ring(lat - 1, j + 1)))
    for i in range(1, lat - 1):
        for j in range(lon):
            a, b = ring(i, j), ring(i, j + 1)
            c, d = ring(i + 1, j + 1), ring(i + 1, j)
            tris.append((a, b, c))
            tris.append((a, c, d))
    return verts, tris


def torus(ring_radius=10.0, tube_radius=4.0, nu=96, nv=48):
    """Torus about the vertical axis, closed."""
    verts = []
    for i in range(nu):
        u = 2 * math.pi * i / nu
        for j in range(nv):
            v = 2 * math.pi * j / nv
            r = ring_radius + tube_radius * math.cos(v)
            verts.append((r * math.cos(u), tube_radius * math.sin(v), r * math.sin(u)))

    def at(i, j):
        return (i % nu) * nv + (j % nv)

    tris = []
    for i in range(nu):
        for j in range(nv):
            a, b, c, d = at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)
            tris.append((a, b, c))
            tris.append((a, c, d))
    return verts, tris


def cylinder(diameter=20.0, height=100.0, segments=200):
    """Closed upright cylinder: the side as long thin quads split in two, each
    cap a triangle fan about its centre, 4 x segments triangles. Slivers like
    these are what CAD exports give; their pieces grow with the square of the
    height."""
    r = diameter / 2
    verts = []
    for y in (0.0, height):
        for j in range(segments):
            ph = 2 * math.pi * j / segments
            verts.append((r * math.cos(ph), y, r * math.sin(ph)))
    bottom, top = len(verts), len(verts) + 1
    verts += [(0.0, 0.0, 0.0), (0.0, height, 0.0)]

    tris = []
    for j in range(segments):
        k = (j + 1) % segments
        a, b, c, d = j, k, segments + k, segments + j  # bottom j, bottom k, top k, top j
        tris.append((a, c, b))
        tris.append((a, d, c))
        tris.append((bottom, a, b))
        tris.append((top, c, d))
    return verts, tris


def write_obj(path, verts, tris):
    with open(path, "w", newline="\n") as f:
        for x, y, z in verts:
            f.write(f"v {x:.9g} {y:.9g} {z:.9g}\n")
        for a, b, c in tris:
            f.write(f"f {a + 1} {b + 1} {c + 1}\n")


def write_stl(path, verts, tris):
    """Binary STL: 80-byte header, triangle count, 50 bytes per triangle."""
    with open(path, "wb") as f:
        f.write(b"qn benchmark mesh".ljust(80, b" "))
        f.write(struct.pack("<I", len(tris)))
        for a, b, c in tris:
            p, q, r = verts[a], verts[b], verts[c]
            u = [q[k] - p[k] for k in range(3)]
            v = [r[k] - p[k] for k in range(3)]
            n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
            length = math.sqrt(sum(x * x for x in n)) or 1.0
            f.write(struct.pack("<3f", *(x / length for x in n)))
            for w in (p, q, r):
                f.write(struct.pack("<3f", *w))
            f.write(b"\0\0")


GENERATED = {"sphere": (sphere, "sphere.obj", write_obj), "torus": (torus, "torus.stl", write_stl),
             "cylinder": (cylinder, "cylinder.obj", write_obj)}


def generated_models(folder, shapes):
    out = []
    for name in shapes:
        make, file_name, write = GENERATED[name]
        verts, tris = make()
        path = os.path.join(folder, file_name)
        write(path, verts, tris)
        out.append(path)
    return out


# ---- build and run ---------------------------------------------------------------


def all_parts():
    """The codes of every catalogue part, read from the compiled-in part list,
    so that the benchmark always enables exactly what the program can place."""
    path = os.path.join(REPO, "src", "catalogue", "part_lists.cpp")
    codes, inside = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "kPartList[]" in line:
                inside = True
            elif inside and line.startswith("};"):
                break
            elif inside:
                m = PART_ROW.match(line)
                if m:
                    codes.append(m.group(1))
    if len(codes) != 170:
        sys.exit(f"expected 170 parts in {path}, found {len(codes)}")
    return codes


# The compiler flags of each build kind, stated rather than left to CMake's
# defaults, so that the Debug build is surely unoptimised.
BUILD_KINDS = {
    "Release": ["-DCMAKE_BUILD_TYPE=Release"],
    "Debug": ["-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g"],
}


def cmake_build(src, build_dir, kind, targets, jobs, failed):
    """Configures src in build_dir as kind, without sanitizers and tests, and
    builds targets; exits with the text failed when a step fails."""
    steps = [["cmake", "-S", src, "-B", build_dir, *BUILD_KINDS[kind], "-DQN_SANITIZE=OFF", "-DQN_TESTS=OFF"],
             ["cmake", "--build", build_dir, "-j", str(jobs), "--target", *targets]]
    for step in steps:
        done = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.stdout.write(done.stdout)
            sys.exit(failed)
    for target in targets:
        b = os.path.join(build_dir, target)
        if not os.path.isfile(b):
            sys.exit(f"{target} was not built at {b}")
    return os.path.join(build_dir, targets[0])


def build(build_dir, jobs):
    print(f"Building qn and qne (Release) in {build_dir}", flush=True)
    return cmake_build(REPO, build_dir, "Release", ["qn", "qne"], jobs, "the build failed")


def build_debug(build_dir, jobs):
    """The working tree's qn once more, unoptimised: the build whose files
    --other-build compares with the Release build's."""
    print(f"Building qn (Debug, -O0) in {build_dir}", flush=True)
    return cmake_build(REPO, build_dir, "Debug", ["qn"], jobs, "the Debug build failed")


def qne_estimate(qne, s):
    """qne's estimate in seconds for the settings of a qn run, or None. qne
    prints "H:MM:SS,seconds"."""
    prefs = {
        "color": bool(s.get("color", True)),
        "SNOT": bool(s.get("snot", False)),
        "format": s["format"],
        "active": len(s.get("parts", [])),
        "dim": s["base_size"],
        "path": s["filepath"],
        "obj_scale": bool(s.get("obj_scale", False)),
        "obj_scale_factor": s.get("obj_scale_factor", 1.0),
    }
    done = subprocess.run([qne, json.dumps(prefs)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        return None
    try:
        return float(done.stdout.strip().rsplit(",", 1)[1])
    except (IndexError, ValueError):
        return None


def one_core():
    """The first processor the benchmark may run on: qn is pinned to it."""
    try:
        return {min(os.sched_getaffinity(0))}
    except (AttributeError, OSError):
        return None


def resident_bytes(pid):
    """Current resident memory of a running process, or None."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return None


class StageTrace(threading.Thread):
    """Watches a running qn: for every console line, the time it appeared
    and the resident memory then, so that time and memory can be put down to
    the stage that printed it."""

    def __init__(self, pid, out_path, start):
        super().__init__(daemon=True)
        self.pid, self.out_path, self.start_time = pid, out_path, start
        # (seconds, resident bytes when the line appeared, highest resident
        # bytes sampled until the next line, line)
        self.events = []
        self.highest = 0
        self.done = threading.Event()

    def run(self):
        seen = 0
        pending = ""
        while True:
            finished = self.done.is_set()
            rss = resident_bytes(self.pid)
            if rss:
                self.highest = max(self.highest, rss)
                if self.events:
                    self.events[-1][2] = max(self.events[-1][2], rss)
            try:
                with open(self.out_path, "rb") as f:
                    f.seek(seen)
                    chunk = f.read()
            except OSError:
                chunk = b""
            seen += len(chunk)
            pending += chunk.decode("utf-8", errors="replace")
            *lines, pending = pending.split("\n")
            now = time.monotonic() - self.start_time
            for line in lines:
                if line.strip():
                    at = rss or self.highest
                    self.events.append([now, at, at, line.strip()])
            if finished:
                return
            time.sleep(0.005)


def run_qn(binary, settings, workdir, pin, trace=False):
    out_path = os.path.join(workdir, "stdout.txt")
    err_path = os.path.join(workdir, "stderr.txt")

    def pin_child():
        if pin:
            os.sched_setaffinity(0, pin)

    watcher = None
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        start = time.monotonic()
        proc = subprocess.Popen([binary, json.dumps(settings)], cwd=REPO, stdout=out, stderr=err,
                                preexec_fn=pin_child)
        if trace:
            watcher = StageTrace(proc.pid, out_path, start)
            watcher.start()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if watcher:
            watcher.done.set()
            watcher.join()
    with open(out_path, encoding="utf-8", errors="replace") as f:
        stdout = f.read()
    with open(err_path, encoding="utf-8", errors="replace") as f:
        stderr = f.read()
    return {
        "status": proc.returncode,
        "wall": wall,
        "peak": usage.ru_maxrss * 1024,  # KiB on Linux
        "cpu": usage.ru_utime + usage.ru_stime,
        "stdout": stdout,
        "stderr": stderr,
        "events": watcher.events if watcher else [],
    }


def print_trace(events, wall):
    """One row per stage: the console line that opened it, the seconds until
    the next stage, the resident memory when it opened, the highest sampled
    while it ran and the memory when the next one opened. Progress lines of
    one stage are merged."""
    progress = re.compile(r"^(.*?)\d+(?:\.\d+)?%(.*)$")
    rows = []
    for k, (t, rss, high, line) in enumerate(events):
        t_next, rss_next = (events[k + 1][0], events[k + 1][1]) if k + 1 < len(events) else (wall, rss)
        m = progress.match(line)
        key = (m.group(1) + "%" + m.group(2)) if m else line
        if rows and rows[-1][0] == key:
            rows[-1][2] += t_next - t
            rows[-1][3] = max(rows[-1][3], high)
            rows[-1][4] = rss_next
        else:
            rows.append([key, rss, t_next - t, high, rss_next])
    print(f"      {'seconds':>7}  {'MB at':>7} {'highest':>7} {'after':>7}  stage opened by")
    for key, rss_at, seconds, high, rss_after in rows:
        if seconds < 0.05 and high - rss_at < 5e6:
            continue
        print(f"      {seconds:7.2f}  {rss_at / 1e6:7.1f} {high / 1e6:7.1f} {rss_after / 1e6:7.1f}  {key[:60]}")


# ---- connectivity and cull -----------------------------------------------------------

# What the connectivity stage prints: the chunk report and the repair lines.
CONNECTIVITY_LINE = re.compile(r"^(\d+ (separate chunks|chunk)|\d+% connected|\d+ parts disconnected|"
                               r"Improving connectivity|Improved connectivity by \d+%)$")

# Run inside gdb: notes the entry and return of the connectivity steps and,
# inside the repair, the first call of a placer at the broken cells and the
# first whole-grid pass, to split the repair into its breaking and its two
# re-merges. The placers' breakpoints are armed only inside the repair: the
# placers at single cells run once per cell and part there, the whole-grid
# ones about a thousand times in the merge before it. Breakpoints are changed
# only while the program is stopped, never from a breakpoint's own callback.
GDB_STEPS = r'''
import gdb, os, time

log = open(os.environ["QN_BENCH_STEPS"], "w")
STEPS = ("processConnectivity", "analyzeConnectivity", "reconnect", "cull")
MARKERS = {"cells": ("replaceNi", "replaceSi", "replaceTi"), "grids": ("replaceN", "replaceSlope", "replaceT")}
depth = dict.fromkeys(STEPS, 0)
actions = []


def note(event, name):
    log.write("%.6f %s %s\n" % (time.monotonic(), event, name))
    log.flush()


class Entry(gdb.Breakpoint):
    def __init__(self, name):
        super().__init__("qn::" + name, internal=True)
        self.name = name

    def stop(self):
        depth[self.name] += 1
        if depth[self.name] == 1:
            note("begin", self.name)
        actions.append(("watch return", self.name))
        return True


class Return(gdb.FinishBreakpoint):
    def __init__(self, name):
        super().__init__(gdb.newest_frame(), internal=True)
        self.name = name

    def left(self):
        depth[self.name] -= 1
        if depth[self.name] == 0:
            note("end", self.name)
            if self.name == "reconnect":
                actions.append(("disarm", "cells"))
                actions.append(("disarm", "grids"))
                return True
        return False

    def stop(self):
        return self.left()

    def out_of_scope(self):
        self.left()


class Marker(gdb.Breakpoint):
    def __init__(self, group, name):
        super().__init__("qn::" + name, internal=True)
        self.group = group
        self.enabled = False

    def stop(self):
        note("begin", self.group)
        actions.append(("disarm", self.group))
        return True


for name in STEPS:
    Entry(name)
markers = {g: [Marker(g, n) for n in names] for g, names in MARKERS.items()}
gdb.execute("run")
while gdb.selected_inferior().pid:
    while actions:
        what, name = actions.pop(0)
        if what == "watch return":
            Return(name)
            if name == "reconnect" and depth[name] == 1:
                for b in markers["cells"] + markers["grids"]:
                    b.enabled = True
        else:
            for b in markers[name]:
                b.enabled = False
    gdb.execute("continue")
'''

STEP_TEXT = OrderedDict([
    ("processConnectivity", "processConnectivity (links)"),
    ("analyzeConnectivity", "analyzeConnectivity (chunks)"),
    ("reconnect", "reconnect (repair)"),
    ("breaking", "  breaking loose parts and their neighbours"),
    ("cells", "  re-merge at the broken cells"),
    ("grids", "  re-merge of the whole grids"),
    ("cull", "cull"),
])


def stage_seconds(events, wall):
    """(connectivity seconds, cull seconds, highest resident bytes while they
    ran) from the console lines of a run, or None when no connectivity line
    was printed. The stage runs from its opening line to its last report
    line; the cull from there to the next line, its count of removed parts
    (or, when it removed nothing, whatever the run prints next)."""
    lines = [e[3] for e in events]
    if "Analyzing connectivity" not in lines:
        return None
    k = lines.index("Analyzing connectivity")
    last = k
    for j in range(k + 1, len(lines)):
        if lines[j].startswith("Removed ") or lines[j] == "FINISHED":
            break
        if CONNECTIVITY_LINE.match(lines[j]):
            last = j
    cull_end = events[last + 1][0] if last + 1 < len(events) else wall
    highest = max([e[2] for e in events[k:last + 1]] + ([events[last + 1][1]] if last + 1 < len(events) else []))
    return events[last][0] - events[k][0], cull_end - events[last][0], highest


def step_seconds(binary, settings, workdir, pin):
    """Seconds of each connectivity step of one run under gdb, or None:
    {step: [calls, seconds]} with the repair split into its parts."""
    if not shutil.which("gdb"):
        return None
    script = os.path.join(workdir, "steps.py")
    log = os.path.join(workdir, "steps.log")
    with open(script, "w", encoding="utf-8") as f:
        f.write(GDB_STEPS)

    def pin_child():
        if pin:
            os.sched_setaffinity(0, pin)

    with open(os.path.join(workdir, "gdb.txt"), "wb") as out:
        done = subprocess.run(["gdb", "-batch", "-nx", "-x", script, "--args", binary, json.dumps(settings)],
                              cwd=REPO, stdout=out, stderr=subprocess.STDOUT, preexec_fn=pin_child,
                              env=dict(os.environ, QN_BENCH_STEPS=log))
    if done.returncode != 0 or not os.path.isfile(log):
        return None
    steps = OrderedDict((k, [0, 0.0]) for k in STEP_TEXT)
    open_at, repair = {}, None
    with open(log, encoding="ascii") as f:
        for line in f:
            t, event, name = line.split()
            t = float(t)
            if name in ("cells", "grids"):
                if repair is not None:
                    repair.append((name, t))
                continue
            if event == "begin":
                open_at[name] = t
                if name == "reconnect":
                    repair = [("breaking", t)]
                continue
            steps[name][0] += 1
            steps[name][1] += t - open_at.pop(name, t)
            if name == "reconnect" and repair is not None:
                repair.append(("end", t))
                for (part, start), (_, stop) in zip(repair, repair[1:]):
                    steps[part][0] += 1
                    steps[part][1] += stop - start
                repair = None
    return steps if any(calls for calls, _ in steps.values()) else None


def print_steps(steps):
    print(f"      {'seconds':>7}  {'calls':>5}  step (under gdb)")
    for key, (calls, seconds) in steps.items():
        if calls:
            print(f"      {seconds:7.2f}  {calls:>5}  {STEP_TEXT[key]}")


def each_run(models, args, scratch, base, parts):
    """Every model at every size and mode: (model, size, mode, its scratch
    folder, its settings), the model file landing in the folder's "out"."""
    for model in models:
        for size in args.sizes:
            for mode in args.modes:
                snot, upside_down = MODES[mode]
                workdir = tempfile.mkdtemp(dir=scratch)
                asset_dir = os.path.join(workdir, "out") + os.sep
                os.mkdir(asset_dir)
                yield model, size, mode, workdir, settings_for(base, model, size, snot, upside_down, asset_dir,
                                                               args, parts)


def connectivity_runs(binary, args, pin, scratch, base, parts, models, other=None):
    """Every model twice, hollowed both times: without the connectivity stage
    and the cull, then with both. Prints the two walls and peaks, the seconds
    of the stage and of the cull from the second run's console lines, the
    highest resident memory while they ran, and the element counts; with
    other, whether the Debug build agreed on both runs."""
    header = (f"{'model':<16} {'size':>5} {'mode':<17} {'off: wall s':>11} {'peak MB':>8} "
              f"{'on: wall s':>11} {'peak MB':>8} {'peak +':>7} {'connect s':>10} {'cull s':>7} "
              f"{'MB during':>10} {'elem. off':>10} {'elem. on':>9} {'' if other is None else 'Debug '} note")
    print(header)
    print("-" * len(header), flush=True)
    failures = 0
    for model, size, mode, workdir, s in each_run(models, args, scratch, base, parts):
        s["hollow"] = True
        without_both = dict(s, connectivity=False, c_void=False)
        without = run_qn(binary, without_both, workdir, pin)
        with_both = fresh_settings(dict(s, connectivity=True, c_iterations=2, c_void=True), workdir, "with")
        r = run_qn(binary, with_both, workdir, pin, trace=True)
        _, elements_off, finished_off = result_fields(without["stdout"])
        _, elements_on, finished_on = result_fields(r["stdout"])
        stages = stage_seconds(r["events"], r["wall"])
        notes = []
        if without["status"] != 0 or not finished_off or r["status"] != 0 or not finished_on:
            failures += 1
            notes.append(f"FAILED (status {without['status']}, {r['status']})")
        growth = r["peak"] / without["peak"] - 1 if without["peak"] else None
        if stages and size == 100 and mode == "updown":
            notes.append("time target met" if stages[0] + stages[1] <= 15 else "time target MISSED")
            if growth is not None:
                notes.append("memory target met" if growth <= 0.10 else "memory target MISSED")
        conn_s, cull_s, during = (f"{stages[0]:.2f}", f"{stages[1]:.2f}", f"{stages[2] / 1e6:.1f}") \
            if stages else ("-", "-", "-")
        debug_notes = (other.compare(without, without_both, workdir, pin, what=" (without)") +
                       other.compare(r, with_both, workdir, pin, what=" (with)")) if other else []
        print(f"{os.path.basename(model):<16} {size:>5} {MODE_TEXT[mode]:<17} {without['wall']:>11.2f} "
              f"{without['peak'] / 1e6:>8.1f} {r['wall']:>11.2f} {r['peak'] / 1e6:>8.1f} "
              f"{f'{growth * 100:+.1f}%' if growth is not None else '-':>7} {conn_s:>10} {cull_s:>7} "
              f"{during:>10} {elements_off if elements_off is not None else '-':>10} "
              f"{elements_on if elements_on is not None else '-':>9} {debug_column(other, debug_notes)} "
              f"{', '.join(notes + debug_notes)}", flush=True)
        if args.trace:
            print_trace(r["events"], r["wall"])
            steps = step_seconds(binary, with_both, workdir, pin)
            if steps:
                print_steps(steps)
            else:
                print("      (no step times: gdb is missing or failed)")
        shutil.rmtree(workdir, ignore_errors=True)
    if pin:
        print(f"qn ran pinned to processor {min(pin)}.")
    return exit_status(failures, other)


def result_fields(stdout):
    """(recommended GB or None, element count or None, finished)."""
    m = RAM_LINE.search(stdout)
    recommended = float(m.group(1)) if m else None
    lines = stdout.split("\n")
    finished = "FINISHED" in lines
    elements = None
    if finished:
        tail = lines[lines.index("FINISHED") + 1:]
        if tail:
            parts = tail[0].split(" - ")
            if len(parts) >= 2 and parts[1].strip().isdigit():
                elements = int(parts[1])
    return recommended, elements, finished


def peak_ratio(peak, recommended):
    """Peak over the recommendation: (ratio or None, its text)."""
    if not recommended:
        return None, "-"
    ratio = peak / (recommended * GB)
    return ratio, f"{ratio:.4f}" + (f" 1/{1 / ratio:.0f}" if ratio > 0 else "")


# ---- against an earlier revision ----------------------------------------------------

# Console lines that depend on the clock: progress lines between a stage's
# "0.00%" and "100.00%" lines, told by the opening line's text, and those of
# the subdivision, which has no opening line and closes at "100.0%".
PROGRESS_LINE = re.compile(r"\d+(?:\.\d+)?%")
PROGRESS_WITHOUT_OPENING = {"Interpolated {} of geometry"}
PROGRESS_CLOSING = {"100.00%", "100.0%"}
STARTED_LINE = re.compile(r"^Started generation ")
FINAL_LINE = re.compile(r"^(.*) - (\d+ - .*?)\$Time elapsed: [^$]*$")
# The mosaic's last line ends in the picture's aspect ratio instead.
MOSAIC_FINAL_LINE = re.compile(r"^(.*) - (\d+ - [0-9.e+-]+)$")


def build_revision(rev, jobs):
    """Exports REV with git archive into build-bench-REV/src and builds qn in
    Release in build-bench-REV/build; returns the binary."""
    done = subprocess.run(["git", "-C", REPO, "rev-parse", "--verify", "--short", rev + "^{commit}"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.exit(f"{rev}: not a commit of this repository")
    short = done.stdout.strip()
    root = os.path.join(REPO, f"build-bench-{short}")
    src = os.path.join(root, "src")
    if not os.path.isfile(os.path.join(src, "CMakeLists.txt")):
        shutil.rmtree(src, ignore_errors=True)
        os.makedirs(src)
        archive = subprocess.Popen(["git", "-C", REPO, "archive", short], stdout=subprocess.PIPE)
        unpack = subprocess.run(["tar", "-x", "-C", src], stdin=archive.stdout)
        archive.stdout.close()
        if archive.wait() != 0 or unpack.returncode != 0:
            shutil.rmtree(src, ignore_errors=True)
            sys.exit(f"could not export {rev}")
    print(f"Building {short} (Release) in {root}", flush=True)
    binary = cmake_build(src, os.path.join(root, "build"), "Release", ["qn"], jobs, f"the build of {short} failed")
    return short, binary


def stable_console(stdout):
    """The console lines that must not change with the code's speed: after
    the header and the date, without progress lines, and the last line
    without the model file's name and the time elapsed."""
    lines = stdout.split("\n")
    k = next((j for j, line in enumerate(lines) if STARTED_LINE.match(line)), -1)
    out, stages = [], set(PROGRESS_WITHOUT_OPENING)
    for line in lines[k + 1:]:
        m = PROGRESS_LINE.search(line)
        if m:
            template = PROGRESS_LINE.sub("{}", line, count=1)
            if m.group(0) == "0.00%":
                stages.add(template)
            elif m.group(0) not in PROGRESS_CLOSING and template in stages:
                continue
        f = FINAL_LINE.match(line) or (MOSAIC_FINAL_LINE.match(line) if out and out[-1] == "FINISHED" else None)
        out.append(f.group(2) if f else line)
    return out


def model_bodies(folder, skip=()):
    """The files qn wrote into its asset folder, in name order, each without
    its header line (which holds the date). skip: the names that were there
    before the run."""
    bodies = []
    for name in sorted(set(os.listdir(folder)) - set(skip)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        bodies.append(data[data.find(b"\n") + 1:] if b"\n" in data else b"")
    return bodies


def outputs(r, folder, skip=()):
    """Notes on a run_qn result what must not change between builds: the
    bodies of the files it wrote into folder and its stable console lines."""
    r["files"] = model_bodies(folder, skip)
    r["console"] = stable_console(r["stdout"])
    return r


def differences(a, b):
    """How the outputs of two runs of the same settings differ: nothing when
    the model files are byte-identical after their header line and the
    stable console lines agree."""
    notes = []
    if a["files"] != b["files"] or not a["files"]:
        notes.append("model files differ" if a["files"] else "no model file")
    if a["console"] != b["console"]:
        notes.append("console lines differ")
    return notes


def fresh_settings(s, workdir, name):
    """s writing into an empty asset folder of its own, workdir/name/."""
    folder = os.path.join(workdir, name) + os.sep
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    return dict(s, ap=folder)


class OtherBuild:
    """The Debug build of --other-build. After a timed run of the Release
    build it runs the same settings, untimed, and compares what the two
    wrote and printed."""

    def __init__(self, binary):
        self.binary = binary
        self.runs = 0
        self.differing = 0

    def compare(self, r, s, workdir, pin, kept=(), what=""):
        """r: the Release build's result of settings s; kept: the names in
        its asset folder from before the run. The Debug build runs in the
        same folder once the files r wrote are noted and removed, since the
        console names the model file and the folders it reads from. Returns
        the notes on what differs, each starting with "Debug" and what."""
        folder = s["ap"]
        outputs(r, folder, kept)
        for name in set(os.listdir(folder)) - set(kept):
            os.remove(os.path.join(folder, name))
        d = outputs(run_qn(self.binary, s, workdir, pin), folder, kept)
        notes = differences(r, d)
        if d["status"] != 0:
            notes.insert(0, f"FAILED (status {d['status']})")
        self.runs += 1
        if notes:
            self.differing += 1
        return [f"Debug{what}: {n}" for n in notes]

    def summary(self):
        if self.differing:
            print(f"The Debug build ({self.binary}) wrote other files or printed other lines than the Release "
                  f"build in {self.differing} of {self.runs} runs.")
        else:
            print(f"The Debug build ({self.binary}) wrote the same files and printed the same lines as the "
                  f"Release build in {'its one run' if self.runs == 1 else f'all {self.runs} runs'}.")


def exit_status(failures, other):
    """1 when a run failed or, with other, the Debug build differed in any;
    prints the Debug build's summary first."""
    if other:
        other.summary()
    return 1 if failures or (other and other.differing) else 0


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def debug_column(other, notes):
    """The column of --other-build: whether the Debug build's run agreed."""
    return "" if other is None else f"{'NO' if notes else 'yes':>5} "


def clear_folder(folder, kept):
    """Removes from folder every file whose name is not in kept."""
    for name in set(os.listdir(folder)) - set(kept):
        os.remove(os.path.join(folder, name))


def against_runs(binary, rev, rev_binary, args, pin, each, other=None, same_folder=False):
    """REV and the working tree alternately on every run of each, args.rounds
    times; with other, the Debug build once after the rounds. Each run of
    REV or the working tree writes into an empty asset folder of its own,
    or, with same_folder, into the run's asset folder (which holds the data
    the run reads) once the previous run's files are removed."""
    header = (f"{'model':<14} {'size':>4} {'mode':<17} {'wall ' + rev:>13} {'now':>7} {'ratio':>6} "
              f"{'CPU ' + rev:>12} {'now':>7} {'ratio':>6} {'peak MB ' + rev:>16} {'now':>7} {'change':>7} "
              f"{'connect ' + rev:>16} {'now':>7} {'ratio':>6}  {'' if other is None else 'Debug '}identical")
    print(header)
    print("-" * len(header), flush=True)
    failures = 0
    for model, size, mode, workdir, s in each:
        s.update(args.overrides)
        connect = bool(s.get("connectivity"))
        kept = os.listdir(s["ap"]) if same_folder else ()
        runs = {"before": [], "now": []}
        identical, notes = True, []
        for _ in range(args.rounds):
            results = {}
            for which, b in (("before", rev_binary), ("now", binary)):
                if same_folder:
                    sw = s
                    clear_folder(s["ap"], kept)
                else:
                    sw = fresh_settings(s, workdir, which)
                r = run_qn(b, sw, workdir, pin, trace=connect)
                r["stages"] = stage_seconds(r["events"], r["wall"]) if connect else None
                outputs(r, sw["ap"], kept)
                runs[which].append(r)
                results[which] = r
                if r["status"] != 0:
                    failures += 1
                    notes.append(f"{which} FAILED (status {r['status']})")
            differ = differences(results["before"], results["now"])
            if differ:
                identical = False
                notes += differ
        if not identical:
            failures += 1
        # Against the working tree's last round, whose folder is still there.
        debug_notes = other.compare(runs["now"][-1], sw, workdir, pin, kept) if other else []
        wall = {k: median([r["wall"] for r in v]) for k, v in runs.items()}
        cpu = {k: median([r["cpu"] for r in v]) for k, v in runs.items()}
        peak = {k: max(r["peak"] for r in v) for k, v in runs.items()}
        conn = {k: (median([r["stages"][0] for r in v]) if all(r["stages"] for r in v) else None)
                for k, v in runs.items()}
        ratio = lambda x, y: f"{x / y:.2f}x" if x and y else "-"
        conn_text = [f"{conn[k]:.2f}" if conn[k] is not None else "-" for k in ("before", "now")]
        print(f"{os.path.basename(model):<14} {size:>4} {MODE_TEXT[mode]:<17} {wall['before']:>13.2f} "
              f"{wall['now']:>7.2f} {ratio(wall['before'], wall['now']):>6} {cpu['before']:>12.2f} "
              f"{cpu['now']:>7.2f} {ratio(cpu['before'], cpu['now']):>6} {peak['before'] / 1e6:>16.1f} "
              f"{peak['now'] / 1e6:>7.1f} {(peak['now'] / peak['before'] - 1) * 100:>+6.1f}% "
              f"{conn_text[0]:>16} {conn_text[1]:>7} {ratio(conn['before'], conn['now']):>6}  "
              f"{debug_column(other, debug_notes)}{'yes' if identical else 'NO'}"
              f"{'  ' + ', '.join(sorted(set(notes)) + debug_notes) if notes or debug_notes else ''}",
              flush=True)
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"Times are medians of {args.rounds} rounds, {rev} and the working tree alternately; "
          "peaks the highest of the rounds.")
    if pin:
        print(f"qn ran pinned to processor {min(pin)}.")
    return exit_status(failures, other)


def settings_for(base, model, size, snot, upside_down, asset_dir, args, parts):
    s = dict(base)
    fmt = "stl" if model.lower().endswith(".stl") else "obj"
    s.update({
        "filepath": os.path.abspath(model),
        "format": fmt,
        "base_size": size,
        "snot": snot,
        "upside_down": upside_down,
        "ap": asset_dir,
        "mosaic": False,
        "qnl": False,
        "hollow": args.hollow,
        "tile": args.tile,
        "instructions": False,
        "parts": list(parts),
    })
    if not args.color:
        s["color"] = False
        s["material"] = False
    return s


def landscape_each(args, scratch):
    """The landscape runs on the bundled sample (assets/landscape/): its data
    folder and generated terrain, copied into a scratch asset folder, at each
    "base_size", SNOT off and on: (model, size, mode, its scratch folder, its
    settings)."""
    sample = os.path.join(REPO, "assets", "landscape")
    with open(os.path.join(sample, "landscape.json"), encoding="utf-8") as f:
        base = json.load(f)
    for size in args.sizes:
        for mode in [m for m in args.modes if m != "updown"]:
            snot, _ = MODES[mode]
            workdir = tempfile.mkdtemp(dir=scratch)
            asset_dir = os.path.join(workdir, "out") + os.sep
            shutil.copytree(sample, asset_dir)
            yield "terrain.obj", size, mode, workdir, dict(
                base, ap=asset_dir, filepath=os.path.join(asset_dir, "terrain.obj"), base_size=size, snot=snot,
                instructions=False)


def mosaic_each(args, scratch):
    """The mosaic runs: the settings of assets/examples/mosaic.json with the
    picture args.mosaic, at each "base_size", in an empty scratch asset
    folder (where the mosaic writes its temporary model): (picture, size,
    "mosaic", its scratch folder, its settings)."""
    with open(MOSAIC_SETTINGS, encoding="utf-8") as f:
        base = json.load(f)
    for size in args.sizes:
        workdir = tempfile.mkdtemp(dir=scratch)
        asset_dir = os.path.join(workdir, "out") + os.sep
        os.mkdir(asset_dir)
        yield os.path.basename(args.mosaic), size, "mosaic", workdir, dict(
            base, ap=asset_dir, image=os.path.abspath(args.mosaic), base_size=size, instructions=False)


def sample_runs(binary, args, pin, each, label, other=None):
    """The landscape or mosaic runs of each. Prints wall time, peak memory,
    the recommendation and their ratio, and the elements; with other,
    whether the Debug build agreed."""
    header = (f"{label:<16} {'size':>5} {'mode':<17} {'wall s':>8} {'peak MB':>9} {'recom. GB':>9} "
              f"{'peak/recom.':>12} {'elements':>9} {'' if other is None else 'Debug '} note")
    print(header)
    print("-" * len(header), flush=True)
    failures = 0
    for model, size, mode, workdir, s in each:
        kept = os.listdir(s["ap"])
        r = run_qn(binary, s, workdir, pin, args.trace)
        recommended, elements, finished = result_fields(r["stdout"])
        ratio, ratio_text = peak_ratio(r["peak"], recommended)
        notes = []
        if r["status"] != 0 or not finished:
            failures += 1
            notes.append(f"FAILED (status {r['status']})")
        if s.get("qnl") and size == 100 and s["snot"] and ratio is not None:
            notes.append("memory target met" if ratio <= 1 / 8 else "memory target MISSED")
            notes.append("time target met" if r["wall"] <= 60 else "time target MISSED")
        debug_notes = other.compare(r, s, workdir, pin, kept) if other else []
        print(f"{model:<16} {size:>5} {MODE_TEXT[mode]:<17} {r['wall']:>8.2f} {r['peak'] / 1e6:>9.1f} "
              f"{'-' if recommended is None else f'{recommended:g}':>9} {ratio_text:>12} "
              f"{elements if elements is not None else '-':>9} {debug_column(other, debug_notes)} "
              f"{', '.join(notes + debug_notes)}", flush=True)
        if args.trace:
            print_trace(r["events"], r["wall"])
        shutil.rmtree(workdir, ignore_errors=True)
    return exit_status(failures, other)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("models", nargs="*", help="OBJ or STL files (default: a generated sphere, torus and cylinder)")
    ap.add_argument("--shapes", nargs="+", choices=list(GENERATED), default=list(GENERATED),
                    help="generated models to run when no model file is given")
    ap.add_argument("--sizes", nargs="+", type=int, default=[24, 48, 100], help="base_size values")
    ap.add_argument("--modes", nargs="+", choices=list(MODES), default=list(MODES),
                    help="off: SNOT off; on: SNOT on; updown: SNOT on with upside-down")
    ap.add_argument("--settings", default=os.path.join(REPO, "assets", "tst.json"),
                    help="settings file the runs start from (default: assets/tst.json)")
    ap.add_argument("--build-dir", default=os.path.join(REPO, "build-bench"), help="Release build folder")
    ap.add_argument("--no-build", action="store_true", help="use the qn already in the build folder")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="build jobs")
    ap.add_argument("--hollow", action="store_true", help="hollow the interior (wall and floor from the settings)")
    ap.add_argument("--tile", action="store_true", help="surface tiling: exposed studs covered by tiles")
    ap.add_argument("--color", action="store_true", help="keep colour and materials of the settings file")
    ap.add_argument("--all-cores", action="store_true", help="do not pin qn to one processor")
    ap.add_argument("--landscape", action="store_true",
                    help="landscape mode on the bundled sample (assets/landscape/) instead of the models")
    ap.add_argument("--mosaic", metavar="PICTURE",
                    help="the settings of assets/examples/mosaic.json with PICTURE, instead of the models")
    ap.add_argument("--connectivity", action="store_true",
                    help="each model hollowed, without and with the connectivity stage and the cull")
    ap.add_argument("--trace", action="store_true",
                    help="per run, the time and resident memory after each console line (stage costs)")
    ap.add_argument("--against", metavar="REV",
                    help="also build REV and run it and the working tree alternately; compare time, memory, output")
    ap.add_argument("--rounds", type=int, default=3, help="rounds of --against (at least 3)")
    ap.add_argument("--other-build", action="store_true",
                    help="also build qn in Debug (-O0) in BUILD_DIR-debug and run every run with it too; "
                         "compare model files and console lines")
    ap.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                    help="a setting of every run, VALUE as JSON (with --against)")
    args = ap.parse_args()
    args.overrides = {}
    for item in args.set:
        key, sep, value = item.partition("=")
        if not sep:
            sys.exit(f"--set {item}: expected KEY=VALUE")
        try:
            args.overrides[key] = json.loads(value)
        except ValueError:
            args.overrides[key] = value
    if args.rounds < 3:
        sys.exit("--rounds: at least 3")
    if args.landscape and args.mosaic:
        sys.exit("--landscape and --mosaic: one at a time")
    if args.mosaic and not os.path.isfile(args.mosaic):
        sys.exit(f"{args.mosaic}: no such file")

    for m in args.models:
        if not os.path.isfile(m):
            sys.exit(f"{m}: no such file")
        if not m.lower().endswith((".obj", ".stl")):
            sys.exit(f"{m}: not an OBJ or STL file")
    with open(args.settings, encoding="utf-8") as f:
        base = json.load(f)

    binary = os.path.join(args.build_dir, "qn") if args.no_build else build(args.build_dir, args.jobs)
    if args.against:
        rev, rev_binary = build_revision(args.against, args.jobs)
    other = None
    if args.other_build:
        debug_dir = args.build_dir.rstrip(os.sep) + "-debug"
        debug_binary = os.path.join(debug_dir, "qn")
        if args.no_build and not os.path.isfile(debug_binary):
            sys.exit(f"qn was not built at {debug_binary}")
        other = OtherBuild(debug_binary if args.no_build else build_debug(debug_dir, args.jobs))
    qne = os.path.join(os.path.dirname(binary), "qne")
    pin = None if args.all_cores else one_core()
    parts = all_parts()

    scratch = tempfile.mkdtemp(prefix="qn-bench-")
    if args.landscape or args.mosaic:
        each = landscape_each(args, scratch) if args.landscape else mosaic_each(args, scratch)
        try:
            if args.against:
                return against_runs(binary, rev, rev_binary, args, pin, each, other, same_folder=True)
            return sample_runs(binary, args, pin, each, "landscape" if args.landscape else "mosaic", other)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    try:
        models = args.models or generated_models(scratch, args.shapes)
        if args.against:
            return against_runs(binary, rev, rev_binary, args, pin, each_run(models, args, scratch, base, parts),
                                other)
        if args.connectivity:
            return connectivity_runs(binary, args, pin, scratch, base, parts, models, other)
        header = (f"{'model':<16} {'size':>5} {'mode':<17} {'wall s':>8} {'peak MB':>9} {'recom. GB':>9} "
                  f"{'peak/recom.':>12} {'elements':>9} {'1x1 elem.':>10} {'fewer':>7} {'qne s':>8} "
                  f"{'speed-up':>9} {'' if other is None else 'Debug '} note")
        print(header)
        print("-" * len(header), flush=True)
        failures = 0
        for model, size, mode, workdir, s in each_run(models, args, scratch, base, parts):
            r = run_qn(binary, s, workdir, pin, args.trace)
            recommended, elements, finished = result_fields(r["stdout"])
            # The same settings with no part enabled: every cell stays a
            # 1 x 1 plate or tile, the count the merge is measured against.
            plain_settings = fresh_settings(dict(s, parts=[]), workdir, "1x1")
            plain = run_qn(binary, plain_settings, workdir, pin)
            _, plain_elements, _ = result_fields(plain["stdout"])
            estimate = qne_estimate(qne, s)
            peak_mb = r["peak"] / 1e6
            rec_text = "-" if recommended is None else f"{recommended:g}"
            ratio, ratio_text = peak_ratio(r["peak"], recommended)
            fewer = plain_elements / elements if elements and plain_elements else None
            speedup = estimate / r["wall"] if estimate is not None and r["wall"] > 0 else None
            notes = []
            if r["status"] != 0 or not finished:
                failures += 1
                notes.append(f"FAILED (status {r['status']})")
            if size == 100 and mode == "updown" and ratio is not None:
                notes.append("memory target met" if ratio <= 1 / 8 else "memory target MISSED")
                notes.append("time target met" if r["wall"] <= 60 else "time target MISSED")
                if speedup is not None:
                    notes.append("speed-up target met" if speedup >= 50 else "speed-up target MISSED")
                if fewer is not None:
                    notes.append("element target met" if fewer >= 10 else "element target MISSED")
            debug_notes = (other.compare(r, s, workdir, pin) +
                           other.compare(plain, plain_settings, workdir, pin, what=" (1 x 1)")) if other else []
            print(f"{os.path.basename(model):<16} {size:>5} {MODE_TEXT[mode]:<17} {r['wall']:>8.2f} "
                  f"{peak_mb:>9.1f} {rec_text:>9} "
                  f"{ratio_text:>12} {elements if elements is not None else '-':>9} "
                  f"{plain_elements if plain_elements is not None else '-':>10} "
                  f"{f'{fewer:.1f}x' if fewer is not None else '-':>7} "
                  f"{f'{estimate:.0f}' if estimate is not None else '-':>8} "
                  f"{f'{speedup:.0f}x' if speedup is not None else '-':>9} {debug_column(other, debug_notes)} "
                  f"{', '.join(notes + debug_notes)}", flush=True)
            if r["status"] != 0:
                for line in r["stderr"].strip().split("\n")[-5:]:
                    print(f"    {line}")
            if args.trace:
                print_trace(r["events"], r["wall"])
            shutil.rmtree(workdir, ignore_errors=True)
        if pin:
            print(f"qn ran pinned to processor {min(pin)}.")
        return exit_status(failures, other)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
