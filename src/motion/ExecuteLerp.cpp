/*
 * Looks up the LerpPathScript beside it and starts its path; if there is none, it logs this and
 * stops there.
 */
#include "motion/ExecuteLerp.hpp"

#include "motion/LerpPathScript.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void ExecuteLerp::Start() {
    m_reference = object()->GetComponent<LerpPathScript>();
    if (!m_reference) {
        logf("ExecuteLerp on {}: there is no LerpPathScript on this object to start", object()->path());
        return;
    }
    m_reference->StartLerp();
}

TB_REGISTER_TYPE(ExecuteLerp) {}
