"""The driving scene's canvas: the heads-up display, the mission panel, the start lights, the
fade panel, the pause, settings, complete, fail and fuel-ended panels, and the level loaders.

The layout is in the 1920 x 1080 reference space; anything at a screen edge is anchored to it,
so wider and narrower windows keep the controls in the corners.

The ad manager's banner takes the middle of the top edge (about 890 x 160 with its backdrop, on
any screen), and the pause panel's medium rectangle the bottom-left corner (about 840 x 690).
Nothing the player touches or reads goes there, down to a 4:3 screen (1440 wide): the top edge
keeps only what fits in its corners, the rest sits below the banner, and the pause card stands at
the right.
"""
from jsonlib import obj

C = "@Canvas"

NAVY = "#1D3557"
INK = "#50607A"
CARD = "#FFFFFF"  # opaque: a panel opened over another must not let it show through
SHADE = "#0E1724B0"
GREEN = "#27AE60"
ORANGE = "#F29E38"
RED = "#D64534"
BLUE = "#3D8BDB"
GOLD = "#FFC53A"


def rt(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=None):
    """A RectTransform. `stretch`: (anchorMin, anchorMax) to fill a part of the parent."""
    r = {"type": "RectTransform"}
    if stretch:
        # Exactly the part of the parent: no extra size (a rect's own default is 100 x 100).
        r["anchorMin"], r["anchorMax"] = list(stretch[0]), list(stretch[1])
        r["sizeDelta"] = [0, 0]
        return r
    r["anchorMin"] = r["anchorMax"] = list(anchor)
    r["pivot"] = list(pivot if pivot is not None else anchor)
    r["anchoredPosition"] = list(pos)
    r["sizeDelta"] = list(size)
    return r


FULL = ((0, 0), (1, 1))


def image(sprite="white", colour="#FFFFFF", raycast=None, **kw):
    i = {"type": "Image", "sprite": sprite, "color": colour}
    if raycast is not None:
        i["raycastTarget"] = raycast
    i.update(kw)
    return i


# Labels shrink to fit their rect (best fit), down to this share of their size: a translation
# longer than the English text still fits, and stays readable.
MIN_FIT = 0.6


def text(t, size=40, colour=NAVY, align="MiddleCenter", bold=False, translate=True):
    """A label. `translate`: False for a name that reads the same in every language."""
    c = {"type": "Text", "text": t, "fontSize": size, "color": colour, "alignment": align, "raycastTarget": False,
         "bestFit": True, "minFontSize": max(10, round(size * MIN_FIT))}
    if bold:
        c["bold"] = True
    if not translate:
        c["translate"] = False
    return c


def call(target, op, type_=None, arg=None):
    e = {"target": target, "op": op}
    if type_:
        e["type"] = type_
    if arg is not None:
        e["arg"] = arg
    return e


CLICK = call("@Sounds/Click", "Play", "AudioSource")


def button(name, anchor, pos, size, colour, calls, icon=None, label=None, label_size=44, sprite="button",
           icon_size=None, children=None, enabled=True, active=None):
    kids = []
    left, right = -size[0] / 2 + 16, size[0] / 2 - 16  # the room for a label
    if icon:
        s = icon_size or min(size) * 0.55
        ipos = (-size[0] / 2 + s / 2 + 24, 0) if label else (0, 0)
        kids.append(obj("Icon", comps=[rt(pos=ipos, size=(s, s)), image(icon, "#FFFFFF", raycast=False)]))
        left = -size[0] / 2 + 24 + s + 8
    if label:
        kids.append(obj("Label", comps=[rt(pos=((left + right) / 2, 0), size=(right - left, size[1])),
                                        text(label, label_size, "#FFFFFF", bold=True)]))
    b = {"type": "Button", "onClick": [CLICK] + calls}
    if not enabled:
        b["enabled"] = False
    return obj(name, active=active, comps=[rt(anchor, pos, size), image(sprite, colour), b],
               children=kids + (children or []))


def card(name, size, title, title_colour=NAVY, children=(), active=False, comps=(), shade=True, anchor=(0.5, 0.5),
         pos=(0, 0), title_width=None):
    """A card over a shaded screen, centred unless `anchor` and `pos` place it elsewhere. The title
    spans the card unless `title_width` keeps it clear of a badge beside it."""
    inner = [obj("Title", comps=[rt((0.5, 1), (0, -40), (title_width or size[0] - 80, 110), pivot=(0.5, 1)),
                                 text(title, 76, title_colour, bold=True)])] + list(children)
    body = obj("Card", comps=[rt(anchor, pos, size), image("panel", CARD)], children=inner)
    return obj(name, active=active, comps=[rt(stretch=FULL), image("white", SHADE if shade else "#00000000")] +
               list(comps), children=[body])


