#include "gameplay/busDoors.hpp"

#include "platform/scene/Register.hpp"

void busDoors::Start() { instance = this; }

void busDoors::OnDestroy() {
    if (instance == this) instance = nullptr;
}

TB_REGISTER_TYPE(busDoors) {
    t.field("Enterpeople", &busDoors::Enterpeople);
    t.field("Exitpeople", &busDoors::Exitpeople);
    t.field("_ischeck", &busDoors::_ischeck);
}
