"""The driving scene "1": the six buses of the garage, the gameplay manager, the parking,
free and pick-and-drop mode roots, the driving camera, the sounds and the canvas (hud.py).
The town itself is scene "2", which this scene loads beside itself when it is created.
"""
import crowd
import hud
import levels
import pickdrop
from jsonlib import obj, mesh, box_collider

# Where the bus stands in free mode (and before a level places it): the main north-south street,
# heading north.
FREE_START = (2.0, 1.1, -120.0)

# The garage's buses, in its numbering. Each has its own look and its own feel on the road;
# `tuning` keys are the wheel model's settings, anything left out keeps the standard bus's.
BUSES = [
    dict(name="CityBus", length=12.0, height=2.9, mass=12000, body="#F2B807", trim="#C0392B", roof="#F7F4EC",
         style="city", tuning={}),
    dict(name="Coach", length=12.4, height=3.2, mass=13500, body="#2F6DB5", trim="#E8EEF5", roof="#DDE6F0",
         style="coach", tuning=dict(enginePower=150000, gearTopSpeedKmh=[20, 34, 50, 68], maxSteerDegrees=34,
                                    frontAxleZ=3.5, rearAxleZ=-2.9, steerRate=1.4)),
    dict(name="MiniBus", length=9.0, height=2.7, mass=7800, body="#3E9E5A", trim="#F2F2EC", roof="#F2F2EC",
         style="mini", tuning=dict(enginePower=105000, gearTopSpeedKmh=[22, 36, 50, 64], maxSteerDegrees=40,
                                   frontAxleZ=2.5, rearAxleZ=-2.1, steerRate=2.0, steerReturnRate=3.0)),
    dict(name="DoubleDecker", length=11.0, height=4.2, mass=14500, body="#C8342B", trim="#F4E9D8", roof="#B02A22",
         style="double", tuning=dict(enginePower=140000, gearTopSpeedKmh=[18, 32, 46, 60], rollInfluence=0.15,
                                     frontAxleZ=3.1, rearAxleZ=-2.6, maxSteerDegrees=35)),
    dict(name="SchoolBus", length=11.0, height=2.9, mass=11000, body="#F5A623", trim="#1F1F1F", roof="#F5A623",
         style="school", tuning=dict(enginePower=125000, frontAxleZ=3.1, rearAxleZ=-2.5, maxSteerDegrees=37)),
    dict(name="ElectricBus", length=12.0, height=3.0, mass=12500, body="#EEF3F5", trim="#16A9A0", roof="#16A9A0",
         style="electric", tuning=dict(enginePower=160000, gearTopSpeedKmh=[24, 40, 56, 68], shiftTime=0.1,
                                       maxBrakeForce=80000)),
]

GLASS = "#26384D"
TYRE = "#202224"
HUB = "#C8CCD0"
ARROW = "#22E36B"

# The body box seen from the bus's origin: it stands 0.45 m above the road with the bus placed at
# y 1.1 (the wheels hold it there).
BODY_BOTTOM = -0.65


def body_centre_y(h):
    return BODY_BOTTOM + h / 2