def toggle(name, pos, label, calls, marked=False):
    """A toggle button: child 0 its face, child 1 the marker shown while it is the chosen one.
    The scene is built with the defaults marked (music and sounds on, touch buttons), which is
    what the game plays with until a setting is stored."""
    return obj(name, comps=[rt(pos=pos, size=(220, 96)), image("button", "#D5DCE6"),
                            {"type": "Button", "onClick": [CLICK] + calls}],
               children=[obj("Face", comps=[rt(size=(200, 80)), text(label, 40, NAVY, bold=True)]),
                         obj("Marker", active=marked, comps=[rt(stretch=FULL), image("button", GREEN, raycast=False)],
                             children=[obj("Label", comps=[rt(stretch=FULL), text(label, 40, "#FFFFFF", bold=True)])])])


# ---- the pieces

def directions():
    """Turn hints: one icon and the distance to the junction, top centre."""
    box = obj("Box", active=False, comps=[rt((0.5, 1), (0, -190), (300, 250), pivot=(0.5, 1)), image("panel", "#1D3557D8")],
              children=[
                  obj("Right", active=False, comps=[rt(pos=(0, 30), size=(150, 150)), image("icon_arrow_right", GOLD, False)]),
                  obj("Left", active=False, comps=[rt(pos=(0, 30), size=(150, 150)), image("icon_arrow_left", GOLD, False)]),
                  obj("Straight", active=False, comps=[rt(pos=(0, 30), size=(150, 150)), image("icon_arrow_up", GOLD, False)]),
              ])
    return obj("Directions", comps=[rt(stretch=FULL),
                                    {"type": "DirectionUI", "Right": f"{C}/Directions/Box/Right",
                                     "Left": f"{C}/Directions/Box/Left", "Straight": f"{C}/Directions/Box/Straight",
                                     "DirectionsContainer": f"{C}/Directions/Box",
                                     "_Distance": f"{C}/Directions/Distance#Text",
                                     "_TotalDistance": f"{C}/Directions/Total#Text"}],
               children=[box,
                         obj("Distance", active=False, comps=[rt((0.5, 1), (0, -382), (280, 60), pivot=(0.5, 1)),
                                                              text("", 46, "#FFFFFF", bold=True)]),
                         obj("Total", comps=[rt((0.5, 1), (0, -450), (280, 40), pivot=(0.5, 1)), text("", 30, "#FFFFFF")])])


CONTROL_BADGE = ((0, 1), (40, -460), (120, 120))  # where the control-scheme badge sits, down the left edge


def scheme(name, marked, controls):
    """One control scheme's controls. Like a toggle button its child 1 is the marker the game
    shows while the scheme is chosen, so only the chosen scheme's controls are on screen."""
    return obj(name, comps=[rt(stretch=FULL)], children=[
        obj("Face", comps=[rt(stretch=FULL)]),
        obj("Marker", active=marked, comps=[rt(stretch=FULL)], children=controls),
    ])


