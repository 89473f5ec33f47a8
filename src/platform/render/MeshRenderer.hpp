#pragma once
// Shows its object as one of the built-in shapes, placed by the object's world transform.
// Authored as {"type": "MeshRenderer", "shape": "box", "color": "#D23C32", "visible": true}.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"
#include "platform/render/MeshShape.hpp"

namespace tb {

class MeshRenderer : public Component {
    TB_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::Box;
    Color color = Color::white();  // alpha below 1 draws see-through (windows, ghosts)
    bool visible = true;
    bool castShadow = true;  // a soft blob on the ground below it

    // Drawn this frame: active in the hierarchy, enabled and visible.
    bool drawn() const { return visible && isActiveAndEnabled(); }
};

}  // namespace tb
