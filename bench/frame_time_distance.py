#!/usr/bin/env python3
"""frame_time_distance.py: how far the player goes in one second at several frame times, on the game itself.

Runs the built game headless with --fixed-dt at 1/120, 1/60, 1/15, 1/7 and 0.5 s frames for one second each and
prints where the player stands: after a dash alone (down), after walking right, and after walking right with a dash
at the start. The game steps in fixed 1/60 s steps, so every row should read the same.

    cd build-release && python3 ../bench/frame_time_distance.py ./gloamreach
"""

import json
import os
import subprocess
import sys
import tempfile

RATES = [("1/120", 1 / 120), ("1/60", 1 / 60), ("1/15", 1 / 15), ("1/7", 1 / 7), ("0.5", 0.5)]
START = (7.5, 7.0)  # the player's start, world units


def position_after(game, keys, frame_time, seconds):
    """The player's position after `seconds` of frames of `frame_time` with the scripted `keys`."""
    frames = round(seconds / frame_time)
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "keys.txt")
        state = os.path.join(folder, "state.json")
        with open(script, "w", encoding="utf-8") as file:
            file.write(keys)
        subprocess.run([game, "--headless", "--frames", str(frames), "--fixed-dt", repr(frame_time), "--input",
                        script, "--dump-state", state], cwd=os.path.dirname(game), check=True,
                       stdout=subprocess.DEVNULL)
        with open(state, encoding="utf-8") as file:
            return json.load(file)["player"]["position"]


def main():
    game = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "./gloamreach")
    print("frame   dash down   walk right   walk right with a dash   (world units in one second)")
    for name, frame_time in RATES:
        dash = position_after(game, "0 LEFT_SHIFT down\n1 LEFT_SHIFT up\n", frame_time, 1.0)
        walk = position_after(game, "0 D down\n", frame_time, 1.0)
        both = position_after(game, "0 D down\n0 LEFT_SHIFT down\n1 LEFT_SHIFT up\n", frame_time, 1.0)
        print(f"{name:>5}   {dash[1] - START[1]:9.3f}   {walk[0] - START[0]:10.3f}   {both[0] - START[0]:22.3f}")


if __name__ == "__main__":
    main()