def gameplay_ui():
    """What the player drives with: pause and settings, the camera and control-scheme toggles,
    the pedals, the steering buttons or the wheel, and the gear-direction toggle."""
    hud = f"{C}#ParkingUI"

    arrows = [
        obj("Left", comps=[rt((0, 0), (60, 60), (200, 200)), image("circle", "#1D3557C8"),
                           {"type": "OnScreenButton", "action": "Left", "enabled": False}],
            children=[obj("Icon", comps=[rt(size=(120, 120)), image("icon_arrow_left", "#FFFFFF", False)])]),
        obj("Right", comps=[rt((0, 0), (290, 60), (200, 200)), image("circle", "#1D3557C8"),
                            {"type": "OnScreenButton", "action": "Right", "enabled": False}],
            children=[obj("Icon", comps=[rt(size=(120, 120)), image("icon_arrow_right", "#FFFFFF", False)])]),
    ]
    # It turns about its middle, so it is placed by its middle.
    wheel = [obj("Wheel", comps=[rt((0, 0), (250, 250), (380, 380), pivot=(0.5, 0.5)), image("steering_wheel", "#FFFFFFE0"),
                                 {"type": "OnScreenSteeringWheel", "enabled": False}])]
    pedals = [
        obj("Brake", comps=[rt((1, 0), (-300, 50), (190, 250)), image("pedal_brake", "#FFFFFF"),
                            {"type": "OnScreenButton", "action": "Brake", "enabled": False}]),
        obj("Gas", comps=[rt((1, 0), (-60, 50), (190, 300)), image("pedal_gas", "#FFFFFF"),
                          {"type": "OnScreenButton", "action": "Gas", "enabled": False}]),
    ]
    # Forward or reverse: a tap flips the gear, and the arrow shows which way the bus will go. It
    # stands over the brake, at the screen's edge: lower and further in, the bay a bus is backing
    # into shows under it.
    gear = obj("GearPanel", comps=[rt((1, 0), (-320, 340), (150, 230)), image("panel", "#1D3557C8")], children=[
        obj("Gear", comps=[rt(pos=(0, 20), size=(110, 110)), image("icon_arrow_up", "#FFFFFF"),
                           {"type": "Button", "onClick": [CLICK, call(hud, "ReverseForward_fun")]}]),
        obj("Caption", comps=[rt((0.5, 0), (0, 14), (140, 44), pivot=(0.5, 0)), text("GEAR", 32, "#FFFFFF", bold=True)]),
    ])
    # A stuck bus goes back on the road at the last checkpoint passed: over the gas pedal, out of
    # the steering wheel's way.
    rescue = obj("BackToRoad", comps=[rt((1, 0), (-70, 380), (150, 170)), image("panel", "#1D3557C8")], children=[
        obj("Button", comps=[rt(pos=(0, 16), size=(100, 100)), image("icon_flag", "#FFFFFF"),
                             {"type": "Button", "onClick": [CLICK, call(f"{C}#BackToRoad", "Rescue")]}]),
        obj("Caption", comps=[rt((0.5, 0), (0, 10), (140, 44), pivot=(0.5, 0)), text("ROAD", 32, "#FFFFFF", bold=True)]),
    ])
    # Down the left edge, pause in the corner: the middle of the top edge is the ad banner's.
    top = [
        button("PauseButton", (0, 1), (40, -40), (120, 120), NAVY, [call(hud, "PauseGame")],
               icon="icon_pause", sprite="circle"),
        button("SettingsButton", (0, 1), (40, -180), (120, 120), NAVY, [call(hud, "Setting_fun")],
               icon="icon_settings", sprite="circle"),
        # The control scheme in use (the game sets the picture); a tap switches to the other one.
        obj("ControlBadge", comps=[rt(*CONTROL_BADGE), image("circle", NAVY),
                                   {"type": "Button", "onClick": [CLICK, call(hud, "ChangeControl_fun")]}], children=[
            obj("ControlBtn", comps=[rt(size=(76, 76)), image("icon_arrow_right", "#FFFFFF", False)]),
            obj("Swap", comps=[rt((1, 0), (6, -6), (44, 44), pivot=(0.5, 0.5)), image("circle", GOLD, False)],
                children=[obj("Icon", comps=[rt(size=(28, 28)), image("icon_restart", NAVY, False)])]),
        ]),
        # Chase camera, cabin view, top view, in turn.
        button("CameraButton", (0, 1), (40, -320), (120, 120), NAVY, [call(hud, "ChangeCamera")],
               icon="icon_camera", sprite="circle"),
    ]
    # The scene starts with touch buttons, as the vehicle package does until a scheme is stored.
    schemes = [scheme("ArrowButton", True, arrows), scheme("SteeringButton", False, wheel)]
    return obj("GameplayUI", comps=[rt(stretch=FULL)], children=top + pedals + [gear, rescue] + schemes)


def fuel_gauge():
    # Below the banner's strip, under the parking gauge in the corner.
    return obj("FuelGauge", comps=[rt((1, 1), (-40, -210), (460, 120)), image("panel", "#FFFFFFE0")], children=[
        obj("FuelIcon", comps=[rt((0, 0.5), (20, 0), (84, 84)), image("icon_fuel", ORANGE, False),
                               {"type": "Animator", "enabled": False,
                                "states": [{"name": "pulse", "clip": {"length": 0.8, "loop": True}}]}]),
        obj("Track", comps=[rt((0, 0.5), (120, 0), (310, 44)), image("rounded_small", "#D5DCE6", False)], children=[
            obj("Bar", comps=[rt((0, 0.5), (6, 0), (298, 32)),
                              image("white", "#3DBE5B", False, fillMethod="Horizontal", fillAmount=1.0),
                              {"type": "Animator", "enabled": False,
                               "states": [{"name": "blink", "clip": {"length": 0.6, "loop": True}}]}])]),
        # Lit while the tank runs low and while a station pours fuel in.
        obj("Refilling", active=False, comps=[rt((0, 0.5), (-70, 0), (64, 64)), image("circle", RED, False)],
            children=[obj("Icon", comps=[rt(size=(40, 40)), image("icon_fuel", "#FFFFFF", False)])]),
    ])


def speedometer():
    """Speed and the gear the bus drives in, D or R, under the fuel gauge."""
    return obj("Speedometer", comps=[rt((1, 1), (-40, -350), (300, 150)), image("panel", "#1D3557D8"),
                                     {"type": "Speedometer", "SpeedText": f"{C}/Speedometer/Speed#Text",
                                      "GearText": f"{C}/Speedometer/GearBox/Gear#Text"}], children=[
        obj("Speed", comps=[rt((0, 0.5), (20, 16), (150, 84)), text("0", 70, "#FFFFFF", "MiddleRight", bold=True)]),
        obj("Unit", comps=[rt((0, 0.5), (20, -40), (150, 34)), text("km/h", 28, "#C7D3DD", "MiddleRight")]),
        obj("GearBox", comps=[rt((1, 0.5), (-20, 0), (100, 100)), image("rounded_small", GOLD, False)], children=[
            obj("Gear", comps=[rt(stretch=FULL), text("D", 70, NAVY, bold=True)])]),
    ])


