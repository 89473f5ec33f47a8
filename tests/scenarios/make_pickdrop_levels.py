#!/usr/bin/env python3
"""Writes pickdrop_level0.tbs to pickdrop_level9.tbs beside this file, one run per pick-and-drop
level.

Each script stores the level as the newest unlocked one and lets the autopilot play it: it drives
to the stop, opens the doors once the bus stands, waits for the boarders, closes the doors,
drives the checkpoints to the drop point and opens the doors there; the level completes by itself
once the fourth passenger is off. The script checks the boarding count, the reward, the cash, the
unlock and the level-time records, then restarts the completed level and checks that the replay
is of the same level. What a script cannot compare (which figures started, the order the seated
figures go, the exits 2 s apart, the drop positions, one analytics event) is watched by
tests/app/AutopilotPickDropTest.

Edit this generator, not the scripts: python3 tests/scenarios/make_pickdrop_levels.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
START_CASH = 1000
REWARD = 100

TEMPLATE = """\
# Pick-and-drop level {n}, played by the autopilot from the mission panel to the reward, then
# restarted. Written by make_pickdrop_levels.py; edit the generator, not this file.
prefs MODE_Current int 2
prefs LVL_Current int {n}
prefs LVL_Unlocked2 int {n}
prefs CASH_TOTAL int {cash0}
scene 1
expect scene 1
expect event "Pick&Drop Mode{n}"
expect text InstructionPannel.ModeNameText == "PICK & DROP MODE"
expect text InstructionPannel.MissionNoText == "Mission No {mission}"
autopilot on
until enabled Canvas/MissionPanel/Card/TapButton#Button within 1
tap Canvas/MissionPanel/Card/TapButton
until field CarController.canControl == true within 20
# At the stop: the doors open, N + 1 (5 to 7) board, the close-doors button comes up.
until active ParkingUI.OpenDoorBTN within 420
{hand}
until field busDoors._Enterspeople >= 5 within 120
until active ParkingUI.CloseDoorBTN within 30
expect field busDoors._Enterspeople <= 7
until inactive ParkingUI.CloseDoorBTN within 5
# Closing at the stop gives the bus back, with its driving controls, and completes nothing.
until field CarController.canControl == true within 5
expect active Canvas/GameplayUI
expect inactive ParkingUI.GameCompletePanel
expect pref LVL_Unlocked2 == {n}
# At the drop point four get off and the level completes by itself.
until field BusTrigger._Complete == true within 600
until field busDoors.count == 4 within 60
until field BusTrigger.count == 4 within 30
expect field busDoors._ischeck == true
until active ParkingUI.GameCompletePanel within 30
expect inactive ParkingUI.panel_Status
until text GamePanelS.TXT_Total == "{reward}" within 6
expect pref CASH_TOTAL == {cash1}
expect pref LVL_Unlocked2 == {unlocked}
expect pref LVL_Current == {advanced}
expect pref TimeLevel2 == {n}
expect pref Level2{n}Time2 != ""
expect pref _Modedrop_ == "Yes"
expect pref Hand == "Yes"
# Restart: the completed level is played again.
tap Canvas/GameCompletePanel/Card/Restart
until field BusTrigger._Complete == false within 30
expect field LevelManager.levelNo == {n}
expect pref LVL_Current == {n}
expect event "Pick&Drop Mode{n}"
"""


def main():
    for n in range(10):
        text = TEMPLATE.format(
            n=n, mission=n + 1, cash0=START_CASH, cash1=START_CASH + REWARD, reward=REWARD,
            unlocked=n + 1, advanced=min(n + 1, 9) if n < 9 else 10,
            hand=("expect active ParkingUI.HandImg" if n <= 1 else "expect inactive ParkingUI.HandImg"))
        with open(os.path.join(HERE, f"pickdrop_level{n}.tbs"), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
