#!/usr/bin/env python3
"""The page's tests in headless Chromium (./run web test).

The page is served from 127.0.0.1 and Chromium is driven through its DevTools protocol over a pipe
(--remote-debugging-pipe), so nothing beyond Python's own library and Debian's chromium is needed.
Each test loads the page with a script in its address (web/pre.js) and reads the run's trace, its
exit status and its screenshots back from the page.

    web/test_page.py --page build/web/page --native build/default/washroom [--only NAME]
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 960, 540
FRAME = "0.016666667"


class Browser:
    """Headless Chromium with one page, spoken to in DevTools messages separated by NUL bytes."""

    def __init__(self, chromium, profile):
        self.read_fd, child_write = os.pipe()
        child_read, self.write_fd = os.pipe()
        # The child reads commands on fd 3 and writes answers on fd 4.
        def fds():
            os.dup2(child_read, 3)
            os.dup2(child_write, 4)
        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, "--no-first-run", "--mute-audio",
             "--autoplay-policy=no-user-gesture-required", "--window-size=%d,%d" % (WIDTH, HEIGHT), "about:blank"],
            preexec_fn=fds, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(child_read)
        os.close(child_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.console = []
        target = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=target["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=WIDTH, height=HEIGHT,
                  deviceScaleFactor=1, mobile=False)

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.read_fd, 1 << 16)
            if not chunk:
                raise RuntimeError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.write_fd, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if reply.get("method") == "Runtime.consoleAPICalled":
                args = reply["params"].get("args", [])
                self.console.append(" ".join(str(a.get("value", "")) for a in args))
            elif reply.get("method") == "Runtime.exceptionThrown":
                details = reply["params"]["exceptionDetails"]
                self.console.append("exception: %s %s" % (details.get("text"),
                                                          details.get("exception", {}).get("description", "")))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def open(self, url):
        self.console = []
        self.call("Page.navigate", session=True, url=url)

    def wait_for(self, expression, timeout, what):
        end = time.time() + timeout
        # While the page loads, Module may not exist yet: that is "not yet", not a failure.
        guarded = "(function(){try{return (%s);}catch(e){return null;}})()" % expression
        while time.time() < end:
            value = self.evaluate(guarded)
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError("%s did not happen within %d s; the page's console:\n%s"
                             % (what, timeout, "\n".join(self.console[-30:])))

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y, button="left", clickCount=1)
            time.sleep(0.05)

    def touch(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y, "id": 0}]), ("touchEnd", [])):
            self.call("Input.dispatchTouchEvent", session=True, type=kind, touchPoints=points)
            time.sleep(0.05)

    def pinch(self, x, y, start, end, steps=12):
        """Two fingers side by side around (x, y), from `start` to `end` pixels apart, then lifted."""
        def points(gap):
            return [{"x": x - gap / 2, "y": y, "id": 0}, {"x": x + gap / 2, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", session=True, type="touchStart", touchPoints=points(start))
        for i in range(1, steps + 1):
            time.sleep(1 / 30)
            self.call("Input.dispatchTouchEvent", session=True, type="touchMove",
                      touchPoints=points(start + (end - start) * i / steps))
        time.sleep(1 / 30)
        self.call("Input.dispatchTouchEvent", session=True, type="touchEnd", touchPoints=[])

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def trace(browser):
    """The run's trace records so far."""
    text = browser.evaluate(
        "(function(){try{return Module.FS.readFile(Module.wrTracePath,{encoding:'utf8'});}catch(e){return '';}})()")
    return [json.loads(line) for line in (text or "").splitlines() if line.strip()]


def has_record(fields):
    """A page expression: whether the trace holds a record with these fields."""
    checks = " && ".join("r[%s] === %s" % (json.dumps(k), json.dumps(v)) for k, v in fields.items())
    return ("(function(){try{var t=Module.FS.readFile(Module.wrTracePath,{encoding:'utf8'});}catch(e){return false;}"
            "return t.split('\\n').some(function(l){if(!l)return false;var r=JSON.parse(l);return %s;});})()" % checks)


def page_url(base, **query):
    return base + "index.html?" + urllib.parse.urlencode(query)


