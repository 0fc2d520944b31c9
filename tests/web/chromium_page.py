"""chromium_page.py: a static site on a loopback port and one headless chromium page driven over the DevTools
protocol (Debian's chromium and python3-websocket). Shared by the browser test and the browser benchmark."""
import base64
import functools
import http.server
import json
import subprocess
import threading
import time
import urllib.request
from pathlib import Path

CHROMIUM = Path("/usr/bin/chromium")
FRAME_SIZE = (1200, 800)
TIMEOUT = 120.0


class PageError(AssertionError):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """One headless chromium with one page, spoken to over the DevTools protocol."""

    def __init__(self, profile):
        import websocket
        self.process = subprocess.Popen(
            [str(CHROMIUM), "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
             "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", f"--user-data-dir={profile}", "--remote-debugging-port=0",
             f"--window-size={FRAME_SIZE[0]},{FRAME_SIZE[1]}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = Path(profile) / "DevToolsActivePort"
        deadline = time.monotonic() + 30
        while not port_file.exists() or not port_file.read_text().strip():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise PageError("chromium did not open its DevTools port")
            time.sleep(0.1)
        port = int(port_file.read_text().split()[0])
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=TIMEOUT,
                                                  suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=FRAME_SIZE[0], height=FRAME_SIZE[1],
                  deviceScaleFactor=1, mobile=False)

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise PageError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise PageError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def open(self, url):
        self.events = []
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, timeout=TIMEOUT, reloading=False):
        """Until the expression is true; while `reloading`, one that cannot be evaluated (the old page has gone, the
        new one is not there yet) counts as false."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if self.evaluate(expression):
                    return
            except PageError:
                if not reloading:
                    raise
            time.sleep(0.05)
        raise PageError(f"timed out waiting for {expression}; console: {self.console()}")

    def console(self):
        """(kind, text) of every console call and uncaught exception since the page was opened."""
        lines = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"])
                lines.append((event["params"]["type"], text))
            elif event["method"] == "Runtime.exceptionThrown":
                lines.append(("exception", json.dumps(event["params"]["exceptionDetails"])[:500]))
        return lines

    def canvas(self):
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": 0, "y": 0, "width": FRAME_SIZE[0], "height": FRAME_SIZE[1], "scale": 1})
        return base64.b64decode(shot["data"])

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


