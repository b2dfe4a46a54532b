#!/usr/bin/python3
"""The game's page in headless Chromium, driven through the DevTools protocol.

    browser_test.py SITE [--size WxH [--scale N] [--mobile]] [--shot FILE | --timing RUNS]
                    [--game-shot FILE]

With no option it plays: serves SITE (a test build of scripts/web-build.sh) on 127.0.0.1,
waits for the main menu, checks that its music is held back until the first touch and heard
after it, taps a quick game through its first mini-game with the real answer and on to the
game over, opens a share link and the feedback link (each in a new tab), buys in the shop,
reloads the page at once and checks that the progress and the purchase are kept. --shot writes a screenshot of the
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
import urllib.parse
import urllib.request

try:
    import websockets
except ImportError:
    websockets = None

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--mute-audio",
    # The desktop browser's own rule: no sound before the player's first touch, click or key.
    # (Under "user-gesture-required" the page's audio ran before any touch.)
    "--autoplay-policy=document-user-activation-required",
    # The links the game opens never reach the network.
    "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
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
    """One tab (or the browser), through its DevTools websocket."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0
        self.pending = {}
        self.events = []  # (method, params) of the events not handled below, in order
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
            elif "method" in data:
                self.events.append((data["method"], data["params"]))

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
        ret = "number" if name.startswith(("velomind_test_stored_", "velomind_test_menu_")) \
            else "string"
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

    async def settle(self, node):
        """Until node shows and the screen's entrance is over (it takes no touches before)."""
        await self.wait_for(f"{node} to show", lambda: self.point(node))
        await asyncio.sleep(1.0)

    async def tap_on_screen(self, node):
        """Taps node once the screen it is on has come in."""
        await self.settle(node)
        await self.tap(node)

    async def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            await self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                            windowsVirtualKeyCode=key_code)
        await asyncio.sleep(0.1)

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


# What the page's audio has done: the audio context's state, the blocks of sound SDL has
# filled for the speakers and how many of them were not silence. The first call starts the
# count; null until the game has opened its audio device.
AUDIO = """(() => {
  const sdl = Module.SDL2, node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
  if (!node) return null;
  if (!window.velomindHeard) {
    const heard = window.velomindHeard = {blocks: 0, loud: 0};
    const fill = node.onaudioprocess;
    node.onaudioprocess = function (e) {
      fill.call(this, e);
      heard.blocks++;
      if (e.outputBuffer.getChannelData(0).some(v => Math.abs(v) > 1e-3)) heard.loud++;
    };
  }
  return {state: sdl.audioContext.state, blocks: velomindHeard.blocks, loud: velomindHeard.loud};
})()"""


class Tabs:
    """The browser's targets, as the game's own tab opens others."""

    def __init__(self, browser, game_id):
        self.browser = browser
        self.game_id = game_id

    def opened(self):
        """Every target the game's tab has opened so far."""
        return [p["targetInfo"] for m, p in self.browser.events
                if m == "Target.targetCreated" and p["targetInfo"].get("openerId") == self.game_id]

    async def pages(self):
        infos = (await self.browser.call("Target.getTargets"))["targetInfos"]
        return {t["targetId"]: t for t in infos if t["type"] == "page"}


async def tap_opens_tab(page, tabs, node):
    """Taps node, which must open a new tab from the game's; the address it was opened with.
    The new tab is closed again; the game's tab must stay, still on the same screen."""
    known = len(tabs.opened())
    asked = len(page.events)
    await page.tap(node)

    def opens():
        return [p for m, p in page.events[asked:] if m == "Page.windowOpen"]

    async def opened():
        return opens() and tabs.opened()[known:]
    tab = (await page.wait_for(f"{node} to open a tab", opened))[0]["targetId"]
    if len(opens()) != 1 or not opens()[0]["userGesture"]:
        raise Failure(f"{node}: the page's window.open calls were {opens()}")
    link = opens()[0]["url"]
    if tabs.game_id not in await tabs.pages():
        raise Failure(f"the game's tab went away when {node} opened {link}")
    if link.startswith("mailto:"):
        # The browser hands a mail to the mail program; its tab closes by itself.
        async def closed():
            return tab not in await tabs.pages()
        await page.wait_for(f"the tab of {link} to close", closed)
    else:
        async def shown():
            return (await tabs.pages()).get(tab, {}).get("url") == link
        await page.wait_for(f"the new tab to show {link}", shown)
        await tabs.browser.call("Target.closeTarget", targetId=tab)
    if len(tabs.opened()) != known + 1:
        raise Failure(f"{node} opened {len(tabs.opened()) - known} tabs")
    if tabs.game_id not in await tabs.pages() or await page.point(node) is None:
        raise Failure(f"the game's tab or screen went away when {node} opened {link}")
    return link


async def lose_every_life(page):
    """Wrong answers to the mini-games until the game is over."""
    async def next_step():
        if await page.point("Panel_Twitter") is not None:
            return "over"
        return await page.hook("velomind_test_answer")

    for _ in range(6):
        answer = await page.wait_for("a mini-game or the game over", next_step)
        if answer == "over":
            return
        # The same panels in another order (any one other panel for a single tap).
        wrong = answer[1:] + answer[0] if len(answer) > 1 else "2" if answer != "2" else "1"
        for panel in wrong:
            await page.tap(f"Panel_{panel}")

        async def answered():
            return await page.hook("velomind_test_answer") == ""
        await page.wait_for("the wrong answer to count", answered)
    raise Failure("the game is not over after six wrong answers")


