"""The town (scene "2"): a grid of streets with pavements, junction zones, building blocks,
parks, car parks, a fuel station, parked cars, trees and street furniture.

Everything is placed from a few street-grid numbers so that the levels of the driving scene
(levels.py) can be laid out on the same grid. Coordinates: metres, +Y up, +Z north, +X east.
"""
import random

from jsonlib import obj, mesh, box_collider, sphere_collider, use

# Street centre lines, the same for the north-south streets (x) and the east-west streets (z).
GRID = [-160, -80, 0, 80, 160]
HALF_ROAD = 7.0        # half the carriageway: two lanes each way
PAVEMENT = 4.0         # pavement width on each side
SETBACK = 13.0         # from a street's centre line to the nearest building line
OUTER = 176.0          # the boundary hedge around the town
# Nothing stands beyond the hedge closer than this to the town's middle (along either axis):
# the chase camera of a bus backed up against the hedge stands about 5 m beyond it and looks
# over it, so the woods and hills out there must never reach where a camera can be.
SCENERY_CLEAR = 188.0
FURNITURE_OFFSET = 10.6  # lamps, trees and bins stand near the building side of the pavement
KERB_LANE = 5.6        # where cars park along the kerb
KERB_HEIGHT = 0.08     # the pavement's top: the step a wheel climbs at the kerb
YARD_HEIGHT = 0.1      # the car parks' and the forecourt's tarmac, reached over a dropped kerb
RAMP_LENGTH = 1.2      # a dropped kerb rises from the road to YARD_HEIGHT over this much of the road
JUNCTION_ZONE = 40.0   # the turn-hint zone around a junction centre (square side)

ASPHALT = "#4A4E57"
PAVING = "#B9B5AB"
GRASS = "#78B35A"
LINE_WHITE = "#ECECE4"
LINE_YELLOW = "#E8C547"

BUILDING_COLOURS = ["#E8D9C0", "#D9A88A", "#C7D3DD", "#E6C879", "#B8C9A3", "#D7B4C4", "#CDBBA7",
                    "#A9BFD6", "#E3A76F", "#C9C2B2"]
ROOF_COLOURS = ["#6B5B53", "#5A6670", "#7A4E3E", "#54605A"]
CAR_COLOURS = {"Red": "#C8342B", "Blue": "#2F6DB5", "White": "#EDEDEA", "Green": "#3E8E5A",
               "Yellow": "#E2B93B", "Grey": "#8A9099"}


def junction(i, j):
    return (GRID[i], GRID[j])


# Blocks are numbered by the street they start at: block (i, j) lies between streets i and i + 1 on
# x and j and j + 1 on z.
def block_centre(i, j):
    return ((GRID[i] + GRID[i + 1]) / 2, (GRID[j] + GRID[j + 1]) / 2)


# Car parks: the block, the street point in front of the entrance and the heading into the lot.
# In a lot's own frame u runs from the street centre into the lot and v to the right of that.
LOTS = {
    "NorthLot": {"block": (1, 1), "origin": (-40.0, -80.0), "yaw": 0},
    "RiverLot": {"block": (2, 2), "origin": (80.0, 40.0), "yaw": 270},
    "ParkLot": {"block": (0, 3), "origin": (-120.0, 80.0), "yaw": 0},
    "DepotLot": {"block": (3, 0), "origin": (120.0, -80.0), "yaw": 180},
}
LOT_BAY_U = 56.0        # bay centre, from the street centre
LOT_WALL_U = 65.5       # the lot's back wall
PARKS = [(2, 1), (1, 2)]
FUEL_BLOCK = (3, 2)
FUEL_LANE_Z = 80.0      # the drive-through lane of the fuel station runs east-west through its block


def lot_point(lot, u, v):
    import math
    o = LOTS[lot]["origin"]
    a = math.radians(LOTS[lot]["yaw"])
    fx, fz = math.sin(a), math.cos(a)
    rx, rz = math.cos(a), -math.sin(a)
    return (o[0] + u * fx + v * rx, o[1] + u * fz + v * rz)


