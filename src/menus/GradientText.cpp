/*
 * Recolours a UI mesh in two passes: the first finds the lowest and highest coordinate along the
 * chosen axis, the second blends each vertex between EndColor and StartColor by its place in that
 * range.
 */
#include "menus/GradientText.hpp"

#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(GradientText) {
    t.base("MeshModifier");
    TB_FIELD(GradientType);
    TB_FIELD(Offset);
    TB_FIELD(StartColor);
    TB_FIELD(EndColor);
}

namespace {
float channel(float from, float to, float t) { return lerp(from, to, t); }
}  // namespace

void GradientText::ModifyMesh(UiMesh& mesh) {
    if (!IsActive() || mesh.vertices.empty()) return;
    const bool vertical = GradientType == Type::Vertical;
    auto coord = [vertical](const UiVertex& v) { return vertical ? v.position.y : v.position.x; };
    float lo = coord(mesh.vertices[0]), hi = lo;
    for (size_t i = 1; i < mesh.vertices.size(); ++i) {
        const float c = coord(mesh.vertices[i]);
        if (c > hi) hi = c;
        else if (c < lo) lo = c;
    }
    const float span = hi - lo;
    // With coordinates from 10 to 30 and Offset 0.25, a vertex at 25 gets 0.75 - 0.25 = 0.5. Its
    // former colour, alpha included, is replaced.
    for (UiVertex& v : mesh.vertices) {
        // A flat mesh (every vertex on one line) sits at the bottom end of the blend.
        const float t = (span > 0 ? (coord(v) - lo) / span : 0.0f) - Offset;
        v.color = Color(channel(EndColor.r, StartColor.r, t), channel(EndColor.g, StartColor.g, t),
                        channel(EndColor.b, StartColor.b, t), channel(EndColor.a, StartColor.a, t));
    }
}