async def play(page, tabs, url, game_shot=None):
    await page.open(url)
    await page.wait_for_menu()
    if await page.hook("velomind_test_stored_bool", "GameScene") != 0:
        raise Failure("a fresh browser profile already has the first game's tutorial seen")
    # The menu's music plays in the mixer, but the browser lets nothing be heard yet.
    await page.wait_for("the game's audio device", lambda: page.eval(AUDIO))
    if await page.hook("velomind_test_menu_music") != 1:
        raise Failure("the menu's music is not playing")
    await asyncio.sleep(0.5)
    before = await page.eval(AUDIO)
    if before["state"] != "suspended" or before["blocks"] != 0:
        raise Failure(f"sound before the first touch: {before}")
    await page.tap("Panel_QuickGame")

    # The first touch starts the sound: the menu's music is heard (its help is over it).
    async def heard():
        now = await page.eval(AUDIO)
        return now if now["state"] == "running" and now["loud"] > 0 else None
    now = await page.wait_for("the menu's music after the first touch", heard)
    if await page.hook("velomind_test_menu_music") != 1:
        raise Failure("the menu's music stopped at the first touch")
    print(f"sound held back until the first touch, then the menu's music: {now}")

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
    # Hidden, the game goes to the background and its clock stops; shown, the pause menu is up
    # (as after a minimised window), and Continue runs the clock again.
    await page.set_visibility("hidden")
    await asyncio.sleep(0.2)
    stopped = await page.prop("RadialTimer", "percentage")
    await asyncio.sleep(1.0)
    if await page.prop("RadialTimer", "percentage") != stopped:
        raise Failure("the mini-game's clock ran on while the page was hidden")
    await page.set_visibility("visible")
    await page.wait_for("the pause menu after the page came back",
                        lambda: page.point("Panel_Continuar"))
    if await page.prop("RadialTimer", "percentage") != stopped:
        raise Failure("the mini-game's clock ran on behind the pause menu")
    await page.tap("Panel_Continuar")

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

    # To the game over, whose share buttons open the message in a new tab.
    await lose_every_life(page)
    await asyncio.sleep(1.0)  # its entrance is over
    link = await tap_opens_tab(page, tabs, "Panel_Twitter")
    parts = urllib.parse.urlsplit(link)
    message = urllib.parse.parse_qs(parts.query).get("text", [""])[0]
    if parts.scheme != "https" or not parts.path.endswith("/intent/tweet") or \
            f"({new_score} " not in message:
        raise Failure(f"the share button opened {link}, not the message of {new_score} points")
    print(f"share: a new tab on {link}")

    # Options' feedback row opens the mail to the developers, from a new tab.
    await page.tap("Panel_Menu")
    await page.tap_on_screen("Panel_Opciones")
    await page.settle("Panel_Feedback")
    link = await tap_opens_tab(page, tabs, "Panel_Feedback")
    if not link.startswith("mailto:") or "subject=Feedback_VLM" not in link or \
            "Operating%20System%3a%20Web%0a" not in link:
        raise Failure(f"the feedback row opened {link}, not the feedback mail")
    print(f"feedback: a new tab on {link}")
    await page.key("Escape", "Escape", 27)

    # A purchase in the shop, and the page reloaded the moment it shows.
    await page.tap_on_screen("Panel_Cosas")
    await page.tap_on_screen("Panel_Tienda")
    await page.tap_on_screen("Panel_Tutorial")
    await asyncio.sleep(2.5)  # the list scrolls back
    rodude = await page.prop("Text_Tienes_Neuronas", "text")
    await page.tap("Panel_Contenedor_Energia")
    await page.tap("Btn_Si")

    async def bought():
        return await page.prop("Text_Tienes_Neuronas", "text") != rodude
    await page.wait_for("the purchase", bought)
    purchase = {key: await page.hook("velomind_test_stored_int", key)
                for key in ("neurons", "purchasedEnergy")}

    # Reloaded: the progress comes back from the browser's storage.
    await page.open(url)
    await page.wait_for_menu()
    if await page.hook("velomind_test_stored_bool", "GameScene") != 1:
        raise Failure("the progress was lost on reload: the tutorial counts as unseen")
    kept = {key: await page.hook("velomind_test_stored_int", key) for key in purchase}
    if kept != purchase:
        raise Failure(f"the purchase was not kept whole across the reload: {purchase} -> {kept}")
    # The store opened as it was saved: nothing in the data folder was moved aside.
    files = await page.eval("FS.readdir('/data').filter(name => !name.startsWith('.'))")
    if "settings.db" not in files or any(".corrupt-" in name for name in files):
        raise Failure(f"the data folder after the reload: {files}")
    best = await page.prop("Texto_Puntuacion", "text")
    if best != new_score:
        raise Failure(f"the best score on the menu is {best} after the reload, not {new_score}")
    await page.tap("Panel_QuickGame")
    if await page.point("Panel_Tutorial") is not None:
        raise Failure("the menu's help shows again after the reload")
    await page.tap("Panel_Jugar")
    await page.wait_for("the second game's first mini-game", lambda: page.hook("velomind_test_answer"))
    await asyncio.sleep(0.5)
    if await page.point("Panel_Tutorial_1") is not None:
        raise Failure("the tutorial shows again after the reload")
    print(f"progress kept across the reload, the purchase whole: {kept}; /data: {files}")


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
            browser_path = f.readline().strip()
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            targets = json.load(reply)
        target = next(t for t in targets if t["type"] == "page")
        async with websockets.connect(target["webSocketDebuggerUrl"],
                                      max_size=64 * 1024 * 1024) as ws, \
                websockets.connect(f"ws://127.0.0.1:{port}{browser_path}") as browser_ws:
            page = Page(ws)
            tabs = Tabs(Page(browser_ws), target["id"])
            await tabs.browser.call("Target.setDiscoverTargets", discover=True)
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
                await play(page, tabs, url, args.game_shot)
            page.reader.cancel()
            tabs.browser.reader.cancel()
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
