"""The pick-and-drop levels of the driving scene, on the town's street grid (town.py).

A level is a route along the streets: the bus starts in its lane, drives to a bus stop where the
crowd waits on the pavement, pulls in, opens its doors and takes the passengers on, then drives on
through the junctions of its path to the drop point, where four get off. Checkpoints are placed
as in the parking levels (levels.py): at a turn one on the way in and one on the way out of the
junction, and on the harder levels one half way along long straights. Stops and drop points lie
in the middle of a block, beside the kerb, clear of cars parked there.

Levels get harder by more checkpoints between the stop and the drop point, longer routes and
shorter stop and drop zones.

Each level carries its route (LevelRoute) and check-content holds it to the parking levels' rules
(levels.py): the spawn, the corner of every turn in the bus's lane and the drop point, all on the
streets; the checkpoints and the stop on it in the order they are shown; a junction zone and painted
arrows before every turn and none where the route goes straight on; the stop's marker standing as
tall as a checkpoint gate, so it too is seen from 60 m.
"""
import math

import town
import crowd
from levels import HEADINGS, YAW, LANE, TURN_CP, MID_CP, MIN_GAP, SPAWN_Y, ZONE_Y, GATE_HEIGHT, add, right_of, \
    heading_between, lane_point, checkpoint, path_turns, turn_guides, route_length
from jsonlib import obj, mesh, box_collider

KERB_LANE = 4.3     # the bus stands this far right of the centre line at a stop (the kerb is at 7)
ZONE_LANE = 3.6     # the stop and drop zones' middle across the street
BUS_Y = 1.1         # a bus resting on its wheels
STOP_COLOUR = "#2F8FE8"
STOP_GLOW = "#3FA0FF70"
DROP_COLOUR = "#B34FE0"
DROP_GLOW = "#C060F070"

# Ten levels, easiest first. `start`: the junction the bus first drives toward, its heading and how
# far before it the bus stands. `path`: the junctions in order; `out`: the heading out of the last
# one. `stop`: (k, s): the stop lies on the street leaving path[k - 1] (k = 0: the start street,
# s metres past the spawn), s metres past that junction. `drop`: s metres past the last
# junction. `zone`: the length of the stop and drop zones along the street; `mids`: half-way
# checkpoints on long straights.
LEVELS = [
    dict(start=((2, 2), "N", 75), path=[(2, 2)], out="N", stop=(0, 35), drop=40, zone=12.0, mids=False),
    dict(start=((2, 2), "N", 75), path=[(2, 2)], out="E", stop=(0, 35), drop=42, zone=11.0, mids=False),
    dict(start=((1, 2), "E", 60), path=[(1, 2), (1, 3)], out="E", stop=(1, 40), drop=40, zone=10.0, mids=False),
    dict(start=((2, 1), "N", 25), path=[(2, 1), (2, 2), (3, 2)], out="S", stop=(1, 38), drop=42, zone=9.5, mids=True),
    dict(start=((1, 1), "E", 70), path=[(1, 1), (2, 1), (2, 2)], out="E", stop=(1, 42), drop=40, zone=9.0, mids=True),
    dict(start=((3, 1), "N", 70), path=[(3, 1), (3, 2), (2, 2), (2, 3)], out="W", stop=(2, 40), drop=40, zone=8.5,
         mids=True),
    dict(start=((1, 2), "S", 70), path=[(1, 2), (1, 1), (2, 1), (3, 1), (3, 2)], out="E", stop=(2, 40), drop=42,
         zone=8.0, mids=True),
    dict(start=((2, 3), "S", 70), path=[(2, 3), (2, 2), (1, 2), (1, 1), (2, 1)], out="N", stop=(1, 42), drop=40,
         zone=7.5, mids=True),
    dict(start=((3, 3), "W", 70), path=[(3, 3), (2, 3), (2, 2), (3, 2), (3, 1), (2, 1)], out="N", stop=(2, 40), drop=38,
         zone=7.0, mids=True),
    dict(start=((1, 1), "N", 70), path=[(1, 1), (1, 2), (2, 2), (2, 1), (3, 1), (3, 2), (3, 3)], out="W", stop=(1, 40),
         drop=40, zone=6.5, mids=True),
]

# Fuel per pick-and-drop level, in tank units per second at full engine load (the engine idles on
# at the stop and the drop point), held to the same rule as the parking levels' (driving.py).
FUEL_RATES = [0.32, 0.32, 0.32, 0.33, 0.33, 0.34, 0.34, 0.35, 0.35, 0.36]


def kerb_point(j, heading, s, lateral):
    h = HEADINGS[heading]
    return add(add(j, h, s), right_of(h), lateral)


