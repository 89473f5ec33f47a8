"""The first scene "Splash" and the menu scene "MainMenu".

The menu is a showroom: the bus the player drives stands on a turntable in a small square and the
camera circles it. Over it sit the home screen (title, cash bar, garage, rate-us and exit
buttons), the mode screen (seven modes, the ten-level list with best times, the free, random and
coming-soon panels), the garage, the settings, rate-us and exit panels, the loading panel and the
privacy notice. Two buttons serve every screen: the forward button at the bottom right and the
back button at the top left; the menu's controller gives them their actions.

Screens are built by small functions, one per panel, so a new panel (an advert slot, a reward
offer) is one more function and one more entry in `canvas()`.
"""
import math

import driving
from hud import C, FULL, NAVY, INK, CARD, SHADE, GREEN, ORANGE, RED, BLUE, GOLD, rt, image, text, call, button, card, toggle
from jsonlib import obj, mesh, use

M = "@MenuController#MainMenuController"
PRIVACY_URL = "https://townbus.example/privacy"
RATE_URL = "https://townbus.example/rate"

CREAM = "#FFF7E6"
SKY = "#9ED8F5"
DARK = "#13233A"

MODES = [
    # name, title, icon, caption
    ("Parking", "PARKING", "icon_parking", "Park in the bay"),
    ("FreeRide", "FREE RIDE", "icon_steering", "Drive the town"),
    ("PickDrop", "PICK & DROP", "icon_person", "Carry passengers"),
    ("Random", "RANDOM", "icon_dice", "Any mode, any level"),
    ("Truck", "CARGO", "icon_bus", "Coming soon"),
    ("Arrive", "ON TIME", "icon_flag", "Coming soon"),
    ("Race", "RALLY", "icon_clock", "Coming soon"),
]

# The garage's six buses: what the card says and the four gauges (0..1), and the price.
GARAGE = [
    ("City Bus", "The town's own bus: steady, easy to park, and yours from the start.", 0.45, 0.5, 0.55, 0.6, 0),
    ("Coach", "Long-distance comfort with a strong engine and a wide turning circle.", 0.75, 0.7, 0.8, 0.5, 1500),
    ("Mini Bus", "Short and nimble: squeezes into the tightest bays of the car park.", 0.4, 0.35, 0.45, 0.85, 2500),
    ("Double Decker", "Two floors of passengers. Heavy in the corners, mighty on the straights.", 0.65, 0.9, 0.6, 0.4, 4000),
    ("School Bus", "Tough, bright and reliable: built to carry a full load every day.", 0.55, 0.8, 0.65, 0.65, 6000),
    ("Electric Bus", "Silent and quick off the line, with the best brakes in town.", 0.9, 0.6, 0.75, 0.75, 9000),
]
STATS = [("power", "POWER"), ("damage", "STRENGTH"), ("range", "RANGE"), ("grip", "GRIP")]

LEVELS = 10
MODE_SPRITES = {"sprt_Mode_Selected": "mode_on", "sprt_Mode_UnSelected": "mode_off"}
LEVEL_SPRITES = {
    "sprt_Lockedlvl": "lvl_locked",
    "sprt_Playedlvl": "lvl_played",
    "sprt_unlockedlvl": "lvl_next",
    "sprt_selectedlvlComplete": "lvl_played_on",
    "sprt_selectedlvlUnlocked": "lvl_next_on",
}


def pulse(enabled=False, name="pulse", length=0.9):
    a = {"type": "Animator", "states": [{"name": name, "clip": {"length": length, "loop": True}}]}
    if not enabled:
        a["enabled"] = False
    return a


def hand(name, anchor, pos, active=True, rot=0):
    """The pointing hand that shows a first-time player where to tap."""
    return obj(name, active=active, comps=[rt(anchor, pos, (130, 130), pivot=(0.5, 1)),
                                           image("icon_hand", "#FFFFFF", False), pulse(True, "bob", 0.8)],
               rot=[0, 0, rot] if rot else None)


def panel_text(t, pos, size, font=40, colour=INK, align="MiddleCenter", bold=False, anchor=(0.5, 0.5)):
    return obj("Text", comps=[rt(anchor, pos, size), text(t, font, colour, align, bold)])


# ---- the 3D showroom


