"""The parking levels of the driving scene, laid out on the town's street grid (town.py).

A level is a route: the bus starts on a street, drives through the junctions of its path and
ends in a car park bay. Checkpoints are placed where a driver needs them and so that every run
from one target to the next is a straight line along a street, across a junction or through a
car park, never through a block:

- at a turn, one checkpoint on the way in and one on the way out of the junction;
- on a long straight, one half way along (harder levels);
- at the car park, one on the street before the entrance (unless the turn out of the last
  junction already put one there) and one inside the gate, lined up with the bay;
- the bay itself, at the back of the car park, between parked cars on the harder levels.

Levels get harder in four ways: more checkpoints, longer routes, narrower bays and parked cars
on both sides of the bay (and more cars around it).
"""
import math

import town
from jsonlib import obj, mesh, box_collider, use

LANE = 1.5           # the bus keeps this far right of the centre line (parked cars start at 4.7)
TURN_CP = 16.0       # turn checkpoints: this far from the junction centre, in and out
MID_CP = 40.0        # the half-way checkpoint of a straight block
ENTRY_CP = 16.0      # the street checkpoint before a car park entrance
GATE_U = 18.0        # the checkpoint inside the car park gate, from the street centre
MIN_GAP = 20.0       # a street checkpoint closer than this to the previous one is left out
BAY_LENGTH = 14.0
BAY_CORE_AHEAD = 4.0  # the bay's trigger core, past the bay's middle toward the stop bar
SPAWN_Y = 1.0
ZONE_Y = 2.0         # trigger zones stand 2 m up, 4 m tall: the bus body is 0.45 to 3.35 m

HEADINGS = {"N": (0, 1), "E": (1, 0), "S": (0, -1), "W": (-1, 0)}
YAW = {"N": 0, "E": 90, "S": 180, "W": 270}

CHECKPOINT_COLOUR = "#FF8A1F"
CHECKPOINT_GLOW = "#FFB33A88"
BAY_COLOUR = "#2FD06B"
BAY_GLOW = "#3BE07A70"

# Ten levels, easiest first. `start`: the junction the bus first drives toward, its heading and
# how far before that junction it stands. `path`: the junctions in order. `lot`: the car park at
# the end; `bay_v`: the bay's offset across the car park (to the right of the way in);
# `bay_width`: the free width between the neighbouring cars or lines (the bus is 2.55 m wide);
# `neighbours`: "none", "one" or "both" cars beside the bay; `mids`: half-way checkpoints on
# straight blocks; `extra_cars`: more cars parked around the car park.
LEVELS = [
    dict(lot="NorthLot", start=None, path=[], bay_v=0, bay_width=5.4, neighbours="none", mids=False, extra_cars=0),
    dict(lot="NorthLot", start=((1, 1), "E", 50), path=[(1, 1)], bay_v=-6, bay_width=5.0, neighbours="one",
         mids=True, extra_cars=0),
    dict(lot="RiverLot", start=((3, 2), "E", 70), path=[(3, 2)], bay_v=6, bay_width=4.8, neighbours="one",
         mids=True, extra_cars=2),
    dict(lot="ParkLot", start=((1, 2), "N", 30), path=[(1, 2), (1, 3)], bay_v=-4, bay_width=4.6,
         neighbours="both", mids=True, extra_cars=3),
    dict(lot="DepotLot", start=((3, 0), "E", 60), path=[(3, 0), (3, 1)], bay_v=8, bay_width=4.4,
         neighbours="both", mids=True, extra_cars=4),
    dict(lot="ParkLot", start=((2, 1), "N", 70), path=[(2, 1), (2, 2), (2, 3), (1, 3)], bay_v=12, bay_width=4.2,
         neighbours="both", mids=True, extra_cars=5),
    dict(lot="DepotLot", start=((1, 2), "E", 70), path=[(1, 2), (2, 2), (3, 2), (4, 2), (4, 1)], bay_v=-12,
         bay_width=4.0, neighbours="both", mids=True, extra_cars=6),
    dict(lot="RiverLot", start=((1, 0), "E", 70), path=[(1, 0), (2, 0), (2, 1), (2, 2), (3, 2)], bay_v=-10,
         bay_width=3.9, neighbours="both", mids=True, extra_cars=7),
    dict(lot="NorthLot", start=((3, 4), "W", 60), path=[(3, 4), (2, 4), (2, 3), (2, 2), (1, 2), (1, 1)], bay_v=14,
         bay_width=3.8, neighbours="both", mids=True, extra_cars=8),
    dict(lot="RiverLot", start=((0, 1), "N", 70), path=[(0, 1), (0, 2), (1, 2), (2, 2), (2, 3), (3, 3)], bay_v=-16,
         bay_width=3.6, neighbours="both", mids=True, extra_cars=9),
]


def add(a, b, k=1.0):
    return (a[0] + b[0] * k, a[1] + b[1] * k)


def right_of(h):
    return (h[1], -h[0])