def parked_kerb_cars():
    """Cars the town parks along the kerb, as (x, z)."""
    import random
    built = town.build(random.Random(7))

    def find(o, name):
        if o.get("name") == name:
            return o
        for c in o.get("children", []):
            r = find(c, name)
            if r:
                return r
        return None
    for root in built["objects"]:
        k = find(root, "Kerbside")
        if k:
            cars = find(k, "ParkedCars")
            return [(c["position"][0], c["position"][2]) for c in cars.get("children", [])]
    return []


def kerb_free(j, heading, s, cars):
    h = HEADINGS[heading]
    for cx, cz in cars:
        along = (cx - j[0]) * h[0] + (cz - j[1]) * h[1]
        across = (cx - j[0]) * right_of(h)[0] + (cz - j[1]) * right_of(h)[1]
        if 0 < across < 8 and abs(along - s) < 18:
            return False
    return True


def free_spot(where, j, heading, s, cars):
    """A stop or drop point needs its stretch of kerb free of parked cars: the nearest free place
    to `s` along the block."""
    for d in (0, 6, -6, 12, -12, 18, -18):
        if kerb_free(j, heading, s + d, cars) and 26 <= (s + d) % 80 <= 54:
            return s + d
    raise ValueError(f"{where}: no free kerb near {s} m past {j} heading {heading}")


def route(level, cars):
    """The spawn (point, heading) and the targets in the order they are reached: ("cp", point,
    heading), ("stop", point, heading) and last ("drop", point, heading)."""
    j0, h0, before = level["start"]
    path = [town.junction(*j) for j in level["path"]]
    spawn_j = town.junction(*j0)
    spawn = (lane_point(spawn_j, h0, -before), h0)
    targets = []

    def push(kind, p, heading, min_gap=0.0):
        if targets and min_gap and math.dist(targets[-1][1], p) < min_gap:
            return
        targets.append((kind, p, heading))

    stop_k, stop_s = level["stop"]

    def place(kind, j, heading, s):
        s = free_spot(kind, j, heading, s, cars)
        push(kind, kerb_point(j, heading, s, ZONE_LANE), heading)

    if stop_k == 0:
        place("stop", spawn_j, h0, stop_s - before)
    heading = h0
    for k, j in enumerate(path):
        nxt = path[k + 1] if k + 1 < len(path) else None
        out = heading_between(j, nxt) if nxt else level["out"]
        if out != heading:
            push("cp", lane_point(j, heading, -TURN_CP), heading, MIN_GAP)
            push("cp", lane_point(j, out, TURN_CP), out)
        if stop_k == k + 1:
            place("stop", j, out, stop_s)
        if nxt and level["mids"] and math.dist(j, nxt) >= 80 and stop_k != k + 1:
            push("cp", lane_point(j, out, MID_CP), out, MIN_GAP)
        heading = out
    place("drop", path[-1], heading, level["drop"])
    return spawn, targets


