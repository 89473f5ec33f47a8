#!/usr/bin/env python3
"""Writes the first scene, the menu, the driving scene "1", the town "2", the ad manager and their
object templates into content/.

    python3 tools/scenegen/scenegen.py            # rewrite the files
    python3 tools/scenegen/scenegen.py --check    # exit 1 if the committed files differ

The game loads the committed JSON; this program is how it is made. Edit here, run it, then run
`townbus check-content` to see the level rules hold.
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ads  # noqa: E402
import menu  # noqa: E402
import town  # noqa: E402
import traffic  # noqa: E402
from jsonlib import dumps  # noqa: E402

try:
    import driving  # noqa: E402
except ImportError:  # the driving scene is written once its parts exist
    driving = None


def outputs():
    drive = driving.build() if driving else None
    town_doc = town.build(random.Random(7))
    # The town's movers keep clear of the driving scene's level routes.
    movers = traffic.build(drive, town_doc)
    town_doc["objects"] += movers
    files = {"scenes/2.json": dumps(town_doc)}
    for name, t in list(town.templates().items()) + list(traffic.templates().items()):
        files[f"templates/{name}.json"] = dumps(t)
    for name, t in ads.templates().items():
        files[f"templates/{name}.json"] = dumps(t)
    if driving:
        files["../tests/scenarios/town_movers.tbs"] = traffic.scenario(movers)
        files["scenes/1.json"] = dumps(drive)
        for name, t in driving.templates().items():
            files[f"templates/{name}.json"] = dumps(t)
    files["scenes/MainMenu.json"] = dumps(menu.build_menu())
    files["scenes/Splash.json"] = dumps(menu.build_splash())
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content"))
    ap.add_argument("--check", action="store_true", help="compare with the committed files instead of writing")
    args = ap.parse_args()
    stale = []
    for rel, text in outputs().items():
        path = os.path.join(args.content, rel)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(rel)
            except FileNotFoundError:
                stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("scenegen: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
