/*
 * Registers the marker, which has no fields or calls.
 */
#include "motion/LerpCameraAnimation.hpp"

#include "platform/scene/Register.hpp"

TB_REGISTER_TYPE(LerpCameraAnimation) {}
