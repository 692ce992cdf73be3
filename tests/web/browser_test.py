#!/usr/bin/env python3
"""Browser tests of the web edition: the page in headless Chromium (WebGL on SwiftShader),
served from the web build directory by a server on 127.0.0.1 that the tests start and stop.

The view of each reference scene of the snapshot tool (tests/support/SnapshotScenes.h) is
compared with the tool's reference picture. Pictures of the page are kept in
BUILD/browser-test/ to look at.

    python3 tests/web/browser_test.py --build build/web
"""
import argparse
import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from browser import DevTools, Server, chromium_binary, run_chromium

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE_DIR = os.path.join(ROOT, "tests", "snapshot", "reference")
SCENES_HEADER = os.path.join(ROOT, "tests", "support", "SnapshotScenes.h")
REF_WIDTH, REF_HEIGHT = 340, 152  # the reference pictures' size

# The page and the snapshot tool rasterise differently (SwiftShader against Mesa): faces agree
# to a level or two, but pixels along an edge or a smooth line may fall one pixel apart. A
# pixel counts as different when no pixel of the other picture within one pixel of it comes
# within CHANNEL_TOLERANCE on every channel, looked at both ways so that something missing
# counts as much as something extra. The pictures match while
#  - no blob of touching different pixels exceeds MAX_BLOB pixels: a missing or moved part
#    (a wafer, a glyph, an arm) leaves one blob of 30 or more; the scattered differences of
#    edges leave blobs of a few pixels, the largest (15) a dark fringe that Mesa's wide smooth
#    lines leave beside the label's strokes;
#  - at most MAX_DIFFERENT_FRACTION of the pixels differ (the 36-robot grid, all edges, has
#    0.7%);
#  - the mean difference stays below MAX_MEAN_DIFFERENCE, which catches a slight shift of
#    colour or light everywhere.
CHANNEL_TOLERANCE = 16
MAX_BLOB = 20
MAX_DIFFERENT_FRACTION = 0.008
MAX_MEAN_DIFFERENCE = 2.0  # levels of 255, mean of the largest channel difference

# The examples' reference pictures, with the snapshot tool's settings (tests/snapshot).
LAYOUT_SCENES = [
    ("layout_cluster", ["layout=cluster.yaml", "TM.R1=1.0", "TM.wafer1=true", "TM.T=0",
                        "Chk_DrawText=0"]),
    ("layout_front_end", ["layout=front-end.yaml", "EFEM.X=0.4", "EFEM.T=180", "EFEM.R1=1",
                          "Chk_DrawText=0"]),
]

# A layout of two robots, written beside the page for the tests that need one.
TWO_ROBOTS = """title: Two robots
robots:
  - {name: A, model: dual-scara, at: [-0.4, 0]}
  - {name: B, model: single-scara, at: [0.4, 0], heading: 90}
stations:
  - {name: PM, kind: chamber, at: [-0.4, 0.45], facing: A, wafers: [1]}
"""

ARGS = None


# --------------------------------------------------------------------------------------------
# PNG files and pictures


def read_png(path):
    """Returns (width, height, rows) with rows of RGB bytes; 8-bit RGB or RGBA only."""
    with open(path, "rb") as f:
        return decode_png(f.read(), path)