def stop_zone(name, p, heading, length):
    """The bus stop: a painted box at the kerb, a sign on the pavement and a marker over it."""
    y = -ZONE_Y
    kids = [
        obj("Box", pos=[0, y + 0.03, 0], scale=[3.2, 0.02, length], comps=[mesh("box", STOP_GLOW, shadow=False)]),
        obj("EdgeL", pos=[-1.6, y + 0.035, 0], scale=[0.2, 0.02, length], comps=[mesh("box", "#F2D13A", shadow=False)]),
        obj("EdgeF", pos=[0, y + 0.035, length / 2], scale=[3.2, 0.02, 0.2], comps=[mesh("box", "#F2D13A", shadow=False)]),
        obj("EdgeB", pos=[0, y + 0.035, -length / 2], scale=[3.2, 0.02, 0.2], comps=[mesh("box", "#F2D13A", shadow=False)]),
        obj("Post", pos=[4.2, y + 1.5, length / 2 - 1.0], scale=[0.12, 3.0, 0.12], comps=[mesh("cylinder", "#555B66")]),
        obj("Sign", pos=[4.2, y + 3.0, length / 2 - 1.0], scale=[0.08, 0.7, 0.7], comps=[mesh("box", STOP_COLOUR)]),
        obj("SignMark", pos=[4.15, y + 3.0, length / 2 - 1.0], scale=[0.09, 0.3, 0.45], comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("Marker", pos=[0, y + GATE_HEIGHT - 0.8, 0], rot=[90, 0, 0], scale=[1.8, 1.8, 2.6],
            comps=[mesh("arrow", STOP_COLOUR, shadow=False),
                   {"type": "Animator", "states": [{"name": "bob", "clip": {"length": 1.2, "loop": True}}]}]),
    ]
    return obj(name, tag="pickpoint", pos=[p[0], ZONE_Y, p[1]], rot=[0, YAW[heading], 0],
               comps=[box_collider([3.0, 4, length], trigger=True)],
               children=kids)


def drop_zone(name, p, heading, length):
    """The drop point: a glowing box at the kerb and a marker over it."""
    y = -ZONE_Y
    kids = [
        obj("Box", pos=[0, y + 0.03, 0], scale=[3.2, 0.02, length], comps=[mesh("box", DROP_GLOW, shadow=False)]),
        obj("EdgeF", pos=[0, y + 0.035, length / 2], scale=[3.2, 0.02, 0.25], comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("Marker", pos=[0, y + 7.2, 0], rot=[90, 0, 0], scale=[1.8, 1.8, 2.6],
            comps=[mesh("arrow", DROP_COLOUR, shadow=False),
                   {"type": "Animator", "states": [{"name": "bob", "clip": {"length": 1.2, "loop": True}}]}]),
    ]
    return obj(name, tag="droppoint", pos=[p[0], ZONE_Y, p[1]], rot=[0, YAW[heading], 0],
               comps=[box_collider([3.0, 4, length], trigger=True)], children=kids)


def stand_of(p, heading):
    """Where the bus stands at a stop whose zone is at p: beside the kerb, in the zone's middle."""
    h = HEADINGS[heading]
    r = right_of(h)
    d = KERB_LANE - ZONE_LANE
    return (p[0] + r[0] * d, p[1] + r[1] * d)


def level_object(index, level, cars):
    spawn, targets = route(level, cars)
    name = f"Level{index}"
    base = f"@Pick_DropMode/PickDropLevels/{name}"
    kids = [obj("Spawn", pos=[spawn[0][0], SPAWN_Y, spawn[0][1]], rot=[0, YAW[spawn[1]], 0])]
    listed, stand = [], None
    cp_n = 0
    for kind, p, h in targets:
        if kind == "cp":
            o = checkpoint(f"Checkpoint{cp_n}", p, h, width=2 * (town.HALF_ROAD + 0.3), shift=-LANE)
            cp_n += 1
            kids.append(o)
            listed.append(f"{base}/{o['name']}")
        elif kind == "stop":
            kids.append(stop_zone("BusStop", p, h, level["zone"]))
            listed.append(f"{base}/BusStop")
            stand = (stand_of(p, h), h)
            kids.append(obj("Stop", pos=[stand[0][0], 0, stand[0][1]], rot=[0, YAW[h], 0]))
        else:
            kids.append(drop_zone("DropPoint", p, h, level["zone"]))
    # The junction zones and painted arrows of the route's turns.
    path = [town.junction(*j) for j in level["path"]]
    turns = path_turns(level["start"][1], path, level["out"])
    for k, (_, corner, h_in, h_out) in enumerate(turns):
        kids += turn_guides(f"Turn{k}", corner, h_in, h_out)
    drop = targets[-1][1]
    points = [spawn[0]] + [corner for _, corner, _, _ in turns] + [drop]
    comp = {"type": "Level", "Checkpoints": list(reversed(listed)), "Parkingpoint": f"{base}/DropPoint",
            "PlayerPosition": f"{base}/Spawn#Transform", "PublicpickStop": f"{base}/Stop#Transform"}
    route_comp = {"type": "LevelRoute", "points": [[round(x, 3), 0, round(z, 3)] for x, z in points]}
    return obj(name, active=False, comps=[comp, route_comp], children=kids), stand, route_length(points)


def mode_root():
    """Pick_DropMode: the level set, the crowd manager with its template, and the stands."""
    cars = parked_kerb_cars()
    lv, stands = [], []
    for i, level in enumerate(LEVELS):
        o, stand, _ = level_object(i, level, cars)
        lv.append(o)
        stands.append(stand)
    root = obj("Pick_DropMode", active=False, children=[
        obj("PickDropLevels", comps=[{"type": "LevelManager", "Cheers": "@Sounds/Cheer#AudioSource",
                                      "collect": "@Sounds/Collect#AudioSource"}], children=lv),
        obj("Passengers", comps=[{"type": "PublicManager", "publicContainer": "@Pick_DropMode/Passengers/Crowd#Transform"}],
            children=[crowd.crowd()]),
    ])
    return root, stands


def bus_stands(stands):
    """Where the bus stops at each level's stop (the fade at the stop puts it there)."""
    return obj("BusStands", children=[obj(f"Stand{k}", pos=[p[0], BUS_Y, p[1]], rot=[0, YAW[h], 0])
                                      for k, (p, h) in enumerate(stands)])