def steer_indicator():
    """Where the front wheels point, beside the speedometer: the bus's nose seen from above with
    its two front wheels, each turned as the real ones are (a little more, to read at a glance)."""
    s = f"{C}/SteerIndicator"
    wheel = lambda name, x: obj(name, comps=[rt(pos=(x, 22), size=(24, 50), pivot=(0.5, 0.5)),
                                             image("rounded_small", "#FFFFFF", False)])
    return obj("SteerIndicator", comps=[rt((1, 1), (-360, -350), (150, 150)), image("panel", "#1D3557D8"),
                                        {"type": "SteerIndicator", "Wheels": [f"{s}/WheelL", f"{s}/WheelR"],
                                         "scale": 1.25}], children=[
        obj("Nose", comps=[rt(pos=(0, -18), size=(66, 96)), image("rounded_small", GOLD, False)]),
        obj("Axle", comps=[rt(pos=(0, 22), size=(96, 8)), image("white", "#C7D3DD", False)]),
        wheel("WheelL", -50), wheel("WheelR", 50),
    ])


CONTROLS_HINT = ("Arrows/WASD drive \u00b7 Space brakes \u00b7 at a stop hold Down to reverse (or tap GEAR) \u00b7 "
                 "R puts a stuck bus back on the road \u00b7 Esc pauses")


def controls_hint():
    """One line of controls, shown the first time a level starts."""
    # In the middle, between the map and the gauges, in three lines so a 4:3 screen holds it.
    return obj("ControlsHint", comps=[rt((0.5, 0.5), (0, -50), (1000, 130)), image("panel", "#0E1724D0"),
                                      {"type": "ControlsHint", "seconds": 12}], children=[
        obj("Label", comps=[rt((0.5, 0.5), (0, 0), (960, 130)), text(CONTROLS_HINT, 30, "#FFFFFF", bold=True)])])


def minimap():
    """The town map at the top left, beside the buttons and below the banner's strip: streets,
    the route, the next target and the bus, north up."""
    return obj("Minimap", comps=[rt((0, 1), (190, -190), (340, 340)), image("panel", "#1D3557C8"),
                                 {"type": "Minimap", "worldMin": [-185, -185], "worldSize": 370}])


def parking_gauge():
    """The parking hold: a ring that fills around the P while the bus stands in the bay, in the
    top-right corner beside the banner's strip."""
    return obj("ParkingGauge", comps=[rt((1, 1), (-40, -30), (150, 150))], children=[
        obj("Track", comps=[rt(size=(150, 150)), image("circle", "#1D3557B0", False)]),
        obj("Fill", active=False, comps=[rt(size=(150, 150)),
                                         image("circle", GREEN, False, fillMethod="Radial360", fillAmount=0.0, fillOrigin=2)]),
        obj("Hole", comps=[rt(size=(104, 104)), image("circle", "#FFFFFF", False)]),
        obj("Icon", comps=[rt(size=(70, 70)), image("icon_parking", NAVY, False)]),
    ])


INSTRUCTIONS = [
    "Drive through every checkpoint, then park the bus in the green bay and hold it there.",
    "Drive anywhere in town. No checkpoints, no clock.",
    "Pick up the passengers at the bus stop and drop them where they want to go.",
]


def mission_panel():
    m = f"{C}/MissionPanel/Card"
    # The first run's button: the gameplay manager switches its button and its pulse on then. Later
    # runs close the panel by themselves, and a tap anywhere on the panel (this button included)
    # still continues.
    tap = obj("TapButton", comps=[rt((0.5, 0), (0, 50), (520, 120), pivot=(0.5, 0)), image("button", GREEN),
                                  {"type": "Button", "enabled": False,
                                   "onClick": [CLICK, call(f"{C}/MissionPanel#InstructionPannel", "TapToC")]},
                                  {"type": "Animator", "enabled": False,
                                   "states": [{"name": "pulse", "clip": {"length": 1.0, "loop": True}}]}],
              children=[obj("Label", comps=[rt(stretch=FULL), text("TAP TO START", 50, "#FFFFFF", bold=True)])])
    kids = [
        obj("ModeName", comps=[rt((0.5, 1), (0, -40), (1000, 100), pivot=(0.5, 1)), text("", 80, NAVY, bold=True)]),
        obj("MissionNo", comps=[rt((0.5, 1), (0, -150), (1000, 70), pivot=(0.5, 1)), text("", 52, ORANGE, bold=True)]),
        obj("Instruction", comps=[rt((0.5, 1), (0, -250), (960, 200), pivot=(0.5, 1)),
                                  dict(text("", 44, INK), wrap=True)]),
        tap,
    ]
    return obj("MissionPanel", comps=[rt(stretch=FULL), image("white", "#0E172480"),
                                      {"type": "Button", "onClick": [CLICK, call(f"{C}/MissionPanel#InstructionPannel", "TapToC")]},
                                      {"type": "InstructionPannel", "ModeNameText": f"{m}/ModeName#Text",
                                       "MissionNoText": f"{m}/MissionNo#Text", "InstructionText": f"{m}/Instruction#Text",
                                       "SignalPannel": f"{C}/Signals", "Instructions": INSTRUCTIONS,
                                       "DiaoLogPanel": m, "_FirstCheck": False}],
               children=[obj("Card", comps=[rt(size=(1100, 620)), image("panel", CARD)], children=kids)])