def decode_png(data, path="the picture"):
    """read_png of the file's bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA without interlacing is read")
    bpp = 3 if color == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        prev = line
        if bpp == 4:
            line = bytearray(v for i, v in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def pixel(rows, x, y):
    r = rows[y]
    return r[3 * x], r[3 * x + 1], r[3 * x + 2]


def compare(a, b):
    """Compares two pictures (width, height, rows) as the tolerance above says."""
    (wa, ha, ra), (wb, hb, rb) = a, b
    if (wa, ha) != (wb, hb):
        return {"same_size": False}

    def close(p, q):
        return max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) <= CHANNEL_TOLERANCE

    def around(x, y):
        return ((nx, ny) for ny in range(max(0, y - 1), min(ha, y + 2))
                for nx in range(max(0, x - 1), min(wa, x + 2)))

    total, changed, largest, different = 0, 0, 0, set()
    for y in range(ha):
        for x in range(wa):
            p, q = pixel(ra, x, y), pixel(rb, x, y)
            m = max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2]))
            total += m
            changed += m > 0
            largest = max(largest, m)
            if m <= CHANNEL_TOLERANCE:
                continue
            for src, dst in ((ra, rb), (rb, ra)):
                s = pixel(src, x, y)
                if not any(close(s, pixel(dst, nx, ny)) for nx, ny in around(x, y)):
                    different.add((x, y))

    blob, seen = 0, set()
    for start in different:
        if start in seen:
            continue
        seen.add(start)
        stack, size = [start], 0
        while stack:
            size += 1
            for n in around(*stack.pop()):
                if n in different and n not in seen:
                    seen.add(n)
                    stack.append(n)
        blob = max(blob, size)
    return {"same_size": True, "pixels": wa * ha, "different": len(different), "blob": blob,
            "changed": changed, "largest": largest, "mean": total / (wa * ha)}


def matches(d):
    return (d["same_size"] and d["blob"] <= MAX_BLOB
            and d["different"] <= d["pixels"] * MAX_DIFFERENT_FRACTION
            and d["mean"] <= MAX_MEAN_DIFFERENCE)


def describe(d):
    if not d["same_size"]:
        return "the sizes differ"
    return ("{different} of {pixels} pixels differ by more than {tol} even one pixel aside, "
            "in blobs of up to {blob} ({changed} differ at all, by at most {largest}; mean "
            "difference {mean:.2f})".format(tol=CHANNEL_TOLERANCE, **d))


def snapshot_scenes():
    """The reference scenes as the snapshot tests list them: (name, [NAME=VALUE, ...])."""
    with open(SCENES_HEADER, encoding="utf-8") as f:
        text = f.read()
    scenes = [(m.group(1), re.findall(r'"([^"]*)"', m.group(2)))
              for m in re.finditer(r'\{"(\w+)",\s*\{([^{}]*)\}\}', text)]
    if not scenes:
        raise RuntimeError("no scenes found in " + SCENES_HEADER)
    return scenes


def screenshot(url, path, width=REF_WIDTH, height=REF_HEIGHT, *extra):
    if not chromium_binary():
        raise unittest.SkipTest("chromium is not installed (scripts/setup.sh installs it)")
    if os.path.exists(path):
        os.remove(path)
    out, err = run_chromium(url, width, height, "--screenshot=" + path, *extra)
    if not os.path.exists(path):
        raise AssertionError("no screenshot from chromium:\n" + err[-2000:])
    return out, err


# --------------------------------------------------------------------------------------------
# Tests


class WebEdition(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        for name in ("index.html", "kelvane.js", "kelvane.wasm"):
            if not os.path.exists(os.path.join(ARGS.build, name)):
                raise RuntimeError(name + " missing in " + ARGS.build +
                                   ": build it with scripts/build-web.sh")
        cls.out = os.path.join(ARGS.build, "browser-test")
        os.makedirs(cls.out, exist_ok=True)
        cls.server = Server(ARGS.build)

    @classmethod
    def tearDownClass(cls):
        if cls.server:
            cls.server.stop()

    def shot(self, name, settings=(), extra=()):
        path = os.path.join(self.out, name + ".png")
        _, err = screenshot(self.server.url(settings, embed=1), path, REF_WIDTH, REF_HEIGHT,
                            *extra)
        return read_png(path), err

    def assertMatchesReference(self, picture, scene):
        d = compare(picture, read_png(os.path.join(REFERENCE_DIR, scene + ".png")))
        self.assertTrue(matches(d), "{}: {}".format(scene, describe(d)))
        return d

    def test_reference_scenes_match_the_snapshot_tool(self):
        for name, settings in snapshot_scenes():
            with self.subTest(scene=name):
                picture, _ = self.shot(name, settings)
                d = self.assertMatchesReference(picture, name)
                print("  {}: {}".format(name, describe(d)), file=sys.stderr)

    def test_example_layouts_match_the_snapshot_tool(self):
        # The examples shipped beside the page, opened from the address as the tool draws
        # them from the same settings.
        for name, settings in LAYOUT_SCENES:
            with self.subTest(scene=name):
                picture, _ = self.shot(name, settings)
                d = self.assertMatchesReference(picture, name)
                print("  {}: {}".format(name, describe(d)), file=sys.stderr)

    def test_the_tolerance_sees_a_missing_or_moved_part(self):
        # The snapshot tool's own tolerance cases: each would pass as its reference if the
        # comparison were blind to it.
        cases = [
            ("arms_wafers", ["Tkb_RBT_R1Axis=100", "Chk_RBT_R2_Wafer=1", "Tkb_RBT_R2Axis=100"],
             "no-wafers-on-arm-1"),
            # A tenth less, two pixels at this size, is within the one-pixel allowance.
            ("arms_wafers", ["Tkb_RBT_R1Axis=70", "Chk_RBT_R1_Wafer=1", "Chk_RBT_R2_Wafer=1",
                             "Tkb_RBT_R2Axis=100"], "arm-1-less-out"),
            ("start_row", ["Tkb_Text_X=5"], "label-moved"),
            ("start_row", ["Chk_DrawFrame=0"], "no-frame-lines"),
            ("label_y", ["Cmb_TextDir=Y", "Tkb_Z_Angle=-600", "Edt_TextData=Kelvane 0.8"],
             "one-other-glyph"),
            ("label_locked", ["Chk_TextDir_Lock=1", "Tkb_Z_Angle=450"], "larger-label"),
            ("start_row", ["Tkb_Light1_Diff=60"], "dimmer-light"),
        ]
        for reference, settings, what in cases:
            with self.subTest(change=what):
                picture, _ = self.shot("changed-" + what, settings)
                d = compare(picture, read_png(os.path.join(REFERENCE_DIR, reference + ".png")))
                self.assertFalse(matches(d), "{} passed as {}: {}".format(what, reference,
                                                                          describe(d)))
                print("  {}: {}".format(what, describe(d)), file=sys.stderr)

    def test_a_bad_pair_is_ignored_with_a_message(self):
        picture, err = self.shot("bad-pair", ["Tkb_No_Such=3", "Tkb_X_Angle=ten",
                                              "Cmb_TextDir=Y", "Tkb_Z_Angle=-600",
                                              "Edt_TextData=Kelvane 0.0"],
                                 ["--enable-logging=stderr", "--log-level=0"])
        self.assertMatchesReference(picture, "label_y")
        for pair in ("Tkb_No_Such=3", "Tkb_X_Angle=ten"):
            self.assertRegex(err, "ignored " + pair + ": ")

    def test_the_view_follows_the_page_size(self):
        # Without w and h the canvas fills the window, whatever its size.
        path = os.path.join(self.out, "page-size.png")
        screenshot(self.server.url(embed=1), path, 500, 300)
        w, h, rows = read_png(path)
        self.assertEqual((w, h), (500, 300))
        # The floor reaches the bottom corners: the view was drawn for the whole page.
        for x, y in [(2, 297), (497, 297)]:
            self.assertNotEqual(pixel(rows, x, y), (0, 0, 0), (x, y))


class BrowserSession(unittest.TestCase):
    """One Chromium over DevTools for a class of tests, a page at a time, of SIZE pixels."""
    SIZE = (1000, 800)

    @classmethod
    def setUpClass(cls):
        if not chromium_binary():
            raise unittest.SkipTest("chromium is not installed (scripts/setup.sh installs it)")
        cls.out = os.path.join(ARGS.build, "browser-test")
        os.makedirs(cls.out, exist_ok=True)
        cls.server = Server(ARGS.build)
        cls.tools = DevTools(*cls.SIZE)

    @classmethod
    def tearDownClass(cls):
        cls.tools.close()
        cls.server.stop()

    def tearDown(self):
        self.tools.close_page()

    def js(self, expression):
        return self.tools.evaluate(expression)


class PageInTheBrowser(BrowserSession):
    """The page with its panel, driven as a user drives it: HTML controls, synthesised mouse
    events (DevTools Input.dispatchMouseEvent), the robot test's button and the address. The
    view has the reference size (w, h) so that its pictures compare with the references."""

    def open(self, settings=(), url=None):
        self.tools.open(url or self.server.url(settings, w=REF_WIDTH, h=REF_HEIGHT))
        self.tools.wait_ready()
        self.history = self.js("history.length")

    def view(self, name=None):
        """The canvas's picture, kept as BUILD/browser-test/page-NAME.png when named."""
        url = self.js("document.getElementById('view').toDataURL('image/png')")
        data = base64.b64decode(url.split(",", 1)[1])
        if name:
            with open(os.path.join(self.out, "page-" + name + ".png"), "wb") as f:
                f.write(data)
        return decode_png(data)

    def readout(self, bar):
        return self.js("document.getElementById('Lbl_{}').textContent".format(bar))

    def control(self, name, prop="value"):
        return self.js("document.getElementById({!r}).{}".format(name, prop))

    def enter(self, name, value, event="input"):
        """Sets an HTML control's value as the user would, and lets it report the change."""
        self.js("(() => {{ const e = document.getElementById({!r}); e.value = {!r}; "
                "e.dispatchEvent(new Event({!r})); }})()".format(name, str(value), event))

    def click(self, name):
        self.js("document.getElementById({!r}).click()".format(name))

    def address_has(self, name, value, timeout=5):
        return self.tools.wait_for("new URLSearchParams(location.search).getAll({!r})"
                                   ".includes({!r})".format(name, str(value)), timeout)

    def assertNoHistoryFlood(self):
        self.assertEqual(self.js("history.length"), self.history)

    def test_a_control_change_redraws_and_updates_the_address(self):
        self.open()
        start = self.view()
        self.assertEqual(self.readout("X_Angle"), "15.0")
        self.enter("Tkb_X_Angle", 300)
        self.assertEqual(self.readout("X_Angle"), "30.0")
        tilted = self.view("x-angle")
        self.assertFalse(matches(compare(start, tilted)), "the view did not change")
        self.assertTrue(self.address_has("Tkb_X_Angle", 300), self.js("location.href"))

        # A light's bar draws at once, so that the address matches the picture.
        self.enter("Tkb_Light1_Diff", 20)
        self.assertEqual(self.readout("Light1_Diff"), "0.20")
        self.assertNotEqual(self.view(), tilted)
        self.assertTrue(self.address_has("Tkb_Light1_Diff", 20))
        tilted = self.view()

        # A box draws and follows the window's enabling rules.
        self.click("Chk_Light1")
        self.assertTrue(self.control("Tkb_Light1_Pos_X", "disabled"))
        self.assertFalse(self.control("Tkb_Light2_Pos_X", "disabled"))
        self.assertNotEqual(self.view(), tilted)
        self.click("Chk_TextDir_Lock")
        self.assertTrue(self.control("Cmb_TextDir", "disabled"))
        self.assertTrue(self.address_has("Chk_Light1", 0))
        self.assertTrue(self.address_has("Chk_TextDir_Lock", 1))
        self.assertNoHistoryFlood()

    def test_a_drag_turns_the_view(self):
        self.open()
        start = self.view()
        t = self.tools
        t.mouse("mousePressed", 170, 76, "left", 1)
        for i in range(1, 5):
            t.mouse("mouseMoved", 170 + 10 * i, 76 + 5 * i, "left", 1)
        t.mouse("mouseReleased", 210, 96, "left", 0)
        # 3 steps a pixel: right turns, down tilts.
        self.assertEqual((self.readout("X_Angle"), self.readout("Z_Angle")), ("21.0", "-18.0"))
        self.assertFalse(matches(compare(start, self.view("dragged"))), "the view did not turn")
        t.mouse("mouseMoved", 300, 140)  # no button: nothing moves
        self.assertEqual(self.readout("Z_Angle"), "-18.0")
        self.assertTrue(self.address_has("Tkb_Z_Angle", -180))

        # Right button: zoom, without the browser's menu; Shift at the press shifts in depth.
        self.js("window.menus = []; window.addEventListener('contextmenu', "
                "(e) => menus.push(e.defaultPrevented))")
        t.mouse("mousePressed", 170, 76, "right", 2)
        t.mouse("mouseMoved", 180, 76, "right", 2)
        t.mouse("mouseReleased", 180, 76, "right", 0)
        self.assertEqual(self.readout("Zoom"), "-1.50")
        self.assertNotIn(False, self.js("window.menus"))
        t.mouse("mousePressed", 170, 76, "right", 2, modifiers=8)
        t.mouse("mouseMoved", 170, 66, "right", 2, modifiers=8)
        t.mouse("mouseReleased", 170, 66, "right", 0, modifiers=8)
        self.assertEqual(self.readout("Y_Shift"), "0.30")
        self.assertEqual(self.readout("Zoom"), "-1.50")

        # The wheel: forward comes closer, back goes away again.
        t.mouse("mouseWheel", 170, 76, deltaX=0, deltaY=-120)
        closer = float(self.readout("Zoom"))
        self.assertGreater(closer, -1.5)
        t.mouse("mouseWheel", 170, 76, deltaX=0, deltaY=120)
        self.assertEqual(self.readout("Zoom"), "-1.50")
        # A touchpad's small scrolls add up to what one large scroll does.
        for _ in range(40):
            t.mouse("mouseWheel", 170, 76, deltaX=0, deltaY=-3)
        self.assertEqual(float(self.readout("Zoom")), closer)
        self.assertNoHistoryFlood()
        # A screen reader reads a bar as its readout shows it.
        self.assertEqual(self.control("Tkb_Zoom", "getAttribute('aria-valuetext')"),
                         self.readout("Zoom"))
        self.assertEqual(self.control("Tkb_Light1_Diff", "getAttribute('aria-valuetext')"),
                         "0.80")

    def test_the_robot_test_runs(self):
        self.open()
        self.click("Btn_RBT_Test")
        self.assertEqual(self.control("Btn_RBT_Test", "textContent"), "RBT Test Stop")
        self.assertTrue(self.tools.wait_for(
            "document.getElementById('Lbl_RBT_R1Axis').textContent !== '0.00'", 5))
        first = self.view("robot-test-1")
        time.sleep(0.3)
        self.assertNotEqual(self.view("robot-test-2"), first, "no frame came")
        self.assertNotEqual(self.control("Tkb_RBT_R1Axis"), "0")
        self.assertTrue(self.tools.wait_for(
            "new URLSearchParams(location.search).has('Tkb_Z_Angle')", 5))  # Rotate

        self.click("Btn_RBT_Test")
        self.assertEqual(self.control("Btn_RBT_Test", "textContent"), "RBT Test Start")
        stopped = [self.readout(b) for b in ("RBT_R1Axis", "RBT_ZAxis", "Z_Angle")]
        stopped_view = self.view()
        time.sleep(0.3)
        self.assertEqual([self.readout(b) for b in ("RBT_R1Axis", "RBT_ZAxis", "Z_Angle")],
                         stopped)
        self.assertEqual(self.view(), stopped_view)
        self.assertNoHistoryFlood()

    def test_a_link_restores_a_view(self):
        scenes = dict(snapshot_scenes())
        for name in ("frames_unlit", "label_y", "arms_wafers"):
            with self.subTest(scene=name):
                self.open(scenes[name])
                for pair in scenes[name]:
                    control, value = pair.split("=", 1)
                    if control.startswith("Chk_"):
                        self.assertEqual(self.control(control, "checked"), value == "1", pair)
                    else:
                        self.assertEqual(self.control(control).lower(), value.lower(), pair)
                self.assertMatchesReference(self.view("link-" + name), name)
                self.tools.close_page()

        # A view made with the controls opens again from its address, after each kind of
        # change: a bar, a box, a list, the text, a colour, a light's bar, a drag, the wheel.
        self.open()
        changes = [
            lambda: self.enter("Tkb_RBT_R1Axis", 70),
            lambda: self.click("Chk_RBT_R2_Wafer"),
            lambda: self.enter("Cmb_TextDir", "Z", "change"),
            lambda: self.enter("Edt_TextData", "Link+Test #1"),
            lambda: self.enter("Shp_Color_Back", "#102030"),
            lambda: self.enter("Tkb_Light1_Pos_X", 150),
            lambda: self.enter("Tkb_Light2_Diff", 90),
            lambda: self.drag(170, 76, 190, 86),
            lambda: self.tools.mouse("mouseWheel", 170, 76, deltaX=0, deltaY=-120),
        ]
        sent = []
        for i, change in enumerate(changes):
            change()
            self.js("new Promise((r) => setTimeout(r, 400))")  # the address is written
            sent.append((self.view("link-made-{}".format(i)), self.js("location.href")))
        self.assertTrue(self.address_has("Shp_Color_Back", "#102030"))
        self.tools.close_page()
        for i, (made, link) in enumerate(sent):
            with self.subTest(change=i):
                self.open(url=link)
                d = compare(made, self.view("link-reopened-{}".format(i)))
                self.assertTrue(matches(d), describe(d))
                self.tools.close_page()
        # The other form of a colour still reads.
        self.open(["Shp_Color_Back=0x302010"])
        self.assertEqual(self.control("Shp_Color_Back"), "#102030")

    # In the orthographic projection upright edges stay upright, so an edge that runs within a
    # 32nd of a pixel of a column of pixel centres takes or leaves that whole column, 20 to 50
    # pixels. SwiftShader places corners to a 16th of a pixel, llvmpipe to a 256th: without
    # care the page and the tool part there (a round part's outline, or the soft edge of a
    # line's quad, which writes depth and hides the frame line behind it).
    def test_orthographic_frame_lines_match_the_tool_at_every_zoom(self):
        tool = ARGS.snapshot_tool
        if not tool or not os.access(tool, os.X_OK):
            self.skipTest("no snapshot tool to draw the references (--snapshot-tool)")
        settings = ["Chk_Ortho=1", "Shp_Color_Frame=#FFFFFF"]
        self.open(settings)
        failed, worst = [], (0, None)
        with tempfile.TemporaryDirectory(prefix="kelvane-ortho-") as refs:
            for zoom in range(10, 501, 10):
                reference = os.path.join(refs, "{}.png".format(zoom))
                subprocess.run([tool, "-q", "--size", "{}x{}".format(REF_WIDTH, REF_HEIGHT),
                                "-o", reference, *settings, "Tkb_Zoom={}".format(zoom)],
                               check=True, timeout=60)
                self.enter("Tkb_Zoom", zoom)
                d = compare(self.view(), read_png(reference))
                worst = max(worst, (d["blob"], zoom))
                if not matches(d):
                    self.view("ortho-{}".format(zoom))
                    shutil.copy(reference,
                                os.path.join(self.out, "tool-ortho-{}.png".format(zoom)))
                    failed.append("zoom {}: {}".format(zoom, describe(d)))
        print("  largest blob {} at zoom {}".format(*worst), file=sys.stderr)
        self.assertEqual(failed, [])

    def drag(self, x0, y0, x1, y1, button="left", buttons=1):
        t = self.tools
        t.mouse("mousePressed", x0, y0, button, buttons)
        t.mouse("mouseMoved", x1, y1, button, buttons)
        t.mouse("mouseReleased", x1, y1, button, 0)

    def test_tab_follows_the_panel_as_it_reads(self):
        self.open()
        self.js("document.activeElement.blur()")
        stops = []
        for _ in range(8):
            self.tools.key("Tab", "Tab", 9)
            stops.append(self.js("document.activeElement.id"))
        self.assertEqual(stops[:6], ["Btn_RBT_Test", "Chk_RBT_Test_Rotate", "Chk_DrawFill",
                                     "Chk_DrawFrame", "Shp_Color_Frame", "Shp_Color_Back"])
        self.assertEqual(stops[6], "Chk_ShowDetail")
        # Unfolded, the groups follow, each as it reads: View Setting's first row first.
        self.click("Chk_ShowDetail")
        self.js("document.getElementById('Chk_ShowDetail').focus()")
        self.tools.key("Tab", "Tab", 9)
        self.assertEqual(self.js("document.activeElement.id"), "Tkb_X_Angle")

    def test_a_bad_pair_is_ignored_with_a_console_message(self):
        self.open(["Tkb_X_Angle=ten", "Tkb_No_Such=3", "Chk_Light1=0", "Edt_TextData=ok"])
        console = "\n".join(self.tools.console)
        self.assertIn("ignored Tkb_X_Angle=ten: malformed value", console)
        self.assertIn("ignored Tkb_No_Such=3: ", console)
        self.assertEqual(self.readout("X_Angle"), "15.0")
        self.assertFalse(self.control("Chk_Light1", "checked"))
        self.assertEqual(self.control("Edt_TextData"), "ok")
        # The next change writes the address from the controls: the bad pairs are gone.
        self.enter("Tkb_X_Angle", 100)
        self.assertTrue(self.address_has("Tkb_X_Angle", 100))
        self.assertTrue(self.address_has("Chk_Light1", 0))
        self.assertNotIn("No_Such", self.js("location.search"))

    def test_bad_pairs_are_summed_up_and_control_characters_reported(self):
        pairs = ["Tkb_X_Angle=bad{}".format(i) for i in range(2000)]
        self.open(url=self.server.url(pairs, w=REF_WIDTH, h=REF_HEIGHT) +
                  "&Edt_TextData=a%00b&Tkb_Nope=1")
        console = self.tools.console
        ignored = [line for line in console if line.startswith("ignored ")]
        self.assertLessEqual(len(ignored), 6, console[:10])
        self.assertIn("ignored 1997 more bad pairs of the address", console)
        self.assertIn("ignored Edt_TextData=a\\u0000b: a control character in the value", console)
        self.assertEqual(self.control("Edt_TextData"), "Robot Test")  # unchanged
        # The unknown name's message lists the valid names on its line.
        self.assertFalse(self.js("kelvane.set('Tkb_Nope=1')"))
        self.assertTrue(any("Tkb_X_Angle, " in line and "Edt_TextData" in line
                            for line in self.tools.console))

    def test_share_save_and_reset(self):
        self.open()
        start = self.view()
        t = self.tools
        view_bars = ("X_Angle", "Z_Angle", "Zoom", "Y_Shift")
        start_readouts = [self.readout(b) for b in view_bars]
        self.drag(170, 76, 200, 96)
        self.drag(170, 76, 180, 66, "right", 2)
        self.assertNotEqual([self.readout(b) for b in view_bars], start_readouts)
        self.click_tool("Reset view")
        self.assertEqual([self.readout(b) for b in view_bars], start_readouts)
        d = compare(start, self.view())
        self.assertTrue(matches(d), describe(d))

        # Save image: a PNG of the view at its size.
        self.js("window.saved = null; HTMLAnchorElement.prototype.click = function () {"
                " window.saved = [this.download, this.href]; }")
        self.click_tool("Save image")
        self.assertTrue(t.wait_for("window.saved !== null", 5))
        self.assertEqual(self.js("window.saved[0]"), "kelvane-view.png")
        data = self.js("fetch(window.saved[1]).then((r) => r.arrayBuffer())"
                       ".then((b) => btoa(String.fromCharCode(...new Uint8Array(b))))")
        w, h, _ = decode_png(base64.b64decode(data))
        self.assertEqual((w, h), (REF_WIDTH, REF_HEIGHT))

        # Copy link: the address with the change just made, not the one a moment before.
        self.js("window.copied = null; Object.defineProperty(navigator, 'clipboard', {value: "
                "{writeText: async (text) => { window.copied = text; }}})")
        self.enter("Tkb_X_Angle", 250)
        self.click_tool("Copy link")
        self.assertTrue(t.wait_for("window.copied !== null", 5))
        self.assertIn("Tkb_X_Angle=250", self.js("window.copied"))

        # The page's icon and the link preview's tags.
        self.assertEqual(self.js("fetch(document.querySelector('link[rel=icon]').href)"
                                 ".then((r) => r.status)"), 200)
        self.assertEqual(self.js("document.querySelector('meta[property=\"og:title\"]')"
                                 ".content"), "Kelvane viewer")
        self.assertTrue(self.js("document.querySelector('meta[name=description]').content"))

    def test_an_embedded_view_links_to_the_full_page(self):
        self.tools.open(self.server.url(["Tkb_X_Angle=300"], embed=1, w=200, h=100))
        self.tools.wait_ready()
        self.js("window.opened = null; window.open = (url) => { window.opened = url; }")
        self.click_tool("Open the full page")
        opened = self.js("window.opened")
        self.assertIn("Tkb_X_Angle=300", opened)
        for key in ("embed", "w=", "h="):
            self.assertNotIn(key, opened)

    def click_tool(self, label):
        """Clicks the button over the view that shows or is named `label`."""
        self.js("[...document.querySelectorAll('#tools button')].find((b) => b.textContent === "
                "{0} || b.getAttribute('aria-label') === {0}).click()".format(json.dumps(label)))

    def test_a_lost_context_comes_back_with_the_same_view(self):
        self.open(["Tkb_X_Angle=300", "Chk_RBT_MultiDraw=1"])
        self.assertTrue(self.js("document.getElementById('message').hidden"))  # loaded
        before, z = self.view(), self.control("Tkb_Z_Angle")
        self.js("window.loser = document.getElementById('view').getContext('webgl')"
                ".getExtension('WEBGL_lose_context'); loser.loseContext()")
        self.assertTrue(self.tools.wait_for("!document.getElementById('message').hidden", 5))
        self.assertIn("lost", self.js("document.getElementById('message').textContent"))
        self.enter("Tkb_Z_Angle", 100)  # a change while it is lost
        self.js("loser.restoreContext()")
        self.assertTrue(self.tools.wait_for("document.getElementById('message').hidden", 10))
        after = self.view("restored")
        self.assertFalse(matches(compare(before, after)), "the change made while lost is missing")
        self.enter("Tkb_Z_Angle", z)
        d = compare(before, self.view())
        self.assertTrue(matches(d), describe(d))

    def test_a_page_that_cannot_start_says_what_to_do(self):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(os.path.join(ARGS.build, "index.html"), folder)
            shutil.copy(os.path.join(ARGS.build, "kelvane.js"), folder)  # no kelvane.wasm
            server = Server(folder)
            try:
                self.tools.open(server.url())
                self.assertTrue(self.tools.wait_for(
                    "document.getElementById('message').textContent.includes('kelvane.wasm')",
                    20))
                self.tools.close_page()
            finally:
                server.stop()
            self.tools.open("file://" + os.path.join(folder, "index.html"))
            self.assertTrue(self.tools.wait_for(
                "document.getElementById('message').textContent.includes('http.server')", 10))

    def assertMatchesReference(self, picture, scene):
        d = compare(picture, read_png(os.path.join(REFERENCE_DIR, scene + ".png")))
        self.assertTrue(matches(d), "{}: {}".format(scene, describe(d)))

    # Layouts on the page: from the address, dropped on it, and in its link.

    def state(self):
        return self.js("kelvane.state()")

    def message(self):
        return self.js("document.getElementById('message').hidden ? '' : "
                       "document.getElementById('message').textContent")

    def drop(self, name, text):
        """A file dropped on the page, as the browser hands it over."""
        self.js("(() => {{ const d = new DataTransfer(); d.items.add(new File([{!r}], {!r})); "
                "document.dispatchEvent(new DragEvent('drop', {{dataTransfer: d, bubbles: true, "
                "cancelable: true}})); }})()".format(text, name))

    def test_only_a_plain_name_beside_the_page_is_fetched(self):
        refused = "only the name of a file beside this page"
        cases = [("../cluster.yaml", refused), ("examples/cluster.yaml", refused),
                 ("http://127.0.0.2/cluster.yaml", refused), ("//127.0.0.2/x.yaml", refused),
                 ("cluster.txt", refused), ("missing.yaml", "the server answered 404")]
        for name, why in cases:
            with self.subTest(name=name):
                self.open(url=self.server.url(["layout=" + name], w=REF_WIDTH, h=REF_HEIGHT))
                self.assertIn(why, self.message())
                self.assertIsNone(self.state()["layout"])
                # The view opens as without a layout.
                self.assertMatchesReference(self.view(), "start_row")
                self.tools.close_page()

    def test_a_link_restores_each_robots_axes(self):
        fixture = os.path.join(ARGS.build, "test-two-robots.yaml")
        with open(fixture, "w", encoding="utf-8") as f:
            f.write(TWO_ROBOTS)
        self.addCleanup(os.remove, fixture)
        self.open(url=self.server.url(["layout=test-two-robots.yaml"], w=REF_WIDTH,
                                      h=REF_HEIGHT))
        self.assertEqual(self.message(), "")
        self.assertEqual(self.js("document.title"), "Kelvane viewer - Two robots")
        self.assertFalse(self.control("Cmb_Robot", "hidden"))
        self.assertEqual(self.js("[...document.getElementById('Cmb_Robot').options]"
                                 ".map((o) => o.value)"), ["A", "B"])
        self.assertTrue(self.control("Chk_RBT_DualArm", "disabled"))
        self.assertTrue(self.control("Chk_RBT_MultiDraw", "disabled"))
        start = self.view()
        self.enter("Tkb_RBT_R1Axis", 80)  # robot A
        self.enter("Cmb_Robot", "B", "change")
        self.assertEqual(self.control("Tkb_RBT_R1Axis"), "0", "B's own axes on the bars")
        self.enter("Tkb_RBT_TAxis", 900)  # robot B
        self.enter("Tkb_X_Angle", 300)
        self.assertTrue(self.address_has("B.T", "90.0"), self.js("location.href"))
        self.assertTrue(self.address_has("A.R1", "0.80"))
        self.assertTrue(self.address_has("robot", "B"))
        self.assertTrue(self.address_has("layout", "test-two-robots.yaml"))
        moved = self.view("layout-moved")
        self.assertFalse(matches(compare(start, moved)), "the robots did not move")
        link = self.js("location.href")
        self.tools.close_page()

        self.open(url=link)
        self.assertEqual(self.control("Cmb_Robot"), "B")
        self.assertEqual(self.control("Tkb_RBT_TAxis"), "900")
        d = compare(moved, self.view("layout-reopened"))
        self.assertTrue(matches(d), describe(d))
        self.assertEqual(d["different"], 0, describe(d))

    def test_a_dropped_layout_or_script_opens(self):
        self.open()
        with open(os.path.join(ROOT, "share", "examples", "cluster.yaml"), encoding="utf-8") as f:
            cluster = f.read()
        self.drop("bad.yaml", "robots:\n  - {name: A, model: scara}\n")
        self.assertTrue(self.tools.wait_for(
            "document.getElementById('message').textContent.includes('bad.yaml:2:')", 10),
            self.message())
        self.assertIsNone(self.state()["layout"])
        self.drop("cluster.yaml", cluster)
        self.assertTrue(self.tools.wait_for("kelvane.state().layout !== null", 10))
        self.assertEqual(self.state()["layout"]["robots"], ["TM"])
        self.assertTrue(self.address_has("layout", "cluster.yaml"))
        # The Color Set group shows with a layout: its swatches colour the stations.
        self.click("Chk_ShowDetail")
        self.assertFalse(self.js("document.querySelector('[aria-label=\"Color Set\"]').hidden"))

        # A script naming its layout beside the page plays on it.
        with open(os.path.join(ROOT, "share", "examples", "front-end-transfer.yaml"),
                  encoding="utf-8") as f:
            self.drop("front-end-transfer.yaml", f.read())
        self.assertTrue(self.tools.wait_for("kelvane.state().playing", 10), self.message())
        self.assertEqual(self.state()["layout"]["name"], "front-end.yaml")
        self.assertTrue(self.address_has("script", "front-end-transfer.yaml"))
        self.click("Btn_RBT_Test")  # the robot test takes over on the selected robot
        self.assertFalse(self.state()["playing"])
        self.assertTrue(self.state()["testOn"])
        self.click("Btn_RBT_Test")

    # A script's timeline: the keys, a sought tick against one played up to it, the link to a
    # moment and the link that carries its files.

    def timeline(self):
        return self.state()["timeline"]

    def moment_url(self, t, **extra):
        return self.server.url(["layout=cluster.yaml", "script=cluster-transfer.yaml",
                                "t=" + str(t)], w=REF_WIDTH, h=REF_HEIGHT, **extra)

    def test_a_link_to_a_moment_shows_it_as_playing_up_to_it_does(self):
        self.open(url=self.moment_url(3.25))
        self.assertEqual(self.message(), "")
        tl = self.timeline()
        self.assertEqual((tl["tick"], tl["time"][:7]), (65, "3.25 / "))
        self.assertFalse(self.state()["playing"])
        self.assertFalse(self.control("tl-paused", "hidden"), "a paused script says so")
        self.assertTrue(self.address_has("t", "3.25"))
        sought = self.view("moment-sought")
        # Played from the start up to the same tick, through the wall clock's path.
        self.js("kelvane.seek(0); kelvane.playPause(); for (let i = 0; i < 65; ++i) "
                "Module._kelvane_elapse(50); kelvane.playPause()")
        self.assertEqual(self.timeline()["tick"], 65)
        played = self.view("moment-played")
        self.assertEqual(played, sought, "the same pixels")

        # The keys, with the robot test's button focused: Space does not press it.
        self.js("document.getElementById('Btn_RBT_Test').focus()")
        for key, code, number, tick in [("ArrowRight", "ArrowRight", 39, 66),
                                        ("ArrowLeft", "ArrowLeft", 37, 65),
                                        ("End", "End", 35, tl["length"]),
                                        ("Home", "Home", 36, 0)]:
            self.tools.key(key, code, number)
            self.assertEqual(self.timeline()["tick"], tick, key)
        self.tools.key(" ", "Space", 32)
        self.assertTrue(self.state()["playing"])
        self.assertFalse(self.state()["testOn"])
        self.assertTrue(self.tools.wait_for("kelvane.state().timeline.tick > 5", 5))
        self.tools.key(" ", "Space", 32)
        self.assertFalse(self.state()["playing"])
        # Typing in the label's field is typing.
        self.js("kelvane.set('Chk_ShowDetail=1'); kelvane.set('Chk_DrawText=1'); "
                "document.getElementById('Edt_TextData').focus()")
        self.assertEqual(self.js("document.activeElement.id"), "Edt_TextData")
        self.tools.key(" ", "Space", 32)
        self.tools.key("Home", "Home", 36)
        self.assertFalse(self.state()["playing"])
        self.assertNotEqual(self.timeline()["tick"], 0)

        # The slider seeks; the speed holds.
        self.enter("tl-slider", 100)
        self.assertEqual(self.timeline()["tick"], 100)
        self.enter("tl-speed", "0.25", "change")
        self.assertEqual(self.timeline()["speed"], 0.25)

        # Copy pose: the robot's axes as a script step.
        self.js("window.copied = null; Object.defineProperty(navigator, 'clipboard', {value: "
                "{writeText: async (text) => { window.copied = text; }}})")
        self.click_tool("Copy pose")
        self.assertTrue(self.tools.wait_for("window.copied !== null", 5))
        self.assertTrue(self.js("window.copied").startswith("move: {TM.R1: "),
                        self.js("window.copied"))

    def test_a_link_carries_a_dropped_layout_and_script(self):
        self.open()
        examples = os.path.join(ROOT, "share", "examples")
        with open(os.path.join(examples, "cluster.yaml"), encoding="utf-8") as f:
            layout = f.read()
        with open(os.path.join(examples, "cluster-transfer.yaml"), encoding="utf-8") as f:
            program = f.read().replace("layout: cluster.yaml", "layout: my-cell.yaml")
        # Names that are not beside the page: the link must carry the files.
        self.drop("my-cell.yaml", layout)
        self.assertTrue(self.tools.wait_for("kelvane.state().layout !== null", 10))
        self.drop("my-program.yaml", program)
        self.assertTrue(self.tools.wait_for("kelvane.state().timeline !== null", 10),
                        self.message())
        self.js("kelvane.seek(40)")
        self.js("window.copied = null; Object.defineProperty(navigator, 'clipboard', {value: "
                "{writeText: async (text) => { window.copied = text; }}})")
        self.click_tool("Share")
        self.assertTrue(self.tools.wait_for("window.copied !== null", 5))
        link = self.js("window.copied")
        fragment = link.split("#", 1)[1]
        print("\nshared link of the cluster example: {} characters, fragment {}".format(
            len(link), len(fragment)), file=sys.stderr)
        self.assertLess(len(fragment), 2000)
        self.tools.close_page()
        self.open(url=link)
        self.assertEqual(self.message(), "")
        self.assertEqual(self.state()["layout"]["name"], "my-cell.yaml")
        self.assertEqual(self.timeline()["tick"], 40)
        self.tools.close_page()

        # Bad fragments say so and open the page without them.
        bomb = zlib.compressobj(9, zlib.DEFLATED, -15)
        bomb = bomb.compress(b"{" + b" " * (3 << 20)) + bomb.flush()
        cases = [("#share=@@@", "cut or changed"),
                 ("#share=" + base64.urlsafe_b64encode(b"not deflate").decode().rstrip("="),
                  "cut or changed"),
                 ("#share=" + base64.urlsafe_b64encode(bomb).decode().rstrip("="),
                  "more than 2 MiB")]
        for fragment, why in cases:
            with self.subTest(why=why):
                self.open(url=self.server.url(w=REF_WIDTH, h=REF_HEIGHT) + fragment)
                self.assertIn(why, self.message())
                self.assertIsNone(self.state()["timeline"])
                self.tools.close_page()

    # What touches, said under the view, and the pass as lanes under the slider.

    def contact(self):
        return self.js("document.getElementById('contact').textContent")

    def test_the_line_under_the_view_names_what_touches(self):
        # The example's arm 2 is in PM2's slit at 5.90 s (tick 118) and clear at 4.00 s.
        self.open(url=self.moment_url(5.9))
        self.assertEqual(self.message(), "")
        self.assertTrue(self.contact().startswith("TM arm 2 \u2014 PM2 slit, 5.90 s"),
                        self.contact())
        self.assertEqual(self.js("getComputedStyle(document.getElementById('contact')).color"),
                         "rgb(192, 0, 0)")
        height = self.js("document.getElementById('contact').offsetHeight")
        self.enter("tl-slider", 80)
        self.assertEqual(self.contact(), "")
        self.assertEqual(self.js("document.getElementById('contact').offsetHeight"), height,
                         "the line keeps its place, so the view does not jump")

    def lane_click(self, fraction, kind="mousePressed", buttons=1):
        r = self.js("(() => { const r = document.getElementById('lane-spans')"
                    ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        x, y = r[0] + fraction * r[2], r[1] + r[3] / 2
        self.tools.mouse(kind, x, y, "left", buttons)

    def test_lanes_show_the_pass_and_a_click_seeks(self):
        self.open(url=self.server.url(["layout=cell-dual-arm.yaml",
                                       "script=cell-dual-arm-run.yaml", "t=0"],
                                      w=REF_WIDTH, h=REF_HEIGHT))
        self.assertEqual(self.message(), "")
        names = self.js("[...document.querySelectorAll('#lane-names > div')]"
                        ".map((e) => e.textContent)")
        self.assertEqual(names, ["TM", "IN", "OUT", "PM1", "PM2"])
        self.assertEqual(self.js("document.querySelectorAll('#lane-spans g[data-lane]').length"),
                         5)
        self.assertGreater(self.js("document.querySelectorAll('#lane-spans rect').length"), 30)
        length = self.timeline()["length"]
        # A click seeks as the slider does, and the cursor follows; a drag goes on seeking.
        self.lane_click(0.5)
        self.lane_click(0.5, "mouseReleased", 0)
        tick = self.timeline()["tick"]
        self.assertLessEqual(abs(tick - length / 2), length / 200, tick)
        self.assertFalse(self.state()["playing"])
        self.assertEqual(self.control("tl-slider"), str(tick))
        self.assertEqual(self.js("document.querySelector('#lane-spans line')"
                                 ".getAttribute('x1')"), str(tick))
        self.lane_click(0.2)
        self.lane_click(0.3, "mouseMoved")
        self.lane_click(0.9, "mouseMoved")
        self.lane_click(1.5, "mouseMoved")  # past the end: held at it
        self.assertEqual(self.timeline()["tick"], length)
        self.lane_click(0.25, "mouseMoved")
        self.lane_click(0.25, "mouseReleased", 0)
        self.lane_click(0.9, "mouseMoved", 0)  # released: no more seeking
        self.assertLessEqual(abs(self.timeline()["tick"] - length / 4), length / 200)
        path = os.path.join(self.out, "page-lanes.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.tools.call("Page.captureScreenshot",
                                                     {"format": "png"})["data"]))
        # Another layout dropped on the page ends the script and its lanes.
        self.drop("test-two.yaml", TWO_ROBOTS)
        self.assertTrue(self.tools.wait_for(
            "document.getElementById('lanes').hidden && "
            "kelvane.state().layout.name === 'test-two.yaml'", 10))
        # The line under the view stays with a layout, empty while nothing touches.
        self.assertFalse(self.control("contact", "hidden"))
        self.assertEqual(self.contact(), "")



