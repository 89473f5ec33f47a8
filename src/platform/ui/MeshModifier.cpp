/*
 * Hands a mesh to an object's active modifiers in turn, each one working on what those before it
 * left.
 */
#include "platform/ui/MeshModifier.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

TB_REGISTER_TYPE(MeshModifier) { (void)t; }

void applyMeshModifiers(const SceneObject& obj, UiMesh& mesh) {
    for (MeshModifier* m : obj.GetComponents<MeshModifier>())
        if (m->IsActive()) m->ModifyMesh(mesh);
}

}  // namespace tb