def read_png(data):
    """Width, height and RGBA rows of an 8-bit RGB or RGBA PNG without interlacing."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unexpected PNG format"
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 4 else
                    b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        previous = line
    return width, height, rows


# --------------------------------------------------------------------------------------------
# The tests. Each takes the browser, the page's address and the options, and raises on a failure.

def first_dump(browser, selector, timeout):
    """The first dump record of `selector` in the trace, once there is one."""
    expression = ("(function(){try{var t=Module.FS.readFile(Module.wrTracePath,{encoding:'utf8'});}"
                  "catch(e){return null;}var d=t.split('\\n').filter(function(l){if(!l)return false;"
                  "var r=JSON.parse(l);return r.type==='dump'&&r.selector===%s;});return d.length?d[0]:null;})()"
                  % json.dumps(selector))
    return json.loads(browser.wait_for(expression, timeout, "a dump of " + selector))


def test_splash_then_play_reaches_selection(browser, base, options):
    """The page loads, its first frame shows the splash, and a click on Play, or a touch, reaches the
    selection."""
    script = [{"until": {"type": "scene", "name": "MainMenu", "event": "loaded"}, "timeout": 10},
              {"wait": 1.3}, {"dump": "!OnPlay"},
              {"until": {"type": "scene", "name": "WashroomSelection", "event": "loaded"}, "timeout": 30}]
    for press in (browser.click, browser.touch):
        browser.open(page_url(base, script=json.dumps(script)))
        browser.wait_for(has_record({"type": "scene", "name": "Splash", "event": "loaded"}), 60, "the splash")
        first = [r for r in trace(browser) if r["type"] == "scene"][0]
        assert first["name"] == "Splash" and first["frame"] <= 1, "the first scene is %s" % first
        shot = base64.b64decode(browser.call("Page.captureScreenshot", session=True, format="png")["data"])
        _, _, rows = read_png(shot)
        assert len(set(rows[len(rows) // 2][i:i + 4] for i in range(0, len(rows[0]), 16))) > 1, \
            "the page shows a blank canvas"
        x, y = first_dump(browser, "!OnPlay", 30)["screen"][:2]
        # Screen points have their origin at the lower left; the page's at the upper left.
        press(x, HEIGHT - y)
        browser.wait_for("Module.wrExitStatus !== undefined", 30, "the washroom selection after a " + press.__name__)
        assert browser.evaluate("Module.wrExitStatus") == 0, (press.__name__, trace(browser)[-5:])


def test_a_pinch_zooms_the_colouring_area_out(browser, base, options):
    """Two fingers drawn together on the colouring area zoom it out past its numbers and grid."""
    script = [{"wait": 1.5}, {"tap": "!OnColorByNumber"},
              {"until": {"type": "scene", "name": "Pixelart", "event": "loaded"}, "timeout": 10},
              {"wait": 3}, {"tap": "@Canvas/SettingPanel/Close"}, {"wait": 0.5},
              {"dump": "TestPan.gridmanager"}, {"wait": 5}, {"dump": "TestPan.gridmanager"}]
    browser.open(page_url(base, script=json.dumps(script), scene="Washroom1DressUp"))
    before = first_dump(browser, "TestPan.gridmanager", 90)
    assert before["active"], "the colouring area starts zoomed in, with its grid"
    browser.pinch(WIDTH / 2, HEIGHT / 2, 400, 60)
    browser.wait_for("Module.wrExitStatus !== undefined", 60, "the end of the colouring script")
    assert browser.evaluate("Module.wrExitStatus") == 0, trace(browser)[-5:]
    after = [r for r in trace(browser) if r["type"] == "dump" and r["selector"] == "TestPan.gridmanager"][-1]
    assert not after["active"], "the pinch did not zoom out"


def test_washroom1_plays_by_the_native_script(browser, base, options):
    """Washroom 1 played by the native end-to-end test's script, through to the decoration scene."""
    with open(os.path.join(ROOT, "tests/e2e/washroom1/scripts/clean_up.json")) as f:
        steps = json.load(f)
    steps.append({"until": {"type": "scene", "name": "Washroom1DressUp", "event": "load_start"}, "timeout": 3})
    browser.open(page_url(base, script=json.dumps(steps), scene="WashroomSelection", **{"fixed-dt": FRAME}))
    browser.wait_for("Module.wrExitStatus !== undefined", 240, "the end of washroom 1's script")
    records = trace(browser)
    status = browser.evaluate("Module.wrExitStatus")
    failed = [r for r in records if r["type"] == "script"]
    assert status == 0, "exit status %s: %s" % (status, failed)
    placed = [r for r in records if r["type"] == "event" and r["name"] == "ItemController.DelegateObject"]
    assert placed, "no piece was put in its place"
    errors = [r["text"] for r in records if r["type"] == "log" and r["level"] == "error"]
    assert not errors, errors


