#!/usr/bin/env python3
"""map_draw_bench.py: what drawing a map costs the game, frame by frame, measured on the game itself.

Runs the built game headless (--fixed-dt 1/60) on its own map, on the 256 x 256 and 2048 x 2048 maps of
../shared/bench/gen_tmx.py, on the 256 x 256 map laid out as an isometric, a staggered and a hexagonal map, and on
the 256 x 256 map with every cell mirrored; then walks the player fast across the 2048 x 2048 map, dashing once a
second. With --baseline OTHER_GAME both games run in interleaved rounds and each figure stands beside the other.

    cd build-release && python3 ../bench/map_draw_bench.py ./gloamreach [--baseline /path/to/older/gloamreach]

Each figure is the median over the rounds:
  frame ms     (CPU time of --frames 1+N minus CPU time of --frames 1) / N
  draw calls   the median per frame of --profile's drawCalls, over the 1+N frames
  walk         --profile's whole-frame median, 95th percentile and maximum over a 600-frame walk with dashes
The variants of the 256 x 256 map are written beside it on first use.
"""

import argparse
import base64
import json
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scale_bench import FIXED_DT, bench_maps_folder  # noqa: E402

WALK_FRAMES = 600
DASH_EVERY = 60  # frames: once a second at 60 frames a second


def write_variant(folder, name, change):
    """ortho_256_zlib.tmx changed by `change(text)`, written beside it once."""
    target = os.path.join(folder, f"ortho_256_zlib_{name}.tmx")
    if not os.path.exists(target):
        with open(os.path.join(folder, "ortho_256_zlib.tmx"), encoding="utf-8") as file:
            text = file.read()
        with open(target, "w", encoding="utf-8") as file:
            file.write(change(text))
    return target


def reoriented(orientation, extra=""):
    def change(text):
        return text.replace('orientation="orthogonal"', f'orientation="{orientation}"{extra}', 1)
    return change


def without_animation(folder):
    """Every animation frame list taken out, of the embedded tileset and of a copy of the external one, so every
    tile stands still: the same picture as the map's first frame."""
    static_tileset = os.path.join(folder, "tilesets", "terrain_static.tsx")
    if not os.path.exists(static_tileset):
        with open(os.path.join(folder, "tilesets", "terrain.tsx"), encoding="utf-8") as file:
            text = file.read()
        with open(static_tileset, "w", encoding="utf-8") as file:
            file.write(re.sub(r"<animation>.*?</animation>", "", text, flags=re.S))

    def change(text):
        text = text.replace('source="tilesets/terrain.tsx"', 'source="tilesets/terrain_static.tsx"')
        return re.sub(r"<animation>.*?</animation>", "", text, flags=re.S)
    return change


def both(first, second):
    return lambda text: second(first(text))


def mirrored(text):
    """Every non-empty cell flipped horizontally, as the editor's flip button writes it."""
    def flip(match):
        raw = zlib.decompress(base64.b64decode(match.group(2)))
        gids = struct.unpack(f"<{len(raw) // 4}I", raw)
        flipped = struct.pack(f"<{len(gids)}I", *(gid | 0x80000000 if gid else 0 for gid in gids))
        return match.group(1) + base64.b64encode(zlib.compress(flipped)).decode("ascii") + match.group(3)
    return re.sub(r'(<data encoding="base64" compression="zlib">)([^<]*)(</data>)', flip, text)


def run_game(game, map_path, frames, scratch, keys=None):
    """CPU seconds (user and system) of one headless run, and its --profile. CPU time rather than wall time: on a
    machine busy with other work it still tells one build from another."""
    profile = os.path.join(scratch, "profile.json")
    command = [game, "--headless", "--fixed-dt", FIXED_DT, "--frames", str(frames), "--profile", profile]
    if map_path:
        command += ["--map", map_path]
    if keys:
        command += ["--input", keys]
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError(f"{' '.join(command)} exited with status {status}")
    with open(profile, encoding="utf-8") as file:
        return usage.ru_utime + usage.ru_stime, json.load(file)


