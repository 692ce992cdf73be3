#!/usr/bin/env python3
"""Frames per second of the web edition in headless Chromium (WebGL on SwiftShader), at the
viewer's start view size: the start scene and the heaviest one (36 robots at the finest
circles), and the cluster-tool example layout. Each figure draws frames back to back for about two seconds and waits for the last
one; "core" is the share of the drawing core and the array gathering alone, nothing drawn;
"bytes" is what one frame hands to WebGL's buffers. With --frame-bench (a built
bench/frame_bench) the desktop window draws the same scenes in the same run, and the page's
frame rate is given as a share of the window's. With --browsers N each scene is measured in N
fresh browsers and the median is given: on a small virtual machine one browser can draw the same
frames a quarter slower than the next, and stays so while it runs.

    python3 bench/web_bench.py --build build/web --frame-bench build/test/bench/frame_bench --browsers 3
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import DevTools, Server, chromium_binary  # noqa: E402

SCENES = {
    "start": [],
    "heaviest": ["Chk_RBT_MultiDraw=1", "Tkb_Resolution=100", "Chk_DrawFill=1",
                 "Chk_DrawFrame=1", "Chk_DrawFloor=1"],
    # The cluster-tool example beside the page, as it opens.
    "cluster": ["layout=cluster.yaml"],
}

def measure(tools, seconds):
    """(frames per second drawn, frames per second of the core alone)."""
    tools.evaluate("kelvane.bench(3)")  # warm up
    frames = 4
    while True:
        ms = tools.evaluate("kelvane.bench({})".format(frames))
        if ms >= seconds * 1000 or frames >= 100000:
            break
        frames = max(frames * 2, int(frames * seconds * 1000 / max(ms, 1.0) * 1.1))
    # An older build, to compare with, cannot tell its bytes: -1.
    uploaded = tools.evaluate("kelvane.benchBytes ? kelvane.benchBytes() : -1")
    core = tools.evaluate("kelvane.benchCore({})".format(frames))
    return frames * 1000.0 / ms, frames * 1000.0 / max(core, 1e-3), frames, uploaded


def desktop_fps(frame_bench):
    """Frames per second of the desktop window for each scene, from bench/frame_bench."""
    cmd = [frame_bench,
           "--benchmark_filter=windowFrame/(start|heaviest)_scene|windowLayoutFrame"]
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + cmd
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=600).stdout
    out = re.sub(r"\x1b\[[0-9;]*m", "", out)  # its reporter colours the table
    found = re.findall(r"windowFrame/(\w+)_scene/real_time +([\d.]+) ms", out)
    found += [("cluster", ms) for ms in
              re.findall(r"windowLayoutFrame/real_time +([\d.]+) ms", out)]
    return {name: 1000.0 / float(ms) for name, ms in found}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                        "web"))
    parser.add_argument("--size", default="681x304")
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--frame-bench", help="bench/frame_bench, to compare with the window")
    parser.add_argument("--browsers", type=int, default=1,
                        help="fresh browsers to measure each scene in; the median is given")
    args = parser.parse_args()
    if not chromium_binary():
        sys.exit("chromium is not installed (scripts/setup.sh installs it)")
    width, height = (int(v) for v in args.size.lower().split("x"))
    server = Server(os.path.abspath(args.build))
    results = {}
    try:
        for name, settings in SCENES.items():
            runs = []
            for _ in range(max(args.browsers, 1)):
                tools = DevTools()
                try:
                    tools.open(server.url(settings, embed=1, w=width, h=height))
                    tools.wait_ready()
                    runs.append(measure(tools, args.seconds))
                finally:
                    tools.close()
            runs.sort()
            fps, core_fps, frames, uploaded = runs[len(runs) // 2]
            if len(runs) > 1:
                print("{:9s} frames/s in each browser: {}".format(
                    name, " ".join("{:.1f}".format(r[0]) for r in runs)))
            results[name] = {"fps": round(fps, 1), "core_fps": round(core_fps, 1),
                             "frames": frames, "bytes": int(uploaded)}
            print("{:9s} {:7.1f} frames/s drawn   {:8.1f} frames/s core only   {:11,d} bytes a "
                  "frame   ({} frames, {})".format(name, fps, core_fps, int(uploaded), frames,
                                                 args.size))
    finally:
        server.stop()
    if args.frame_bench:
        desktop = desktop_fps(args.frame_bench)
        for name, r in results.items():
            if desktop.get(name):
                r["desktop_fps"] = desktop[name]
                r["page_share"] = round(r["fps"] / desktop[name], 2)
                print("{:9s} desktop window {:7.1f} frames/s   page / window = {:.2f}"
                      .format(name, desktop[name], r["page_share"]))
    print(json.dumps(results))


if __name__ == "__main__":
    main()
