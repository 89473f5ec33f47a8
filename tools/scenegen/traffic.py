"""The town's moving things, all lerp paths (LerpPathScript): cars that drive round and round
streets no level uses and give way to the bus (GiveWay), a tower crane whose load goes out along the jib and back, and a
turntable that turns a bus that drives onto it.

Cars stay off every level's route: the routes are read from the driving scene as the generator
builds it (spawn, checkpoints, stop, drop point and bay of every level, in driving order), the
streets that no route comes near are chained together, and each chain gets a loop: out along the
right-hand lane, a U-turn at the end, back in the other lane, a U-turn home. A loop that comes
closer than MARGIN to a route is shortened until it does not, or left out.
"""
import math

import town
from jsonlib import obj, mesh, box_collider, use

LANE = 3.5           # a car keeps this far right of the centre line (kerb parking starts at 4.7)
MARGIN = 12.0        # no car ever comes closer than this to a level's route
ROUTE_NEAR = 10.0    # a street with a route this close to it is a route's street
CAR_SPEED = 9.0      # m/s on the straight: about 32 km/h
PIECE = 10.0         # the longest step of a path; the time is shared evenly among the steps
CHAMFER = 3.0        # corners are cut this far each way, so a car turns in two steps
CAR_GAP = 70.0       # one car for every this many metres of loop, at most three a loop
CAR_KINDS = ["CarBlue", "CarWhite", "CarRed", "CarGrey", "CarGreen", "CarYellow"]

TURNTABLE_KEEP_OFF = 50.0    # cars keep this far from the turntable
TURNTABLE_CLEAR = 16.0       # and hills this far: a bus turns on it
BUS_Y = 1.1                  # a bus's origin stands this high when its wheels are on the road
CRANE_BLOCK = (1, 0)         # the crane stands in this block's courtyard

ROUTE_TAGS = ("checkpoint", "parkpoint", "pickpoint", "droppoint")


# ---- the levels' routes

def routes(driving_doc):
    """Every level's route as a list of (x, z) points: its spawn, then its zones in the order
    the level lists them."""
    out = []

    def walk(o, base):
        p = o.get("position", [0, 0, 0])
        here = (base[0] + p[0], base[1] + p[2])
        kids = o.get("children", [])
        if any(k.get("name") == "Spawn" for k in kids):
            pts = []
            for k in kids:
                if k.get("name") == "Spawn" or k.get("tag") in ROUTE_TAGS:
                    q = k.get("position", [0, 0, 0])
                    pts.append((here[0] + q[0], here[1] + q[2]))
            out.append(pts)
        for k in kids:
            walk(k, here)

    for o in (driving_doc or {}).get("objects", []):
        walk(o, (0.0, 0.0))
    return out


def samples(polyline, step=2.0):
    pts = []
    for a, b in zip(polyline, polyline[1:]):
        n = max(1, int(math.ceil(math.dist(a, b) / step)))
        pts += [(a[0] + (b[0] - a[0]) * t / n, a[1] + (b[1] - a[1]) * t / n) for t in range(n)]
    pts.append(polyline[-1])
    return pts


class Keepout:
    """What a car must keep clear of: every route, sampled every 2 m, and the hills round the
    town's edge (a car would drive through them)."""

    def __init__(self, driving_doc, town_doc):
        self.pts = []
        for r in routes(driving_doc):
            self.pts += samples(r) if len(r) > 1 else r
        self.hills = []
        for o in (town_doc or {}).get("objects", []):
            for h in o.get("children", []) if o.get("name") == "Boundary" else []:
                if not h.get("name", "").startswith("Hill"):
                    continue
                (x, y, z), (sx, sy, sz) = h.get("position", [0, 0, 0]), h.get("scale", [1, 1, 1])
                b = sy / 2
                if b > abs(y):  # the part of the ball above the ground
                    k = math.sqrt(1 - (y / b) ** 2)
                    self.hills.append((x, z, sx / 2 * k, sz / 2 * k))

    def distance(self, p):
        return min((math.dist(p, q) for q in self.pts), default=math.inf)

    def in_hill(self, p, margin):
        return any(((p[0] - x) / (a + margin)) ** 2 + ((p[1] - z) / (c + margin)) ** 2 <= 1 for x, z, a, c in self.hills)


