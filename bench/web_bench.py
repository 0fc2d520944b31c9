#!/usr/bin/python3
"""web_bench.py: the browser build's start-up and frame against the desktop game's, measured in one sitting.

Serves a built page (scripts/web --dist DIR) on a loopback port and opens it in Debian's chromium, headless with WebGL
on the CPU (SwiftShader), as the browser test does; runs the desktop game headless beside it, in interleaved rounds.

    python3 bench/web_bench.py --site DIR [--game build-release/gloamreach] [--rounds 5] [--frames 300]

Each figure is the median over the rounds (the page's size is bench/web_size.py's):
  first frame     opening the page (cache off) to the end of its first frame: index.html?headless, and the
                  windowed page (behind its click-to-play cover)
  frame           wall milliseconds per frame over --frames frames at --fixed-dt 1/60, on the game's map and on
                  the 256 x 256 map of ../shared/bench/gen_tmx.py; the page counts from its first frame to its last,
                  the desktop takes (time of --frames 1+N minus time of --frames 1) / N, as scale_bench.py does;
                  ratio = page / desktop
The desktop draws headless with SDL's software renderer, the page through WebGL on SwiftShader.
"""
import argparse
import os
import statistics
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "web"))
sys.path.insert(0, str(HERE))

from chromium_page import CHROMIUM, Browser, serve  # noqa: E402
from scale_bench import FIXED_DT, bench_maps_folder, run_once  # noqa: E402


def first_frame_ms(browser, base, query):
    browser.open(f"{base}/index.html?{query}")
    browser.wait_for("window.gloamreach && window.gloamreach.firstFrameMs !== null")
    return browser.evaluate("window.gloamreach.firstFrameMs")


def page_frame_ms(browser, base, map_query, frames):
    browser.open(f"{base}/index.html?headless&frames={frames}&fixed-dt={FIXED_DT}{map_query}")
    browser.wait_for("document.title === 'gloamreach: done'")
    game = browser.evaluate("({first: gloamreach.firstFrameMs, last: gloamreach.lastFrameMs, n: gloamreach.frames})")
    if game["n"] != frames:
        raise SystemExit(f"the page showed {game['n']} frames, not {frames}")
    return (game["last"] - game["first"]) / (frames - 1)


def desktop_frame_ms(game, map_path, frames):
    one, _ = run_once(game, map_path, 1)
    many, _ = run_once(game, map_path, 1 + frames)
    return (many - one) / frames * 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", type=Path, required=True)
    parser.add_argument("--game", type=Path, default=HERE.parent / "build-release" / "gloamreach")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--frames", type=int, default=300)
    options = parser.parse_args()
    if not CHROMIUM.exists():
        raise SystemExit(f"no {CHROMIUM}")
    game = str(options.game.resolve())
    os.chdir(options.game.resolve().parent)  # the desktop game runs from its build folder
    maps_folder = bench_maps_folder()
    if maps_folder is None:
        raise SystemExit("no ../shared/bench/gen_tmx.py to write the 256 x 256 map")
    big_map = Path(maps_folder).resolve() / "ortho_256_zlib.tmx"

    figures = {name: [] for name in ("first headless", "first windowed", "page map", "page 256", "desk map",
                                     "desk 256")}
    with tempfile.TemporaryDirectory(prefix="gloamreach-web-bench-") as scratch:
        site = Path(scratch) / "site"
        site.mkdir()
        for entry in options.site.iterdir():
            (site / entry.name).symlink_to(entry.resolve())
        (site / "bench_maps").symlink_to(big_map.parent)
        server = serve(site)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        browser = Browser(Path(scratch) / "profile")
        try:
            browser.call("Network.enable")
            browser.call("Network.setCacheDisabled", cacheDisabled=True)
            for round_index in range(options.rounds):
                figures["first headless"].append(first_frame_ms(browser, base, "headless"))
                figures["first windowed"].append(first_frame_ms(browser, base, ""))
                figures["page map"].append(page_frame_ms(browser, base, "", options.frames))
                figures["page 256"].append(page_frame_ms(browser, base, f"&map=bench_maps/{big_map.name}",
                                                         options.frames))
                figures["desk map"].append(desktop_frame_ms(game, "assets/maps/map.tmx", options.frames))
                figures["desk 256"].append(desktop_frame_ms(game, str(big_map), options.frames))
                print(f"round {round_index + 1} of {options.rounds} done", file=sys.stderr)
        finally:
            browser.close()
            server.shutdown()

    median = {name: statistics.median(values) for name, values in figures.items()}
    print(f"first frame: {median['first headless']:.0f} ms headless, {median['first windowed']:.0f} ms windowed")
    for label, page, desk in (("game's map", "page map", "desk map"), ("256 x 256 map", "page 256", "desk 256")):
        print(f"frame on the {label}: page {median[page]:.2f} ms, desktop {median[desk]:.2f} ms, "
              f"ratio {median[page] / median[desk]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
