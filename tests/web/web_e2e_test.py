#!/usr/bin/python3
"""The browser build end to end, in Debian's chromium (headless, WebGL on the CPU), driven over the DevTools protocol.

Checks, against the desktop build of the same commit:
  state      the three golden-frame scripts give the desktop's state dump (positions and velocities within 1e-4);
  frames     the canvas matches tests/data/golden/ (difference images go to build-web/e2e_frames/ on failure);
  map        a map named in the address is fetched with its tileset and image and loads as the desktop loads it;
  ground     mud, damage, a breakable rock, a one-way ledge, a concave solid object, a living object (its sheet fetched)
             and line of sight's shadow play as on the desktop (state dump, and the shadow's pixels);
  drop       a map dropped onto the page, its tileset and image dropped after it, loads in the running game;
  gamepad    a standard browser gamepad (navigator.getGamepads, faked) walks the player as the desktop's scripted pad does;
  option     a bad option prints the desktop's one-line reason to the console;
  window     the windowed page shows its click-to-play cover until a click, F11 and the page's button go full screen and back, and the
             game's canvas follows the window's size, down to 640 x 400;
  keys       the page takes only the keys the game reads (F1, not F5, Ctrl+R, Tab, Backspace, PageDown) and none once the run ended;
  again      Escape shows the end cover; a map dropped then starts a new run that plays it, and so does a click on the cover;
  screenshot F12 downloads the PNG; screenshot= prints it as one console line, the desktop's picture;
  no map     files dropped without a map say so in the game's notice;
  server     scripts/web says in one line that its port is taken, and serves on the port --port names;
  console    no run but the bad-option one writes a console error or throws.

Usage: tests/web/web_e2e_test.py [--site DIR] [--desktop BINARY]
  --site     a built page (scripts/web --dist DIR); without it, scripts/web --dist builds one into a temporary folder
  --desktop  the desktop game to compare with (default build-release/gloamreach)
Skips (exit 0, with the reason) when chromium or python3-websocket is missing.
"""
import argparse
import base64
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib
from pathlib import Path

from chromium_page import CHROMIUM, FRAME_SIZE, TIMEOUT, Browser, PageError, serve

ROOT = Path(__file__).resolve().parents[2]
FIXED_DT = "0.0166667"

# The desktop golden-frame test's rule (tests/app/golden_frames_test.cpp): a pixel differs when a channel is more than
# 16 off. The page may differ in 0.3% of its pixels where the desktop allows 0.1%: it draws through WebGL
# (SwiftShader here), which places the one-pixel lines of the collider outlines and the mosaic's ellipses, and a
# few texel edges of sprites scaled by the camera's half zoom, a pixel away from where SDL's software renderer puts
# them (about 0.03% to 0.13% of the frame in the three scenes). The overlay's map line (rows 144 to 171) names the
# folder the game runs from, which is not the same in a page, so it is not compared.
CHANNEL_TOLERANCE = 16
DIFFERING_SHARE = 0.003
MAP_LINE = (144, 172)
POSITION_TOLERANCE = 1e-4


def fail(message):
    raise AssertionError(message)


# ---------------------------------------------------------------------------------------------------------------
# PNG (8-bit RGB or RGBA, not interlaced: what chromium, SDL and the golden frames write)
# ---------------------------------------------------------------------------------------------------------------

