"""The people of pick-and-drop mode: the waiting crowd's figures (templates Passenger0 to
Passenger9), the crowd itself, and what every bus carries for them: its doors, the paths from the
kerb to the doors, the boarding and exit zones, the seated figures behind the windows, the door
camera and the drop positions.

A figure stands with its feet at its origin, facing +z. Its arms, legs and head are joints
(AnimatedPart) that move with the figure's animator: they stride on "walk", go up on "cheer",
meet on "claphands"; a talker gestures ("talk1", "talk2"), a listener tilts its head ("listen").
"""
from jsonlib import obj, mesh, box_collider, capsule_collider, use

SKIN = ["#F1C7A5", "#C68863", "#8D5A3B", "#E8B48A", "#5C3A24"]
HAIR = ["#2B1D14", "#6B4A2B", "#D9B36A", "#1A1A1A", "#8A8A8A"]
SHIRTS = ["#D6453D", "#3D7DD6", "#3FA45B", "#E8A23A", "#8E5BC8", "#E86A9A", "#2BB3B1", "#F2E6C8", "#6C7A89", "#C9D64A"]
TROUSERS = ["#26324A", "#3B3B3B", "#5A4632", "#1F4E5F", "#4A4A6A"]
# Idle roles of the ten: listeners and talkers mixed through the crowd.
ROLES = ["talk", "listen", "listen", "talk", "listen", "talk", "listen", "talk", "listen", "talk"]

WALK_SPEED = 1.7   # metres per second along the door paths
DROP_SPEED = 1.5   # the walk to a drop position
FEET_Y = 0.08      # the pavement's top

STATES = [
    {"name": "listen", "clip": {"length": 2.4, "loop": True}},
    {"name": "talk1", "clip": {"length": 1.1, "loop": True}},
    {"name": "talk2", "clip": {"length": 1.6, "loop": True}},
    {"name": "walk", "clip": {"length": 0.9, "loop": True}},
    {"name": "cheer", "clip": {"length": 0.7, "loop": True}},
    {"name": "claphands", "clip": {"length": 0.5, "loop": True}},
]


def figure(k):
    """Passenger k: a figure a player reads as a person, with the crowd member's components."""
    skin, hair = SKIN[k % len(SKIN)], HAIR[(k * 3) % len(HAIR)]
    shirt, trousers = SHIRTS[k % len(SHIRTS)], TROUSERS[(k * 2) % len(TROUSERS)]
    tall = 1.0 + ((k * 7) % 5 - 2) * 0.03  # a little taller or shorter

    def limb(name, role, x, y, length, width, colour, end=None):
        kids = [obj("Limb", pos=[0, -length / 2, 0], scale=[width, length / 2, width], comps=[mesh("capsule", colour)])]
        if end:
            kids.append(obj("End", pos=[0, -length - 0.02, end[1]], scale=end[2], comps=[mesh("sphere" if end[0] else "box", end[3])]))
        return obj(name, pos=[x, y, 0], comps=[{"type": "AnimatedPart", "role": role}], children=kids)

    kids = [
        limb("LegL", "legL", -0.11, 0.88, 0.84, 0.17, trousers, (False, 0.06, [0.15, 0.08, 0.27], "#2A2A2A")),
        limb("LegR", "legR", 0.11, 0.88, 0.84, 0.17, trousers, (False, 0.06, [0.15, 0.08, 0.27], "#2A2A2A")),
        obj("Hips", pos=[0, 0.93, 0], scale=[0.38, 0.16, 0.24], comps=[mesh("box", trousers)]),
        obj("Body", pos=[0, 1.2, 0], scale=[0.44, 0.34, 0.25], comps=[mesh("capsule", shirt)]),
        limb("ArmL", "armL", -0.29, 1.43, 0.6, 0.11, shirt, (True, 0, [0.11, 0.11, 0.11], skin)),
        limb("ArmR", "armR", 0.29, 1.43, 0.6, 0.11, shirt, (True, 0, [0.11, 0.11, 0.11], skin)),
        obj("Head", pos=[0, 1.5, 0], comps=[{"type": "AnimatedPart", "role": "head"}], children=[
            obj("Neck", pos=[0, 0.04, 0], scale=[0.1, 0.06, 0.1], comps=[mesh("cylinder", skin, shadow=False)]),
            obj("Face", pos=[0, 0.2, 0], scale=[0.25, 0.28, 0.25], comps=[mesh("sphere", skin)]),
            obj("Hair", pos=[0, 0.28, -0.02], scale=[0.27, 0.17, 0.27], comps=[mesh("sphere", hair, shadow=False)]),
            obj("EyeL", pos=[-0.055, 0.22, 0.115], scale=[0.04, 0.04, 0.02], comps=[mesh("sphere", "#1A1A1A", shadow=False)]),
            obj("EyeR", pos=[0.055, 0.22, 0.115], scale=[0.04, 0.04, 0.02], comps=[mesh("sphere", "#1A1A1A", shadow=False)]),
        ]),
    ]
    role = ROLES[k]
    comps = [
        {"type": "Animator", "defaultState": "listen", "states": STATES},
        {"type": "passengerController", "Listen": role == "listen", "Talk": role == "talk"},
        # Walkers move their figure by its transform: a kinematic body, which nothing pushes.
        {"type": "Rigidbody", "mass": 70, "isKinematic": True, "useGravity": True},
        dict(capsule_collider(0.28, 1.75), center=[0, 0.9, 0]),
        {"type": "PathWalker", "speed": WALK_SPEED, "turnSpeed": 360},
        {"type": "DropPassenger", "enabled": False, "speed": DROP_SPEED},
    ]
    return obj(f"Passenger{k}", scale=[tall, tall, tall], comps=comps, children=kids)


