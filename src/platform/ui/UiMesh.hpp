#pragma once
// The triangles of one UI graphic, in the graphic's local space: origin at its pivot, y up, in
// reference pixels. Mesh modifiers (gradients) recolour these vertices before drawing.
#include "platform/core/Math.hpp"

#include <cstdint>
#include <vector>

namespace tb {

struct UiVertex {
    Vec2 position{0.0f};
    Color color;
    Vec2 uv{0.0f};  // texture coordinates, 0..1, v down
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;  // triangles

    void clear() {
        vertices.clear();
        indices.clear();
    }
    // Corners bottom-left, bottom-right, top-right, top-left.
    void addQuad(const UiVertex& bl, const UiVertex& br, const UiVertex& tr, const UiVertex& tl);
    void addTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
};

}  // namespace tb
