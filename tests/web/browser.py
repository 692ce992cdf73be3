"""Headless Chromium and a local server for the web edition's tests and benchmark (Python 3
standard library only).

- Server: the web build directory on 127.0.0.1 at a free port, for as long as it lives.
- run_chromium: one page load through Chromium's command line (screenshot, DOM dump).
- DevTools: a Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe),
  for pages that must run in real time or be talked to.
"""
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.parse

FLAGS = ["--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader",
         "--use-angle=swiftshader", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--disable-extensions",
         "--force-device-scale-factor=1", "--hide-scrollbars"]


def chromium_binary():
    """The browser to run, or None when there is none."""
    return os.environ.get("KELVANE_CHROMIUM") or shutil.which("chromium")


def _environment():
    # No session bus here; without this Chromium logs connection errors.
    return {**os.environ, "DBUS_SESSION_BUS_ADDRESS": "disabled:"}


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Server:
    """Serves `directory` on 127.0.0.1 until stop()."""

    def __init__(self, directory):
        handler = functools.partial(_QuietHandler, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, settings=(), **page):
        """The page's address with page options (embed, w, h) and NAME=VALUE settings."""
        query = [(k, str(v)) for k, v in page.items()]
        query += [tuple(s.split("=", 1)) for s in settings]
        return "http://127.0.0.1:{}/index.html?{}".format(
            self.httpd.server_address[1], urllib.parse.urlencode(query))

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


def run_chromium(url, width, height, *extra, budget_ms=10000):
    """Loads url once in a fresh profile; virtual time lets the module start before Chromium
    takes its screenshot or dumps the DOM. Returns stdout and stderr."""
    with tempfile.TemporaryDirectory(prefix="kelvane-chromium-") as profile:
        cmd = [chromium_binary(), *FLAGS, "--user-data-dir=" + profile,
               "--window-size={},{}".format(width, height),
               "--virtual-time-budget={}".format(budget_ms), *extra, url]
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=180,
                              env=_environment())
        return done.stdout, done.stderr


class DevTools:
    """One headless Chromium driven over the DevTools protocol on fds 3 and 4, in real time."""

    def __init__(self, width=1000, height=800):
        self.profile = tempfile.TemporaryDirectory(prefix="kelvane-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def fds():  # the protocol's fixed descriptors in the child
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(
            [chromium_binary(), *FLAGS, "--remote-debugging-pipe",
             "--user-data-dir=" + self.profile.name,
             "--window-size={},{}".format(width, height), "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=fds, close_fds=False, env=_environment())
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next = 0
        self.session = None
        self.console = []  # the page's console messages, as text, since open()

    def call(self, method, params=None, session=True, timeout=300):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read(deadline)
            if reply.get("method") == "Runtime.consoleAPICalled":
                args = reply["params"].get("args", [])
                self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                             for a in args))
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError("{}: {}".format(method, reply["error"]))
                return reply.get("result", {})

    def _read(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from Chromium")
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("Chromium closed the DevTools pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def open(self, url, setup=None):
        """Opens url in a new page and talks to that page from now on; its console messages
        are kept in self.console from the start. setup(), if given, runs before the page
        loads (device emulation)."""
        target = self.call("Target.createTarget", {"url": "about:blank"},
                           session=False)["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.target = target
        self.console = []
        self.call("Runtime.enable")
        if setup:
            setup()
        self.call("Page.navigate", {"url": url})
        # The page may still be leaving about:blank; wait until the address is ours.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                if self.evaluate("location.href") == url:
                    return
            except RuntimeError:  # its script context was replaced under us
                pass
            time.sleep(0.05)
        raise TimeoutError("the page did not open: " + url)

    def close_page(self):
        """Closes the page open() opened."""
        if self.session:
            self.call("Target.closeTarget", {"targetId": self.target}, session=False)
            self.session = None

    def wait_ready(self, timeout=90):
        """Waits until the page's module has drawn its first view."""
        self.evaluate("""new Promise((resolve, reject) => {
          const t0 = performance.now();
          (function poll() {
            // A page that is still being replaced has no document element for a moment.
            const root = document.documentElement;
            if (root && root.dataset.state === "ready") return resolve(true);
            if (performance.now() - t0 > %d) return reject(new Error("the page did not start"));
            setTimeout(poll, 50);
          })();
        })""" % (timeout * 1000), timeout=timeout + 10)

    def wait_for(self, expression, timeout=10):
        """Waits until a JavaScript expression is true in the page; False on timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if self.evaluate(expression):
                    return True
            except RuntimeError:
                pass  # a page still loading may not have what the expression reads yet
            time.sleep(0.05)
        return False

    def mouse(self, kind, x, y, button="none", buttons=0, modifiers=0, **extra):
        """One synthesised mouse event (Input.dispatchMouseEvent) at page pixel x, y."""
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": buttons, "modifiers": modifiers,
                                               "clickCount": 1 if kind != "mouseMoved" else 0,
                                               **extra})

    def touch(self, kind, *points):
        """One touch event (touchStart, touchMove, touchEnd) with fingers at page pixels
        (x, y); needs touch emulation."""
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def key(self, key, code, key_code, modifiers=0):
        """One key press and release (Input.dispatchKeyEvent)."""
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": key_code,
                                                 "modifiers": modifiers})

    def evaluate(self, expression, timeout=300):
        """The value of a JavaScript expression in the page (a promise is awaited)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: {}".format(result["exceptionDetails"]))
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self.profile.cleanup()