def templates():
    return {f"Passenger{k}": figure(k) for k in range(10)}


# Where the ten wait, in the stop's frame (+x toward the pavement's back, +z along the street):
# in twos and threes, talkers facing their listeners.
SPOTS = [(3.6, 3.0, 200), (4.4, 3.6, 250), (4.5, 2.4, 300), (3.5, 0.4, 160), (4.3, -0.2, 280),
         (3.6, -2.0, 20), (4.5, -2.6, 300), (3.7, -4.2, 90), (4.6, -4.6, 250), (3.4, 5.2, 180)]


def crowd():
    """The crowd template: inactive; the crowd manager places a copy at each level's stop."""
    kids = [use(f"Passenger{k}", f"Member{k}", pos=[x, FEET_Y, z], rot=[0, yaw, 0]) for k, (x, z, yaw) in enumerate(SPOTS)]
    return obj("Crowd", active=False, children=kids)


# ---- on every bus

def door_places(b):
    """Front and back door positions along the bus (z), for a bus of length L."""
    half = b["length"] / 2
    return half - 1.3, -half + 3.6


def bus_parts(b, path):
    """Children and components the doors need on a bus at `path` (its "@..." reference)."""
    L, H, W = b["length"], b["height"], 2.55
    bottom = -0.65
    front, back = door_places(b)
    ground = FEET_Y - 1.1  # the road under a bus resting on its wheels
    # The door leaves slide out and back along the body when the doors open.
    # Behind each leaf, the dark doorway it uncovers.
    doorways = [obj(f"{name}Doorway", pos=[W / 2 + 0.012, bottom + 1.3, z], scale=[0.02, 2.0, 1.05],
                    comps=[mesh("box", "#15181C", shadow=False)])
                for name, z in (("Front", front), ("Back", back))]
    leaves = doorways + [obj(f"{name}Door", pos=[W / 2 + 0.035, bottom + 1.3, z],
                  comps=[{"type": "AnimatedPart", "role": "door"}],
                  children=[obj("Leaf", scale=[0.05, 2.0, 1.1], comps=[mesh("box", "#2D3B4C")]),
                            obj("Glass", pos=[0.02, 0.3, 0], scale=[0.03, 1.1, 0.8], comps=[mesh("box", "#8FB4D0", shadow=False)])])
              for name, z in (("Front", front), ("Back", back))]

    def zone_at(z, tag):
        return obj(f"Zone{'Front' if z == front else 'Back'}", tag=tag, pos=[2.1, 0, z],
                   comps=[box_collider([1.0, 2.0, 1.6], trigger=True)])

    def door_path(name, z):
        return obj(name, comps=[{"type": "PathContainer"}], children=[
            obj("Kerb", pos=[3.7, ground, z]), obj("Step", pos=[2.0, ground, z])])

    # Seated passengers, seen through the side windows: a head and shoulders against each pane.
    top = bottom + H
    band = top - 0.8 if b["style"] != "double" else top - 2.35
    seats = []
    span = L - 3.6
    for k in range(7):
        z = -0.3 + span / 2 - (k + 0.5) * span / 7
        colour = SHIRTS[(k * 3 + 1) % len(SHIRTS)]
        sides = []
        for sx in (1, -1):
            x = sx * (W / 2 + 0.035)
            sides += [obj(f"Head{'R' if sx > 0 else 'L'}", pos=[x, band + 0.05, z], scale=[0.02, 0.32, 0.28],
                          comps=[mesh("sphere", SKIN[k % len(SKIN)], shadow=False)]),
                      obj(f"Hair{'R' if sx > 0 else 'L'}", pos=[x, band + 0.18, z - 0.02], scale=[0.022, 0.14, 0.3],
                          comps=[mesh("sphere", HAIR[k % len(HAIR)], shadow=False)]),
                      obj(f"Shoulders{'R' if sx > 0 else 'L'}", pos=[x, band - 0.36, z], scale=[0.02, 0.3, 0.56],
                          comps=[mesh("box", colour, shadow=False)])]
        if k in (3, 4):
            # The middle of the bus is also seen through the rear window, from behind.
            x = 0.5 if k == 3 else -0.5
            rear = top - 0.75
            sides += [obj("HeadRear", pos=[x, rear - 0.05, -L / 2 - 0.02], scale=[0.28, 0.3, 0.02],
                          comps=[mesh("sphere", HAIR[k % len(HAIR)], shadow=False)]),
                      obj("ShouldersRear", pos=[x, rear - 0.33, -L / 2 - 0.02], scale=[0.5, 0.2, 0.02],
                          comps=[mesh("box", colour, shadow=False)])]
        seats.append(obj(f"Seat{k}", active=False, children=sides))
    # Where the four who get off go: a little apart on the pavement beside the door.
    mid = (front + back) / 2
    drops = [obj(f"Drop{k}", pos=[x, ground, z], rot=[0, yaw, 0])
             for k, (x, z, yaw) in enumerate([(4.4, mid + 2.0, 90), (5.3, mid + 0.7, 60), (4.5, mid - 0.8, 120),
                                              (5.4, mid - 2.1, 90)])]
    kids = [
        obj("DoorLeaves", children=leaves),
        obj("Doors", children=[
            obj("Enter", active=False, children=[zone_at(front, "enterbus"), zone_at(back, "enterbus")]),
            obj("Exit", active=False, children=[zone_at(front, "exitbus"), zone_at(back, "exitbus")]),
        ]),
        obj("DoorPaths", children=[door_path("FrontRight", front), door_path("FrontLeft", front), door_path("BackRight", back)]),
        obj("Seated", children=seats),
        obj("DropPositions", children=drops),
        # Low beside the front of the bus, looking back along the doors.
        obj("DoorCamera", active=False, pos=[5.6, 1.6, L / 2 + 3.5], rot=[8, 215, 0],
            comps=[{"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.2, "farClipPlane": 400, "depth": 6}]),
    ]
    doors = {
        "type": "busDoors",
        "clip_OpenDoor": "door_hiss", "clip_closeDoor": "door_hiss", "clip_OnReachedDestination": "win",
        "path_forRightside": f"{path}/DoorPaths/FrontRight#PathContainer",
        "path_forLeftSide": f"{path}/DoorPaths/FrontLeft#PathContainer",
        "path_forBackDoorRight": f"{path}/DoorPaths/BackRight#PathContainer",
        "Sittingpeoples": [f"{path}/Seated/Seat{k}" for k in range(7)],
        "Enterpeople": f"{path}/Doors/Enter", "Exitpeople": f"{path}/Doors/Exit",
        "Buscam": f"{path}/DoorCamera",
    }
    # The doors' clips. The end of "close" runs the doors' completion: after the drop-off it
    # completes the level, after boarding it does nothing.
    anim = {"type": "Animator", "defaultState": "shut", "states": [
        {"name": "shut", "look": "none"},
        {"name": "open", "look": "none", "clip": {"length": 1.0}},
        {"name": "close", "look": "none", "clip": {"length": 1.0, "events": [{"time": 1.0, "function": "OnDoorclose"}]}},
    ]}
    return kids, [doors, anim], [f"{path}/DropPositions/Drop{k}" for k in range(4)]