def start_lights():
    lamps = [("Red", "#E53935"), ("Amber", "#FFB300"), ("Green", "#2ECC71")]
    housing = [obj(f"Socket{k}", comps=[rt((0, 0.5), (25 + k * 115, 0), (100, 100)), image("circle", "#33404F", False)])
               for k in range(3)]
    lit = [obj(name, active=False, comps=[rt((0, 0.5), (25 + k * 115, 0), (100, 100)), image("circle", colour, False)])
           for k, (name, colour) in enumerate(lamps)]
    s = f"{C}/Signals"
    # Below the banner's strip, between the map and the gauges.
    return obj("Signals", active=False, comps=[rt((0.5, 1), (0, -200), (380, 150), pivot=(0.5, 1)), image("panel", "#101820E8"),
                                              {"type": "Signals", "lights": [f"{s}/{n}" for n, _ in lamps],
                                               "image": f"{s}/Socket0", "InstructionPannel": f"{C}/MissionPanel",
                                               "Manager": "@GameManager#GamePlayManager", "waitforlight": 0.7}],
               children=housing + lit)


def ghost():
    """The level's best run driving along as a ghost, and at each checkpoint how far ahead of it or
    behind it the player is, on a pill below the banner's strip (where the start lights were)."""
    g = f"{C}/Ghost"
    delta = obj("Delta", active=False, comps=[rt((0.5, 1), (0, -215), (560, 96), pivot=(0.5, 1)), image("pill", GREEN, False)],
                children=[
                    obj("Caption", comps=[rt((0.5, 1), (0, -8), (520, 30), pivot=(0.5, 1)),
                                          text("YOUR BEST RUN", 24, "#FFFFFFD0", bold=True)]),
                    obj("Text", comps=[rt((0.5, 0), (0, 8), (520, 56), pivot=(0.5, 0)), text("", 44, "#FFFFFF", bold=True)]),
                ])
    return obj("Ghost", comps=[rt(stretch=FULL),
                               {"type": "GhostRun", "DeltaPanel": f"{g}/Delta", "DeltaText": f"{g}/Delta/Text#Text"}],
               children=[delta])


def fade_panel():
    lines = ["Here is the bus stop.", "The passengers are waiting.", "Open the doors to let them in.", "Off you go!"]
    dialog = [obj(f"Dialog{k}", active=k == 0, comps=[rt((0.5, 0), (0, 120), (1400, 90), pivot=(0.5, 0)),
                                                       text(t, 54, "#FFFFFF", bold=True)])
              for k, t in enumerate(lines)]
    events = [(0.6, "FadIn_fun"), (1.8, "Dialog_fun1"), (3.2, "Dialog_fun2"), (4.6, "Dialog_fun3"), (6.0, "HidePanel")]
    return obj("FadePanel", active=False, comps=[
        rt(stretch=FULL), image("white", "#000000C0", False),
        {"type": "FadeCamera", "DioaLogTxt": [f"{C}/FadePanel/Dialog{k}" for k in range(4)], "SignalPannel": f"{C}/Signals"},
        {"type": "Animator", "defaultState": "fade",
         "states": [{"name": "fade", "clip": {"length": 6.5, "events": [{"time": t, "function": f} for t, f in events]}}]},
    ], children=dialog)


def status_banner():
    # The words fit the mode just played: the bus parked, or the passengers got off.
    return obj("StatusBanner", active=False, comps=[rt((0.5, 0.5), (0, 180), (1100, 200)), image("pill", "#1D3557F0"),
                                                    {"type": "ModeText", "label": f"{C}/StatusBanner/Label#Text",
                                                     "texts": ["PARKED!", "", "DROPPED OFF!"]}],
               children=[obj("Icon", comps=[rt((0, 0.5), (60, 0), (120, 120)), image("icon_check", "#2ECC71", False)]),
                         obj("Label", comps=[rt(pos=(80, 0), size=(840, 180)), text("PARKED!", 96, "#FFFFFF", bold=True)])])


def loading_picture(name, words, comps=()):
    return obj(name, active=False, comps=[rt(stretch=FULL), image("white", "#1E2A38")] + list(comps), children=[
        obj("Bus", comps=[rt(pos=(0, 120), size=(240, 240)), image("icon_bus", ORANGE, False, preserveAspect=True)]),
        obj("Label", comps=[rt(pos=(0, -70), size=(1200, 110)), text(words, 84, "#FFFFFF", bold=True)]),
    ])