def showroom():
    buses = []
    for b in driving.BUSES:
        look = driving.bus_look(b)
        # The look is built around the driving bus's origin, which the wheels hold 1.1 m up.
        buses.append(obj(b["name"], active=b is driving.BUSES[0], pos=[0, 1.15, 0], children=[look]))
    trees = []
    for k in range(10):
        a = 2 * math.pi * k / 10 + 0.3
        r = 25 + (k % 3) * 2.5
        trees.append(use("BigTree" if k % 2 else "Tree", f"Tree{k}", pos=[round(r * math.cos(a), 2), 0, round(r * math.sin(a), 2)]))
    lamps = [use("StreetLamp", f"Lamp{k}", pos=[round(19 * math.cos(k * math.pi / 2 + 0.78), 2), 0,
                                                 round(19 * math.sin(k * math.pi / 2 + 0.78), 2)]) for k in range(4)]
    cars = [use(t, f"Parked{t}", pos=[-21, 0.5, 4.8 - 3.2 * i], rot=[0, 90, 0], active=False)
            for i, t in enumerate(["CarRed", "CarBlue", "CarYellow", "CarWhite"])]
    benches = [use("Bench", f"Bench{k}", pos=[9.5, 0, -3 + 6 * k], rot=[0, -90, 0]) for k in range(2)]
    return obj("Showroom", comps=[{"type": "ShowroomBus", "Buses": [f"@Showroom/Turntable/Buses/{b['name']}" for b in driving.BUSES]}],
               children=[
                   obj("Square", pos=[0, -0.05, 0], scale=[70, 0.1, 70], comps=[mesh("cylinder", "#B9B2A3", shadow=False)]),
                   obj("Paving", pos=[0, 0.0, 0], scale=[30, 0.04, 30], comps=[mesh("cylinder", "#D8D1C2", shadow=False)]),
                   obj("Grass", pos=[0, -0.02, 0], scale=[120, 0.04, 120], comps=[mesh("cylinder", "#7DB46C", shadow=False)]),
                   obj("Turntable", pos=[0, 0.05, 0], children=[
                       obj("Plinth", pos=[0, 0.03, 0], scale=[16.5, 0.16, 16.5], comps=[mesh("cylinder", "#3A4150")]),
                       obj("Rim", pos=[0, 0.08, 0], scale=[15.6, 0.1, 15.6], comps=[mesh("cylinder", "#F2B807", shadow=False)]),
                       obj("Top", pos=[0, 0.1, 0], scale=[15, 0.1, 15], comps=[mesh("cylinder", "#59606E", shadow=False)]),
                       obj("Buses", children=buses),
                   ]),
                   obj("ParkedCars", comps=[{"type": "RandomObjOn", "ParkingCars": [f"@Showroom/ParkedCars/Parked{t}" for t in
                                                                                    ["CarRed", "CarBlue", "CarYellow", "CarWhite"]]}],
                       children=cars),
                   obj("Trees", children=trees),
                   obj("Lamps", children=lamps),
                   obj("Benches", children=benches),
               ])


def world():
    return [
        obj("Main Camera", tag="MainCamera", pos=[0, 4.4, -14.5], rot=[8, 0, 0],
            comps=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 400},
                   {"type": "CamRoate", "TouchRotateSpeed": 5, "cameraRotateSpeed": 5, "vehicleRoot": "@Showroom/Turntable"}]),
        obj("World", comps=[{"type": "RenderSettings", "ambientColor": "#8A96A8", "fog": True, "fogColor": "#CFE6F2",
                             "fogStart": 45, "fogEnd": 160, "skyTopColor": "#4E8FD8", "skyHorizonColor": "#CFE6F2"}]),
        obj("Sun", rot=[48, -30, 0], comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 0.8}]),
        showroom(),
    ]


def sounds():
    def src(name, clip, volume=1.0):
        return obj(name, comps=[{"type": "AudioSource", "clip": clip, "playOnAwake": False, "volume": volume}])
    return obj("Sounds", children=[src("Click", "click"), src("Select", "beep_high"), src("Buy", "collect"),
                                   src("Loading", "chime")])


CLICK_SELECT = call("@Sounds/Select", "Play", "AudioSource")
CLICK_BUY = call("@Sounds/Buy", "Play", "AudioSource")


# ---- the home screen


def cash_bar():
    # In the corner beside the ad banner: narrow enough to stay clear of it on a 4:3 screen too;
    # a long total runs on past the pill's end rather than breaking.
    return obj("CashBar", comps=[rt((1, 1), (-24, -30), (230, 100)), image("pill", "#1D3557E6")], children=[
        obj("Coin", comps=[rt((0, 0.5), (14, 0), (64, 64)), image("icon_coin", GOLD, False)]),
        obj("Amount", comps=[rt((0, 0.5), (86, 0), (136, 80)), dict(text("0", 36, "#FFFFFF", "MiddleLeft", bold=True), wrap=False)]),
    ])


def title(name, pos, size=168, anchor=(0.5, 1), width=1400):
    return obj(name, comps=[rt(anchor, pos, (width, 200), pivot=(0.5, 1)),
                            text("TOWN BUS", size, "#FFFFFF", bold=True, translate=False),
                            {"type": "GradientText", "GradientType": 0, "StartColor": "#FFE27A", "EndColor": "#F28A1E"}],
               children=[])