def walk_keys(scratch):
    """Right and down all the way, a dash once a second."""
    lines = ["0 D down", "0 S down"]
    for frame in range(DASH_EVERY // 2, WALK_FRAMES, DASH_EVERY):
        lines += [f"{frame} LEFT_SHIFT down", f"{frame + 1} LEFT_SHIFT up"]
    path = os.path.join(scratch, "walk.txt")
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    return path


def measure_map(game, map_path, frames, scratch):
    one, _ = run_game(game, map_path, 1, scratch)
    many, profile = run_game(game, map_path, 1 + frames, scratch)
    return {"frame": (many - one) / frames * 1000.0, "draws": profile.get("drawCalls", float("nan"))}


def measure_walk(game, map_path, scratch):
    _, profile = run_game(game, map_path, WALK_FRAMES, scratch, walk_keys(scratch))
    frame = profile.get("frame", {})
    return {key: frame.get(key, float("nan")) for key in ("medianMs", "p95Ms", "maxMs")}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("game", help="the game to measure, run from its build folder (it needs assets/ there)")
    parser.add_argument("--baseline", help="another build of the game to measure beside it")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=300)
    arguments = parser.parse_args()

    folder = bench_maps_folder()
    if folder is None:
        raise SystemExit("no ../shared/bench/gen_tmx.py to write the benchmark maps")
    small = os.path.join(folder, "ortho_256_zlib.tmx")
    large = os.path.join(folder, "ortho_2048_zlib.tmx")
    maps = [
        ("the game's own map", None),
        ("256 x 256", small),
        ("2048 x 2048", large),
        ("256 x 256 isometric", write_variant(folder, "isometric", reoriented("isometric"))),
        ("256 x 256 staggered", write_variant(folder, "staggered", reoriented(
            "staggered", ' staggeraxis="y" staggerindex="odd"'))),
        ("256 x 256 hexagonal", write_variant(folder, "hexagonal", reoriented(
            "hexagonal", ' hexsidelength="8" staggeraxis="y" staggerindex="odd"'))),
        ("256 x 256, every cell mirrored", write_variant(folder, "mirrored", mirrored)),
    ]
    still = without_animation(folder)
    maps += [
        ("256 x 256, no animated tiles", write_variant(folder, "still", still)),
        ("256 x 256 isometric, no animated tiles", write_variant(folder, "isometric_still", both(
            still, reoriented("isometric")))),
        ("256 x 256 staggered, no animated tiles", write_variant(folder, "staggered_still", both(
            still, reoriented("staggered", ' staggeraxis="y" staggerindex="odd"')))),
        ("256 x 256 hexagonal, no animated tiles", write_variant(folder, "hexagonal_still", both(
            still, reoriented("hexagonal", ' hexsidelength="8" staggeraxis="y" staggerindex="odd"')))),
    ]
    games = [("today", arguments.baseline)] if arguments.baseline else []
    games.append(("this", arguments.game))

    results = {}
    with tempfile.TemporaryDirectory(prefix="gloamreach-map-draw-bench-") as scratch:
        for round_index in range(arguments.rounds):
            for label, path in maps:
                for name, game in games:
                    results.setdefault((label, name), []).append(measure_map(game, path, arguments.frames, scratch))
            for name, game in games:
                results.setdefault(("walk", name), []).append(measure_walk(game, large, scratch))
            print(f"round {round_index + 1} of {arguments.rounds} done", file=sys.stderr)

    def median(label, name, key):
        return statistics.median(result[key] for result in results[(label, name)])

    def cell(label, key, form):
        mine = median(label, "this", key)
        if not arguments.baseline:
            return form.format(mine)
        today = median(label, "today", key)
        return f"{form.format(today)} -> {form.format(mine)} ({mine / today:.2f}x)" if today else form.format(mine)

    print("| map | frame ms | draw calls |")
    print("|---|---|---|")
    for label, _ in maps:
        print(f"| {label} | {cell(label, 'frame', '{:.2f}')} | {cell(label, 'draws', '{:.0f}')} |")
    for name, _ in games:
        def against(label, base):
            return median(label, name, "frame") / median(base, name, "frame")
        print(f"{name}: 2048/256 {against('2048 x 2048', '256 x 256'):.2f}, isometric/orthogonal "
              f"{against('256 x 256 isometric', '256 x 256'):.2f}, staggered/orthogonal "
              f"{against('256 x 256 staggered', '256 x 256'):.2f}, hexagonal/orthogonal "
              f"{against('256 x 256 hexagonal', '256 x 256'):.2f}, mirrored/plain "
              f"{against('256 x 256, every cell mirrored', '256 x 256'):.2f}")
        still = "256 x 256, no animated tiles"
        print(f"{name}, no animated tiles: isometric/orthogonal "
              f"{against('256 x 256 isometric, no animated tiles', still):.2f}, staggered/orthogonal "
              f"{against('256 x 256 staggered, no animated tiles', still):.2f}, hexagonal/orthogonal "
              f"{against('256 x 256 hexagonal, no animated tiles', still):.2f}")
        walk = {key: median("walk", name, key) for key in ("medianMs", "p95Ms", "maxMs")}
        print(f"{name}: walking fast across 2048 x 2048: median {walk['medianMs']:.2f} ms, 95th percentile "
              f"{walk['p95Ms']:.2f} ms, worst {walk['maxMs']:.2f} ms ({walk['maxMs'] / walk['medianMs']:.2f}x the "
              "median)")


if __name__ == "__main__":
    main()