def special_blocks():
    s = {LOTS[k]["block"]: "lot" for k in LOTS}
    for p in PARKS:
        s[p] = "park"
    s[FUEL_BLOCK] = "fuel"
    return s


def build(rng=None):
    rng = rng or random.Random(7)
    objects = [
        obj("World", comps=[{"type": "RenderSettings", "ambientColor": "#7E8C9E", "fog": True,
                             "fogColor": "#CFE0EE", "fogStart": 90, "fogEnd": 420,
                             "skyTopColor": "#3F86DA", "skyHorizonColor": "#CFE0EE",
                             "shadowBlobs": True}]),
        obj("Sun", rot=[52, -35, 0], comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 0.75}]),
        ground(),
        roads(),
        blocks(rng),
        kerbside(rng),
        driveways(),
        street_map(),
        boundary(rng),
    ]
    return {"comment": "The town the bus drives in, loaded beside the driving scene. "
                       "Written by tools/scenegen; edit the generator, not this file.",
            "objects": objects}


def ground():
    return obj("Ground", children=[
        obj("Grass", scale=[110, 1, 110], comps=[mesh("plane", GRASS, shadow=False)]),
        # The ground the wheels roll on: its top is y = 0.
        obj("Floor", pos=[0, -0.5, 0], comps=[box_collider([1100, 1, 1100])]),
    ])


def roads():
    span = GRID[-1] - GRID[0] + 2 * (HALF_ROAD + PAVEMENT)
    kids = []
    for k, g in enumerate(GRID):
        kids.append(obj(f"StreetEW{k}", pos=[0, 0.01, g], scale=[span, 0.02, 2 * HALF_ROAD],
                        comps=[mesh("box", ASPHALT, shadow=False)]))
        kids.append(obj(f"StreetNS{k}", pos=[g, 0.012, 0], scale=[2 * HALF_ROAD, 0.02, span],
                        comps=[mesh("box", ASPHALT, shadow=False)]))
    # Centre lines between junctions, and stop lines before them.
    for k, g in enumerate(GRID):
        for s in range(len(GRID) - 1):
            a, b = GRID[s] + HALF_ROAD + 3, GRID[s + 1] - HALF_ROAD - 3
            mid, length = (a + b) / 2, b - a
            kids.append(obj(f"LineEW{k}_{s}", pos=[mid, 0.025, g], scale=[length, 0.01, 0.25],
                            comps=[mesh("box", LINE_YELLOW, shadow=False)]))
            kids.append(obj(f"LineNS{k}_{s}", pos=[g, 0.027, mid], scale=[0.25, 0.01, length],
                            comps=[mesh("box", LINE_YELLOW, shadow=False)]))
    # Zebra crossings at the central junctions.
    for (i, j) in [(1, 1), (2, 2), (3, 2), (2, 1), (1, 3)]:
        x, z = junction(i, j)
        for side, (dx, dz) in enumerate([(0, 1), (0, -1), (1, 0), (-1, 0)]):
            cx, cz = x + dx * (HALF_ROAD + 2), z + dz * (HALF_ROAD + 2)
            for n in range(6):
                off = -5.5 + n * 2.2
                if dx == 0:
                    p, sc = [cx + off, 0.03, cz], [1.0, 0.01, 3.0]
                else:
                    p, sc = [cx, 0.03, cz + off], [3.0, 0.01, 1.0]
                kids.append(obj(f"Zebra{i}{j}_{side}_{n}", pos=p, scale=sc,
                                comps=[mesh("box", LINE_WHITE, shadow=False)]))
    return obj("Roads", children=kids)


def slab(name, x0, x1, z0, z1, colour, top=KERB_HEIGHT, solid=False):
    """A flat slab on the ground. A solid one is ground the wheels stand on: a pavement's edge is
    the kerb a wheel climbs (KERB_HEIGHT), the car parks and the forecourt a little higher."""
    comps = [mesh("box", colour, shadow=False)] + ([box_collider()] if solid else [])
    return obj(name, pos=[(x0 + x1) / 2, top / 2, (z0 + z1) / 2], scale=[x1 - x0, top, z1 - z0], comps=comps)


