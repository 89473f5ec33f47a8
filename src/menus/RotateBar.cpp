/*
 * Turns about the z axis only; nothing here is authored.
 */
#include "menus/RotateBar.hpp"

#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(RotateBar) { (void)t; }

void RotateBar::Update() { transform().rotate(Vec3(0, 0, kDegreesPerFrame)); }
