#!/usr/bin/env python3
"""The page of a capability study in headless Chromium.

Loads the page from its file through the DevTools protocol (over a pipe, so
that nothing listens on a port), then checks that it loads with no console
message of level error and no exception, that no request leaves the file, and
that the screenshot holds the page's six panels: each there once, of a
sensible size, inside the picture, none overlapping another, in two rows of
three. Positions are read from the panels' bounding boxes, not from pixels.

    report_in_chromium.py PAGE.html [--screenshot FILE.png]

Exits 0 when every check holds, 1 with the reasons otherwise; the whole run
is bounded by a deadline.
"""
import argparse
import base64
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PANELS = ["location-chart", "dispersion-chart", "recent-values", "histogram",
          "probability-plot", "capability-plot"]
WIDTH, HEIGHT = 1600, 1000
DEADLINE_SECONDS = 60


class DevTools:
    """Commands and events of the DevTools protocol, as null-terminated JSON
    messages on the pipe that --remote-debugging-pipe opens as fds 3 and 4."""

    def __init__(self, browser, page, deadline):
        self.to_browser = os.fdopen(browser, "wb", buffering=0)
        self.from_browser = page
        self.deadline = deadline
        self.buffer = b""
        self.events = []
        self.next_id = 0

    def _message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise ConnectionError("Chromium closed the pipe")
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params}
        if session:
            command["sessionId"] = session
        self.to_browser.write(json.dumps(command).encode() + b"\0")
        while True:
            message = self._message()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_for(self, method):
        for event in self.events:
            if event.get("method") == method:
                return event
        while True:
            message = self._message()
            self.events.append(message)
            if message.get("method") == method:
                return message


def chromium_command(profile):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        sys.exit("chromium is not installed (scripts/install-dependencies installs it)")
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
               f"--window-size={WIDTH},{HEIGHT}"]
    # Chromium's sandbox refuses to run as root.
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def panel_boxes(tools, session):
    script = """JSON.stringify({
        panels: [...document.querySelectorAll('section.panel')].map(p => {
            const r = p.getBoundingClientRect();
            return {id: p.id, x: r.x, y: r.y, width: r.width, height: r.height,
                    charts: p.querySelectorAll('svg').length};
        }),
        width: document.documentElement.scrollWidth,
        height: document.documentElement.scrollHeight})"""
    result = tools.call("Runtime.evaluate", session, expression=script, returnByValue=True)
    return json.loads(result["result"]["value"])


def layout_faults(layout):
    faults = []
    boxes = layout["panels"]
    ids = [box["id"] for box in boxes]
    if ids != PANELS:
        faults.append(f"the panels are {ids}, not {PANELS}")
        return faults
    for box in boxes:
        if box["charts"] != 1:
            faults.append(f"{box['id']} holds {box['charts']} charts, not 1")
        if box["width"] < 300 or box["height"] < 200:
            faults.append(f"{box['id']} is only {box['width']:.0f} x {box['height']:.0f} px")
        if (box["x"] < 0 or box["y"] < 0 or box["x"] + box["width"] > layout["width"] + 1
                or box["y"] + box["height"] > layout["height"] + 1):
            faults.append(f"{box['id']} lies outside the picture")
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if (a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"]
                    and a["y"] < b["y"] + b["height"] and b["y"] < a["y"] + a["height"]):
                faults.append(f"{a['id']} overlaps {b['id']}")
    rows = [boxes[:3], boxes[3:]]
    for row in rows:
        if len({round(box["y"]) for box in row}) != 1:
            faults.append(f"{[box['id'] for box in row]} do not share a row")
        if [box["x"] for box in row] != sorted(box["x"] for box in row):
            faults.append(f"{[box['id'] for box in row]} are not in order from the left")
    if rows[1][0]["y"] < rows[0][0]["y"] + rows[0][0]["height"]:
        faults.append("the second row does not lie below the first")
    return faults


def close_browser(browser, tools):
    """Ends Chromium and every process it started, so that none of them
    writes into the profile while it is removed: asked to close first, then
    its whole process group killed."""
    if tools is not None:
        try:
            tools.call("Browser.close")
            browser.wait(timeout=10)
        except Exception:
            pass
    try:
        os.killpg(browser.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    browser.wait(timeout=10)


def check_page(page, screenshot):
    deadline = time.monotonic() + DEADLINE_SECONDS
    url = "file://" + os.path.abspath(page)
    with tempfile.TemporaryDirectory(prefix="report-chromium-") as profile:
        to_chromium_read, to_chromium_write = os.pipe()
        from_chromium_read, from_chromium_write = os.pipe()
        # Chromium reads commands from fd 3 and writes answers to fd 4; the
        # pipes' own fds may be 3 or 4, so they are copied out of the way first.
        def child_pipes():
            commands, answers = os.dup(to_chromium_read), os.dup(from_chromium_write)
            os.dup2(commands, 3)
            os.dup2(answers, 4)
        browser = subprocess.Popen(chromium_command(profile), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   preexec_fn=child_pipes, close_fds=False,
                                   start_new_session=True)
        os.close(to_chromium_read)
        os.close(from_chromium_write)
        tools = None
        try:
            tools = DevTools(to_chromium_write, from_chromium_read, deadline)
            target = tools.call("Target.createTarget", url="about:blank")["targetId"]
            session = tools.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
            for domain in ("Page", "Runtime", "Log", "Network"):
                tools.call(domain + ".enable", session)
            tools.call("Emulation.setDeviceMetricsOverride", session, width=WIDTH,
                       height=HEIGHT, deviceScaleFactor=1, mobile=False)
            tools.call("Page.navigate", session, url=url)
            tools.wait_for("Page.loadEventFired")
            layout = panel_boxes(tools, session)
            shot = tools.call("Page.captureScreenshot", session, format="png",
                              captureBeyondViewport=True,
                              clip={"x": 0, "y": 0, "width": layout["width"],
                                    "height": layout["height"], "scale": 1})
            faults = layout_faults(layout)
            for event in tools.events:
                method = event.get("method")
                params = event.get("params", {})
                if method == "Runtime.exceptionThrown":
                    faults.append(f"exception: {params['exceptionDetails'].get('text')}")
                elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
                    faults.append(f"console error: {params.get('args')}")
                elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                    faults.append(f"console error: {params['entry'].get('text')}")
                elif method == "Network.requestWillBeSent":
                    requested = params["request"]["url"]
                    if requested != url and not requested.startswith("data:"):
                        faults.append(f"request leaving the file: {requested}")
            if screenshot:
                with open(screenshot, "wb") as out:
                    out.write(base64.b64decode(shot["data"]))
            return faults
        finally:
            close_browser(browser, tools)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page")
    parser.add_argument("--screenshot", help="write the screenshot to this PNG file")
    arguments = parser.parse_args()
    faults = check_page(arguments.page, arguments.screenshot)
    for fault in faults:
        print(f"{arguments.page}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