# ---- loops along free streets

def free_streets(keep, turntable):
    """The street segments between neighbouring junctions that no route comes near, clear of
    the hills and of the turntable."""
    g = town.GRID
    segs = []
    for a in range(len(g)):
        for b in range(len(g) - 1):
            for seg in (((g[b], g[a]), (g[b + 1], g[a])), ((g[a], g[b]), (g[a], g[b + 1]))):
                pts = samples(list(seg))
                if all(keep.distance(p) >= ROUTE_NEAR for p in pts) and \
                        all(math.dist(p, turntable[0]) >= TURNTABLE_KEEP_OFF for p in pts) and \
                        not any(keep.in_hill(p, LANE + 3.0) for p in pts):
                    segs.append(seg)
    return segs


def chains(segs):
    """Each connected run of free segments as its longest path of junctions."""
    nbrs = {}
    for a, b in segs:
        nbrs.setdefault(a, []).append(b)
        nbrs.setdefault(b, []).append(a)
    seen, out = set(), []
    for start in sorted(nbrs):
        if start in seen:
            continue
        comp, todo = set(), [start]
        while todo:
            n = todo.pop()
            if n not in comp:
                comp.add(n)
                todo += nbrs[n]
        seen |= comp
        best = []

        def dfs(path):
            nonlocal best
            if len(path) > len(best):
                best = list(path)
            for m in nbrs[path[-1]]:
                if m not in path:
                    dfs(path + [m])

        for n in sorted(comp):
            dfs([n])
        out.append(best)
    return out


def heading(a, b):
    d = math.dist(a, b)
    return ((b[0] - a[0]) / d, (b[1] - a[1]) / d)


def right_of(h):
    return (h[1], -h[0])


def lane(path):
    """The path's right-hand lane: each junction moved LANE to the right of the way in and of
    the way out (a turn's corner sits where the two lanes cross)."""
    out = []
    for i, p in enumerate(path):
        off = [0.0, 0.0]
        for h in ([heading(path[i - 1], p)] if i > 0 else []) + ([heading(p, path[i + 1])] if i + 1 < len(path) else []):
            r = right_of(h)
            off = [off[0] + r[0] * LANE, off[1] + r[1] * LANE]
        # A straight-through junction counts its heading twice.
        if 0 < i < len(path) - 1 and heading(path[i - 1], p) == heading(p, path[i + 1]):
            off = [off[0] / 2, off[1] / 2]
        out.append((p[0] + off[0], p[1] + off[1]))
    return out


def closed_loop(path):
    """Out along the right-hand lane, back along the other one: the corners of a closed loop."""
    return lane(path) + lane(list(reversed(path)))


def smooth(corners):
    """Cuts every corner of a closed loop and splits the sides into steps of at most PIECE."""
    n = len(corners)
    cut = []
    for i, v in enumerate(corners):
        u, w = corners[i - 1], corners[(i + 1) % n]
        c_in = min(CHAMFER, math.dist(u, v) / 3)
        c_out = min(CHAMFER, math.dist(v, w) / 3)
        hi, ho = heading(u, v), heading(v, w)
        if abs(hi[0] * ho[1] - hi[1] * ho[0]) < 1e-6 and hi[0] * ho[0] + hi[1] * ho[1] > 0:
            cut.append(v)  # no turn here
            continue
        cut.append((v[0] - hi[0] * c_in, v[1] - hi[1] * c_in))
        cut.append((v[0] + ho[0] * c_out, v[1] + ho[1] * c_out))
    out = []
    for i, a in enumerate(cut):
        b = cut[(i + 1) % len(cut)]
        k = max(1, int(math.ceil(math.dist(a, b) / PIECE)))
        out += [(a[0] + (b[0] - a[0]) * t / k, a[1] + (b[1] - a[1]) * t / k) for t in range(k)]
    return out


