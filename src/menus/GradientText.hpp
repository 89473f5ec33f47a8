#pragma once
// A colour gradient over a UI text or image: from EndColor at the bottom (or left) to StartColor
// at the top (or right); Offset moves the blend toward EndColor.
#include "platform/core/Math.hpp"
#include "platform/ui/MeshModifier.hpp"

class GradientText : public tb::MeshModifier {
    TB_COMPONENT(GradientText)
public:
    enum class Type { Vertical = 0, Horizontal = 1 };

    Type GradientType = Type::Vertical;
    float Offset = 0;
    tb::Color StartColor = tb::Color::white();
    tb::Color EndColor = tb::Color::black();

    void ModifyMesh(tb::UiMesh& mesh) override;
};
