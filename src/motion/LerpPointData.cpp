/*
 * Registers the marker with an empty field list, since it holds no authored data.
 */
#include "motion/LerpPointData.hpp"

#include "platform/scene/Register.hpp"

TB_REGISTER_TYPE(LerpPointData) {}