def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        fail(f"unsupported PNG: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    pixels = bytearray(width * height * 3)
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        for x in range(width):
            pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = line[x * channels:x * channels + 3]
        previous = line
    return width, height, pixels


def write_png(path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes(rgb[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def compare_frames(actual, expected, difference_path):
    """Differing pixels, compared as the desktop test does; writes the differences in red when there are too many."""
    (width, height, seen), (ew, eh, wanted) = actual, expected
    if (width, height) != (ew, eh):
        fail(f"the canvas is {width} x {height}, the reference {ew} x {eh}")
    differing = 0
    picture = bytearray(len(seen))
    for y in range(height):
        compared = not MAP_LINE[0] <= y < MAP_LINE[1]
        for x in range(width):
            i = (y * width + x) * 3
            differs = compared and (abs(seen[i] - wanted[i]) > CHANNEL_TOLERANCE or
                                    abs(seen[i + 1] - wanted[i + 1]) > CHANNEL_TOLERANCE or
                                    abs(seen[i + 2] - wanted[i + 2]) > CHANNEL_TOLERANCE)
            if differs:
                differing += 1
                picture[i:i + 3] = b"\xff\x00\x00"
            else:
                faded = (seen[i] + seen[i + 1] + seen[i + 2]) // 6 + 128
                picture[i:i + 3] = bytes((faded, faded, faded))
    allowed = int(DIFFERING_SHARE * width * height)
    if differing > allowed:
        write_png(difference_path, width, height, picture)
    return differing, allowed


# ---------------------------------------------------------------------------------------------------------------
# The checks
# ---------------------------------------------------------------------------------------------------------------

def golden_scenes():
    """The scenes of tests/app/golden_frames_test.cpp, read from it so that both tests run the same scripts."""
    source = (ROOT / "tests/app/golden_frames_test.cpp").read_text()
    table = source[source.index("kScenes[]"):]
    table = table[:table.index("};")]
    scenes = [(name, keys.encode().decode("unicode_escape"), int(frames))
              for name, keys, frames in re.findall(r'\{"(\w+)",\s*"([^"]*)",\s*(\d+)\}', table)]
    if len(scenes) != 3:
        fail(f"expected the three golden scenes in golden_frames_test.cpp, found {scenes}")
    return scenes


def desktop_state(binary, arguments, scratch):
    state = Path(scratch) / "desktop_state.json"
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    run = subprocess.run([str(binary), "--headless", *arguments, "--dump-state", str(state)], cwd=binary.parent,
                         env=env, capture_output=True, text=True, timeout=TIMEOUT)
    if run.returncode != 0:
        fail(f"the desktop game failed ({run.returncode}): {run.stderr}")
    return json.loads(state.read_text()), binary.parent


def page_states(browser):
    """The state dumps printed since the page was opened, one per run (a new run reloads the page)."""
    return [json.loads(text[len("gloamreach-state "):]) for kind, text in browser.console()
            if text.startswith("gloamreach-state ")]


def page_state(browser):
    states = page_states(browser)
    if len(states) != 1:
        fail(f"expected one gloamreach-state line, got {len(states)}; console: {browser.console()}")
    return states[0]


def compare_states(web, desktop, desktop_folder, path=""):
    """Equal, but for positions and velocities (within 1e-4) and the map's path, which is the desktop's relative to
    the folder it ran in and the page's relative to its file system root."""
    if path == "map.path" and web != desktop:
        relative = os.path.relpath(desktop, desktop_folder) if desktop else desktop
        if web.lstrip("/") != relative:
            fail(f"map.path: page {web}, desktop {desktop}")
        return
    if path in ("player.position", "player.velocity") and web is not None and desktop is not None:
        if len(web) != len(desktop) or any(abs(a - b) > POSITION_TOLERANCE for a, b in zip(web, desktop)):
            fail(f"{path}: page {web}, desktop {desktop}")
        return
    if isinstance(desktop, dict) and isinstance(web, dict):
        if list(web) != list(desktop):
            fail(f"{path}: page keys {list(web)}, desktop keys {list(desktop)}")
        for key in desktop:
            compare_states(web[key], desktop[key], desktop_folder, f"{path}.{key}" if path else key)
        return
    if web != desktop:
        fail(f"{path}: page {web!r}, desktop {desktop!r}")


def wait_for_console(browser, wanted, what, timeout=30):
    """Until a console line satisfies `wanted`; returns it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        browser.evaluate("0")  # brings in the events sent since the last call
        found = [text for kind, text in browser.console() if wanted(text)]
        if found:
            return found[0]
        time.sleep(0.05)
    fail(f"{what}: no such line in the console: {browser.console()}")


def console_errors(browser):
    return [line for line in browser.console() if line[0] in ("error", "exception", "assert")]


def run_page(browser, base, query):
    browser.open(f"{base}/index.html?{query}")
    browser.wait_for("document.title === 'gloamreach: done'")


def check_golden_scenes(browser, base, site, desktop, scratch, frames_out):
    for scene, (name, keys, frames) in enumerate(golden_scenes()):
        (site / "e2e" / f"{name}.txt").write_text(keys)
        printed = "&screenshot" if scene == 0 else ""
        run_page(browser, base,
                 f"headless&frames={frames}&fixed-dt={FIXED_DT}&input=e2e/{name}.txt&dump-state{printed}")
        web = page_state(browser)
        shot = browser.canvas()
        if printed:
            check_printed_screenshot(browser, name, frames_out)
        errors = console_errors(browser)
        if errors:
            fail(f"{name}: console errors {errors}")
        keys_file = Path(scratch) / f"{name}.txt"
        keys_file.write_text(keys)
        expected, folder = desktop_state(desktop, ["--frames", str(frames), "--fixed-dt", FIXED_DT, "--input",
                                                   str(keys_file)], scratch)
        compare_states(web, expected, folder)
        print(f"state    {name}: the page's dump equals the desktop's")

        frames_out.mkdir(parents=True, exist_ok=True)
        (frames_out / f"{name}.png").write_bytes(shot)
        difference = frames_out / f"{name}_difference.png"
        difference.unlink(missing_ok=True)
        differing, allowed = compare_frames(read_png(shot), read_png((ROOT / "tests/data/golden" /
                                                                      f"{name}.png").read_bytes()), difference)
        if differing > allowed:
            fail(f"frames   {name}: {differing} pixels differ (at most {allowed} may); see {difference}")
        print(f"frames   {name}: {differing} of {FRAME_SIZE[0] * FRAME_SIZE[1]} pixels differ (at most {allowed})")


def check_printed_screenshot(browser, name, frames_out):
    """screenshot= prints the picture the desktop's --screenshot writes, as one console line of a PNG data URL."""
    prefix = "gloamreach-screenshot data:image/png;base64,"
    lines = [text for kind, text in browser.console() if text.startswith("gloamreach-screenshot ")]
    if len(lines) != 1 or not lines[0].startswith(prefix):
        fail(f"screenshot: expected one '{prefix}...' line, got {[line[:80] for line in lines]}")
    frames_out.mkdir(parents=True, exist_ok=True)
    difference = frames_out / f"{name}_screenshot_difference.png"
    difference.unlink(missing_ok=True)
    differing, allowed = compare_frames(read_png(base64.b64decode(lines[0][len(prefix):])),
                                        read_png((ROOT / "tests/data/golden" / f"{name}.png").read_bytes()), difference)
    if differing > allowed:
        fail(f"screenshot {name}: {differing} pixels of the printed PNG differ (at most {allowed} may); see {difference}")
    print(f"screenshot screenshot= printed the {name} frame as a PNG data URL ({differing} pixels off the desktop's)")


def check_fetched_map(browser, base, desktop, scratch):
    run_page(browser, base, f"headless&frames=5&fixed-dt={FIXED_DT}&dump-state&map=e2e/meadow/meadow.tmx")
    web = page_state(browser)
    if console_errors(browser):
        fail(f"map: console errors {console_errors(browser)}")
    expected, folder = desktop_state(desktop, ["--frames", "5", "--fixed-dt", FIXED_DT, "--map",
                                               str(ROOT / "tests/data/web/meadow/meadow.tmx")], scratch)
    if web["map"]["path"] != "/site/e2e/meadow/meadow.tmx":
        fail(f"map: the page loaded {web['map']['path']}")
    web["map"]["path"] = expected["map"]["path"] = None  # the two live in different folders on purpose
    compare_states(web, expected, folder)
    print("map      a map in the address came with its tileset and image and loads as on the desktop")


def check_worlds_and_doors(browser, base, desktop, scratch, site):
    """A world walked across its seams and a door into another map play in the page as on the desktop: the page
    fetches a world's maps and the maps doors lead to, with their files."""
    runs = [("travel/world/quad.world", "0 D down\n90 D up\n90 S down\n", 180),
            ("travel/hall.tmx", "0 D down\n24 D up\n", 40)]
    for name, keys, frames in runs:
        script = site / "e2e" / (Path(name).stem + "_keys.txt")
        script.write_text(keys)
        run_page(browser, base, f"headless&frames={frames}&fixed-dt={FIXED_DT}&dump-state&map=e2e/{name}"
                                f"&input=e2e/{script.name}")
        web = page_state(browser)
        if console_errors(browser):
            fail(f"{name}: console errors {console_errors(browser)}")
        expected, _ = desktop_state(desktop, ["--frames", str(frames), "--fixed-dt", FIXED_DT, "--map",
                                              str(ROOT / "tests/data" / name), "--input", str(script)], scratch)
        for field in ("loadedMaps", "events", "camera", "notice"):
            if web[field] != expected[field]:
                fail(f"{name}: {field}: page {web[field]}, desktop {expected[field]}")
        if Path(web["map"]["path"]).name != Path(expected["map"]["path"]).name:
            fail(f"{name}: the page is in {web['map']['path']}, the desktop in {expected['map']['path']}")
        compare_states(web["player"], expected["player"], None, "player")
    print("worlds   a world walked across its seams and a door to another map play as on the desktop")


# tests/data/ground/yard.tmx, walked twice. Mud then the arch: 40 frames right on half-speed mud, then up into the
# arch's notch (a concave polygon object) until its crossbar stops the feet. Thorns, rock, ledge: right over mud and
# 0.9 s of thorns (damage 10), a dash through two rock cells, on past a ledge that lets bodies through moving right,
# then back left against it. A wall of blocks_vision tiles (column 30, rows 2 to 9) hides what lies behind it, and
# the lantern plays its sheet all the while.
YARD_RUNS = (("mud then the arch", "0 D down\n40 D up\n40 W down\n", 110),
             ("thorns, rock, ledge", "0 D down\n90 LEFT_SHIFT down\n91 LEFT_SHIFT up\n125 D up\n125 A down\n", 160))
FEET_OFFSET, FEET_HALF = (0.0, 1.21), (0.56, 0.225)  # world units, as the game makes its player
SHADOWED, SEEN = (1400, 0), (1400, 700)  # map pixels past the map's right edge, behind the wall and in view


def screen_pixel(png, camera, at):
    """The colour of the frame's pixel that shows map pixel `at` (the map lies at the world's origin)."""
    width, _, pixels = read_png(png)
    x = int((at[0] - camera["target"][0]) * camera["zoom"] + camera["offset"][0])
    y = int((at[1] - camera["target"][1]) * camera["zoom"] + camera["offset"][1])
    return tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def check_ground_and_objects(browser, base, desktop, scratch, site):
    """Mud, damage, a breakable rock, a one-way ledge, a concave solid object, a living object and line of sight play
    in the page as on the desktop: the page fetches the living object's sheet and its image with the map."""
    for run, (name, keys, frames) in enumerate(YARD_RUNS):
        script = site / "e2e" / f"yard_{run}.txt"
        script.write_text(keys)
        run_page(browser, base, f"headless&frames={frames}&fixed-dt={FIXED_DT}&dump-state&map=e2e/ground/yard.tmx"
                                f"&input=e2e/{script.name}")
        web = page_state(browser)
        shot = browser.canvas()
        if console_errors(browser):
            fail(f"{name}: console errors {console_errors(browser)}")
        picture = Path(scratch) / "yard.png"
        expected, folder = desktop_state(desktop, ["--frames", str(frames), "--fixed-dt", FIXED_DT, "--map",
                                                   str(ROOT / "tests/data/ground/yard.tmx"), "--input", str(script),
                                                   "--screenshot", str(picture)], scratch)
        web["map"]["path"] = expected["map"]["path"] = None  # the two live in different folders on purpose
        compare_states(web, expected, folder)
        # What the desktop did, so that the equal dumps show each property playing.
        x, y = expected["player"]["position"]
        feet_left, feet_top = x + FEET_OFFSET[0] - FEET_HALF[0], y + FEET_OFFSET[1] - FEET_HALF[1]
        lantern = [entity for entity in expected["entities"] if entity["name"] == "Lantern"]
        if len(lantern) != 1 or lantern[0]["frameIndex"] == 0:
            fail(f"{name}: the lantern's sheet does not play: {expected['entities']}")
        if run == 0:
            if not 2.2 < x < 2.4:  # 0.96 + 4 units/s for 40 frames at half speed
                fail(f"{name}: the mud did not halve the walk: x {x}")
            if abs(feet_top - 1.60) > 0.03:  # the crossbar's underside, inside the notch
                fail(f"{name}: the feet should stop at the arch's crossbar (y 1.60), their top is at {feet_top}")
            print(f"ground   on mud the player walked to x {x:.3f}, half the way, and into the arch's notch up to its "
                  f"crossbar, as on the desktop")
            continue
        health, broken = expected["player"]["health"], expected["map"]["brokenTiles"]
        if not 85.0 < health < 95.0 or broken != 2 or abs(feet_left - 6.72) > 0.03:
            fail(f"{name}: health {health} (85 to 95 wanted), {broken} broken tiles (2 wanted), feet's left edge at "
                 f"{feet_left} (the ledge's right side, 6.72, wanted)")
        desktop_png = picture.read_bytes()
        shadowed, seen = (screen_pixel(shot, web["camera"], SHADOWED), screen_pixel(shot, web["camera"], SEEN))
        wanted = (screen_pixel(desktop_png, expected["camera"], SHADOWED),
                  screen_pixel(desktop_png, expected["camera"], SEEN))
        if any(abs(a - b) > CHANNEL_TOLERANCE for page, own in zip((shadowed, seen), wanted) for a, b in zip(page, own)):
            fail(f"{name}: the page shows {shadowed} behind the wall and {seen} in view, the desktop {wanted}")
        if sum(shadowed) > 0.6 * sum(seen):
            fail(f"{name}: behind the wall {shadowed} is not darkened against {seen} in view")
        print(f"ground   thorns left {health:.1f} health, a dash broke {broken} rocks, the ledge let the player through "
              f"and held it coming back, the lantern plays, the wall's shadow is {shadowed} against {seen}, as on the "
              f"desktop")


def drop(browser, names):
    """Drops these files of tests/data/web/meadow (fetched from the site) onto the page, as loose files."""
    files = ", ".join(f"new File([await (await fetch('e2e/meadow/{name}')).blob()], '{name.split('/')[-1]}')"
                      for name in names)
    browser.evaluate(f"""(async () => {{
        const transfer = new DataTransfer();
        for (const file of [{files}]) transfer.items.add(file);
        document.dispatchEvent(new DragEvent('drop', {{ dataTransfer: transfer, bubbles: true, cancelable: true }}));
        await new Promise(done => setTimeout(done, 200));
    }})()""")


def check_drop(browser, base, desktop, scratch):
    browser.open(f"{base}/index.html?headless&fixed-dt={FIXED_DT}&dump-state")
    browser.wait_for("window.gloamreach && window.gloamreach.frames > 2")
    # An image alone: nothing to load, and the notice says there was no map.
    drop(browser, ["art/meadow.png"])
    notice = "No map among the dropped files (.tmx or .tmj): meadow.png"
    wait_for_console(browser, lambda text: text == notice, "no map")
    print("no map   an image dropped alone says there is no map among the dropped files")
    # The map alone: its tileset is missing, the running map stays and the reason is printed.
    drop(browser, ["meadow.tmx"])
    # The drop is read at the next frame: wait for its line, not for a count of frames already passed.
    wait_for_console(browser, lambda text: text.startswith("Reload failed:"), "drop")
    failed = [text for kind, text in browser.console() if text.startswith("Reload failed:")]
    if "/dropped/tilesets/meadow.tsx" not in failed[0]:
        fail(f"drop: the map without its tileset should fail naming it; console: {browser.console()}")
    # Then its tileset and image, loose although the map names "tilesets/meadow.tsx" and "../art/meadow.png".
    drop(browser, ["tilesets/meadow.tsx", "art/meadow.png"])
    frames = browser.evaluate("window.gloamreach.frames")
    browser.wait_for(f"window.gloamreach.frames > {frames + 5}")
    press_escape(browser)
    state = page_state(browser)
    if state["map"]["path"] != "/dropped/meadow.tmx" or state["reloads"]["map"] != 1 or state["notice"] is not None:
        fail(f"drop: the dropped map did not load: {json.dumps(state)[:400]}")
    if state["map"]["tilesets"] != 1 or state["map"]["tiles"] != 64 * 64:
        fail(f"drop: the dropped map loaded wrongly: {state['map']}")
    start = desktop_state(desktop, ["--frames", "1"], scratch)[0]["player"]["position"]
    if any(abs(a - b) > POSITION_TOLERANCE for a, b in zip(state["player"]["position"], start)):
        fail(f"drop: the player moved from {start} to {state['player']['position']}")
    print(f"drop     a map dropped alone failed naming its tileset; with the tileset and image dropped after it, it "
          f"loads ({state['map']['colliders']} colliders), the player still at {start}")
    errors = [e for e in console_errors(browser) if "meadow.tsx" not in e[1]]  # the reader's reason, expected
    if errors:
        fail(f"drop: console errors {errors}")


# A pad as the browser's Gamepad API reports a standard-mapped one: 4 axes, 17 buttons (12 is the d-pad's up). The
# game's first look finds it at rest, as a pad just plugged in; from the next look on its stick is pushed and its
# buttons held, with a newer timestamp, as a real pad reports a change.
FAKE_PAD = """
(() => {
    const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                  axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    let looks = 0;
    Object.defineProperty(Navigator.prototype, 'getGamepads', { value: () => {
        if (++looks === 2) {
            AXES.forEach((value, axis) => { pad.axes[axis] = value; });
            BUTTONS.forEach(button => { pad.buttons[button] = { pressed: true, touched: true, value: 1 }; });
            pad.timestamp = 2;
        }
        return [pad, null, null, null];
    } });
})();
"""


def check_gamepad(browser, base, desktop, scratch):
    """A pad plugged in before the game starts and pushed at once walks the player as the desktop's script does
    from frame 0."""
    cases = (("stick diagonal", [-0.9, 0.9], [], "0 GAMEPAD_AXIS_LEFT_X -0.9\n0 GAMEPAD_AXIS_LEFT_Y 0.9\n"),
             ("d-pad up", [], [12], "0 GAMEPAD_BUTTON_LEFT_FACE_UP down\n"))
    for name, axes, buttons, script in cases:
        pad = FAKE_PAD.replace("AXES", json.dumps(axes)).replace("BUTTONS", json.dumps(buttons))
        added = browser.call("Page.addScriptToEvaluateOnNewDocument", source=pad)["identifier"]
        try:
            run_page(browser, base, f"headless&frames=30&fixed-dt={FIXED_DT}&dump-state")
        finally:
            browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=added)
        web = page_state(browser)
        if console_errors(browser):
            fail(f"gamepad {name}: console errors {console_errors(browser)}")
        script_file = Path(scratch) / "pad.txt"
        script_file.write_text(script)
        arguments = ["--frames", "30", "--fixed-dt", FIXED_DT]
        expected, _ = desktop_state(desktop, [*arguments, "--input", str(script_file)], scratch)
        if expected["player"]["position"] == desktop_state(desktop, arguments, scratch)[0]["player"]["position"]:
            fail(f"gamepad {name}: the desktop's scripted pad did not move the player")
        for key in ("position", "velocity"):
            compare_states(web["player"][key], expected["player"][key], None, f"player.{key}")
        print(f"gamepad  {name}: the browser's pad walks the player to {web['player']['position']}, as on the desktop")


def check_bad_option(browser, base):
    run_page(browser, base, "headless&frames=lots")
    expected = "gloamreach: --frames needs a whole number of at least 0, got: lots"
    if not any(text == expected for kind, text in browser.console()):
        fail(f"option: expected '{expected}' in the console, got {browser.console()}")
    print("option   a bad option prints the desktop's reason")


def press_key(browser, name, code):
    """Holds the key over a few frames, since a tap inside one frame is no press."""
    key = {"key": name, "code": name, "windowsVirtualKeyCode": code}
    browser.call("Input.dispatchKeyEvent", type="rawKeyDown", **key)
    frames = browser.evaluate("window.gloamreach.frames")
    browser.wait_for(f"window.gloamreach.ended || window.gloamreach.frames > {frames + 2}")
    browser.call("Input.dispatchKeyEvent", type="keyUp", **key)


def press_escape(browser):
    """Escape ends the run as on the desktop."""
    press_key(browser, "Escape", 27)
    browser.wait_for("document.title === 'gloamreach: done'")


def check_window(browser, base):
    browser.open(f"{base}/index.html")
    browser.wait_for("window.gloamreach && window.gloamreach.frames > 2")
    if browser.evaluate("document.getElementById('cover').hidden"):
        fail("window: no click-to-play cover")
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=600, y=400, button="left", clickCount=1)
    browser.wait_for("document.getElementById('cover').hidden")
    canvas = "document.getElementById('canvas')"
    press_key(browser, "F11", 122)
    browser.wait_for(f"document.fullscreenElement === {canvas}", timeout=30)
    press_key(browser, "F11", 122)
    browser.wait_for("document.fullscreenElement === null", timeout=30)
    button = browser.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();"
                              " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=button[0], y=button[1], button="left", clickCount=1)
    browser.wait_for(f"document.fullscreenElement === {canvas}", timeout=30)
    browser.evaluate("document.exitFullscreen()")
    browser.wait_for("document.fullscreenElement === null", timeout=30)
    try:
        for window, expected in (((1000, 700), (1000, 700)), ((500, 300), (640, 400)), ((1280, 720), (1280, 720))):
            browser.call("Emulation.setDeviceMetricsOverride", width=window[0], height=window[1], deviceScaleFactor=1,
                         mobile=False)
            browser.wait_for(f"{canvas}.width === {expected[0]} && {canvas}.height === {expected[1]}", timeout=30)
    finally:
        browser.call("Emulation.setDeviceMetricsOverride", width=FRAME_SIZE[0], height=FRAME_SIZE[1],
                     deviceScaleFactor=1, mobile=False)
    if console_errors(browser):
        fail(f"window: console errors {console_errors(browser)}")
    print("window   the cover goes at the first click; F11 and the button go full screen and back; the canvas follows the window, "
          "down to 640 x 400")


# Keys as the page sees them: (code, key, with Ctrl). Whether the page lets a key's browser action happen is whether
# the keydown comes back not cancelled.
BROWSER_KEYS = [("F5", "F5", False), ("KeyR", "r", True), ("Tab", "Tab", False), ("Backspace", "Backspace", False),
                ("PageDown", "PageDown", False), ("ArrowDown", "ArrowDown", False), ("KeyS", "s", True)]
GAME_KEYS = [("F1", "F1", False), ("F3", "F3", False)]


def cancelled_keys(browser, keys):
    """The keys among these whose keydown, sent to the canvas and let go again, came back cancelled."""
    return browser.evaluate(f"""(() => {{
        const target = document.querySelector('canvas');
        return {json.dumps(keys)}.filter(([code, key, ctrlKey]) => {{
            const init = {{ code, key, ctrlKey, bubbles: true, cancelable: true }};
            const down = new KeyboardEvent('keydown', init);
            target.dispatchEvent(down);
            target.dispatchEvent(new KeyboardEvent('keyup', init));
            return down.defaultPrevented;
        }}).map(([code, key, ctrlKey]) => (ctrlKey ? 'Ctrl+' : '') + code);
    }})()""")


def check_keys(browser, base):
    browser.open(f"{base}/index.html?headless")
    browser.wait_for("window.gloamreach && window.gloamreach.frames > 2")
    taken = cancelled_keys(browser, BROWSER_KEYS + GAME_KEYS)
    if taken != ["F1", "F3"]:
        fail(f"keys: while playing the page should take F1 and F3 and no browser key, took {taken}")
    press_escape(browser)
    taken = cancelled_keys(browser, BROWSER_KEYS + GAME_KEYS)
    if taken:
        fail(f"keys: once the run ended the page should take no key, took {taken}")
    print("keys     while playing only the game's keys are taken (not F5, Ctrl+R, Tab, Backspace, PageDown, Ctrl+S); "
          "none once the run ended")


def click(browser, x=600, y=400):
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


def check_again(browser, base):
    """Escape shows the end cover. A map dropped on it starts a new run that plays the map; a click on the cover
    starts another, which plays it again."""
    browser.open(f"{base}/index.html?dump-state")
    browser.wait_for("window.gloamreach && window.gloamreach.frames > 2")
    click(browser)
    browser.wait_for("document.getElementById('cover').hidden")
    press_escape(browser)
    cover = browser.evaluate("(() => { const c = document.getElementById('ended'); return c.hidden ? null : c.innerText; })()")
    if not cover or "The game ended: click to play again" not in cover:
        fail(f"again: no end cover after Escape, got {cover!r}")
    try:
        drop(browser, ["meadow.tmx", "tilesets/meadow.tsx", "art/meadow.png"])
    except PageError:
        pass  # the new run reloaded the page before the drop's script had finished waiting
    for run in (2, 3):
        browser.wait_for("window.gloamreach && window.gloamreach.again && !window.gloamreach.ended && "
                         "window.gloamreach.frames > 5", reloading=True)
        if not browser.evaluate("document.getElementById('cover').hidden && document.getElementById('ended').hidden"):
            fail(f"again: run {run} should start without a cover")
        press_escape(browser)
        states = page_states(browser)
        if len(states) != run:
            fail(f"again: expected {run} state dumps, got {len(states)}; console: {browser.console()}")
        if states[-1]["map"]["path"] != "/dropped/meadow.tmx" or states[-1]["notice"] is not None:
            fail(f"again: run {run} did not play the dropped map: {json.dumps(states[-1])[:400]}")
        click(browser)
    browser.wait_for("window.gloamreach && window.gloamreach.again && !window.gloamreach.ended && "
                     "window.gloamreach.frames > 2", reloading=True)
    if console_errors(browser):
        fail(f"again: console errors {console_errors(browser)}")
    print("again    Escape shows the end cover; a map dropped on it starts a new run on the map, a click another")


def check_downloaded_screenshot(browser, base, scratch):
    downloads = scratch / "downloads"
    downloads.mkdir()
    browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=str(downloads))
    browser.open(f"{base}/index.html?headless")
    browser.wait_for("window.gloamreach && window.gloamreach.frames > 2")
    press_key(browser, "F12", 123)
    saved = wait_for_console(browser, lambda text: text.startswith("Screenshot saved: "), "F12")
    name = saved.rsplit("/", 1)[-1]
    deadline = time.monotonic() + 30
    while not (downloads / name).exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    if not (downloads / name).exists():
        fail(f"F12: {saved}, but no {name} was downloaded: {list(downloads.iterdir())}")
    data = (downloads / name).read_bytes()
    width, height = struct.unpack(">II", data[16:24]) if data[:8] == b"\x89PNG\r\n\x1a\n" else (0, 0)
    if (width, height) != FRAME_SIZE:
        fail(f"F12: the download is {width} x {height}, not the frame's {FRAME_SIZE}")
    if browser.evaluate(f"Module.FS.analyzePath({json.dumps(saved.split(': ', 1)[1])}).exists"):
        fail("F12: the screenshot stays in the page's memory after its download")
    print(f"screenshot F12 downloaded {name} ({width} x {height})")


def check_server(scratch):
    """scripts/web's port: taken, it says so in one line; --port N serves there. Serving runs the script's build,
    which has nothing to do after the build that made the site; without build-web/site that part is skipped."""
    with socket.socket() as other:
        other.bind(("127.0.0.1", 0))
        other.listen()
        port = other.getsockname()[1]
        run = subprocess.run([str(ROOT / "scripts/web"), "--port", str(port)], capture_output=True, text=True,
                             timeout=TIMEOUT)
    expected = f"web: port {port} is in use by another program; choose another with --port N\n"
    if run.returncode != 1 or run.stdout != "" or run.stderr != expected:
        fail(f"server: with port {port} taken: exit {run.returncode}, output {run.stdout!r} {run.stderr!r}")
    if not (ROOT / "build-web/site/index.html").exists():
        print("server   a taken port is one line; serving skipped: no build-web/site (scripts/web --dist builds it)")
        return
    with socket.socket() as free:
        free.bind(("127.0.0.1", 0))
        port = free.getsockname()[1]
    log = scratch / "server.txt"
    with open(log, "w") as output:
        server = subprocess.Popen([str(ROOT / "scripts/web"), "--port", str(port)], stdout=output,
                                  stderr=subprocess.STDOUT, start_new_session=True)
    try:
        deadline = time.monotonic() + TIMEOUT
        page = None
        while page is None and time.monotonic() < deadline and server.poll() is None:
            try:
                page = urllib.request.urlopen(f"http://127.0.0.1:{port}/index.html", timeout=5).read().decode()
            except OSError:
                time.sleep(0.2)
        if page is None or "<title>Gloamreach</title>" not in page:
            fail(f"server: nothing served on --port {port}; the script said: {log.read_text()[-2000:]}")
    finally:
        os.killpg(server.pid, signal.SIGINT)
        try:
            server.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(server.pid, signal.SIGKILL)
            server.wait()
            fail(f"server: still running 30 s after Ctrl+C; the script said: {log.read_text()[-2000:]}")
    if f"web: serving the game on http://localhost:{port}/" not in log.read_text():
        fail(f"server: no address announced: {log.read_text()[-2000:]}")
    print(f"server   a taken port is one line; --port {port} serves the page")


def build_site(folder):
    subprocess.run([str(ROOT / "scripts/web"), "--dist", str(folder)], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", type=Path)
    parser.add_argument("--desktop", type=Path, default=ROOT / "build-release/gloamreach")
    options = parser.parse_args()
    if not CHROMIUM.exists():
        print(f"web e2e test skipped: no {CHROMIUM} (apt-get install chromium)")
        return 0
    try:
        import websocket  # noqa: F401
    except ImportError:
        print("web e2e test skipped: no python3-websocket (apt-get install python3-websocket)")
        return 0
    if not options.desktop.exists():
        fail(f"no desktop build at {options.desktop}: build the release preset first")

    with tempfile.TemporaryDirectory(prefix="gloamreach-web-e2e-") as scratch:
        scratch = Path(scratch)
        built = options.site
        if built is None:
            built = scratch / "dist"
            build_site(built)
        # The page's own files and the test's files beside them, served together.
        site = scratch / "site"
        site.mkdir()
        for entry in Path(built).iterdir():
            (site / entry.name).symlink_to(entry.resolve())
        (site / "e2e").mkdir()
        shutil.copytree(ROOT / "tests/data/web/meadow", site / "e2e/meadow")
        shutil.copytree(ROOT / "tests/data/travel", site / "e2e/travel")
        for folder in ("ground", "alive"):
            shutil.copytree(ROOT / "tests/data" / folder, site / "e2e" / folder)
        for name in ("render/blocks.png", "animation/hero.png"):
            (site / "e2e" / name).parent.mkdir(exist_ok=True)
            shutil.copy(ROOT / "tests/data" / name, site / "e2e" / name)
        (site / "e2e/tiled").mkdir()
        for name in ("tiles.tsx", "tiles.png"):
            shutil.copy(ROOT / "tests/data/tiled" / name, site / "e2e/tiled" / name)
        server = serve(site)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        browser = Browser(scratch / "profile")
        try:
            check_golden_scenes(browser, base, site, options.desktop.resolve(), scratch, ROOT / "build-web/e2e_frames")
            check_fetched_map(browser, base, options.desktop.resolve(), scratch)
            check_worlds_and_doors(browser, base, options.desktop.resolve(), scratch, site)
            check_ground_and_objects(browser, base, options.desktop.resolve(), scratch, site)
            check_drop(browser, base, options.desktop.resolve(), scratch)
            check_gamepad(browser, base, options.desktop.resolve(), scratch)
            check_bad_option(browser, base)
            check_window(browser, base)
            check_keys(browser, base)
            check_again(browser, base)
            check_downloaded_screenshot(browser, base, scratch)
        finally:
            browser.close()
            server.shutdown()
        check_server(scratch)
    print("web e2e test passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as error:
        print(f"web e2e test FAILED: {error}", file=sys.stderr)
        sys.exit(1)