def loop_clear(loop, keep):
    return all(keep.distance(p) >= MARGIN for p in samples(loop + [loop[0]], 1.0))


def shorten(path, by):
    """The path with its last leg shorter by `by` metres (or None when nothing is left)."""
    a, b = path[-2], path[-1]
    d = math.dist(a, b)
    if d - by < 8.0:
        return path[:-1] if len(path) > 2 else None
    h = heading(a, b)
    return path[:-1] + [(b[0] - h[0] * by, b[1] - h[1] * by)]


def traffic_loops(keep, turntable):
    """Closed loops for the cars, each clear of every route."""
    loops = []
    for path in chains(free_streets(keep, turntable)):
        if len(path) < 2:
            continue
        # Shorten whichever end comes too close, two metres at a time.
        for _ in range(200):
            corners = closed_loop(path)
            loop = smooth(corners)
            if loop_clear(loop, keep):
                break
            near_end = min((path[0], path[-1]), key=lambda e: min(keep.distance(p) for p in samples([e, e])))
            if near_end == path[0]:
                path = list(reversed(path))
            path = shorten(path, 2.0)
            if not path:
                break
        else:
            path = None
        if path and sum(math.dist(a, b) for a, b in zip(path, path[1:])) >= 40:
            loops.append(smooth(closed_loop(path)))
    return loops


# ---- the objects

def point(name, p):
    return use("LerpPoint", name, pos=[round(p[0], 3), round(p[1], 3), round(p[2], 3)])


def lerp_owner(path, name, holder, points, holder_rot=None, **settings):
    """The LerpPathScript of an owner at `path` whose holder `holder` holds `points`, given as
    offsets from the owner in world axes (`holder_rot` undoes the owner's own turn)."""
    # The counts as the authoring tool keeps them (townbus lerp), so its edits undo exactly.
    comp = {"type": "LerpPathScript", "m_numberOfPoints": len(points), "m_numberOfPointsShownToPlayer": len(points)}
    comp.update(settings)
    comp["m_LerpPoints"] = [f"@{path}/{holder}/{name}_LerpPoint_{k + 1}" for k in range(len(points))]
    comp["m_pointTemplate"] = "template:LerpPoint"
    comp["LerpHolder"] = f"@{path}/{holder}"
    kids = [point(f"{name}_LerpPoint_{k + 1}", p) for k, p in enumerate(points)]
    return comp, obj(holder, rot=holder_rot, children=kids)


