#!/usr/bin/env python3
"""scale_bench.py: how the game's frame, start-up, quit and memory grow with the map, measured on the game itself.

Runs the built game headless (--fixed-dt 1/60) on its own map and on the 256², 1024² and 2048² maps of
../shared/bench/gen_tmx.py (written on first use into $GLOAMREACH_BENCH_MAPS or ./bench_maps, as the C++ map
benchmarks do), plus the 2048² map with its ground layer collidable. With --baseline OTHER_GAME it runs both games
in interleaved rounds on the same maps and prints each figure beside the other with their ratio.

    cd build-release && python3 ../bench/scale_bench.py ./gloamreach [--baseline /path/to/older/gloamreach]

Per map, each the median over the rounds, wall-clock seconds:
  frame       (time of --frames 1+N minus time of --frames 1) / N
  first frame start to the end of the first frame and quit: --frames 1
  quit early  start and quit before the first physics step: --frames 0
  peak MB     the largest resident set of those runs
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "..", "shared", "bench", "gen_tmx.py")
FIXED_DT = "0.0166667"


def bench_maps_folder():
    """The generated maps, made on first use; None without the generator."""
    folder = os.environ.get("GLOAMREACH_BENCH_MAPS", "bench_maps")
    if os.path.exists(os.path.join(folder, "manifest.json")):
        return folder
    if not os.path.exists(GENERATOR):
        return None
    print(f"writing the benchmark maps into {folder} (a few minutes)", file=sys.stderr)
    subprocess.run([sys.executable, GENERATOR, folder, "--sizes", "256,1024,2048", "--objects", "100"],
                   check=True, stdout=subprocess.DEVNULL)
    return folder


def ground_collidable_copy(folder, size):
    """The map with its first (ground) layer marked collidable, written beside it once."""
    source = os.path.join(folder, f"ortho_{size}_zlib.tmx")
    target = os.path.join(folder, f"ortho_{size}_zlib_ground_collidable.tmx")
    if os.path.exists(target):
        return target
    with open(source, encoding="utf-8") as file:
        text = file.read()
    layer = re.search(r"<layer [^>]*>", text)
    marked = ('\n  <properties>\n   <property name="collidable" type="bool" value="true"/>\n  </properties>')
    with open(target, "w", encoding="utf-8") as file:
        file.write(text[:layer.end()] + marked + text[layer.end():])
    return target


def run_once(game, map_path, frames):
    """Wall seconds and peak resident megabytes of one headless run."""
    command = [game, "--headless", "--fixed-dt", FIXED_DT, "--frames", str(frames)]
    if map_path:
        command += ["--map", map_path]
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    if status != 0:
        raise RuntimeError(f"{' '.join(command)} exited with status {status}")
    return seconds, usage.ru_maxrss / 1024.0


def measure(game, map_path, frames):
    quit_early, rss0 = run_once(game, map_path, 0)
    first, rss1 = run_once(game, map_path, 1)
    many, rss2 = run_once(game, map_path, 1 + frames)
    return {"frame": (many - first) / frames, "first": first, "quit": quit_early, "peak": max(rss0, rss1, rss2)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("game", help="the game to measure, run from its build folder (it needs assets/ there)")
    parser.add_argument("--baseline", help="another build of the game to measure beside it")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--sizes", default="256,1024,2048")
    arguments = parser.parse_args()

    folder = bench_maps_folder()
    maps = [("the game's own map", None)]
    if folder is None:
        print("no generated maps: ../shared/bench/gen_tmx.py is not beside the repository; own map only",
              file=sys.stderr)
    else:
        sizes = [int(size) for size in arguments.sizes.split(",")]
        maps += [(f"{size} x {size}", os.path.join(folder, f"ortho_{size}_zlib.tmx")) for size in sizes]
        maps.append((f"{sizes[-1]} x {sizes[-1]}, ground collidable", ground_collidable_copy(folder, sizes[-1])))

    games = [("today", arguments.baseline)] if arguments.baseline else []
    games.append(("this", arguments.game))
    results = {}
    for round_index in range(arguments.rounds):
        for label, path in maps:
            for name, game in games:
                results.setdefault((label, name), []).append(measure(game, path, arguments.frames))
                print(f"round {round_index + 1}: {label}, {name} done", file=sys.stderr)

    def median(label, name, key):
        return statistics.median(result[key] for result in results[(label, name)])

    columns = [("frame", "ms per frame", 1000.0, "{:.1f}"), ("first", "first frame s", 1.0, "{:.2f}"),
               ("quit", "quit early s", 1.0, "{:.2f}"), ("peak", "peak MB", 1.0, "{:.0f}")]
    header = "| map | " + " | ".join(title for _, title, _, _ in columns) + " |"
    print(header)
    print("|---" * (len(columns) + 1) + "|")
    for label, _ in maps:
        cells = []
        for key, _, scale, form in columns:
            mine = median(label, "this", key) * scale
            if not arguments.baseline:
                cells.append(form.format(mine))
                continue
            today = median(label, "today", key) * scale
            ratio = mine / today if today > 0 else float("nan")
            cells.append(f"{form.format(today)} -> {form.format(mine)} ({ratio:.2f}x)")
        print(f"| {label} | " + " | ".join(cells) + " |")
    if folder is not None:
        small, large = maps[1][0], maps[-2][0]
        for name, _ in games:
            ratio = median(large, name, "frame") / median(small, name, "frame")
            print(f"{name}: a frame of {large} costs {ratio:.2f} times a frame of {small}")


if __name__ == "__main__":
    main()