def blocks(rng):
    special = special_blocks()
    kids = []
    for i in range(len(GRID) - 1):
        for j in range(len(GRID) - 1):
            kind = special.get((i, j), "buildings")
            x0, x1 = GRID[i] + HALF_ROAD, GRID[i + 1] - HALF_ROAD
            z0, z1 = GRID[j] + HALF_ROAD, GRID[j + 1] - HALF_ROAD
            name = f"Block{i}{j}"
            parts = [slab("Pavement", x0, x1, z0, z1, PAVING, solid=True)]
            if kind == "buildings":
                parts += buildings(rng, i, j)
            elif kind == "park":
                parts += park(rng, i, j)
            elif kind == "lot":
                lot = next(k for k in LOTS if LOTS[k]["block"] == (i, j))
                parts += car_park(rng, lot)
            elif kind == "fuel":
                parts += fuel_station(rng, i, j)
            kids.append(obj(name, children=parts))
    # The pavement ring outside the outer streets.
    g0, g1 = GRID[0] - HALF_ROAD, GRID[-1] + HALF_ROAD
    r = g1 + PAVEMENT + 2
    kids.append(obj("OuterPavement", children=[
        slab("South", -r, r, -r, g0, PAVING, solid=True), slab("North", -r, r, g1, r, PAVING, solid=True),
        slab("West", -r, g0, g0, g1, PAVING, solid=True), slab("East", g1, r, g0, g1, PAVING, solid=True)]))
    return obj("Blocks", children=kids)