def cars(loops):
    out, n = [], 0
    for loop in loops:
        length = sum(math.dist(a, loop[(i + 1) % len(loop)]) for i, a in enumerate(loop))
        count = max(1, min(3, int(length // CAR_GAP)))
        for k in range(count):
            s = (k * len(loop)) // count
            order = loop[s + 1:] + loop[:s + 1]  # round the loop, ending where the car starts
            start = loop[s]
            name = f"Car{n}"
            offsets = [(p[0] - start[0], 0.0, p[1] - start[1]) for p in order]
            h = heading(start, order[0])
            yaw = round(math.degrees(math.atan2(h[0], h[1])), 1) % 360
            comp, holder = lerp_owner(f"Traffic/{name}", name, f"{name}Path", offsets, holder_rot=[0, -yaw, 0],
                                      m_lerpTime=round(length / CAR_SPEED, 2), m_loop=True, m_lookAtNextPoint=True,
                                      m_seeLerpPointsAtRunTime=False)
            # Kinematic: it follows its path. It gives way: it stops short of the bus, or of a car
            # ahead of it, and drives on once the way is clear.
            out.append(use(CAR_KINDS[n % len(CAR_KINDS)], name, pos=[round(start[0], 3), 0, round(start[1], 3)],
                           rot=[0, yaw, 0], comps=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                                                   comp, {"type": "ExecuteLerp"}, {"type": "GiveWay"}],
                           children=[holder]))
            n += 1
    return obj("Traffic", children=out)


def crane():
    """A tower crane in a courtyard; its trolley takes the load out along the jib toward the
    street and back, over and over."""
    cx, cz = town.block_centre(*CRANE_BLOCK)
    mx = cx - 4.0
    yellow, dark = "#F2B807", "#3A3F47"
    kids = [
        obj("Mast", pos=[mx, 16, cz], scale=[1.6, 32, 1.6], comps=[mesh("box", yellow)]),
        obj("Base", pos=[mx, 0.4, cz], scale=[4, 0.8, 4], comps=[mesh("box", "#8A8F96")]),
        obj("Jib", pos=[(mx - 6 + cx + 32) / 2, 32.6, cz], scale=[cx + 32 - (mx - 6), 1.2, 1.2], comps=[mesh("box", yellow)]),
        obj("Counterweight", pos=[mx - 4.5, 31.6, cz], scale=[3, 2.2, 2.2], comps=[mesh("box", dark)]),
        obj("Cab", pos=[mx + 1.4, 31.2, cz], scale=[1.8, 1.8, 2], comps=[mesh("box", "#ECECE4")]),
        obj("Peak", pos=[mx, 35.5, cz], scale=[0.6, 5, 0.6], comps=[mesh("box", yellow)]),
    ]
    near_x, far_x = mx + 6.0, cx + 30.0  # the far end hangs over the pavement, 20 m up
    trolley_y = 31.7
    comp, holder = lerp_owner("Crane/Trolley", "Trolley", "TrolleyPath", [(far_x - near_x, 0, 0)],
                              m_lerpTime=9, m_pingPong=True, m_loop=True, m_seeLerpPointsAtRunTime=False)
    trolley = obj("Trolley", pos=[near_x, trolley_y, cz], comps=[mesh("box", dark), comp, {"type": "ExecuteLerp"}],
                  children=[
                      holder,
                      obj("Cable", pos=[0, -4.5, 0], scale=[0.08, 9, 0.08], comps=[mesh("box", "#202224", shadow=False)]),
                      obj("Load", pos=[0, -10.3, 0], scale=[2.4, 2.6, 6], comps=[mesh("box", "#E0672B")]),
                  ])
    kids.append(trolley)
    return obj("Crane", children=kids)


def turntable_place(keep):
    """The point of a street that no route uses farthest from every route, clear of the hills,
    and the heading of its street (the way a bus comes onto the table)."""
    g = town.GRID
    best = None
    for a in g:
        for k in range(len(g) - 1):
            for horizontal in (True, False):
                for t in range(2, 15):
                    u = g[k] + (g[k + 1] - g[k]) * t / 16
                    p = (u, a) if horizontal else (a, u)
                    if keep.in_hill(p, TURNTABLE_CLEAR):
                        continue
                    d = keep.distance(p)
                    if best is None or d > best[0] + 1e-9:
                        best = (d, p, (1.0, 0.0) if horizontal else (0.0, 1.0))
    assert best and best[0] >= 3 * MARGIN, "no street is far enough from the levels' routes for the turntable"
    return best[1], best[2]


def turntable(place):
    """A turntable on a street no level uses: a bus that drives onto it is turned round to face
    back the way it came, and drives off again under its own power."""
    (x, z), h = place
    left = (-h[1], h[0])
    r = 1.0
    # To the table's centre, then a half circle to the left: the bus faces each step as it goes.
    ride = [(0.0, 0.0)]
    for k in range(1, 13):
        c, s_ = math.cos(math.pi * k / 12), math.sin(math.pi * k / 12)
        ride.append((left[0] * r * (1 - c) + h[0] * r * s_, left[1] * r * (1 - c) + h[1] * r * s_))
    offsets = [(dx, BUS_Y, dz) for dx, dz in ride]
    # Per-point times: the roll onto the centre takes its time, wherever the bus came in.
    times = [{"m_time": 2}] + [{"m_time": 0.35}] * 12
    comp, holder = lerp_owner("Turntable", "Turntable", "TurntablePath", offsets,
                              m_dynamicTime=True, m_dynamicPointTimes=times, m_actAsATrigger=True,
                              m_lookAtNextPoint=True, m_seeLerpPointsAtRunTime=False)
    kids = [
        holder,
        obj("Deck", pos=[0, 0.03, 0], scale=[13, 0.06, 13], comps=[mesh("cylinder", "#6E747C", shadow=False)]),
        obj("Ring", pos=[0, 0.035, 0], scale=[13.6, 0.05, 13.6], comps=[mesh("cylinder", "#E8C547", shadow=False)]),
        obj("ArrowL", pos=[-3.2, 0.08, 0], rot=[90, 0, 0], scale=[1.4, 1.4, 0.4],
            comps=[mesh("arrow", "#ECECE4", shadow=False)]),
        obj("ArrowR", pos=[3.2, 0.08, 0], rot=[90, 180, 0], scale=[1.4, 1.4, 0.4],
            comps=[mesh("arrow", "#ECECE4", shadow=False)]),
        # The operator's hut on the pavement, to the right of the way on.
        obj("Hut", pos=[-left[0] * 10.5, 1.3, -left[1] * 10.5], scale=[2.2, 2.6, 2.6],
            comps=[mesh("box", "#C7D3DD"), box_collider()]),
        obj("HutRoof", pos=[-left[0] * 10.5, 2.75, -left[1] * 10.5], scale=[2.6, 0.3, 3.0], comps=[mesh("box", "#B02A22")]),
        # Where a bus stands to drive straight onto the table.
        obj("Approach", pos=[-h[0] * 20, BUS_Y, -h[1] * 20], rot=[0, round(math.degrees(math.atan2(h[0], h[1])), 1), 0]),
    ]
    return obj("Turntable", pos=[x, 0, z], comps=[box_collider([5, 4, 5], trigger=True, center=[0, 2, 0]), comp],
               children=kids)


def build(driving_doc, town_doc):
    """The moving objects of the town, added to scene "2"."""
    keep = Keepout(driving_doc, town_doc)
    place = turntable_place(keep)
    traffic = cars(traffic_loops(keep, place))
    assert traffic["children"], "no street is free of the levels' routes: the town has no traffic"
    return [traffic, crane(), turntable(place)]


def world_points(car):
    """A car's path in the world: its points' offsets from where it starts."""
    x0, _, z0 = car.get("position", [0, 0, 0])
    holder = car["children"][0]
    return [(x0 + p["position"][0], z0 + p["position"][2]) if "position" in p else (x0, z0) for p in holder["children"]]


def scenario(movers):
    """The scenario script that watches the movers in the driving scene (tests/scenarios/)."""
    car = movers[0]["children"][0]
    pts = world_points(car)
    lap = next(c for c in car["components"] if c["type"] == "LerpPathScript")["m_lerpTime"]
    # Three points on straights, a third of a lap apart: the car crosses each in turn.
    checks = []
    for k in range(len(pts)):
        a, b = pts[k - 1], pts[k]
        if math.dist(a, b) >= PIECE * 0.9 and (not checks or k - checks[-1] >= len(pts) // 4):
            checks.append(k)
        if len(checks) == 3:
            break
    lines = [
        "# The town's movers in free mode: a traffic car drives its loop through its points, the crane's",
        "# trolley takes the load out along the jib and back, and the turntable turns a bus round.",
        "# Written by tools/scenegen/traffic.py; edit the generator, not this file.",
        "prefs MODE_Current int 1",
        "prefs LVL_Unlocked0 int 9",
        "scene 1",
        "expect scene 1",
        "until active Traffic/Car0 within 10",
        "tap Canvas/MissionPanel/Card/TapButton",
        "until field CarController.canControl == true within 20",
    ]
    # In step with the car: from the frame a lap ends, each step of T seconds takes its frames
    # plus one, and the next lap starts a frame later.
    T = lap / len(pts)
    per = int(math.floor(T * 60 + 1e-6)) + 1
    lines += [
        "# In step with the car: wait for a lap to end, then it passes its points one by one.",
        f"until field Traffic/Car0#LerpPathScript.m_lerpFinished == true within {lap + 10:.0f}",
    ]
    done = 0
    for k in checks:
        at = 1 + (k + 1) * per
        b = pts[k]
        lines.append(f"# Point {k + 1} of {len(pts)}, at ({b[0]:.1f}, {b[1]:.1f}).")
        lines.append(f"frames {at - done}")
        done = at
        for axis, v in (("x", b[0]), ("z", b[1])):
            lines.append(f"expect field Traffic/Car0#Transform.position.{axis} > {v - 2:.2f}")
            lines.append(f"expect field Traffic/Car0#Transform.position.{axis} < {v + 2:.2f}")
        lines.append("expect field Traffic/Car0#Transform.position.y < 0.01")
    car_pts, car_per, car_lap = pts, per, lap
    lines += [
        "# A lap ends where it began, and the next one starts at once.",
        f"until field Traffic/Car0#LerpPathScript.m_lerpFinished == true within {lap + 10:.0f}",
        "run 0.1",
        "expect field Traffic/Car0#LerpPathScript.m_lerpFinished == false",
    ]
    trolley = movers[1]["children"][-1]
    near_x = trolley["position"][0]
    far_x = near_x + trolley["children"][0]["children"][0]["position"][0]
    lines += [
        "# The crane's load goes out to the end of the jib and comes back.",
        f"until field Crane/Trolley#Transform.position.x > {far_x - 0.3:.2f} within 20",
        f"until field Crane/Trolley#Transform.position.x < {near_x + 0.3:.2f} within 20",
        f"until field Crane/Trolley#Transform.position.x > {far_x - 0.3:.2f} within 20",
    ]
    table = movers[2]
    x, _, z = table["position"]
    appr = next(k for k in table["children"] if k["name"] == "Approach")
    ax, ay, az = appr["position"]
    yaw = appr.get("rotation", [0, 0, 0])[1]
    pts = [(x + p["position"][0], z + p["position"][2]) for p in table["children"][0]["children"]]
    # The ride ends two metres to the left of the centre: watch the coordinate that moves.
    end = pts[-1]
    axis = 0 if abs(end[0] - x) > abs(end[1] - z) else 1
    name = "xz"[axis]
    sign = 1 if end[axis] > (x, z)[axis] else -1
    op = ">" if sign > 0 else "<"
    centre = (x, z)[axis]
    back = (yaw + 180) % 360
    lines += [
        "# The turntable: the bus rolls on, is carried round and faces back the way it came.",
        f"place VehicleManager.activeVehicle {x + ax:.1f} {ay} {z + az:.1f} {yaw:g}",
        "run 1",
        "drive 0.3 0",
        f"until field VehicleManager.activeVehicle#Transform.position.{name} {op} {centre + sign * 0.2:.2f} within 20",
        "expect field VehicleManager.activeVehicle#Rigidbody.isKinematic == true",
        "drive 0 0 1",
        f"until field VehicleManager.activeVehicle#Transform.position.{name} {op} {end[axis] - sign * 0.05:.2f} within 10",
        "run 1",
        "expect field VehicleManager.activeVehicle#Rigidbody.isKinematic == false",
        f"expect field VehicleManager.activeVehicle#Transform.rotation.y > {back - 15:g}",
        f"expect field VehicleManager.activeVehicle#Transform.rotation.y < {back + 15:g}",
        "# Off the table it stands on its wheels and drives away under its own power.",
        "run 2",
        "expect field VehicleManager.activeVehicle#Transform.position.y > 0.8",
        "expect field VehicleManager.activeVehicle#Transform.position.y < 1.4",
        "expect field CarController.currentSpeedKmh < 1",
        "drive 1 0",
        "until field CarController.currentSpeedKmh > 8 within 20",
        "run 1",
        "expect field VehicleManager.activeVehicle#Transform.position.y < 1.4",
    ]
    lines += give_way_lines(car_pts, car_per, car_lap, (x + ax, ay, z + az, yaw))
    return "\n".join(lines) + "\n"


def give_way_lines(pts, per, lap, away):
    """The scenario's lines that stand the bus in Car0's lane ahead of it on a straight: the car
    stops short of the bus and waits, and drives on once the bus has gone (to `away`)."""
    n = len(pts)
    k = next(k for k in range(n - 3)
             if all(abs(heading(pts[k + i], pts[k + i + 1])[0] - heading(pts[k], pts[k + 1])[0]) < 1e-6 and
                    abs(heading(pts[k + i], pts[k + i + 1])[1] - heading(pts[k], pts[k + 1])[1]) < 1e-6
                    for i in range(3)) and math.dist(pts[k], pts[k + 3]) >= 25)
    h = heading(pts[k], pts[k + 1])
    yaw = math.degrees(math.atan2(h[0], h[1]))
    # The bus faces the car in its lane, its front end 18 m ahead of the point.
    bus = (pts[k][0] + h[0] * 24, pts[k][1] + h[1] * 24)
    # The car's nose stands about GiveWay's stop gap (2.5 m) short of the bus's end, its centre
    # 2.15 m behind its nose.
    stop = 18 - 2.5 - 2.15
    lo, hi = stop - 1.2, stop + 0.6
    lines = [
        "# Traffic gives way: with the bus standing in Car0's lane ahead of it, the car stops short",
        "# of the bus and waits; once the bus has gone, it drives on.",
        f"until field Traffic/Car0#LerpPathScript.m_lerpFinished == true within {lap + 10:.0f}",
        f"frames {1 + (k + 1) * per}",
        f"place VehicleManager.activeVehicle {bus[0]:.1f} {BUS_Y} {bus[1]:.1f} {(yaw + 180) % 360:g}",
        "drive 0 0 1",
        "run 4",
        "expect field Traffic/Car0#GiveWay.waiting == true",
        "expect field Traffic/Car0#GiveWay.pace == 0",
    ]
    for axis, i in (("x", 0), ("z", 1)):
        a, b = pts[k][i] + h[i] * lo, pts[k][i] + h[i] * hi
        lines.append(f"expect field Traffic/Car0#Transform.position.{axis} > {min(a, b) - 0.5:.2f}")
        lines.append(f"expect field Traffic/Car0#Transform.position.{axis} < {max(a, b) + 0.5:.2f}")
    far = (pts[k][0] + h[0] * (stop + 8), pts[k][1] + h[1] * (stop + 8))
    ax, ay, az, ayaw = away
    lines += [
        "run 3",
        "expect field Traffic/Car0#GiveWay.pace == 0",
        f"place VehicleManager.activeVehicle {ax:.1f} {ay} {az:.1f} {ayaw:g}",
        "run 3",
        "expect field Traffic/Car0#GiveWay.waiting == false",
    ]
    axis, i = ("x", 0) if abs(h[0]) > abs(h[1]) else ("z", 1)
    op = ">" if h[i] > 0 else "<"
    lines.append(f"expect field Traffic/Car0#Transform.position.{axis} {op} {far[i]:.2f}")
    return lines


def templates():
    # A path point: shown as a small marker while authoring, hidden by the owners at run time.
    return {"LerpPoint": obj("LerpPoint", comps=[{"type": "LerpPointData"},
                                                 mesh("sphere", "#FF3CCB", shadow=False)],
                             scale=[0.6, 0.6, 0.6])}