def home():
    side = [
        button("GarageButton", (1, 0.5), (-40, 150), (380, 130), BLUE,
               [call(f"{C}/Home", "SetActive", arg=False), call(f"{C}/BottomBar", "SetActive", arg=False),
                call(f"{C}/BackButton", "SetActive", arg=False), call(f"{C}/Garage", "SetActive", arg=True)],
               icon="icon_bus", label="GARAGE", label_size=48),
        button("RateButton", (1, 0.5), (-40, 0), (380, 130), ORANGE, [call(M, "RateUsBtn")],
               icon="icon_star", label="RATE US", label_size=48),
        button("ExitButton", (1, 0.5), (-40, -150), (380, 130), RED, [call(M, "ExitBtn")],
               icon="icon_power", label="EXIT", label_size=48),
    ]
    # The home screen never needs the notice, the mode hint or the modes button.
    shows = [call(f"{C}/Privacy", "SetActive", arg=False),
             call(f"{C}/BottomBar/ModeHint", "SetActive", arg=False), call(f"{C}/BottomBar/ModesButton", "SetActive", arg=False),
             call("@Showroom", "ShowCurrent", "ShowroomBus")]
    return obj("Home", active=False, comps=[rt(stretch=FULL), {"type": "OnShow", "calls": shows}], children=[
        # Below the banner the ad manager shows at the top of the menu.
        obj("TitleShade", comps=[rt((0.5, 1), (-170, -170), (1100, 250), pivot=(0.5, 1)), image("panel", "#13233A80", False)]),
        title("Title", (-170, -180), size=140, width=1100),
        obj("Tagline", comps=[rt((0.5, 1), (-170, -345), (900, 70), pivot=(0.5, 1)),
                              text("Park it. Pick them up. Drop them off.", 42, "#FFFFFF", bold=True)]),
    ] + side + [
        obj("SwipeHint", comps=[rt((0.5, 0), (0, 60), (700, 60), pivot=(0.5, 0)),
                                text("Swipe to look around your bus", 36, "#FFFFFF")]),
    ])


# ---- the mode screen


def across(left, right, bottom, height, y=0, inset=0):
    """A rect between two fractions of the parent's width, `inset` in from each side, `height` tall
    at `bottom` (a fraction of the parent's height) plus `y`: it keeps its share of the width on
    screens narrower than 16:9."""
    return {"type": "RectTransform", "anchorMin": [left, bottom], "anchorMax": [right, bottom],
            "pivot": [0.5, bottom], "anchoredPosition": [0, y], "sizeDelta": [-2 * inset, height]}


def mode_button(k, name, label, icon, caption):
    # Four columns of the screen's width: 420 wide at 16:9, narrower on a 4:3 screen.
    middle = [-690, -230, 230, 690][k % 4] / 1920 + 0.5
    half = 210 / 1920
    y = 150 if k < 4 else -150
    path = f"{C}/ModeScreen/ModeList/{name}"
    soon = k >= 4
    kids = [
        obj("Label", comps=[across(0, 1, 0, 70, 62, inset=10), text(label, 46, "#FFFFFF", bold=True)]),
        obj("Idle", comps=[rt(stretch=FULL), image("panel_outline", "#FFFFFF40", False)]),
        obj("Chosen", active=False, comps=[rt((1, 1), (-16, -16), (70, 70)), image("circle", GREEN, False)],
            children=[obj("Tick", comps=[rt(size=(46, 46)), image("icon_check", "#FFFFFF", False)])]),
        obj("Icon", comps=[rt((0.5, 1), (0, -36), (104, 104), pivot=(0.5, 1)), image(icon, "#FFFFFF" if not soon else "#FFFFFF99", False)]),
        obj("Caption", comps=[across(0, 1, 0, 44, 20, inset=10), text(caption, 30, "#DCE6F2")]),
    ]
    if soon:
        kids.append(obj("Soon", comps=[rt((0, 1), (-10, -14), (150, 54)), image("pill", RED, False)],
                        children=[obj("Text", comps=[rt(stretch=FULL), text("SOON", 30, "#FFFFFF", bold=True)])]))
    card_rect = across(middle - half, middle + half, 0.5, 280, y)
    card_rect["pivot"] = [0.5, 0.5]
    return obj(name, comps=[
        card_rect, image("mode_off", "#FFFFFF"),
        {"type": "Button", "transition": "ColorTint", "onClick": [CLICK_SELECT, call(M, "ModeSelection", arg=f"@{path[1:]}")]},
        {"type": "Animator", "states": [{"name": "unselected", "clip": {"length": 0.2}}, {"name": "selected", "clip": {"length": 0.25}}],
         "defaultState": "unselected"},
        {"type": "Mode_Level", "currentMode": k},
    ], children=kids)


def level_button(i):
    path = f"{C}/ModeScreen/LevelArea/Levels/Grid/Level{i}"
    x = (i % 5 - 2) * 250
    y = 110 if i < 5 else -130
    return obj(f"Level{i}", comps=[
        rt(pos=(x, y), size=(220, 210)), image("lvl_locked", "#FFFFFF"),
        {"type": "Button", "onClick": [CLICK_SELECT]},
        pulse(False),
    ], children=[
        obj("Number", comps=[rt((0.5, 1), (0, -22), (200, 100), pivot=(0.5, 1)), text("", 84, "#FFFFFF", bold=True),
                             {"type": "Mode_Level", "ActiveForLevel": True, "LevelNo": i, "txt_lvlno": f"@{path[1:]}/Number#Text"}]),
        # The best time: the label itself sits on child 1, over its own backing.
        obj("Time", comps=[rt((0.5, 0), (0, 22), (190, 50), pivot=(0.5, 0)), image("pill", "#00000040", False),
                           text("00:00:00", 32, "#FFFFFF", bold=True)]),
        obj("Frame", active=False, comps=[rt((0.5, 0.5), (0, 0), (250, 240)), image("panel_outline", GOLD, False)]),
    ])