def heading_between(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    for name, h in HEADINGS.items():
        if (math.copysign(1, dx) if dx else 0, math.copysign(1, dz) if dz else 0) == h:
            return name
    raise ValueError(f"junctions {a} and {b} are not on one street")


def lane_point(j, heading, s):
    """A point `s` metres past junction centre `j` along `heading`, in the bus's lane."""
    h = HEADINGS[heading]
    return add(add(j, h, s), right_of(h), LANE)


def lot_heading(lot):
    return {0: "N", 90: "E", 180: "S", 270: "W"}[town.LOTS[lot]["yaw"]]


def route(level):
    """The spawn (point, heading), the checkpoints in the order they are driven through, as
    (point, heading of the gate), and the bay's centre."""
    lot = level["lot"]
    origin = town.LOTS[lot]["origin"]
    into_lot = lot_heading(lot)
    cps = []

    def push(p, heading, min_gap=0.0):
        if cps and min_gap and math.dist(cps[-1][0], p) < min_gap:
            return
        cps.append((p, heading))

    if level["start"] is None:
        spawn = (town.lot_point(lot, 0, 0), into_lot)
    else:
        j0, h0, before = level["start"]
        spawn = (lane_point(town.junction(*j0), h0, -before), h0)
        heading = h0
        path = [town.junction(*j) for j in level["path"]]
        for k, j in enumerate(path):
            nxt = path[k + 1] if k + 1 < len(path) else None
            # The way out of this junction: toward the next one, or toward the car park entrance.
            out = heading_between(j, nxt) if nxt else heading_between(j, origin)
            if out != heading:
                push(lane_point(j, heading, -TURN_CP), heading)
                push(lane_point(j, out, TURN_CP), out)
            if nxt and level["mids"] and math.dist(j, nxt) >= 80:
                push(lane_point(j, out, MID_CP), out, MIN_GAP)
            heading = out
        # Along the street to the entrance.
        h = HEADINGS[heading]
        to_origin = (origin[0] - path[-1][0]) * h[0] + (origin[1] - path[-1][1]) * h[1]
        push(lane_point(path[-1], heading, to_origin - ENTRY_CP), heading, MIN_GAP)
    cps.append((town.lot_point(lot, GATE_U, level["bay_v"]), into_lot))
    bay = town.lot_point(lot, town.LOT_BAY_U, level["bay_v"])
    return spawn, cps, (bay, into_lot)


def route_length(spawn, cps, bay):
    pts = [spawn[0]] + [p for p, _ in cps] + [bay[0]]
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))


# ---- what a level looks like

