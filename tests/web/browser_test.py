#!/usr/bin/python3
"""The game's page in headless Chromium, driven through the DevTools protocol.

    browser_test.py SITE [--size WxH [--scale N] [--mobile]] [--shot FILE | --timing RUNS]
                    [--game-shot FILE]

With no option it plays: serves SITE (a test build of scripts/web-build.sh) on 127.0.0.1,
waits for the main menu, taps a quick game through its first mini-game with the real answer,
reloads the page and checks that the progress is kept. --shot writes a screenshot of the
menu at that viewport instead; --timing prints the time from navigation to the menu's first
frame; --game-shot also writes one of the first mini-game while it plays. Prints one
"skipped:" line and exits 0 when SITE or Chromium is missing.

Needs Debian's python3 with python3-websockets (another python3 first on PATH lacks it).
"""

import argparse
import asyncio
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

try:
    import websockets
except ImportError:
    websockets = None

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--mute-audio",
    "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
]
STEP_TIMEOUT = 30.0  # seconds any one awaited state may take (a slow machine, swiftshader)


class Failure(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Page:
    """One tab, through its DevTools websocket."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0
        self.pending = {}
        self.events = asyncio.Queue()
        self.reader = asyncio.ensure_future(self._read())

    async def _read(self):
        async for message in self.ws:
            data = json.loads(message)
            if "id" in data and data["id"] in self.pending:
                self.pending.pop(data["id"]).set_result(data)
            elif data.get("method") == "Runtime.exceptionThrown":
                details = data["params"]["exceptionDetails"]
                print("page exception:", details.get("exception", {}).get("description",
                      details.get("text")), file=sys.stderr)
            elif data.get("method") == "Runtime.consoleAPICalled":
                args = data["params"]["args"]
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in args)
                if data["params"]["type"] in ("error", "warning"):
                    print("page:", text, file=sys.stderr)

    async def call(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = future
        await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        reply = await asyncio.wait_for(future, STEP_TIMEOUT)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    async def eval(self, expression):
        result = await self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                                 awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    async def hook(self, name, *args):
        types = json.dumps(["string"] * len(args))
        ret = "number" if name == "velomind_test_stored_bool" else "string"
        return await self.eval(
            f"Module.ccall({json.dumps(name)}, {json.dumps(ret)}, {types}, {json.dumps(list(args))})")

    async def wait_for(self, what, check, timeout=STEP_TIMEOUT):
        end = time.monotonic() + timeout
        while True:
            value = await check()
            if value:
                return value
            if time.monotonic() > end:
                raise Failure(f"timed out waiting for {what}")
            await asyncio.sleep(0.05)

    async def point(self, node):
        """The node's centre in page pixels, or None when it is not shown."""
        fractions = await self.hook("velomind_test_point", node)
        if not fractions:
            return None
        fx, fy = (float(v) for v in fractions.split())
        rect = await self.eval("(() => { const r = document.getElementById('canvas')"
                               ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        return rect[0] + fx * rect[2], rect[1] + fy * rect[3]

    async def tap(self, node):
        x, y = await self.wait_for(f"{node} to show", lambda: self.point(node))
        touch = [{"x": x, "y": y, "id": 1, "radiusX": 1, "radiusY": 1, "force": 1}]
        await self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=touch)
        await asyncio.sleep(0.05)
        await self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        await asyncio.sleep(0.1)

    async def open(self, url):
        """Navigates and waits for the game's first frame; the seconds it took."""
        await self.eval("window.velomindFirstFrame = undefined")
        start = await self.eval("performance.timeOrigin + performance.now()")
        await self.call("Page.navigate", url=url)
        await self.wait_for("the page's first game frame",
                            lambda: self.eval("typeof window.velomindFirstFrame === 'number'"))
        # From the navigation's own start (the new document's time origin).
        first = await self.eval("performance.timeOrigin + window.velomindFirstFrame")
        return (first - start) / 1000.0

    async def set_visibility(self, state):
        """The page hidden or shown as a switch of tabs does it."""
        await self.eval("Object.defineProperty(document, 'visibilityState', {value: %s, "
                        "configurable: true}); document.dispatchEvent(new Event("
                        "'visibilitychange')); 0" % json.dumps(state))

    async def prop(self, node, name):
        return await self.hook("velomind_test_property", node, name)

    async def wait_for_menu(self):
        """Until the splash has given way to the menu; the seconds since the first frame."""
        async def shown():
            # The splash takes the touches until it has gone.
            return await self.prop("PanelAnimation", "enabled") == "false"
        await self.wait_for("the main menu", shown)
        return (await self.eval("performance.now() - window.velomindFirstFrame")) / 1000.0


async def screenshot(page, file):
    shot = await page.call("Page.captureScreenshot", format="png")
    with open(file, "wb") as f:
        f.write(base64.b64decode(shot["data"]))


async def play(page, url, game_shot=None):
    await page.open(url)
    await page.wait_for_menu()
    if await page.hook("velomind_test_stored_bool", "GameScene") != 0:
        raise Failure("a fresh browser profile already has the first game's tutorial seen")
    await page.tap("Panel_QuickGame")
    # The first time, the quick game's panel comes with its help over it.
    await page.wait_for("the menu's help", lambda: page.point("Panel_Tutorial"))
    await page.tap("Panel_Tutorial")
    await page.tap("Panel_Jugar")
    # A fresh install explains the game screen in two pages after the countdown.
    await page.wait_for("the tutorial", lambda: page.point("Panel_Tutorial_1"))
    await page.tap("Panel_Tutorial")
    await page.wait_for("the tutorial's second page", lambda: page.point("Panel_Tutorial_2"))
    await page.tap("Panel_Tutorial")
    answer = await page.wait_for("the first mini-game", lambda: page.hook("velomind_test_answer"))
    score = await page.prop("Text_Puntuacion", "text")
    if game_shot:
        await asyncio.sleep(0.5)  # the panels' entrance is over
        await screenshot(page, game_shot)
    # Hidden, the game goes to the background and its clock stops; shown, it runs again.
    await page.set_visibility("hidden")
    await asyncio.sleep(0.2)
    stopped = await page.prop("RadialTimer", "percentage")
    await asyncio.sleep(1.0)
    if await page.prop("RadialTimer", "percentage") != stopped:
        raise Failure("the mini-game's clock ran on while the page was hidden")
    await page.set_visibility("visible")

    async def running():
        return await page.prop("RadialTimer", "percentage") != stopped
    await page.wait_for("the clock to run again after the page came back", running, timeout=5)
    for panel in answer:
        await page.tap(f"Panel_{panel}")

    async def scored():
        text = await page.prop("Text_Puntuacion", "text")
        return text if text != score else None
    new_score = await page.wait_for("the right answer's points", scored)
    print(f"first mini-game answered {answer}: score {score} -> {new_score}")
    if await page.hook("velomind_test_stored_bool", "GameScene") != 1:
        raise Failure("the tutorial seen is not in the store")

    # Reloaded: the progress comes back from the browser's storage.
    await page.open(url)
    await page.wait_for_menu()
    if await page.hook("velomind_test_stored_bool", "GameScene") != 1:
        raise Failure("the progress was lost on reload: the tutorial counts as unseen")
    await page.tap("Panel_QuickGame")
    if await page.point("Panel_Tutorial") is not None:
        raise Failure("the menu's help shows again after the reload")
    await page.tap("Panel_Jugar")
    await page.wait_for("the second game's first mini-game", lambda: page.hook("velomind_test_answer"))
    await asyncio.sleep(0.5)
    if await page.point("Panel_Tutorial_1") is not None:
        raise Failure("the tutorial shows again after the reload")
    print("progress kept across the reload")


async def run(args, chromium, site):
    server = serve(site)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    profile = tempfile.mkdtemp(prefix="velomind-chromium-")
    flags = CHROMIUM_FLAGS + [f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    browser = subprocess.Popen([chromium, *flags, "about:blank"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        end = time.monotonic() + STEP_TIMEOUT
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > end or browser.poll() is not None:
                raise Failure("Chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.readline())
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            targets = json.load(reply)
        ws_url = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        async with websockets.connect(ws_url, max_size=64 * 1024 * 1024) as ws:
            page = Page(ws)
            await page.call("Runtime.enable")
            await page.call("Page.enable")
            width, height = (int(v) for v in args.size.split("x"))
            await page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                            deviceScaleFactor=args.scale, mobile=args.mobile)
            await page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
            if args.shot:
                seconds = await page.open(url)
                await page.wait_for_menu()
                await asyncio.sleep(1.5)  # the menu's entrance is over
                await screenshot(page, args.shot)
                print(f"{args.shot}: menu's first frame {seconds:.2f} s after navigation")
            elif args.timing:
                first, ready = [], []
                for _ in range(args.timing):
                    # A new document each time; the files come from the browser's cache after
                    # the first.
                    first.append(await page.open(url))
                    ready.append(first[-1] + await page.wait_for_menu())
                print("navigation to the menu's first frame: " +
                      ", ".join(f"{t:.2f}" for t in first) + " s; to the menu taking touches "
                      "(after its splash): " + ", ".join(f"{t:.2f}" for t in ready) + " s")
            else:
                await play(page, url, args.game_shot)
            page.reader.cancel()
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--shot")
    parser.add_argument("--size", default="405x720")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--mobile", action="store_true")
    parser.add_argument("--timing", type=int, default=0, metavar="RUNS")
    parser.add_argument("--game-shot", metavar="FILE",
                        help="while playing, a screenshot of the first mini-game")
    args = parser.parse_args()
    chromium = find_chromium()
    index = os.path.join(args.site, "index.html")
    if not os.path.exists(index) or not os.path.exists(os.path.join(args.site, "velomind.wasm")):
        print(f"skipped: no web build in {args.site} (scripts/web-build.sh --test)")
        return 0
    if chromium is None:
        print("skipped: no Chromium (apt-get install chromium)")
        return 0
    if websockets is None:
        print("skipped: no python3-websockets for " + sys.executable)
        return 0
    try:
        asyncio.run(run(args, chromium, args.site))
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