def level_area():
    grid = obj("Grid", comps=[rt(pos=(0, -10), size=(1250, 460))], children=[level_button(i) for i in range(LEVELS)])
    levels = obj("Levels", active=False, comps=[rt(stretch=FULL)], children=[
        obj("Title", comps=[rt((0.5, 1), (0, -170), (1200, 90), pivot=(0.5, 1)), text("CHOOSE A LEVEL", 70, "#FFFFFF", bold=True)]),
        obj("Card", comps=[rt(pos=(0, 0), size=(1380, 560)), image("panel", "#13233AC8", False)]),
        grid,
        # Between the card and the bottom bar's buttons, which on a 4:3 screen come close to the middle.
        obj("Legend", comps=[rt((0.5, 0), (0, 205), (1100, 50), pivot=(0.5, 0)),
                             text("Best times under each level. Finish a level to open the next.", 30, "#DCE6F2")]),
        hand("LevelHand", (0.5, 0.5), (-450, 45), active=False),
    ])

    def info(name, head, body, icon, colour):
        return obj(name, active=False, comps=[rt(stretch=FULL)], children=[
            obj("Card", comps=[rt(pos=(0, -20), size=(1100, 560)), image("panel", CARD)], children=[
                obj("Badge", comps=[rt((0.5, 1), (0, -50), (170, 170), pivot=(0.5, 1)), image("circle", colour, False)],
                    children=[obj("Icon", comps=[rt(size=(110, 110)), image(icon, "#FFFFFF", False)])]),
                obj("Title", comps=[rt((0.5, 1), (0, -240), (1000, 100), pivot=(0.5, 1)), text(head, 72, NAVY, bold=True)]),
                obj("Body", comps=[rt((0.5, 1), (0, -350), (900, 150), pivot=(0.5, 1)), text(body, 40, INK)]),
            ]),
        ])
    return obj("LevelArea", active=False, comps=[rt(stretch=FULL)], children=[
        levels,
        info("FreeMode", "FREE RIDE", "No checkpoints, no clock: the whole town is yours. Press PLAY to drive.",
             "icon_steering", GREEN),
        info("RandomMode", "RANDOM RUN", "A level of parking, free ride or pick and drop, picked for you. Press PLAY to find out!",
             "icon_dice", ORANGE),
        info("ComingSoon", "COMING SOON", "This mode is on its way. Try parking or pick and drop meanwhile.", "icon_clock", BLUE),
    ])


def mode_screen():
    modes = [mode_button(k, *m) for k, m in enumerate(MODES)]
    mode_list = obj("ModeList", comps=[rt(stretch=FULL)], children=[
        obj("Title", comps=[rt((0.5, 1), (0, -162), (1200, 90), pivot=(0.5, 1)), text("CHOOSE A MODE", 70, "#FFFFFF", bold=True)]),
    ] + modes + [hand("Hand", (0.5, 0.5), (-530, 70))])
    # Its picture carries its own colour: the menu tints it white, or dims it while a mode is open.
    # A badge beside the back button, small enough to leave the ad banner its strip on a 4:3 screen.
    header = obj("Header", comps=[rt((0, 1), (184, -52), (84, 84), pivot=(0, 1)), image("header_bar", "#FFFFFF")], children=[
        obj("Icon", comps=[rt(size=(60, 60)), image("icon_bus", "#FFFFFF", False)]),
    ])
    shows = [call(M, "BackMode_fun")]
    return obj("ModeScreen", active=False, comps=[rt(stretch=FULL), image("white", "#13233A99", False), {"type": "OnShow", "calls": shows}],
               children=[mode_list, header, level_area()])


# ---- the shared buttons


def back_button():
    return obj("BackButton", comps=[rt((0, 1), (40, -40), (130, 130)), image("circle", NAVY),
                                    {"type": "Button", "onClick": [call("@Sounds/Click", "Play", "AudioSource")]}],
               children=[obj("Ring", comps=[rt(size=(130, 130)), image("ring", "#FFFFFF50", False)]),
                         obj("Icon", comps=[rt(size=(80, 80)), image("icon_settings", "#FFFFFF", False)])])


def bottom_bar():
    nxt = obj("NextButton", comps=[rt((1, 0), (-40, 40), (460, 160)), image("button", GREEN),
                                    {"type": "Button", "onClick": [call("@Sounds/Click", "Play", "AudioSource")]}],
              children=[obj("Icon", comps=[rt((0, 0.5), (50, 0), (90, 90)), image("icon_play", "#FFFFFF", False)]),
                        obj("Label", comps=[rt(pos=(50, 0), size=(260, 150)), text("PLAY", 80, "#FFFFFF", bold=True)])])
    hint = obj("ModeHint", active=False, comps=[rt((0.5, 0), (0, 60), (900, 70), pivot=(0.5, 0))],
               children=[obj("Text", comps=[rt(stretch=FULL), text("Tap a mode to see its levels", 40, "#FFFFFF", bold=True)])])
    modes = button("ModesButton", (0, 0), (40, 40), (340, 120), NAVY, [call(M, "BackMode_fun")],
                   icon="icon_menu", label="MODES", label_size=46, active=False)
    # A strip along the bottom that breathes from its right end, where the forward button sits.
    strip = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [0, 240]}
    anim = {"type": "Animator", "enabled": False,
            "states": [{"name": "pulse", "lookAmount": 0.25, "clip": {"length": 1.0, "loop": True}}]}
    return obj("BottomBar", comps=[strip, anim], children=[nxt, hint, modes])