def test_a_saved_preference_survives_a_reload(browser, base, options):
    """The rating asked for is stored in the browser's storage and is not asked again after a reload."""
    with open(os.path.join(ROOT, "tests/e2e/shell/scripts/rating.json")) as f:
        first = json.load(f)
    with open(os.path.join(ROOT, "tests/e2e/shell/scripts/rating_next_run.json")) as f:
        later = json.load(f)
    browser.open(page_url(base, script=json.dumps(first), **{"fixed-dt": FRAME}))
    browser.evaluate("Module.wrStored = null")
    browser.wait_for("Module.wrExitStatus !== undefined", 120, "the end of the rating script")
    assert browser.evaluate("Module.wrExitStatus") == 0
    prefs = [r for r in trace(browser) if r["type"] == "pref"]
    assert [(p["key"], p["value"]) for p in prefs] == [("Rated", 1)], prefs
    # The run's end writes the storage out; the reload comes after that has finished.
    browser.evaluate("window.wrDone = false; Module.wrStored = function(){ window.wrDone = true; }; Module.wrStore()")
    browser.wait_for("window.wrDone", 10, "the browser's storage being written")
    browser.open(page_url(base, script=json.dumps(later), **{"fixed-dt": FRAME}))
    browser.wait_for("Module.wrExitStatus !== undefined", 120, "the end of the second run")
    panels = [r for r in trace(browser) if r["type"] == "dump" and r["selector"] == "SelectionScene.ratePanel"]
    assert len(panels) == 2, panels
    assert panels[1]["scale"][0] == 0, "the second visit after the reload asked again: %s" % panels[1]


def test_showcase_matches_the_native_picture(browser, base, options):
    """The showcase scene drawn in the page matches the native headless picture pixel for pixel, nearly."""
    steps = [{"wait": 1.5}, {"screenshot": "showcase.png"}]
    work = tempfile.mkdtemp(prefix="wr-web-showcase")
    try:
        script = os.path.join(work, "script.json")
        with open(script, "w") as f:
            json.dump(steps, f)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        subprocess.run([options.native, "--headless", "--size", "%dx%d" % (WIDTH, HEIGHT), "--scene", "Showcase",
                        "--script", script, "--screenshot-dir", work, "--data-dir", os.path.join(work, "data")],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "showcase.png"), "rb") as f:
            native = read_png(f.read())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    browser.open(page_url(base, script=json.dumps(steps), scene="Showcase", **{"fixed-dt": FRAME}))
    browser.wait_for("Module.wrExitStatus !== undefined", 60, "the showcase's screenshot")
    assert browser.evaluate("Module.wrExitStatus") == 0, trace(browser)[-5:]
    data = browser.evaluate("(function(){var b=Module.FS.readFile('/tmp/shots/showcase.png');var s='';"
                            "for(var i=0;i<b.length;i++)s+=String.fromCharCode(b[i]);return btoa(s);})()")
    web = read_png(base64.b64decode(data))
    assert web[:2] == native[:2], "the page's picture is %dx%d, the native one %dx%d" % (web[:2] + native[:2])
    # Two renderers (Mesa's and the browser's) may round a colour or an edge differently; the
    # pictures must agree everywhere but on a few such pixels.
    differing = 0
    total = web[0] * web[1]
    for a, b in zip(web[2], native[2]):
        for i in range(0, len(a), 4):
            if max(abs(a[i + c] - b[i + c]) for c in range(3)) > 24:
                differing += 1
    assert differing <= total // 100, "%d of %d pixels differ from the native picture" % (differing, total)


TESTS = [test_splash_then_play_reaches_selection, test_a_pinch_zooms_the_colouring_area_out,
         test_washroom1_plays_by_the_native_script,
         test_a_saved_preference_survives_a_reload, test_showcase_matches_the_native_picture]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--only", help="run only the tests whose name holds this")
    options = parser.parse_args()
    server = serve(os.path.abspath(options.page))
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="wr-web-chromium")
    failures = 0
    started = time.time()
    browser = Browser(options.chromium, profile)
    try:
        for test in TESTS:
            if options.only and options.only not in test.__name__:
                continue
            t0 = time.time()
            try:
                test(browser, base, options)
                print("PASS %s (%.1f s)" % (test.__name__, time.time() - t0), flush=True)
            except Exception as e:  # every failure is reported and the other tests still run
                failures += 1
                print("FAIL %s (%.1f s): %s" % (test.__name__, time.time() - t0, e), flush=True)
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("web tests: %d failed, %.1f s" % (failures, time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
