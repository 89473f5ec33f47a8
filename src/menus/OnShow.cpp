/*
 * Registers the call list so that scene data can fill it.
 */
#include "menus/OnShow.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/ListenerListCodec.hpp"

using namespace tb;

TB_REGISTER_TYPE(OnShow) { TB_FIELD(calls); }