# ---- the garage


def gauge(k, field, label):
    y = -275 - k * 68
    return obj(f"{label.title()}Row", comps=[rt((0, 1), (40, y), (600, 60), pivot=(0, 1))], children=[
        obj("Label", comps=[rt((0, 0.5), (0, 0), (210, 60)), text(label, 32, INK, "MiddleLeft", bold=True)]),
        obj("Track", comps=[rt((0, 0.5), (220, 0), (370, 30)), image("rounded_small", "#D5DCE6", False)], children=[
            obj("Fill", comps=[rt(stretch=FULL), image("rounded_small", [GREEN, RED, BLUE, ORANGE][k], False,
                                                           fillMethod="Horizontal", fillAmount=0.5)])]),
    ])


def garage():
    g = f"{C}/Garage"
    sel = f"{g}#BusSelection"
    card_kids = [
        obj("Description", comps=[rt((0, 1), (40, -32), (600, 230), pivot=(0, 1)), text("", 34, INK, "UpperLeft")]),
    ] + [gauge(k, f, lab) for k, (f, lab) in enumerate(STATS)]
    card_kids += [
        obj("PriceBg", comps=[rt((0, 0), (40, 40), (290, 110)), image("pill", "#1D3557")], children=[
            obj("Coin", comps=[rt((0, 0.5), (18, 0), (70, 70)), image("icon_coin", GOLD, False)]),
            obj("Price", comps=[rt((0, 0.5), (100, 0), (180, 80)), text("0", 50, "#FFFFFF", "MiddleLeft", bold=True)])]),
        button("BuyButton", (1, 0), (-40, 40), (300, 110), ORANGE, [CLICK_BUY, call(sel, "PurchaseGun")],
               icon="icon_coin", label="BUY", label_size=50),
        obj("SelectBadge", comps=[rt((0, 0), (40, 40), (290, 110)), image("pill", GREEN)], children=[
            obj("Tick", comps=[rt((0, 0.5), (22, 0), (64, 64)), image("icon_check", "#FFFFFF", False)]),
            obj("Equip", comps=[rt((0, 0.5), (96, 0), (190, 80)), text("Equiped", 44, "#FFFFFF", "MiddleLeft", bold=True)])]),
    ]
    arrow_anim = {"type": "Animator", "states": [{"name": "idle"}, {"name": "clicked", "look": "pulse", "clip": {"length": 0.3}, "next": "idle"}]}
    left = obj("PrevArrow", comps=[rt((0, 0.5), (60, 40), (150, 150)), image("circle", "#1D3557D0"),
                                   {"type": "Button", "onClick": [call("@Sounds/Click", "Play", "AudioSource"), call(sel, "_previousGun"),
                                                                  call(M, "PreviousCar", arg=f"@{g[1:]}/PrevArrow")]}, arrow_anim],
               children=[obj("Icon", comps=[rt(size=(90, 90)), image("icon_arrow_left", "#FFFFFF", False)])])
    right = obj("NextArrow", comps=[rt((0.5, 0.5), (140, 40), (150, 150)), image("circle", "#1D3557D0"),
                                    {"type": "Button", "onClick": [call("@Sounds/Click", "Play", "AudioSource"), call(sel, "_nextGun"),
                                                                   call(M, "NextCar", arg=f"@{g[1:]}/NextArrow")]}, arrow_anim],
                children=[obj("Icon", comps=[rt(size=(90, 90)), image("icon_arrow_right", "#FFFFFF", False)])])
    close = [call(g, "SetActive", arg=False), call(f"{C}/Home", "SetActive", arg=True),
             call(f"{C}/BottomBar", "SetActive", arg=True), call(f"{C}/BackButton", "SetActive", arg=True)]
    play = [call(g, "SetActive", arg=False), call(f"{C}/BottomBar", "SetActive", arg=True),
            call(f"{C}/BackButton", "SetActive", arg=True), call(M, "PlayBtn")]
    comp = {
        "type": "BusSelection",
        "_guns": [f"@Showroom/Turntable/Buses/{b['name']}" for b in driving.BUSES],
        "_description": [f"{n.upper()}\n\n{d}" for (n, d, *_r) in GARAGE],
        "power": f"{g}/Card/PowerRow/Track/Fill#Image", "damage": f"{g}/Card/StrengthRow/Track/Fill#Image",
        "range": f"{g}/Card/RangeRow/Track/Fill#Image", "grip": f"{g}/Card/GripRow/Track/Fill#Image",
        "powerVal": [r[2] for r in GARAGE], "damageVal": [r[3] for r in GARAGE],
        "rangeVal": [r[4] for r in GARAGE], "gripVal": [r[5] for r in GARAGE],
        "islocked": [False] * 6, "Gunprice": [r[6] for r in GARAGE],
        "_price": f"{g}/Card/PriceBg/Price#Text", "_Descriptiontxt": f"{g}/Card/Description#Text",
        "_buyGun": f"{g}/Card/BuyButton", "_selectGun": f"{g}/Card/SelectBadge", "priceBg": f"{g}/Card/PriceBg",
        "_txtequip": f"{g}/Card/SelectBadge/Equip#Text", "PlayButton": f"{g}/PlayButton",
    }
    return obj("Garage", active=False, comps=[rt(stretch=FULL), comp], children=[
        # Under the close button: the top of the screen belongs to the ad banner.
        obj("Title", comps=[rt((0, 1), (40, -190), (420, 110), pivot=(0, 1)), text("GARAGE", 84, "#FFFFFF", "MiddleLeft", bold=True),
                            {"type": "GradientText", "StartColor": "#FFE27A", "EndColor": "#F28A1E"}]),
        button("CloseButton", (0, 1), (40, -40), (130, 130), NAVY, close, icon="icon_home", sprite="circle"),
        left, right,
        obj("Card", comps=[rt((1, 0.5), (-40, 10), (680, 700)), image("panel", CARD)], children=card_kids),
        button("PlayButton", (1, 0), (-40, 40), (460, 150), GREEN, play, icon="icon_play", label="PLAY", label_size=76),
    ])