def bus_look(b):
    L, H, W = b["length"], b["height"], 2.55
    half = L / 2
    top = BODY_BOTTOM + H
    t = b["tuning"]
    front, rear = t.get("frontAxleZ", 3.3), t.get("rearAxleZ", -2.7)
    kids = [
        obj("Body", pos=[0, (BODY_BOTTOM + 0.25 + top) / 2, 0], scale=[W, top - BODY_BOTTOM - 0.25, L],
            comps=[mesh("box", b["body"])]),
        obj("Skirt", pos=[0, BODY_BOTTOM + 0.3, 0], scale=[W + 0.04, 0.6, L + 0.04], comps=[mesh("box", b["trim"])]),
        obj("Roof", pos=[0, top + 0.06, 0], scale=[W - 0.25, 0.12, L - 0.5], comps=[mesh("box", b["roof"])]),
        obj("Windshield", pos=[0, top - 1.05, half - 0.01], scale=[W - 0.35, 1.4, 0.08], comps=[mesh("box", GLASS)]),
        obj("RearWindow", pos=[0, top - 0.75, -half + 0.01], scale=[W - 0.55, 0.7, 0.08], comps=[mesh("box", GLASS)]),
        obj("Bumper", pos=[0, BODY_BOTTOM + 0.2, half + 0.06], scale=[W, 0.3, 0.15], comps=[mesh("box", "#3A3A3A")]),
        obj("RearBumper", pos=[0, BODY_BOTTOM + 0.2, -half - 0.06], scale=[W, 0.3, 0.15], comps=[mesh("box", "#3A3A3A")]),
        obj("HeadlightL", pos=[-0.85, BODY_BOTTOM + 0.6, half + 0.02], scale=[0.35, 0.35, 0.12],
            comps=[mesh("sphere", "#FFF6C8", shadow=False)]),
        obj("HeadlightR", pos=[0.85, BODY_BOTTOM + 0.6, half + 0.02], scale=[0.35, 0.35, 0.12],
            comps=[mesh("sphere", "#FFF6C8", shadow=False)]),
        obj("TailL", pos=[-1.0, BODY_BOTTOM + 0.7, -half - 0.02], scale=[0.3, 0.3, 0.08],
            comps=[mesh("box", "#D32F2F", shadow=False)]),
        obj("TailR", pos=[1.0, BODY_BOTTOM + 0.7, -half - 0.02], scale=[0.3, 0.3, 0.08],
            comps=[mesh("box", "#D32F2F", shadow=False)]),
        obj("Sign", pos=[0, top - 0.22, half + 0.02], scale=[1.6, 0.3, 0.06], comps=[mesh("box", "#FFB300", shadow=False)]),
    ]
    # Side windows: one band, two on the double-decker, with pillars between the panes.
    bands = [top - 0.8] if b["style"] != "double" else [top - 0.75, top - 2.35]
    for k, y in enumerate(bands):
        kids.append(obj(f"Windows{k}", pos=[0, y, -0.3], scale=[W + 0.04, 0.95, L - 2.8], comps=[mesh("box", GLASS)]))
        n = int((L - 2.8) // 2.2)
        for p in range(1, n + 1):
            z = -0.3 - (L - 2.8) / 2 + p * (L - 2.8) / (n + 1)
            kids.append(obj(f"Pillar{k}_{p}", pos=[0, y, z], scale=[W + 0.08, 0.97, 0.14],
                            comps=[mesh("box", b["body"], shadow=False)]))
    style = b["style"]
    if style == "coach":
        kids.append(obj("Stripe", pos=[0, BODY_BOTTOM + 1.0, 0], scale=[W + 0.06, 0.25, L - 0.4],
                        comps=[mesh("box", b["trim"], shadow=False)]))
        kids.append(obj("LuggageDoors", pos=[0, BODY_BOTTOM + 0.55, -0.5], scale=[W + 0.05, 0.55, 5.0],
                        comps=[mesh("box", "#24578F", shadow=False)]))
    elif style == "school":
        for k, y in enumerate([BODY_BOTTOM + 0.75, BODY_BOTTOM + 1.15]):
            kids.append(obj(f"Rail{k}", pos=[0, y, 0], scale=[W + 0.06, 0.08, L - 0.2], comps=[mesh("box", b["trim"], shadow=False)]))
        kids.append(obj("StopArm", pos=[-W / 2 - 0.08, BODY_BOTTOM + 1.6, half - 2.0], scale=[0.05, 0.45, 0.45],
                        comps=[mesh("cylinder", "#D32F2F", shadow=False)]))
    elif style == "electric":
        kids.append(obj("Batteries", pos=[0, top + 0.3, -1.0], scale=[W - 0.7, 0.45, L * 0.55], comps=[mesh("box", b["trim"])]))
        kids.append(obj("Band", pos=[0, BODY_BOTTOM + 0.9, 0], scale=[W + 0.06, 0.18, L - 0.3],
                        comps=[mesh("box", b["trim"], shadow=False)]))
    elif style == "double":
        kids.append(obj("FloorBand", pos=[0, top - 1.55, 0], scale=[W + 0.05, 0.3, L + 0.02],
                        comps=[mesh("box", b["trim"], shadow=False)]))
    elif style == "mini":
        kids.append(obj("RoofRack", pos=[0, top + 0.2, -0.8], scale=[W - 0.6, 0.12, L * 0.5], comps=[mesh("box", "#7A7F87")]))
    elif style == "city":
        kids.append(obj("Band", pos=[0, BODY_BOTTOM + 1.05, 0], scale=[W + 0.05, 0.2, L - 0.2],
                        comps=[mesh("box", b["trim"], shadow=False)]))
    for name, x, z in [("WheelFL", -1.12, front), ("WheelFR", 1.12, front), ("WheelRL", -1.12, rear), ("WheelRR", 1.12, rear)]:
        kids.append(obj(name, pos=[x, -0.6, z], rot=[0, 0, 90], scale=[1, 0.2, 1], comps=[mesh("cylinder", TYRE, shadow=False)]))
        kids.append(obj(name.replace("Wheel", "Hub"), pos=[x * 1.19, -0.6, z], rot=[0, 0, 90], scale=[0.45, 0.02, 0.45],
                        comps=[mesh("cylinder", HUB, shadow=False)]))
    return obj("Look", children=kids)


def bus(index, b):
    name = b["name"]
    path = f"@Buses/{name}"
    L, H = b["length"], b["height"]
    top = BODY_BOTTOM + H
    ctrl = {"type": "CarController", "canControl": False, "fuelAmount": 100, "tankCapacity": 100, "fuelConsumptionRate": 0.35}
    if b["tuning"]:
        ctrl["tuning"] = b["tuning"]
    confetti = [obj(f"Bit{k}", pos=[(k % 3 - 1) * 1.2, top + 1.5 + (k // 3) * 0.8, (k % 2) * 1.5 - 0.7],
                    scale=[0.5, 0.5, 0.5], comps=[mesh("sphere", c, shadow=False),
                                                  {"type": "Animator", "states": [{"name": "cheer", "clip": {"length": 0.8, "loop": True}}]}])
                for k, c in enumerate(["#FF5A5F", "#FFC53A", "#2ECC71", "#3D8BDB", "#B36BE0", "#FF8A1F"])]
    kids = [
        bus_look(b),
        # The arrow over the roof is the navigation arrow: at junctions it turns toward the target.
        obj("Arrow", pos=[0, top + 1.8, 0], scale=[2.0, 0.8, 3.2],
            comps=[mesh("arrow", ARROW, shadow=False), {"type": "BusArrow", "_Distance": 40}]),
        # High behind the bus, over the car park it came in through, looking down into the bay.
        obj("ParkCamera", active=False, pos=[4.0, 13.0, -15.0], rot=[38, -12, 0],
            comps=[{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 500, "depth": 5}]),
        # The driver's view, just ahead of the windscreen (the HUD's camera button shows it).
        obj("CabinCamera", active=False, pos=[-0.55, top - 0.95, L / 2 + 0.15], rot=[6, 0, 0],
            comps=[{"type": "Camera", "fieldOfView": 66, "nearClipPlane": 0.1, "farClipPlane": 500, "depth": 4}]),
        obj("Confetti", active=False, children=confetti),
    ]
    door_kids, door_comps, drops = crowd.bus_parts(b, path)
    kids += door_kids
    comps = [
        {"type": "Rigidbody", "mass": b["mass"]},
        box_collider([2.55, H, L], center=[0, body_centre_y(H), 0]),
        ctrl,
        {"type": "BusTrigger", "Parkwait": 3, "_AnimatedCameraForPark": f"{path}/ParkCamera",
         "CompleteParticle": f"{path}/Confetti", "CameraMode": ["@DrivingCamera", f"{path}/CabinCamera"],
         "DropPoint": drops},
    ] + door_comps
    return obj(name, tag="Player", active=False, pos=list(FREE_START), comps=comps, children=kids)


def sounds():
    def src(name, clip, volume=1.0, loop=False):
        c = {"type": "AudioSource", "clip": clip, "playOnAwake": False, "volume": volume}
        if loop:
            c["loop"] = True
        return obj(name, comps=[c])
    return obj("Sounds", children=[
        # The scene's own music switch works on this source; the tune itself comes from the
        # audio manager, which lives on from the first scene.
        src("Music", "music_drive", 1.0, loop=True),
        src("Beep", "beep"), src("Horn", "horn"), src("DoorHiss", "door_hiss"), src("DropOff", "chime"),
        src("Cheer", "cheer"), src("Collect", "collect"), src("Click", "click"), src("Win", "win"),
    ])


def audio_manager():
    """The game's audio manager, for a run that starts in this scene; when the one made by the
    first scene is alive, this one removes itself."""
    return obj("AudioManager", comps=[{
        "type": "_AudioManagerF", "Music_MainMenu": ["music_menu"], "Music_GamePlay": ["music_drive"],
        "Music_Loading": "music_result", "Music_selection": "music_menu", "Music_BtnClick": "click",
        "starSound": "chime", "AudSrc_BGmusic": "@AudioManager/BGMusic#AudioSource",
        "AudSrc_BTNClick": "@AudioManager/ButtonClick#AudioSource",
        "AudSrc_Extrasound": "@AudioManager/ExtraSound#AudioSource"}],
        children=[obj("BGMusic", comps=[{"type": "AudioSource", "loop": True, "playOnAwake": False}]),
                  obj("ButtonClick", comps=[{"type": "AudioSource", "playOnAwake": False}]),
                  obj("ExtraSound", tag="ExtraSound", comps=[{"type": "AudioSource", "playOnAwake": False}])])


# Fuel per parking level, in tank units per second at full engine load. A beginner takes four to
# seven minutes over a level and stabs at the pedals: at these rates a tank lasts a quarter of an
# hour of a beginner's driving, so seven minutes over any level, burning half as hard again as
# the beginner autopilot does, still leave a fifth of the tank (the beginner's test holds every
# level to that). The longer levels run a little thirstier, and pass a fuel station.
FUEL_RATES_PARKING = [0.3, 0.3, 0.3, 0.31, 0.31, 0.32, 0.32, 0.33, 0.33, 0.34]
FUEL_RATES_PICK_DROP = pickdrop.FUEL_RATES


def game_manager(rates):
    g = hud.C
    return obj("GameManager", comps=[{
        "type": "GamePlayManager",
        "AllVehicles": [f"@Buses/{b['name']}" for b in BUSES],
        "ParkingMode": "@ParkingMode", "FreeMode": "@FreeMode", "Pick_DropMode": "@Pick_DropMode",
        "TutorialObject": [f"{g}/GameplayUI/{n}" for n in ("Gas", "Brake", "ArrowButton/Marker/Left",
                                                            "ArrowButton/Marker/Right", "SteeringButton/Marker/Wheel")],
        "Animation_Handler": f"{g}/HandImg",
        "InstractionPanel": f"{g}/MissionPanel/Card/TapButton",
        "BgSound": "@Sounds/Music", "Cheers": "@Sounds/Cheer", "Collect": "@Sounds/Collect",
        "fuelConsumptionRateParking": rates,
        "fuelConsumptionRatePickDrop": FUEL_RATES_PICK_DROP,
        "SoundOnButton": f"{g}/SettingPanel/Card/MusicRow/SoundOnButton",
        "SoundOffButton": f"{g}/SettingPanel/Card/MusicRow/SoundOffButton",
        "SfxOnButton": f"{g}/SettingPanel/Card/SoundsRow/SfxOnButton",
        "SfxOffButton": f"{g}/SettingPanel/Card/SoundsRow/SfxOffButton",
        "ArrowButton": f"{g}/GameplayUI/ArrowButton",
        "SteeringButton": f"{g}/GameplayUI/SteeringButton",
        "Audio_Clip": ["@Sounds/Beep", "@Sounds/Horn", "@Sounds/DoorHiss", "@Sounds/DropOff"],
        "LoadSound": "@Sounds/Click",
        "DirectionIndecate": f"{g}/Directions",
    }])


def build():
    lv, _ = levels.parking_levels()
    pick_drop, stands = pickdrop.mode_root()
    objects = [
        obj("SceneLoader", comps=[{"type": "ChangeScene"}]),
        obj("DrivingCamera", tag="MainCamera", pos=[FREE_START[0], 7, FREE_START[2] - 14], rot=[17, 0, 0],
            comps=[{"type": "Camera", "fieldOfView": 58, "nearClipPlane": 0.3, "farClipPlane": 600, "depth": 0},
                   {"type": "DrivingCamera"}]),
        # The ears stay with the scene when the HUD switches the driving camera off for the cabin.
        obj("Listener", comps=[{"type": "AudioListener"}]),
        audio_manager(),
        sounds(),
        hud.canvas(),
        obj("Buses", children=[bus(i, b) for i, b in enumerate(BUSES)]),
        game_manager(FUEL_RATES_PARKING),
        obj("ParkingMode", active=False, children=[
            obj("ParkingLevels", comps=[{"type": "LevelManager", "Cheers": "@Sounds/Cheer#AudioSource",
                                         "collect": "@Sounds/Collect#AudioSource"}], children=lv)]),
        obj("FreeMode", active=False),
        pick_drop,
        # Where the bus stops at the bus stop, per pick-and-drop level.
        pickdrop.bus_stands(stands),
    ]
    return {"comment": "The driving scene: the buses, the gameplay manager, the parking levels, the camera, the sounds "
                       "and the HUD. The town is scene 2. Written by tools/scenegen; edit the generator, not this file.",
            "objects": objects}


def templates():
    return crowd.templates()
