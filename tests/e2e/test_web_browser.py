"""A real browser on the board: headless Chromium loads a page of the device's address that
logs in over port 3000 and shows the system settings; the test reads the page through the
browser's DevTools protocol and keeps a screenshot (/board/web_browser.png, which CTest's
board keeps in the build tree). test_web_browser_other_site: a page of another site."""
import asyncio
import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import urllib.parse
import urllib.request

import pytest
import websockets

from conftest import wait_for
from settingsstore import query
from webclient import PASSWORD, TIMEOUT, USER, start_logged_in_account

CHROMIUM = "/usr/lib/chromium/chromium"
PAGES = os.path.join(os.path.dirname(__file__), "fixtures", "web")
BOARD_IP = "192.168.1.100"
ELSEWHERE = "127.0.0.2"
HTTP_PORT = 8080
CLOCK_SPEED = 5
SCREENSHOT = "/board/web_browser.png"
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-dev-shm-usage", "--window-size=800,1400", "--remote-debugging-port=0"]


@pytest.fixture
def daemon(board, monkeypatch):
    # The start-up power-on's pauses pass faster; the page's login comes well within the
    # daemon's wait for it.
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(CLOCK_SPEED))
    start_logged_in_account(board)
    return board


@pytest.fixture
def web_server():
    """The test pages, served on the device's address and on an address that is not its."""
    servers = [subprocess.Popen(["/usr/bin/python3", "-m", "http.server", str(HTTP_PORT),
                                 "--bind", address, "--directory", PAGES],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
               for address in (BOARD_IP, ELSEWHERE)]
    for address in (BOARD_IP, ELSEWHERE):
        wait_for(lambda: serves(address), what=f"the page server on {address}")
    yield
    for server in servers:
        server.terminate()
        server.wait()


def serves(address):
    try:
        urllib.request.urlopen(f"http://{address}:{HTTP_PORT}/settings.html", timeout=1).close()
        return True
    except OSError:
        return False


class Browser:
    """Headless Chromium with a fresh profile, driven through its DevTools protocol."""

    def __init__(self, url):
        self.profile = tempfile.mkdtemp(prefix="chromium-")
        environment = dict(os.environ, FONTCONFIG_FILE=os.path.join(PAGES, "fonts.conf"))
        self.process = subprocess.Popen([CHROMIUM, *FLAGS, f"--user-data-dir={self.profile}", url],
                                        env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                 timeout=30, what="the browser's DevTools port")
        self.port = int(open(port_file).read().split()[0])
        self.ids = 0

    def page_socket(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as reply:
            targets = json.load(reply)
        return next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")

    async def call(self, devtools, method, **params):
        self.ids += 1
        await devtools.send(json.dumps({"id": self.ids, "method": method, "params": params}))
        while True:
            message = json.loads(await asyncio.wait_for(devtools.recv(), TIMEOUT))
            if message.get("id") == self.ids:
                return message["result"]

    async def evaluate(self, devtools, expression):
        result = await self.call(devtools, "Runtime.evaluate", expression=expression)
        return result["result"].get("value")

    async def settled(self, devtools):
        """The page's title once it is "done" or "failed"."""
        deadline = asyncio.get_running_loop().time() + 3 * TIMEOUT
        while asyncio.get_running_loop().time() < deadline:
            title = await self.evaluate(devtools, "document.title")
            if title in ("done", "failed"):
                return title
            await asyncio.sleep(0.1)
        raise AssertionError("the page never finished")

    def close(self):
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def page_url(address):
    query = urllib.parse.urlencode({"user": USER, "password": PASSWORD})
    return f"http://{address}:{HTTP_PORT}/settings.html?{query}"


# What the test page shows: its state line, the extensions its connection negotiated and the
# settings table as key -> value.
SHOWN = "JSON.stringify({state: document.getElementById('state').textContent, " \
        "extensions: document.getElementById('extensions').textContent, " \
        "settings: Object.fromEntries([...document.querySelectorAll('tr')].map(" \
        "r => [r.cells[0].textContent, r.cells[1].textContent]))})"


def visit(url, screenshot=None):
    """Loads the test page until it is done or failed: its title and what it shows. With a
    path, a screenshot of it is written there."""
    browser = Browser(url)
    try:
        async def run():
            async with websockets.connect(browser.page_socket(), max_size=None) as devtools:
                title = await browser.settled(devtools)
                shown = json.loads(await browser.evaluate(devtools, SHOWN))
                if screenshot:
                    shot = await browser.call(devtools, "Page.captureScreenshot", format="png")
                    with open(screenshot, "wb") as f:
                        f.write(base64.b64decode(shot["data"]))
                return title, shown

        return asyncio.run(run())
    finally:
        browser.close()


def test_a_browser_logs_in_and_shows_the_system_settings(daemon, web_server):
    if os.path.exists(SCREENSHOT):
        os.unlink(SCREENSHOT)
    title, shown = visit(page_url(BOARD_IP), SCREENSHOT)

    assert (title, shown["state"]) == ("done", "status 200")
    assert shown["extensions"].startswith("permessage-deflate")
    settings = shown["settings"]
    assert settings["type"] == "system_settings"
    (model,), = query("SELECT devicemodel FROM systemsetting")
    assert settings["model"] == model
    assert settings["mac"] == "00:1c:c2:10:20:30"
    assert settings["ip"] == BOARD_IP
    assert settings["username"] == USER