# ---- panels over the home screen


def language_row(y):
    """The language: the one in use by its own name, and arrows that step through the choices; the
    whole game switches at once."""
    row = f"{C}/Settings/Card/LanguageRow"
    step = lambda name, x, icon, op: button(name, (0.5, 0.5), (x, 0), (96, 96), "#D5DCE6",
                                           [call(row, op, "LanguageSetting")], icon=icon, icon_size=56)
    return obj("LanguageRow", comps=[rt(pos=(0, y), size=(900, 110)),
                                     {"type": "LanguageSetting", "label": f"{row}/Choice/Label#Text"}], children=[
        obj("Label", comps=[rt((0, 0.5), (40, 0), (300, 100)), text("Language", 50, NAVY, "MiddleLeft", bold=True)]),
        step("Previous", 20, "icon_arrow_left", "Previous"),
        obj("Choice", comps=[rt(pos=(225, 0), size=(290, 96)), image("button", "#FFFFFF")], children=[
            obj("Label", comps=[rt(size=(260, 80)), text("", 40, NAVY, bold=True)])]),
        step("Next", 430, "icon_arrow_right", "Next"),
    ])


def settings():
    rows = [("Music", "SoundOnButton", "SoundOffButton", "SoundOn", "SoundOff"),
            ("Effects", "SfxOnButton", "SfxOffButton", "SfxOn", "SfxOff")]
    kids = []
    for k, (label, on_name, off_name, on_op, off_op) in enumerate(rows):
        kids.append(obj(f"{label}Row", comps=[rt(pos=(0, 135 - k * 125), size=(900, 110))], children=[
            obj("Label", comps=[rt((0, 0.5), (40, 0), (300, 100)), text(label, 50, NAVY, "MiddleLeft", bold=True)]),
            toggle(on_name, (120, 0), "ON", [call(M, on_op)], marked=True),
            toggle(off_name, (360, 0), "OFF", [call(M, off_op)]),
        ]))
    kids.append(language_row(135 - 2 * 125))
    kids.append(button("PrivacyLink", (0.5, 0), (-220, 50), (380, 110), BLUE, [call(M, "Open_URL", arg=PRIVACY_URL)],
                       icon="icon_lock", label="PRIVACY", label_size=40))
    kids.append(button("Done", (0.5, 0), (220, 50), (380, 110), GREEN, [call(M, "Setting_Off")], icon="icon_check", label="DONE"))
    return card("Settings", (1100, 700), "SETTINGS", children=kids)


def rate_us():
    stars = [obj(f"Star{k}", comps=[rt((0.5, 1), ((k - 2) * 150, -180), (130, 130), pivot=(0.5, 1)), image("icon_star", GOLD, False)])
             for k in range(5)]
    p = f"{C}/RateUs"
    return card("RateUs", (1100, 680), "ENJOYING TOWN BUS?", children=stars + [
        obj("Body", comps=[rt((0.5, 1), (0, -340), (900, 100), pivot=(0.5, 1)), text("Tell other drivers what you think of it.", 42, INK)]),
        button("RateNow", (0.5, 0), (-220, 50), (380, 120), ORANGE, [call(M, "Open_URL", arg=RATE_URL), call(p, "SetActive", arg=False)],
               icon="icon_star", label="RATE"),
        button("Later", (0.5, 0), (220, 50), (380, 120), "#8A94A6", [call(p, "SetActive", arg=False)], label="LATER"),
    ])


def exit_panel():
    return card("ExitGame", (1000, 560), "LEAVE TOWN BUS?", children=[
        obj("Body", comps=[rt((0.5, 1), (0, -170), (860, 100), pivot=(0.5, 1)), text("Your progress and cash are saved.", 42, INK)]),
        button("Yes", (0.5, 0), (-210, 60), (360, 130), RED, [call(M, "Exit_YesBtn")], icon="icon_power", label="YES"),
        button("No", (0.5, 0), (210, 60), (360, 130), GREEN, [call(M, "Exit_NoBtn")], label="NO"),
    ])


