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

The rules of a route a person can follow (check-content holds every level that carries a
LevelRoute to them; the pick-and-drop levels can use the same helpers):

- The route is a polyline from the spawn through the corner of every turn (lane_corner: where the
  lane in meets the lane out) to the final target, stored on the level as LevelRoute.points.
  Every segment lies on the town's StreetMap: the streets, or across the pavement only through a
  marked entrance (a car park's painted driveway) into a yard.
- Every target lies on the route (within 4 m), in the order the level reveals them.
- Each turn gets turn_guides(): a junction zone ("chowk") standing on the corner and reaching
  back along the way in to just past the checkpoint before the turn (at least 8 m, normally 12),
  so the turn hint points at the target beyond the corner, which lies at most 30 m past it; and
  painted arrows in the lane before the corner, bent the way the route goes. No junction zone may
  stand on the route where it goes straight on.
- Checkpoint gates stand GATE_HEIGHT (10 m) tall, so they are seen from 60 m.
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
ZONE_BEFORE = 12.0   # a junction zone reaches this far back from the turn's corner (its checkpoint is 16 m back)
ZONE_AFTER = 3.0     # and this far past it
ARROW_BACK = (8.0, 28.0)  # painted turn arrows, this far before the corner
LINE_PAINT = "#F4F1E6"
GATE_HEIGHT = 10.0   # checkpoint gates stand this tall, seen from 60 m over cars and the bus itself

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


def lane_corner(j, h_in, h_out):
    """Where the bus's lane into a junction meets its lane out of it: the corner of the route."""
    return add(add(j, right_of(HEADINGS[h_in]), LANE), right_of(HEADINGS[h_out]), LANE)


def turn_guides(prefix, corner, h_in, h_out, before=None):
    """What a driver gets at a turn of the route: the junction zone (tag "chowk") standing on the
    corner, reaching ZONE_BEFORE metres back along the way in (past the checkpoint before the
    turn, so the hint points at the target beyond the corner) and ZONE_AFTER past it; and a
    painted arrow in the lane before the turn, bent the way the route goes."""
    h = HEADINGS[h_in]
    before = ZONE_BEFORE if before is None else before
    length = before + ZONE_AFTER
    zone = obj(f"{prefix}Zone", tag="chowk", pos=[round(corner[0], 3), 1.5, round(corner[1], 3)],
               rot=[0, YAW[h_in], 0],
               comps=[box_collider([2 * town.HALF_ROAD, 3, round(length, 3)], trigger=True,
                                   center=[0, 0, round((ZONE_AFTER - before) / 2, 3)])])
    turn = 1 if right_of(h) == HEADINGS[h_out] else -1
    arrows = []
    for k, back in enumerate(ARROW_BACK):
        ax, az = add(corner, h, -back)
        arrows.append(obj(f"{prefix}Arrow{k}", pos=[round(ax, 3), 0.03, round(az, 3)], rot=[0, YAW[h_in] + 35 * turn, 0],
                          scale=[3.0, 0.3, 6.0], comps=[mesh("arrow", LINE_PAINT, shadow=False)]))
    return [zone] + arrows


def path_turns(h0, path, out_last):
    """The turns of a route through the junctions `path` (points), entered heading h0 and left
    heading out_last: (junction, corner, heading in, heading out) for each junction it turns at."""
    turns, heading = [], h0
    for k, j in enumerate(path):
        out = heading_between(j, path[k + 1]) if k + 1 < len(path) else out_last
        if out != heading:
            turns.append((j, lane_corner(j, heading, out), heading, out))
        heading = out
    return turns


def route(level):
    """The spawn (point, heading), the checkpoints in the order they are driven through, as
    (point, heading of the gate), the bay's centre and heading, the route's polyline (spawn, the
    corner of every turn, the bay) and its turns (corner, heading in, heading out)."""
    lot = level["lot"]
    origin = town.LOTS[lot]["origin"]
    into_lot = lot_heading(lot)
    lot_right = right_of(HEADINGS[into_lot])
    cps, turns = [], []

    def push(p, heading, min_gap=0.0):
        if cps and min_gap and math.dist(cps[-1][0], p) < min_gap:
            return
        cps.append((p, heading))

    bay = town.lot_point(lot, town.LOT_BAY_U, level["bay_v"])
    gate = town.lot_point(lot, GATE_U, level["bay_v"])
    if level["start"] is None:
        spawn = (town.lot_point(lot, 0, level["bay_v"]), into_lot)
    else:
        j0, h0, before = level["start"]
        spawn = (lane_point(town.junction(*j0), h0, -before), h0)
        path = [town.junction(*j) for j in level["path"]]
        last_out = heading_between(path[-1], origin)
        heading = h0
        for k, j in enumerate(path):
            nxt = path[k + 1] if k + 1 < len(path) else None
            out = heading_between(j, nxt) if nxt else last_out
            if out != heading:
                push(lane_point(j, heading, -TURN_CP), heading, MIN_GAP)
                push(lane_point(j, out, TURN_CP), out)
                turns.append((lane_corner(j, heading, out), heading, out, ZONE_BEFORE))
            if nxt and level["mids"] and math.dist(j, nxt) >= 80:
                push(lane_point(j, out, MID_CP), out, MIN_GAP)
            heading = out
        # The turn off the street into the car park, across its driveway on the bay's line.
        h = HEADINGS[last_out]
        along = level["bay_v"] * (lot_right[0] * h[0] + lot_right[1] * h[1])
        corner = add(add(origin, h, along), right_of(h), LANE)
        push(add(corner, h, -TURN_CP), last_out, MIN_GAP)
        # Its zone starts past the checkpoint before it, which may stand closer than usual when
        # the car park follows a turn.
        turns.append((corner, last_out, into_lot, min(ZONE_BEFORE, math.dist(cps[-1][0], corner) - 2.5)))
    cps.append((gate, into_lot))
    points = [spawn[0]] + [t[0] for t in turns] + [bay]
    return spawn, cps, (bay, into_lot), points, turns


def route_length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


# ---- what a level looks like

def checkpoint(name, p, heading, width=12.0, shift=0.0):
    """A gate across the way: two posts and a banner, a glowing stripe on the ground, and a
    marker hovering over it. The trigger zone is the checkpoint object itself, 2 m above the
    ground; `shift` moves the gate (not the zone) across, so a lane checkpoint's gate spans the
    whole street."""
    y = -ZONE_Y
    kids = [
        obj("Stripe", pos=[shift, y + 0.14, 0], scale=[width, 0.02, 2.0], comps=[mesh("box", CHECKPOINT_GLOW, shadow=False)]),
        obj("PostL", pos=[shift - width / 2, y + GATE_HEIGHT / 2, 0], scale=[0.45, GATE_HEIGHT, 0.45],
            comps=[mesh("box", CHECKPOINT_COLOUR)]),
        obj("PostR", pos=[shift + width / 2, y + GATE_HEIGHT / 2, 0], scale=[0.45, GATE_HEIGHT, 0.45],
            comps=[mesh("box", CHECKPOINT_COLOUR)]),
        obj("Banner", pos=[shift, y + GATE_HEIGHT - 0.6, 0], scale=[width + 0.45, 1.2, 0.3], comps=[mesh("box", CHECKPOINT_COLOUR)]),
        obj("BannerStripe", pos=[shift, y + GATE_HEIGHT - 0.6, 0], scale=[width * 0.6, 0.4, 0.35],
            comps=[mesh("box", "#FFFFFF", shadow=False)]),
        obj("Marker", pos=[0, y + GATE_HEIGHT + 2.2, 0], rot=[90, 0, 0], scale=[1.8, 1.8, 2.6],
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
    spawn, cps, final, points, turns = route(level)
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
    for k, (corner, h_in, h_out, before) in enumerate(turns):
        kids += turn_guides(f"Turn{k}", corner, h_in, h_out, before)
    base = f"@ParkingMode/ParkingLevels/{name}"
    # The stack shows the last element first: list the route from its end to its start.
    checkpoints = [f"{base}/Checkpoint{k}" for k in reversed(range(len(cps)))]
    comp = {"type": "Level", "Checkpoints": checkpoints, "Parkingpoint": f"{base}/Bay",
            "PlayerPosition": f"{base}/Spawn#Transform"}
    route_comp = {"type": "LevelRoute", "points": [[round(x, 3), 0, round(z, 3)] for x, z in points]}
    return obj(name, active=False, comps=[comp, route_comp], children=kids), route_length(points)


def parking_levels():
    out, lengths = [], []
    for i, lv in enumerate(LEVELS):
        o, length = level_object(i, lv)
        out.append(o)
        lengths.append(length)
    return out, lengths