def settings_panel():
    m = "@GameManager#GamePlayManager"
    rows = [("Music", "SoundOn", "SoundOff", "On", "Off"), ("Sounds", "SfxOn", "SfxOff", "On", "Off")]
    kids = []
    for k, (label, on_op, off_op, on_label, off_label) in enumerate(rows):
        y = 110 - k * 150
        names = {"Music": ("SoundOnButton", "SoundOffButton"), "Sounds": ("SfxOnButton", "SfxOffButton")}[label]
        kids.append(obj(f"{label}Row", comps=[rt(pos=(0, y), size=(900, 110))], children=[
            obj("Label", comps=[rt((0, 0.5), (20, 0), (300, 100)), text(label, 48, NAVY, "MiddleLeft", bold=True)]),
            toggle(names[0], (100, 0), on_label, [call(m, on_op)], marked=True),
            toggle(names[1], (340, 0), off_label, [call(m, off_op)]),
        ]))
    kids.append(button("Resume", (0.5, 0), (0, 50), (420, 120), GREEN, [call(f"{C}#ParkingUI", "RESUME_BTN_panel")],
                       icon="icon_play", label="RESUME"))
    # Back (Escape) goes back to driving, as the resume button does.
    closable = {"type": "ClosablePanel", "onClose": [call(f"{C}#ParkingUI", "RESUME_BTN_panel")]}
    return card("SettingPanel", (1100, 700), "SETTINGS", children=kids, comps=[closable])


def result_panel(name, title, colour, stars, buttons, extra=(), ads=(), back=None, first=()):
    """`back`: the button that the Back key taps on this panel (the pause panel's resume). `first`:
    components shown before the panel's own, so they see the current level before a pick-and-drop
    completion moves it on."""
    p = f"{C}/{name}/Card"
    kids = []
    if stars:
        for k in range(3):
            kids.append(obj(f"Star{k}", comps=[rt((0.5, 1), ((k - 1) * 190, -150 - (0 if k == 1 else 30)), (170, 170),
                                                  pivot=(0.5, 1)), image("ring", GOLD, False)]))
    y0 = -350 if stars else -230  # without stars the time sits in the middle of the card
    kids += [
        obj("TimeRow", comps=[rt((0.5, 1), (0, y0), (700, 80), pivot=(0.5, 1))], children=[
            obj("Icon", comps=[rt((0, 0.5), (80, 0), (70, 70)), image("icon_clock", INK, False)]),
            obj("Caption", comps=[rt((0, 0.5), (170, 0), (270, 80)), text("TIME", 44, INK, "MiddleLeft", bold=True)]),
            obj("Time", comps=[rt((1, 0.5), (-80, 0), (170, 80)), text("0:00", 56, NAVY, "MiddleRight", bold=True)])]),
        obj("RewardRow", active=bool(stars), comps=[rt((0.5, 1), (0, y0 - 90), (700, 80), pivot=(0.5, 1))], children=[
            obj("Icon", comps=[rt((0, 0.5), (80, 0), (70, 70)), image("icon_coin", GOLD, False)]),
            obj("Caption", comps=[rt((0, 0.5), (170, 0), (270, 80)), text("REWARD", 44, INK, "MiddleLeft", bold=True)]),
            obj("Total", comps=[rt((1, 0.5), (-80, 0), (170, 80)), text("", 56, NAVY, "MiddleRight", bold=True)])]),
    ]
    n = len(buttons)
    for k, (bname, icon, bcolour, op) in enumerate(buttons):
        kids.append(button(bname, (0.5, 0), ((k - (n - 1) / 2) * 260, 50), (220, 140), bcolour,
                           [call(f"{C}/{name}", op, "GamePanelS")], icon=icon, icon_size=80, sprite="rounded"))
    if stars:
        # A rewarded video doubles the level's reward, once.
        kids.append(button("Bonus", (0.5, 1), (0, y0 - 182), (520, 100), GOLD, [],
                           icon="icon_play", icon_size=60, label="x2 REWARD  (AD)", label_size=38, sprite="rounded"))
        kids[-1]["components"].append({"type": "WatchVideo", "RewadFunction": [call(f"{C}/{name}", "OnAdsVideo", "GamePanelS")]})
    kids += list(extra)
    comp = {"type": "GamePanelS", "IMG_Star": [f"{p}/Star{k}#Image" for k in range(3)] if stars else [],
            "_FillStar": "icon_star", "TXT_Time": f"{p}/TimeRow/Time#Text", "TXT_Total": f"{p}/RewardRow/Total#Text",
            "gameloding": f"{C}/LevelLoading"}
    if stars:
        comp["RateUsDialoug"] = f"{p}/RateUs"
    comps = [comp]
    if back:
        comps.append({"type": "ClosablePanel", "onClose": [call(f"{p}/{back}", "Tap", "Button")]})
    # As wide as the mission card, so a panel opened over it hides it wholly; the tall one stands
    # a little low, below the ad banner's strip.
    return card(name, (1100, 840 if stars else 620), title, colour, children=kids, comps=[*first, *comps, *ads],
                pos=(0, -75 if stars else 0))