def loading_panel():
    lp = f"{C}/LoadingPanel"
    return obj("LoadingPanel", active=False, comps=[
        rt(stretch=FULL), image("white", DARK),
        {"type": "LoadingGame", "sceneName": "1"},
    ], children=[
        obj("Bus", comps=[rt(pos=(0, 170), size=(240, 240)), image("icon_bus", ORANGE, False, preserveAspect=True)]),
        obj("Spinner", comps=[rt(pos=(0, 170), size=(360, 360)), image("spinner", "#FFFFFF", False), {"type": "RotateBar"}]),
        obj("Label", comps=[rt(pos=(0, -70), size=(1200, 110)), text("LOADING", 84, "#FFFFFF", bold=True),
                            {"type": "GradientText", "StartColor": "#FFFFFF", "EndColor": "#F2B807"}]),
        obj("Progress", comps=[rt(pos=(0, -190), size=(900, 40)), image("pill", "#33465C"),
                               {"type": "Slider", "minValue": 0, "maxValue": 2, "value": 0, "interactable": False,
                                "fillRect": f"{lp}/Progress/Fill#RectTransform"},
                               {"type": "ScreenLoading", "LoadingSlider": f"{lp}/Progress#Slider"}],
            children=[obj("Fill", comps=[rt(stretch=((0, 0), (0, 1))), image("pill", ORANGE, False)])]),
        obj("Tip", comps=[rt((0.5, 0), (0, 90), (1400, 60), pivot=(0.5, 0)),
                          text("Tip: reverse into a bay with the gear button, then hold still until the gauge fills.", 36, "#DCE6F2")]),
    ])


def privacy():
    body = ("Town Bus keeps your progress on this device and counts how the game is played "
            "(levels started and finished, no names or contacts) to make it better. "
            "Adverts may use a device identifier.")
    return card("Privacy", (1300, 760), "YOUR PRIVACY", title_width=680, active=True, comps=[{"type": "policypannel"}], children=[
        obj("Badge", comps=[rt((0.5, 1), (-400, -40), (110, 110), pivot=(0.5, 1)), image("circle", BLUE, False)],
            children=[obj("Icon", comps=[rt(size=(66, 66)), image("icon_lock", "#FFFFFF", False)])]),
        obj("Body", comps=[rt((0.5, 1), (0, -180), (1120, 300), pivot=(0.5, 1)), text(body, 40, INK)]),
        button("PolicyLink", (0.5, 0), (-260, 60), (460, 130), BLUE,
               [call(f"{C}/Privacy", "openlink", "policypannel", arg=PRIVACY_URL)], icon="icon_lock", label="READ POLICY",
               label_size=40),
        button("Accept", (0.5, 0), (260, 60), (460, 130), GREEN, [call(M, "Accept")], icon="icon_check", label="ACCEPT"),
    ])


def canvas():
    return obj("Canvas", comps=[{"type": "Canvas"}, rt(stretch=FULL)], children=[
        home(),
        mode_screen(),
        back_button(),
        bottom_bar(),
        garage(),
        cash_bar(),  # over the home screen, the mode screen and the garage alike
        settings(),
        rate_us(),
        exit_panel(),
        loading_panel(),
        privacy(),
    ])


def controller():
    ms = f"{C}/ModeScreen"
    la = f"{ms}/LevelArea"
    c = {
        "type": "MainMenuController",
        "panel_MainMenu": f"{C}/Home", "panel_Setting": f"{C}/Settings", "panel_exitGame": f"{C}/ExitGame",
        "panel_LevelSelection": f"{la}/Levels", "panel_RateUs": f"{C}/RateUs", "panel_Level_Mode": ms,
        "panel_Gdpr": f"{C}/Privacy", "sprt_setting": "icon_settings", "sprt_home": "icon_home",
        "Txt_Cashbar": f"{C}/CashBar/Amount#Text",
        "BTN_Next": f"{C}/BottomBar/NextButton#Button", "BTN_backHome": f"{C}/BackButton#Button",
        "LoadingScreen": f"{C}/Home/SwipeHint", "cam": "@Main Camera#CamRoate", "BottomBar": f"{C}/BottomBar",
        "SoundOnButton": f"{C}/Settings/Card/MusicRow/SoundOnButton", "SoundOffButton": f"{C}/Settings/Card/MusicRow/SoundOffButton",
        "SfxOnButton": f"{C}/Settings/Card/EffectsRow/SfxOnButton", "SfxOffButton": f"{C}/Settings/Card/EffectsRow/SfxOffButton",
        "Audio_Clip": ["@Sounds/Click", "@Sounds/Select", "@Sounds/Buy"], "LoadingSound": "@Sounds/Loading",
        "panel_CommingSoon": f"{la}/ComingSoon", "panel_FreeMode": f"{la}/FreeMode", "panel_randomLevel": f"{la}/RandomMode",
        "ModeImg": f"{ms}/Header#Image",
        "AllLevels": [f"{la}/Levels/Grid/Level{i}" for i in range(LEVELS)],
        "Hand": f"{ms}/ModeList/Hand", "LevelHand": f"{la}/Levels/LevelHand",
        "modeBtns": [f"{ms}/ModeList/{m[0]}#Button" for m in MODES],
        "loadinggame": f"{C}/LoadingPanel", "Textcolor": NAVY,
    }
    c.update(MODE_SPRITES)
    c.update(LEVEL_SPRITES)
    return obj("MenuController", comps=[c])