def building(name, cx, cz, w, d, h, rng):
    colour = rng.choice(BUILDING_COLOURS)
    roof = rng.choice(ROOF_COLOURS)
    kids = [obj("Roof", pos=[0, h + 0.25, 0], scale=[w - 0.6, 0.5, d - 0.6], comps=[mesh("box", roof)])]
    floors = max(1, int(h // 3.2))
    for f in range(min(floors, 4)):
        y = 2.0 + f * (h - 2.5) / max(1, min(floors, 4))
        kids.append(obj(f"Windows{f}", pos=[0, y, 0], scale=[w + 0.08, 1.1, d + 0.08],
                        comps=[mesh("box", "#33475C", shadow=False)]))
    kids.append(obj("Door", pos=[0, 1.3, 0], scale=[2.2, 2.6, d + 0.1], comps=[mesh("box", "#4B3A30", shadow=False)]))
    return obj(name, pos=[cx, 0, cz], children=[
        obj("Walls", pos=[0, h / 2, 0], scale=[w, h, d], comps=[mesh("box", colour), box_collider()]),
    ] + kids)


def buildings(rng, i, j):
    """Eight buildings round a courtyard: a 3 x 3 grid of 18 m cells, the middle one left open."""
    bx0 = GRID[i] + SETBACK
    bz0 = GRID[j] + SETBACK
    cell = (GRID[i + 1] - GRID[i] - 2 * SETBACK) / 3
    out = []
    for a in range(3):
        for b in range(3):
            if a == 1 and b == 1:
                cx, cz = bx0 + 1.5 * cell, bz0 + 1.5 * cell
                out.append(use("Tree", f"CourtTree", pos=[cx, 0, cz]))
                continue
            cx, cz = bx0 + (a + 0.5) * cell, bz0 + (b + 0.5) * cell
            w = cell - rng.choice([1.5, 2.0, 3.0])
            d = cell - rng.choice([1.5, 2.0, 3.0])
            h = rng.choice([8, 10, 12, 14, 18, 22, 26, 30])
            out.append(building(f"Building{a}{b}", cx, cz, w, d, h, rng))
    return out


def park(rng, i, j):
    x0, x1 = GRID[i] + SETBACK - 2, GRID[i + 1] - SETBACK + 2
    z0, z1 = GRID[j] + SETBACK - 2, GRID[j + 1] - SETBACK + 2
    out = [slab("Lawn", x0, x1, z0, z1, "#6FAE52", top=0.1)]
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out.append(obj("Fountain", pos=[cx, 0, cz], children=[
        obj("Basin", pos=[0, 0.4, 0], scale=[8, 0.4, 8], comps=[mesh("cylinder", "#C9C6BD"), box_collider([1, 2, 1])]),
        obj("Water", pos=[0, 0.82, 0], scale=[7.2, 0.02, 7.2], comps=[mesh("cylinder", "#5DA9E9", shadow=False)]),
        obj("Spout", pos=[0, 1.6, 0], scale=[0.6, 0.8, 0.6], comps=[mesh("cylinder", "#D9D6CE")]),
    ]))
    n = 0
    for a in range(5):
        for b in range(5):
            if 1 <= a <= 3 and 1 <= b <= 3:
                continue
            tx = x0 + 5 + a * (x1 - x0 - 10) / 4 + rng.uniform(-1.5, 1.5)
            tz = z0 + 5 + b * (z1 - z0 - 10) / 4 + rng.uniform(-1.5, 1.5)
            out.append(use("Tree", f"Tree{n}", pos=[round(tx, 2), 0, round(tz, 2)]))
            n += 1
    for k, (dx, dz, yaw) in enumerate([(-7, 0, 90), (7, 0, 270), (0, -7, 0), (0, 7, 180)]):
        out.append(use("Bench", f"Bench{k}", pos=[cx + dx, 0, cz + dz], rot=[0, yaw, 0]))
    return out


def car_park(rng, lot):
    import math
    i, j = LOTS[lot]["block"]
    x0, x1 = GRID[i] + HALF_ROAD + PAVEMENT, GRID[i + 1] - HALF_ROAD - PAVEMENT
    z0, z1 = GRID[j] + HALF_ROAD + PAVEMENT, GRID[j + 1] - HALF_ROAD - PAVEMENT
    out = [slab("Tarmac", x0, x1, z0, z1, "#53575F", top=YARD_HEIGHT, solid=True)]
    yaw = LOTS[lot]["yaw"]
    wx, wz = lot_point(lot, LOT_WALL_U, 0)
    across = 54.0
    horizontal = yaw in (90, 270)
    out.append(obj("BackWall", pos=[wx, 0.6, wz], rot=[0, yaw, 0], scale=[across, 1.2, 0.5],
                   comps=[mesh("box", "#A39E93"), box_collider()]))
    # Low side walls, leaving the street side open.
    for s, v in (("Left", -28.0), ("Right", 28.0)):
        sx, sz = lot_point(lot, (13 + LOT_WALL_U) / 2, v)
        out.append(obj(f"{s}Wall", pos=[sx, 0.6, sz], rot=[0, yaw, 0], scale=[0.5, 1.2, LOT_WALL_U - 13],
                       comps=[mesh("box", "#A39E93"), box_collider()]))
    # A sign at the entrance corner and a few trees behind the wall.
    sx, sz = lot_point(lot, 14.5, -26.5)
    out.append(obj("Sign", pos=[sx, 0, sz], children=[
        obj("Pole", pos=[0, 1.5, 0], scale=[0.12, 1.5, 0.12], comps=[mesh("cylinder", "#8A9099"), box_collider([2, 2, 2])]),
        obj("Board", pos=[0, 3.4, 0], rot=[0, yaw, 0], scale=[1.4, 1.4, 0.1], comps=[mesh("box", "#2F6DB5")]),
        obj("Letter", pos=[0, 3.4, 0], rot=[0, yaw, 0], scale=[0.5, 0.8, 0.12], comps=[mesh("box", "#FFFFFF", shadow=False)]),
    ]))
    for n, v in enumerate([-20, 0, 20]):
        tx, tz = lot_point(lot, LOT_WALL_U + 3.5, v)
        out.append(use("Tree", f"Tree{n}", pos=[round(tx, 2), 0, round(tz, 2)]))

    return out


def fuel_station(rng, i, j):
    """A drive-through forecourt on an east-west lane through the block, buildings north and south."""
    x0, x1 = GRID[i] + HALF_ROAD, GRID[i + 1] - HALF_ROAD
    z = FUEL_LANE_Z
    cx = (x0 + x1) / 2
    out = [slab("Forecourt", x0, x1, z - 9, z + 9, "#5A5E66", top=YARD_HEIGHT, solid=True)]
    # Dropped kerbs at both ends of the drive-through lane.
    out += [dropped_kerb("RampWest", (x0, z), 90, 18), dropped_kerb("RampEast", (x1, z), 270, 18)]
    # The canopy stands high enough for the chase camera behind a bus to pass under it.
    canopy = obj("Canopy", pos=[cx, 0, z], children=[
        obj("Roof", pos=[0, 8.2, 0], scale=[26, 0.6, 24], comps=[mesh("box", "#F3F1EA")]),
        obj("Band", pos=[0, 7.7, 0], scale=[26.2, 0.5, 24.2], comps=[mesh("box", "#D6402F", shadow=False)]),
    ] + [obj(f"Pillar{k}", pos=[px, 3.9, pz], scale=[0.6, 7.8, 0.6], comps=[mesh("box", "#D9D6CE"), box_collider()])
         for k, (px, pz) in enumerate([(-12, -11.5), (12, -11.5), (-12, 11.5), (12, 11.5)])])
    out.append(canopy)
    for k, pz in enumerate([-9.5, 9.5]):
        out.append(obj(f"PumpIsland{k}", pos=[cx, 0, z + pz], children=[
            obj("Kerb", pos=[0, 0.15, 0], scale=[14, 0.3, 1.6], comps=[mesh("box", "#C9C6BD"), box_collider()]),
            obj("PumpA", pos=[-3.5, 1.0, 0], scale=[1.0, 1.8, 0.7], comps=[mesh("box", "#D6402F"), box_collider()]),
            obj("PumpB", pos=[3.5, 1.0, 0], scale=[1.0, 1.8, 0.7], comps=[mesh("box", "#D6402F"), box_collider()]),
        ]))
    # Driving through under the canopy fills the tank; the bill comes when the bus drives out.
    out.append(obj("FuelZone", pos=[cx, 1.5, z], comps=[box_collider([24, 3, 12], trigger=True),
                                                        {"type": "FuelStation", "refuelSpeed": 25}]))
    out.append(obj("FuelSign", pos=[x0 + 6, 0, z - 13], children=[
        obj("Pole", pos=[0, 3.0, 0], scale=[0.3, 6.0, 0.3], comps=[mesh("box", "#D9D6CE")]),
        obj("Board", pos=[0, 6.6, 0], scale=[3.2, 2.0, 0.3], comps=[mesh("box", "#D6402F")]),
        obj("Pump", pos=[0, 6.6, 0], scale=[1.0, 1.3, 0.36], comps=[mesh("box", "#FFFFFF", shadow=False)]),
    ]))
    # The shop and the car wash on the rest of the block, south of the forecourt.
    out.append(building("Shop", cx, z - 27, 40, 16, 6, rng))
    out.append(building("CarWash", cx, z - 55, 40, 16, 8, rng))
    return out


def dropped_kerb(name, edge, yaw, width, colour="#9A9890"):
    """A dropped kerb: a ramp on the road in front of a yard's edge, rising from the road over
    RAMP_LENGTH to YARD_HEIGHT at the edge `edge`, for a bus heading `yaw` into the yard. The bus
    rolls over it without a knock; the rest of the kerb is a step."""
    import math
    h, length, thick = YARD_HEIGHT, RAMP_LENGTH, 0.1
    a = math.atan2(h, length)
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    # The top face runs from (u = -length, y = 0) to (u = 0, y = h); the box hangs below it.
    u = -length / 2 + math.sin(a) * thick / 2
    y = h / 2 - math.cos(a) * thick / 2
    return obj(name, pos=[round(edge[0] + fx * u, 3), round(y, 4), round(edge[1] + fz * u, 3)],
               rot=[round(-math.degrees(a), 3), yaw, 0], scale=[width, thick, round(math.hypot(length, h), 4)],
               comps=[mesh("box", colour, shadow=False), box_collider()])


def clear_of_junctions(s, margin):
    return all(abs(s - g) > margin for g in GRID)


def frontage_free(x, z):
    """Whether a kerbside spot is free of lot entrances and the fuel station lane."""
    for lot in LOTS.values():
        ox, oz = lot["origin"]
        if abs(x - ox) < 32 and abs(z - oz) < 32:
            return False
    fx = (GRID[FUEL_BLOCK[0]] + GRID[FUEL_BLOCK[0] + 1]) / 2
    if abs(z - FUEL_LANE_Z) < 16 and abs(x - fx) < 60:
        return False
    return True


def kerbside(rng):
    """Lamps and trees on the pavements, cars parked along the kerb."""
    lamps, trees, cars, bins = [], [], [], []
    colours = list(CAR_COLOURS)
    for k, g in enumerate(GRID):
        for side in (-1, 1):
            for s in range(GRID[0] + 20, GRID[-1] - 19, 20):
                if not clear_of_junctions(s, 22):
                    continue
                for horizontal in (True, False):
                    off = g + side * FURNITURE_OFFSET
                    x, z = (s, off) if horizontal else (off, s)
                    if not frontage_free(x, z) or abs(off) > GRID[-1]:
                        continue
                    yaw = (0 if side < 0 else 180) if horizontal else (90 if side < 0 else 270)
                    if (s // 20) % 2 == 0:
                        lamps.append(use("StreetLamp", f"Lamp{len(lamps)}", pos=[x, 0, z], rot=[0, yaw, 0]))
                    else:
                        trees.append(use("Tree", f"Tree{len(trees)}", pos=[x, 0, z]))
                    if rng.random() < 0.22:
                        cx, cz = (s + 5, g + side * KERB_LANE) if horizontal else (g + side * KERB_LANE, s + 5)
                        if frontage_free(cx, cz) and clear_of_junctions(s + 5, 28):
                            cyaw = (90 if side < 0 else 270) if horizontal else (180 if side > 0 else 0)
                            cars.append(use("Car" + rng.choice(colours), f"Car{len(cars)}", pos=[cx, 0, cz],
                                            rot=[0, cyaw, 0]))
                    elif rng.random() < 0.08:
                        bx, bz = (s + 3, g + side * FURNITURE_OFFSET) if horizontal else (g + side * FURNITURE_OFFSET, s + 3)
                        bins.append(use("Bin", f"Bin{len(bins)}", pos=[bx, 0, bz]))
    # A bus shelter on the main street.
    shelter = obj("BusShelter", pos=[-40, 0, 0 - FURNITURE_OFFSET - 0.4], children=[
        obj("Roof", pos=[0, 2.7, 0], scale=[4.4, 0.15, 1.8], comps=[mesh("box", "#2F6DB5")]),
        obj("Back", pos=[0, 1.4, -0.8], scale=[4.2, 2.4, 0.08], comps=[mesh("box", "#A9C8E8"), box_collider()]),
        obj("Seat", pos=[0, 0.5, -0.4], scale=[3.6, 0.12, 0.5], comps=[mesh("box", "#6B5B53")]),
    ])
    return obj("Kerbside", children=[obj("Lamps", children=lamps), obj("Trees", children=trees),
                                     obj("ParkedCars", children=cars), obj("Bins", children=bins), shelter])


ENTRANCE_HALF = 20.0   # half the width of a car park's painted driveway across the pavement


def rect_of(a, b):
    return [round(min(a[0], b[0]), 3), round(min(a[1], b[1]), 3), round(max(a[0], b[0]), 3), round(max(a[1], b[1]), 3)]


def entrance_rect(lot):
    """The driveway across the pavement into a car park: from the carriageway's edge to the lot's
    tarmac, ENTRANCE_HALF either side of the lot's axis."""
    return rect_of(lot_point(lot, HALF_ROAD - 0.5, -ENTRANCE_HALF), lot_point(lot, HALF_ROAD + PAVEMENT + 0.5, ENTRANCE_HALF))


def yard_rects():
    """Where a bus may drive off the streets: inside the car parks and across the fuel forecourt."""
    out = []
    for lot in LOTS.values():
        i, j = lot["block"]
        out.append([GRID[i] + HALF_ROAD + PAVEMENT, GRID[j] + HALF_ROAD + PAVEMENT,
                    GRID[i + 1] - HALF_ROAD - PAVEMENT, GRID[j + 1] - HALF_ROAD - PAVEMENT])
    i, j = FUEL_BLOCK
    out.append([GRID[i] + HALF_ROAD, FUEL_LANE_Z - 9, GRID[i + 1] - HALF_ROAD, FUEL_LANE_Z + 9])
    return out


def road_rects():
    lo, hi = GRID[0] - HALF_ROAD, GRID[-1] + HALF_ROAD
    out = []
    for g in GRID:
        out.append([lo, g - HALF_ROAD, hi, g + HALF_ROAD])
        out.append([g - HALF_ROAD, lo, g + HALF_ROAD, hi])
    return out


def driveways():
    """A painted driveway across the pavement at each car park entrance, the kerb dropped there:
    the way in that a driver sees."""
    kids = []
    for name in LOTS:
        yaw = LOTS[name]["yaw"]
        # The driveway is solid from the kerb's edge in, level with the car park's tarmac, and the
        # dropped kerb in front of it takes the bus up from the road.
        kx0, kz0, kx1, kz1 = rect_of(lot_point(name, HALF_ROAD, -ENTRANCE_HALF), lot_point(name, HALF_ROAD + PAVEMENT + 0.5, ENTRANCE_HALF))
        kids.append(obj(f"Driveway{name}", pos=[(kx0 + kx1) / 2, YARD_HEIGHT - 0.01, (kz0 + kz1) / 2],
                        scale=[kx1 - kx0, 0.02, kz1 - kz0], comps=[mesh("box", "#53575F", shadow=False), box_collider()]))
        kids.append(dropped_kerb(f"DroppedKerb{name}", lot_point(name, HALF_ROAD, 0), yaw, 2 * ENTRANCE_HALF))
        for side in (-1, 1):
            ex, ez = lot_point(name, HALF_ROAD + PAVEMENT / 2, side * ENTRANCE_HALF)
            kids.append(obj(f"Edge{name}{'L' if side < 0 else 'R'}", pos=[round(ex, 3), 0.1, round(ez, 3)], rot=[0, yaw, 0],
                            scale=[0.3, 0.02, PAVEMENT + 1], comps=[mesh("box", LINE_YELLOW, shadow=False)]))
    return obj("Driveways", children=kids)


def street_map():
    """The town's drivable ground for the game's map and its authoring checks: the streets, the
    marked entrances across the pavement and the yards behind them, as [x0, z0, x1, z1]."""
    flat = lambda rects: [v for r in rects for v in r]
    return obj("StreetMap", comps=[{"type": "StreetMap", "roads": flat(road_rects()),
                                    "entrances": flat(entrance_rect(k) for k in LOTS), "yards": flat(yard_rects())}])


def junction_zones():
    kids = []
    for i in range(len(GRID)):
        for j in range(len(GRID)):
            x, z = junction(i, j)
            kids.append(obj(f"Junction{i}{j}", tag="chowk", pos=[x, 1.5, z],
                            comps=[box_collider([JUNCTION_ZONE, 3, JUNCTION_ZONE], trigger=True)]))
    return obj("Junctions", children=kids)


def boundary(rng):
    r = OUTER
    kids = []
    for name, (x, z, sx, sz) in {"South": (0, -r, 2 * r, 1.5), "North": (0, r, 2 * r, 1.5),
                                 "West": (-r, 0, 1.5, 2 * r), "East": (r, 0, 1.5, 2 * r)}.items():
        kids.append(obj(f"Hedge{name}", pos=[x, 1.1, z], scale=[sx, 2.2, sz],
                        comps=[mesh("box", "#4E8A3C"), box_collider()]))
    # A ring of woods and hills beyond the hedge, each out along its bearing until its near side
    # is clear of the square where cameras go (SCENERY_CLEAR).
    import math
    n = 0
    for k in range(48):
        a = k / 48 * 2 * math.pi
        d = rng.uniform(200, 260)
        scale = [rng.uniform(40, 70), rng.uniform(18, 34), rng.uniform(40, 70)]
        c, s = math.cos(a), math.sin(a)
        d = max(d, (SCENERY_CLEAR + max(scale[0], scale[2]) / 2) / max(abs(c), abs(s)))
        kids.append(obj(f"Hill{n}", pos=[round(d * c, 1), -4, round(d * s, 1)], scale=scale,
                        comps=[mesh("sphere", rng.choice(["#5F9A47", "#6BA351", "#578E41"]), shadow=False)]))
        n += 1
    for k in range(60):
        a = k / 60 * 2 * math.pi
        d = rng.uniform(184, 196)
        c, s = math.cos(a), math.sin(a)
        d = max(d, (SCENERY_CLEAR + 3) / max(abs(c), abs(s)))  # a big tree's crown is 3 m across its middle
        kids.append(use("BigTree", f"Wood{k}", pos=[round(d * c, 1), 0, round(d * s, 1)]))
    return obj("Boundary", children=kids)


def templates():
    t = {
        "Tree": obj("Tree", children=[
            # The crown is what is solid: it stands out wider than the trunk, down to 2 m, so a
            # bus meets it first, and the driving camera comes in front of it rather than through.
            obj("Trunk", pos=[0, 1.2, 0], scale=[0.35, 1.2, 0.35], comps=[mesh("cylinder", "#7A5233")]),
            obj("Crown", pos=[0, 3.6, 0], scale=[3.2, 3.0, 3.2], comps=[mesh("sphere", "#3F8F3A"), sphere_collider()]),
            obj("Top", pos=[0, 4.8, 0.2], scale=[2.0, 1.8, 2.0], comps=[mesh("sphere", "#4FA046", shadow=False)]),
        ]),
        "BigTree": obj("BigTree", children=[
            obj("Trunk", pos=[0, 2, 0], scale=[0.6, 2, 0.6], comps=[mesh("cylinder", "#6E4A2E")]),
            obj("Crown", pos=[0, 6, 0], scale=[6, 6, 6], comps=[mesh("sphere", "#3B7F35")]),
        ]),
        "StreetLamp": obj("StreetLamp", children=[
            obj("Pole", pos=[0, 2.5, 0], scale=[0.16, 2.5, 0.16], comps=[mesh("cylinder", "#5C636B"),
                                                                          box_collider([1.6, 2, 1.6])]),
            obj("Arm", pos=[0, 4.95, 0.7], scale=[0.1, 0.1, 1.4], comps=[mesh("box", "#5C636B", shadow=False)]),
            obj("Lamp", pos=[0, 4.85, 1.35], scale=[0.5, 0.18, 0.7], comps=[mesh("box", "#FFF2B8", shadow=False), box_collider()]),
        ]),
        "Bench": obj("Bench", children=[
            obj("Seat", pos=[0, 0.45, 0], scale=[1.8, 0.1, 0.5], comps=[mesh("box", "#8A5A3B"), box_collider([1, 9, 1])]),
            obj("Back", pos=[0, 0.8, -0.22], scale=[1.8, 0.5, 0.08], comps=[mesh("box", "#8A5A3B", shadow=False)]),
        ]),
        "Bin": obj("Bin", children=[
            obj("Can", pos=[0, 0.5, 0], scale=[0.6, 0.5, 0.6], comps=[mesh("cylinder", "#3E6B48"),
                                                                      box_collider([1, 2, 1])]),
        ]),
    }
    for name, colour in CAR_COLOURS.items():
        t["Car" + name] = obj("Car" + name, comps=[box_collider([1.8, 1.5, 4.3], center=[0, 0.75, 0])], children=[
            obj("Body", pos=[0, 0.65, 0], scale=[1.8, 0.7, 4.3], comps=[mesh("box", colour)]),
            obj("Cabin", pos=[0, 1.25, -0.25], scale=[1.6, 0.55, 2.3], comps=[mesh("box", "#2E3F52")]),
            obj("WheelsFront", pos=[0, 0.33, 1.35], rot=[0, 0, 90], scale=[0.66, 0.95, 0.66],
                comps=[mesh("cylinder", "#202224", shadow=False)]),
            obj("WheelsRear", pos=[0, 0.33, -1.35], rot=[0, 0, 90], scale=[0.66, 0.95, 0.66],
                comps=[mesh("cylinder", "#202224", shadow=False)]),
        ])

    return t