class PhoneInTheBrowser(BrowserSession):
    """The page on a phone's screen (390 x 844, touch emulation): the panel within reach,
    fingers over the view."""
    SIZE = (390, 844)

    def setUp(self):
        self.setUp_url(self.server.url())

    def setUp_url(self, url):
        t = self.tools

        def phone():
            t.call("Emulation.setDeviceMetricsOverride", {"width": 390, "height": 844,
                                                          "deviceScaleFactor": 1, "mobile": True})
            t.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        t.open(url, phone)
        t.wait_ready()

    def readouts(self, *bars):
        return [self.js("document.getElementById('Lbl_{}').textContent".format(b)) for b in bars]

    def test_every_control_is_within_reach(self):
        self.js("document.getElementById('Chk_ShowDetail').click()")
        # Each control can be scrolled to and is then the element under its centre.
        unreachable = self.js("""[...document.querySelectorAll(
              '#panel input, #panel select, #panel button')].filter((e) => e.offsetParent !== null).filter((e) => {
            e.scrollIntoView({block: 'center', inline: 'center'});
            const r = e.getBoundingClientRect();
            const x = r.left + r.width / 2, y = r.top + r.height / 2;
            if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) return true;
            const hit = document.elementFromPoint(x, y);
            return !(hit === e || e.contains(hit) || (hit && hit.control === e)
                     || (hit && hit.contains(e)));
          }).map((e) => e.id)""")
        self.assertEqual(unreachable, [])
        # Track-bar rows stand at least 24 pixels apart.
        rows = self.js("""[...document.querySelectorAll('#panel input[type=range]')]
            .filter((e) => e.offsetParent !== null)
            .map((e) => [e.parentElement.getAttribute('aria-label'),
                         e.getBoundingClientRect().top, e.getBoundingClientRect().left])""")
        by_column = {}
        for group, top, left in rows:
            by_column.setdefault((group, round(left)), []).append(top)
        for column, tops in by_column.items():
            tops.sort()
            for a, b in zip(tops, tops[1:]):
                self.assertGreaterEqual(b - a, 24, column)
        # Show Detail shows without scrolling the page.
        self.js("scrollTo(0, 0); document.getElementById('panel').scrollTo(0, 0)")
        r = self.js("(() => { const r = document.getElementById('Chk_ShowDetail')"
                    ".getBoundingClientRect(); return [r.left, r.right, r.bottom]; })()")
        self.assertGreaterEqual(r[0], 0)
        self.assertLessEqual(r[1], 390)
        self.assertLessEqual(r[2], 844)

    def test_the_lanes_fit_a_phone(self):
        self.tools.close_page()
        self.setUp_url(self.server.url(["layout=cell-single-arm.yaml",
                                        "script=cell-single-arm-run.yaml", "t=100"]))
        # The timeline's row and the lanes within the screen's width, nothing cut off.
        for name in ("timeline", "lanes"):
            box = self.js("(() => {{ const e = document.getElementById({!r}); "
                          "const r = e.getBoundingClientRect(); const last = [...e.children]"
                          ".reduce((m, c) => Math.max(m, c.getBoundingClientRect().right), 0); "
                          "return [e.hidden, r.left, r.right, last]; }})()".format(name))
            self.assertFalse(box[0], name)
            self.assertGreaterEqual(box[1], 0, name)
            self.assertLessEqual(box[2], 390, name)
            self.assertLessEqual(box[3], 390, name + ": nothing sticks out sideways")
        path = os.path.join(self.out, "phone-lanes.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.tools.call("Page.captureScreenshot",
                                                     {"format": "png"})["data"]))

    def test_fingers_turn_zoom_and_shift_the_view(self):
        t = self.tools
        start = self.readouts("X_Angle", "Z_Angle", "Zoom", "X_Shift")
        # One finger turns as the left button does: three steps a pixel.
        t.touch("touchStart", (150, 200))
        for i in range(1, 5):
            t.touch("touchMove", (150 + 5 * i, 200 + 2 * i))
        t.touch("touchEnd")
        self.assertEqual(self.readouts("X_Angle", "Z_Angle"), ["17.4", "-24.0"])
        # Two fingers spreading zoom in; moving together they shift.
        t.touch("touchStart", (150, 200), (250, 200))
        for i in range(1, 5):
            t.touch("touchMove", (150 - 10 * i, 200), (250 + 10 * i, 200))
        t.touch("touchEnd")
        zoom = float(self.readouts("Zoom")[0])
        self.assertGreater(zoom, float(start[2]))
        self.assertEqual(self.readouts("X_Shift"), [start[3]])
        t.touch("touchStart", (150, 200), (250, 200))
        for i in range(1, 5):
            t.touch("touchMove", (150 + 5 * i, 200), (250 + 5 * i, 200))
        t.touch("touchEnd")
        self.assertNotEqual(self.readouts("X_Shift"), [start[3]])
        self.assertEqual(float(self.readouts("Zoom")[0]), zoom)
        # The page itself never zoomed.
        self.assertEqual(self.js("visualViewport.scale"), 1)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "web"),
                        help="the web build directory (index.html, kelvane.js, kelvane.wasm)")
    parser.add_argument("--snapshot-tool", help="a native kelvane-snapshot, to draw references")
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