def pause_panel():
    """The pause card stands at the right, its buttons in a column: the panel brings the native
    banner up in the bottom-left corner and the house banner in the top edge's middle."""
    name = "GamePausePanel"
    p = f"{C}/{name}/Card"
    kids = [
        obj("TimeRow", comps=[rt((0.5, 1), (0, -170), (440, 80), pivot=(0.5, 1))], children=[
            obj("Icon", comps=[rt((0, 0.5), (20, 0), (70, 70)), image("icon_clock", INK, False)]),
            obj("Caption", comps=[rt((0, 0.5), (110, 0), (140, 80)), text("TIME", 44, INK, "MiddleLeft", bold=True)]),
            obj("Time", comps=[rt((1, 0.5), (-20, 0), (165, 80)), text("0:00", 56, NAVY, "MiddleRight", bold=True)])]),
        # Not shown while paused; the panel's component writes it all the same.
        obj("RewardRow", active=False, comps=[rt((0.5, 1), (0, -260), (440, 80), pivot=(0.5, 1))], children=[
            obj("Total", comps=[rt(stretch=FULL), text("", 56, NAVY, "MiddleRight", bold=True)])]),
    ]
    rows = [("Resume", "icon_play", GREEN, "RESUME_BTN_panel", "RESUME"), ("Restart", "icon_restart", ORANGE, "RESTART_BTN_panel", "RESTART"),
            ("Home", "icon_home", BLUE, "HOME_BTN_panel", "HOME")]
    for k, (bname, icon, colour, op, label) in enumerate(rows):
        kids.append(button(bname, (0.5, 0), (0, 360 - k * 160), (440, 130), colour, [call(f"{C}/{name}", op, "GamePanelS")],
                           icon=icon, icon_size=72, label=label, label_size=48, sprite="rounded"))
    comp = {"type": "GamePanelS", "IMG_Star": [], "_FillStar": "icon_star", "TXT_Time": f"{p}/TimeRow/Time#Text",
            "TXT_Total": f"{p}/RewardRow/Total#Text", "gameloding": f"{C}/LevelLoading"}
    back = {"type": "ClosablePanel", "onClose": [call(f"{p}/Resume", "Tap", "Button")]}
    return card(name, (520, 800), "PAUSED", NAVY, children=kids, anchor=(1, 0.5), pos=(-60, -85),
                comps=[comp, back, {"type": "NativeBanner", "bottomright": False}])


def rate_dialog():
    # Back closes it, as "later" does.
    return obj("RateUs", active=False, comps=[rt(stretch=FULL), image("panel", "#FFFFFF"), {"type": "ClosablePanel"}], children=[
        obj("Question", comps=[rt((0.5, 1), (0, -120), (900, 200), pivot=(0.5, 1)),
                               dict(text("Enjoying Town Bus? Tell us with a rating!", 54, NAVY, bold=True), wrap=True)]),
        button("Rate", (0.5, 0), (-180, 120), (320, 130), GREEN,
               [call(f"{C}/GameCompletePanel", "Open_Url", "GamePanelS", "https://townbus.example.org/rate"),
                call(f"{C}/GameCompletePanel/Card/RateUs", "SetActive", arg=False)], icon="icon_star", label="RATE"),
        button("Later", (0.5, 0), (180, 120), (320, 130), INK,
               [call(f"{C}/GameCompletePanel/Card/RateUs", "SetActive", arg=False)], label="LATER"),
    ])


def fail_panel():
    kids = [
        obj("Message", comps=[rt((0.5, 1), (0, -170), (800, 140), pivot=(0.5, 1)),
                              dict(text("The bus could not finish this mission.", 48, INK), wrap=True)]),
        button("Restart", (0.5, 0), (-140, 50), (220, 140), ORANGE, [call(f"{C}#ParkingUI", "RestartScene")],
               icon="icon_restart", icon_size=80, sprite="rounded"),
        button("Home", (0.5, 0), (140, 50), (220, 140), BLUE, [call(f"{C}/HomeLoading", "SetActive", arg=True)],
               icon="icon_home", icon_size=80, sprite="rounded"),
    ]
    return card("GameFailPanel", (1000, 560), "MISSION FAILED", RED, children=kids,
                comps=[{"type": "FailAnalytics"}, {"type": "pasue_CompleteAds", "Loading": f"{C}/LoadingTemp"}])


def fuel_ended_panel():
    kids = [
        obj("Icon", comps=[rt((0.5, 1), (0, -160), (150, 150), pivot=(0.5, 1)), image("icon_fuel", RED, False)]),
        obj("Message", comps=[rt((0.5, 1), (0, -320), (820, 120), pivot=(0.5, 1)),
                              dict(text("The tank is empty. Fill it up and drive on, or start again.", 44, INK), wrap=True)]),
        # A short video fills the tank; with no video to show it fills at once, so an empty tank
        # never traps the player.
        button("Refuel", (0.5, 0), (-190, 50), (340, 140), GREEN, [],
               icon="icon_fuel", icon_size=72, label="FILL UP", label_size=40, sprite="rounded"),
        button("Restart", (0.5, 0), (190, 50), (340, 140), ORANGE, [call(f"{C}#ParkingUI", "RestartScene")],
               icon="icon_restart", icon_size=72, label="RESTART", label_size=40, sprite="rounded"),
    ]
    kids[2]["components"].append({"type": "WatchVideo", "rewardWithoutVideo": True,
                                  "RewadFunction": [call(f"{C}#ParkingUI", "RefillFuel")]})
    kids.insert(2, obj("VideoNote", comps=[rt((0.5, 0), (0, 200), (820, 60), pivot=(0.5, 0)),
                                           text("Watch a short video to fill the tank.", 36, INK)]))
    return card("FuelEndedPanel", (1000, 700), "OUT OF FUEL", RED, children=kids, comps=[{"type": "FailAnalytics"}])