def checkpoint(name, p, heading, width=12.0, shift=0.0):
    """A gate across the way: two posts and a banner, a glowing stripe on the ground, and a
    marker hovering over it. The trigger zone is the checkpoint object itself, 2 m above the
    ground; `shift` moves the gate (not the zone) across, so a lane checkpoint's gate spans the
    whole street."""
    y = -ZONE_Y
    kids = [
        obj("Stripe", pos=[shift, y + 0.14, 0], scale=[width, 0.02, 2.0], comps=[mesh("box", CHECKPOINT_GLOW, shadow=False)]),
        obj("PostL", pos=[shift - width / 2, y + 2.6, 0], scale=[0.35, 5.2, 0.35], comps=[mesh("box", CHECKPOINT_COLOUR)]),
        obj("PostR", pos=[shift + width / 2, y + 2.6, 0], scale=[0.35, 5.2, 0.35], comps=[mesh("box", CHECKPOINT_COLOUR)]),
        obj("Banner", pos=[shift, y + 5.4, 0], scale=[width + 0.35, 0.9, 0.25], comps=[mesh("box", CHECKPOINT_COLOUR)]),
        obj("BannerStripe", pos=[shift, y + 5.4, 0], scale=[width * 0.6, 0.3, 0.3],
            comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("Marker", pos=[0, y + 8.2, 0], rot=[90, 0, 0], scale=[1.6, 1.6, 2.4],
            comps=[mesh("arrow", CHECKPOINT_COLOUR, shadow=False),
                   {"type": "Animator", "states": [{"name": "bob", "clip": {"length": 1.2, "loop": True}}]}]),
    ]
    return obj(name, tag="checkpoint", pos=[p[0], ZONE_Y, p[1]], rot=[0, YAW[heading], 0],
               comps=[box_collider([12.0, 4, 3], trigger=True)], children=kids)


def bay(name, p, heading, width):
    """The bay: painted lines, a glowing floor, a stop bar and a hovering marker. The trigger
    zone is a short core on the bay's axis, 4 m past its middle: the game starts its settling
    count when the bus's nose touches it, so a bus that stops then stands wholly in the lines."""
    half = width / 2
    kids = [
        obj("Floor", pos=[0, -1.85, 0], scale=[width, 0.02, BAY_LENGTH], comps=[mesh("box", BAY_GLOW, shadow=False)]),
        obj("LineL", pos=[-half, -1.84, 0], scale=[0.18, 0.02, BAY_LENGTH], comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("LineR", pos=[half, -1.84, 0], scale=[0.18, 0.02, BAY_LENGTH], comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("StopBar", pos=[0, -1.84, BAY_LENGTH / 2 - 0.3], scale=[width, 0.02, 0.4],
            comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("Letter", pos=[0, -1.83, -2.5], scale=[1.6, 0.02, 2.4], comps=[mesh("box", "#FFFFFFB0", shadow=False)]),
        obj("Marker", pos=[0, 6.2, 0], rot=[90, 0, 0], scale=[1.8, 1.8, 2.6],
            comps=[mesh("arrow", BAY_COLOUR, shadow=False),
                   {"type": "Animator", "states": [{"name": "bob", "clip": {"length": 1.2, "loop": True}}]}]),
    ]
    return obj(name, tag="parkpoint", pos=[p[0], 2.0, p[1]], rot=[0, YAW[heading], 0],
               comps=[box_collider([1.0, 3, 4], trigger=True, center=[0, 0, BAY_CORE_AHEAD])], children=kids)


CAR_KINDS = ["CarRed", "CarBlue", "CarWhite", "CarGreen", "CarYellow", "CarGrey"]


def lot_cars(index, level):
    """Parked cars of a level: beside the bay, along the back row and in the middle of the car
    park, never on the line from the gate to the bay."""
    lot, v0, width = level["lot"], level["bay_v"], level["bay_width"]
    yaw = town.LOTS[lot]["yaw"]
    cars, lines = [], []
    side = width / 2 + 0.9  # a car's centre beside the bay: its flank on the bay's edge
    spots = []
    if level["neighbours"] in ("one", "both"):
        spots.append(v0 + side)
    if level["neighbours"] == "both":
        spots.append(v0 - side)
    # Further cars along the back row, every 3.2 m, out from the neighbours.
    row = []
    for k in range(1, 8):
        for sgn in (1, -1):
            v = v0 + sgn * (side + 3.2 * k)
            if abs(v) <= 24:
                row.append(v)
    row.sort(key=lambda v: abs(v - v0))
    extra = level["extra_cars"]
    spots += row[:max(0, extra - extra // 3)]
    n = 0
    for v in spots:
        x, z = town.lot_point(lot, town.LOT_BAY_U + 2.0, v)
        cars.append(use(CAR_KINDS[(index + n) % len(CAR_KINDS)], f"Car{n}", pos=[round(x, 3), 0.1, round(z, 3)],
                        rot=[0, (yaw + (180 if n % 2 else 0)) % 360, 0]))
        n += 1
    # A few in the middle rows, well to the side of the way in.
    for k in range(extra // 3):
        v = v0 + (9 + 4 * k) * (1 if (k + index) % 2 else -1)
        if abs(v) > 24:
            v = v0 - math.copysign(9 + 4 * k, v - v0)
        if abs(v) > 24:
            continue
        x, z = town.lot_point(lot, 36.0, v)
        cars.append(use(CAR_KINDS[(index + n) % len(CAR_KINDS)], f"Car{n}", pos=[round(x, 3), 0.1, round(z, 3)],
                        rot=[0, (yaw + 90) % 360, 0]))
        n += 1
    # Painted lines of the neighbouring bays: each car's bay edge away from the target bay (the
    # edge toward it is the next bay's, or the target bay's own line).
    for k, v in enumerate(spots):
        edge = v + math.copysign(1.6, v - v0)
        x, z = town.lot_point(lot, town.LOT_BAY_U + 2.0, edge)
        lines.append(obj(f"Line{k}", pos=[round(x, 3), 0.115, round(z, 3)], rot=[0, yaw, 0],
                         scale=[0.15, 0.02, 8.0], comps=[mesh("box", "#E8E8E0", shadow=False)]))
    return obj("ParkedCars", children=cars), obj("Lines", children=lines)


def level_object(index, level):
    spawn, cps, final = route(level)
    name = f"Level{index}"
    kids = [obj("Spawn", pos=[spawn[0][0], SPAWN_Y, spawn[0][1]], rot=[0, YAW[spawn[1]], 0])]
    cp_objs = []
    for k, (p, h) in enumerate(cps):
        inside_lot = k == len(cps) - 1
        if inside_lot:
            cp_objs.append(checkpoint(f"Checkpoint{k}", p, h, width=10.0))
        else:
            cp_objs.append(checkpoint(f"Checkpoint{k}", p, h, width=2 * (town.HALF_ROAD + 0.3), shift=-LANE))
    kids += cp_objs
    kids.append(bay("Bay", final[0], final[1], level["bay_width"]))
    cars, lines = lot_cars(index, level)
    kids += [cars, lines]
    base = f"@ParkingMode/ParkingLevels/{name}"
    # The stack shows the last element first: list the route from its end to its start.
    checkpoints = [f"{base}/Checkpoint{k}" for k in reversed(range(len(cps)))]
    comp = {"type": "Level", "Checkpoints": checkpoints, "Parkingpoint": f"{base}/Bay",
            "PlayerPosition": f"{base}/Spawn#Transform"}
    return obj(name, active=False, comps=[comp], children=kids), route_length(spawn, cps, final)


def parking_levels():
    out, lengths = [], []
    for i, lv in enumerate(LEVELS):
        o, length = level_object(i, lv)
        out.append(o)
        lengths.append(length)
    return out, lengths
