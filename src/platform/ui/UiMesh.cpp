/*
 * Appends shapes to a mesh. Each call adds its own vertices and numbers its indices from the count
 * before them, so shapes can be added one after another.
 */
#include "platform/ui/UiMesh.hpp"

namespace tb {

void UiMesh::addQuad(const UiVertex& bl, const UiVertex& br, const UiVertex& tr, const UiVertex& tl) {
    const auto base = uint32_t(vertices.size());
    vertices.push_back(bl);
    vertices.push_back(br);
    vertices.push_back(tr);
    vertices.push_back(tl);
    // With 4 vertices already there, the triangles are 4 5 6 and 4 6 7, sharing the diagonal from
    // bottom-left to top-right.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiMesh::addTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    const auto base = uint32_t(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

}  // namespace tb
