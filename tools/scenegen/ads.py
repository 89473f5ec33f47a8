"""The ad manager's object template: the ad manager with its unit ids and device list, its loading
overlays, and the house ads that stand in for ads (our own sister games, marked as ads)."""
from jsonlib import obj
from hud import rt, image, text, FULL

A = "@AdsController/AdCanvas"
NAVY = "#1D3557"
GOLD = "#FFC53A"

def badge(pos_anchor, pos):
    # Every house ad says what it is, with room for the longer words other languages use.
    return obj("AdBadge", comps=[rt(pos_anchor, pos, (140, 50), pivot=pos_anchor), image("rounded_small", GOLD, False)],
               children=[obj("Label", comps=[rt(stretch=FULL), text("AD", 30, NAVY, bold=True)])])

def overlay(name, words):
    return obj(name, active=False, comps=[rt(stretch=FULL), image("white", "#0E1724E6")], children=[
        obj("Label", comps=[rt((0.5, 0.5), (0, -40), (1400, 120)), text(words, 60, "#FFFFFF", bold=True)]),
        obj("Spinner", comps=[rt((0.5, 0.5), (0, 110), (120, 120)), image("ring", GOLD, False)]),
    ])

house_banner = obj("HouseBanner", active=False, comps=[
    rt((0.5, 1), (0, 0), (1100, 170), pivot=(0.5, 1)), image("panel", "#FFFFFF"),
    {"type": "Button", "onClick": [{"target": f"{A}/HouseBanner", "type": "BannerCp", "op": "GameOpenLink"}]},
    {"type": "BannerCp",
     "banner": [
        {"gamelink": "example.sistergames.tractorvalley", "gamebg": "promo_hills",
         "Image1": "promo_tractor", "Image2": "promo_plough", "Image3": "promo_tractor"},
        {"gamelink": "example.sistergames.harbourferry", "gamebg": "promo_waves",
         "Image1": "promo_ferry", "Image2": "promo_ferry", "Image3": "promo_taxi"},
        {"gamelink": "example.sistergames.snowploughtown", "gamebg": "promo_snow",
         "Image1": "promo_plough", "Image2": "promo_taxi", "Image3": "promo_plough"}],
     "cptitle": f"{A}/HouseBanner/Title#Image",
     "Image1": f"{A}/HouseBanner/Pic1#Image", "Image2": f"{A}/HouseBanner/Pic2#Image",
     "Image3": f"{A}/HouseBanner/Pic3#Image"}],
    children=[
        obj("Title", comps=[rt((0, 0.5), (20, 0), (300, 140), pivot=(0, 0.5)), image("promo_hills", "#3FA34D", False)]),
        obj("Pic1", comps=[rt((0, 0.5), (360, 0), (180, 135), pivot=(0, 0.5)), image("promo_tractor", "#D64534", False)]),
        obj("Pic2", comps=[rt((0, 0.5), (560, 0), (180, 135), pivot=(0, 0.5)), image("promo_plough", "#3D8BDB", False)]),
        obj("Pic3", comps=[rt((0, 0.5), (760, 0), (180, 135), pivot=(0, 0.5)), image("promo_taxi", "#F29E38", False)]),
        obj("More", comps=[rt((1, 0.5), (-20, -20), (130, 80), pivot=(1, 0.5)), text("PLAY", 40, "#27AE60", bold=True)]),
        badge((1, 1), (-10, -10)),
    ])

# In the corner the native banner takes (bottom left), so panels that make room for one make room
# for the other.
house_native = obj("HouseNative", active=False, comps=[
    rt((0, 0), (20, 20), (560, 470), pivot=(0, 0)), image("panel", "#FFFFFF"),
    {"type": "Button", "onClick": [{"target": f"{A}/HouseNative", "type": "NativeCp", "op": "GameOpenLink"}]},
    {"type": "NativeCp",
     "native": [{"gamelink": "example.sistergames.harbourferry", "ads_sprite": "promo_ferry"},
                {"gamelink": "example.sistergames.tractorvalley", "ads_sprite": "promo_tractor"},
                {"gamelink": "example.sistergames.taxirush", "ads_sprite": "promo_taxi"}],
     "ads": f"{A}/HouseNative/Picture#Image"}],
    children=[
        obj("Caption", comps=[rt((0.5, 1), (80, -20), (380, 70), pivot=(0.5, 1)), text("MORE GAMES FROM US", 34, NAVY, bold=True)]),
        obj("Picture", comps=[rt((0.5, 0.5), (0, -10), (440, 300)), image("promo_ferry", "#3D8BDB", False)]),
        obj("Play", comps=[rt((0.5, 0), (0, 20), (300, 70), pivot=(0.5, 0)), image("pill", "#27AE60", False)],
            children=[obj("Label", comps=[rt(stretch=FULL), text("PLAY FREE", 36, "#FFFFFF", bold=True)])]),
        badge((0, 1), (10, -10)),
    ])


def templates():
    return {"AdsController": build()}


def build():
    return obj("AdsController", comps=[{
    "type": "AdsController",
    "TestAD": False,
    "BannerID": "pbl-pub-4417308265190533/2204461735",
    "NativeBannerID": "pbl-pub-4417308265190533/2204461736",
    "Interstitial1ID": "pbl-pub-4417308265190533/8807315211",
    "Interstitial2ID": "pbl-pub-4417308265190533/8807315212",
    "RewardedVideoID": "pbl-pub-4417308265190533/5530926487",
    "_BannerPostions": 0,
    "_NativeBannerPostions": 4,
    "_CPBannerAd": f"{A}/HouseBanner",
    "_CPNativeAd": f"{A}/HouseNative",
    "_LoadingScreen": f"{A}/LoadingOverlay",
    "_RewardedLoading": f"{A}/RewardedLoading",
    "SecondaryRewardedHandler": True,
    "ExculdeDevicesList": ["Lumen X2", "Nova Lite 5", "Pico Tab 7"],
    "tex": "#0E1724EB",
    "heightPadding": 15,
    "widthPadding": 30}],
    children=[obj("AdCanvas", comps=[{"type": "Canvas", "sortingOrder": 100}, rt(stretch=FULL)], children=[
        house_banner, house_native,
        overlay("LoadingOverlay", "Advertisment Loading ......"),
        overlay("RewardedLoading", "Rewarded video loading..."),
    ])])
