#pragma once
// A component that changes the mesh of the text or image on its object each time the UI builds
// it, before it is drawn: gradients and similar effects derive from it.
#include "platform/core/Component.hpp"
#include "platform/ui/UiMesh.hpp"

namespace tb {

class MeshModifier : public Component {
public:
    TB_ABSTRACT_COMPONENT(MeshModifier)
    // Called by the UI with the freshly built mesh of the graphic on this object.
    virtual void ModifyMesh(UiMesh& mesh) = 0;
    // Modifiers that are disabled or sit on an inactive object leave the mesh alone.
    bool IsActive() const { return isActiveAndEnabled(); }

protected:
    MeshModifier() = default;
    MeshModifier(const MeshModifier&) = default;
};

// Runs every active modifier on `obj`, in component order.
void applyMeshModifiers(const SceneObject& obj, UiMesh& mesh);

}  // namespace tb
