#pragma once
// What the HUD asks of the vehicle package: refuelling the player's bus after the tank ran dry,
// letting it roll again after an in-scene level switch, and the fuel gauge and refuelling
// picture that the package reports back to the game.
namespace ParkingUIVehicle {

// Starts the engine of the active player vehicle, then fills its tank. False when there is none.
bool startEngineAndFillTank();
// Makes the active player vehicle's body take part in the simulation again.
void releaseBody();
// Routes the package's fuel gauge and refuelling picture to the HUD while one is alive.
void connectFuelHooks();
void disconnectFuelHooks();

}  // namespace ParkingUIVehicle