def door_controls():
    # Bottom right, where the pedals are: the driving controls are put away while these show.
    return [
        button("OpenDoorBTN", (1, 0), (-60, 300), (200, 200), GREEN, [call(f"{C}#ParkingUI", "OpenDoors")],
               icon="icon_door", sprite="circle", active=False),
        button("CloseDoorBTN", (1, 0), (-60, 60), (200, 200), RED, [call(f"{C}#ParkingUI", "closeDoors")],
               icon="icon_door", sprite="circle", active=False),
        # The hand points at the open-doors button beside it.
        obj("HandImg", active=False, comps=[rt((1, 0), (-280, 300), (120, 120)), image("icon_point", GOLD, False),
                                            {"type": "Animator", "states": [{"name": "pulse", "clip": {"length": 0.8, "loop": True}}]}]),
    ]


def parking_ui_component():
    return {
        "type": "ParkingUI",
        "ParkedImg": f"{C}/ParkingGauge/Fill#Image",
        "GameCompletePanel": f"{C}/GameCompletePanel",
        "GameFailPanel": f"{C}/GameFailPanel",
        "GamePausePanel": f"{C}/GamePausePanel",
        "SettingPanel": f"{C}/SettingPanel",
        "OpenDoorBTN": f"{C}/OpenDoorBTN",
        "CloseDoorBTN": f"{C}/CloseDoorBTN",
        "HandImg": f"{C}/HandImg",
        "panel_OnFuelENd": f"{C}/FuelEndedPanel",
        "panel_Status": f"{C}/StatusBanner",
        "Loading_temp": f"{C}/LoadingTemp",
        "GameplayUI": f"{C}/GameplayUI",
        "icon_Refilling": f"{C}/FuelGauge/Refilling",
        "IMG_RefillBar": f"{C}/FuelGauge/Track/Bar#Image",
        "GamePlayButton": f"{C}/GameplayUI/PauseButton",
        "FuelIcon": f"{C}/FuelGauge/FuelIcon",
        "FadePanel": f"{C}/FadePanel",
        "BusStandPos": [f"@BusStands/Stand{k}" for k in range(10)],
        "ReverseForward_Btn": f"{C}/GameplayUI/GearPanel/Gear",
        # Shown in reverse, then going forward.
        "forwardImg": ["icon_arrow_down", "icon_arrow_up"],
        "ControlBtn": f"{C}/GameplayUI/ControlBadge/ControlBtn",
        "ImgControl": ["icon_steering", "icon_arrow_right"],
        "CompleteSound": "@Sounds/Win",
    }


def canvas():
    complete_buttons = [("Home", "icon_home", BLUE, "HOME_BTN_panel"), ("Restart", "icon_restart", ORANGE, "RESTART_BTN_panel"),
                        ("Next", "icon_play", GREEN, "NEXT_BTN_panel")]
    kids = [
        directions(),
        gameplay_ui(),
        fuel_gauge(),
        parking_gauge(),
        speedometer(),
        steer_indicator(),
        minimap(),
        controls_hint(),
        *door_controls(),
        mission_panel(),
        start_lights(),
        ghost(),
        fade_panel(),
        status_banner(),
        loading_picture("LoadingTemp", "Loading"),
        settings_panel(),
        pause_panel(),
        result_panel("GameCompletePanel", "LEVEL COMPLETE", GREEN, True, complete_buttons, extra=[rate_dialog()],
                     # The bonus video waits until the level-win interstitial has been and gone.
                     ads=[{"type": "InterstitalAdsLevelWin", "waittime": 3,
                           "btns": [f"{C}/GameCompletePanel/Card/Bonus#Button"]}],
                     # The completion event names the level just played.
                     first=[{"type": "CompleteAnalytics"}]),
        fail_panel(),
        fuel_ended_panel(),
        loading_picture("LevelLoading", "Loading", comps=[{"type": "LoadingGame", "sceneName": "1"}]),
        loading_picture("HomeLoading", "Loading", comps=[{"type": "LoadingGame", "sceneName": "MainMenu"}]),
    ]
    # Escape (or P) closes the topmost panel, or pauses while driving.
    keys = {"type": "EscapeKey", "alsoP": True, "onBack": [call(f"{C}#ParkingUI", "PauseFromKey")]}
    # R (or the ROAD button) puts a stuck bus back on the road.
    return obj("Canvas", comps=[{"type": "Canvas"}, rt(stretch=FULL), parking_ui_component(), keys,
                                {"type": "BackToRoad", "key": "R"}], children=kids)
