#!/usr/bin/env python3
"""Writes parking_level0.tbs to parking_level9.tbs beside this file, one run per parking level.

Each script stores the level as the newest unlocked one, lets the autopilot drive it from the
mission panel to the complete panel and checks the reward, the cash, the unlock and the level-time
record; then it restarts the same level, which now lies below the frontier, and checks that the
replay pays again but unlocks and records nothing. The cross checks between two live values (the
time text against the clock, one start event per start) are made by tests/app/AutopilotParkingTest.

Edit this generator, not the scripts: python3 tests/scenarios/make_parking_levels.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = range(10)
START_CASH = 1000
REWARD = 100

TEMPLATE = """\
# Parking level {n}, driven by the autopilot from the mission panel to the reward, then replayed.
# Written by make_parking_levels.py; edit the generator, not this file.
prefs MODE_Current int 0
prefs LVL_Current int {n}
prefs LVL_Unlocked0 int {n}
prefs CASH_TOTAL int {cash0}
scene 1
expect scene 1
expect event "Parking Mode{n}"
expect text InstructionPannel.MissionNoText == "Mission No {mission}"
autopilot on
# A tap on the mission panel starts the lights; the bus is handed over when they turn green.
tap Canvas/MissionPanel/Card/TapButton
{start}
# In the bay the clock stops and the hold runs on the gauge until the game takes over.
until field BusTrigger._Complete == true within 420
until field ParkingUI.ParkedImg#Image.fillAmount > 0 within 10
until active ParkingUI.GameCompletePanel within 60
{complete}
# Newest level: the frontier moves on by one and the level's time is recorded; the reward is
# paid once.
expect pref LVL_Unlocked0 == {next}
expect log "Unlocked Level :{next}"
expect pref TimeLevel == {n}
expect pref Level{n}Time != ""
expect pref _Parking_ == "Yes"
expect pref CASH_TOTAL == {cash1}
{rate}# Replay: the same level is now below the frontier. Clear its record to see that none is written.
prefs-delete TimeLevel
prefs-delete Level{n}Time
prefs-delete _Parking_
tap Canvas/GameCompletePanel/Card/Restart
until field BusTrigger._Complete == false within 30
expect field LevelManager.levelNo == {n}
# Untouched, the mission panel goes by itself after 4 s.
{start}
until active ParkingUI.GameCompletePanel within 480
{complete}
expect log "Already Unlocked:{next} Current LVL:{n}"
expect pref LVL_Unlocked0 == {next}
expect pref-absent TimeLevel
expect pref-absent Level{n}Time
expect pref _Parking_ == "Yes"
expect pref CASH_TOTAL == {cash2}
"""

START = """\
until field CarController.canControl == true within 20"""

# After levels 3 and 9 the rate dialog opens once the stars are in; "Later" closes it.
RATE = """\
until active Canvas/GameCompletePanel/Card/RateUs within 3
tap Canvas/GameCompletePanel/Card/RateUs/Later
expect inactive Canvas/GameCompletePanel/Card/RateUs
"""

# What the complete panel shows: three stars and the reward counting up to 100.
COMPLETE = """\
expect inactive ParkingUI.panel_Status
until text GamePanelS.TXT_Total == "8" within 3
until text GamePanelS.TXT_Total == "{reward}" within 3
until field GamePanelS.IMG_Star[2]#Image.sprite == "{star}" within 3
expect field GamePanelS.IMG_Star[0]#Image.sprite == "{star}"
expect field GamePanelS.IMG_Star[1]#Image.sprite == "{star}\""""


def script(n, star):
    return TEMPLATE.format(
        n=n, mission=n + 1, next=n + 1, cash0=START_CASH, cash1=START_CASH + REWARD,
        cash2=START_CASH + 2 * REWARD, start=START, rate=RATE if n in (3, 9) else "",
        complete=COMPLETE.format(reward=REWARD, star=star))


def main():
    star = "icon_star"  # the complete panel's _FillStar
    for n in LEVELS:
        with open(os.path.join(HERE, f"parking_level{n}.tbs"), "w") as f:
            f.write(script(n, star))


if __name__ == "__main__":
    main()