def level_times():
    la = f"{C}/ModeScreen/LevelArea/Levels/Grid"
    return obj("LevelTimes", comps=[{"type": "TimeDisplay",
                                     "AllLevels": [f"{la}/Level{i}/Time#Text" for i in range(LEVELS)],
                                     "AllButtons": [f"{la}/Level{i}" for i in range(LEVELS)]}])


def ads_starter():
    """Makes the ad manager from its template when none is alive yet, and starts it."""
    return obj("Ads", comps=[{"type": "InitializeAds"}])


def build_menu():
    return {"comment": "The menu: the showroom with the bus the player drives, the home screen, the mode screen with the level "
                       "lists, the garage, the settings, rate-us and exit panels, the loading panel and the privacy notice. "
                       "Written by tools/scenegen/menu.py.",
            "objects": [ads_starter()] + world() + [sounds(), controller(), level_times(), canvas()]}


# ---- the first scene


def build_splash():
    splash_ui = obj("Canvas", comps=[{"type": "Canvas"}, rt(stretch=FULL)], children=[
        obj("Backdrop", comps=[rt(stretch=FULL), image("white", "#F2A93B")]),
        obj("Road", comps=[rt(stretch=((0, 0), (1, 0.22))), image("white", "#4A4F57")]),
        obj("Lane", comps=[rt(stretch=((0, 0.1), (1, 0.12))), image("white", "#F2D64B")]),
        obj("Badge", comps=[rt(pos=(0, 250), size=(330, 330)), image("circle", "#FFFFFF")],
            children=[obj("Bus", comps=[rt(size=(240, 240)), image("icon_bus", "#3B2A10", False, preserveAspect=True)])]),
        obj("Title", comps=[rt(pos=(0, 0), size=(1400, 220)), text("TOWN BUS", 190, "#FFFFFF", bold=True, translate=False),
                            {"type": "GradientText", "StartColor": "#FFFFFF", "EndColor": "#FFE0A8"}]),
        obj("Subtitle", comps=[rt(pos=(0, -150), size=(1400, 90)), text("Park it. Pick them up. Drop them off.", 56, "#3B2A10", bold=True)]),
        obj("Progress", comps=[rt(pos=(0, -300), size=(900, 40)), image("pill", "#00000040"),
                               {"type": "Slider", "minValue": 0, "maxValue": 2, "value": 0, "interactable": False,
                                "fillRect": "@Canvas/Progress/Fill#RectTransform"},
                               {"type": "ScreenLoading", "LoadingSlider": "@Canvas/Progress#Slider"}],
            children=[obj("Fill", comps=[rt(stretch=((0, 0), (0, 1))), image("pill", "#FFFFFF", False)])]),
        obj("Loading", comps=[rt(pos=(0, -370), size=(900, 60)), text("Loading...", 40, "#3B2A10")]),
    ])
    loading = obj("LoadingScreen", comps=[{"type": "Canvas", "sortingOrder": 100}, rt(stretch=FULL),
                                           {"type": "LoadingScreen", "loadPercent": "@LoadingScreen/Panel/Percent#Text",
                                            "_LoadingPanel": "@LoadingScreen/Panel"}], children=[
        obj("Panel", active=False, comps=[rt(stretch=FULL), image("white", "#1E2A38")], children=[
            obj("Bus", comps=[rt(pos=(0, 120), size=(260, 260)), image("icon_bus", "#F2A93B", False, preserveAspect=True)]),
            obj("Title", comps=[rt(pos=(0, -70), size=(1200, 110)), text("Loading", 84, "#FFFFFF", bold=True)]),
            obj("Percent", comps=[rt(pos=(0, -170), size=(600, 80)), text("0%", 56, "#F2A93B")]),
        ])])
    audio = obj("AudioManager", comps=[{
        "type": "_AudioManagerF", "Music_MainMenu": ["music_menu"], "Music_GamePlay": ["music_drive"],
        "Music_Loading": "music_result", "Music_selection": "music_menu", "Music_BtnClick": "click", "starSound": "chime",
        "AudSrc_BGmusic": "@AudioManager/BGMusic#AudioSource", "AudSrc_BTNClick": "@AudioManager/ButtonClick#AudioSource",
        "AudSrc_Extrasound": "@AudioManager/ExtraSound#AudioSource"}], children=[
        obj("BGMusic", comps=[{"type": "AudioSource", "loop": True, "playOnAwake": False, "volume": 1.0}]),
        obj("ButtonClick", comps=[{"type": "AudioSource", "playOnAwake": False, "volume": 1.0}]),
        obj("ExtraSound", comps=[{"type": "AudioSource", "playOnAwake": False, "volume": 1.0}]),
    ])
    return {"comment": "The first scene: the game's logo and a loading bar for 2 s, then the menu. It also creates what lives "
                       "for the whole game: the audio manager and the loading screen. Written by tools/scenegen/menu.py.",
            "objects": [ads_starter(), obj("RemoteAnalytics", comps=[{"type": "RemoteAnalyticsHandler"}]),
                        obj("Main Camera", comps=[{"type": "Camera"}]), obj("Splash", comps=[{"type": "SplashScreen"}]),
                        audio, loading, splash_ui]}
