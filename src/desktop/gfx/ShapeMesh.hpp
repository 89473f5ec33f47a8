#pragma once
// Triangle meshes of the built-in shapes (sizes as MeshShape.hpp states). Every triangle winds
// so that (b - a) x (c - a) points out of the surface; the renderer culls by that.
#include "platform/render/MeshShape.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace tb::gfx {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// Round shapes come in several levels of detail, 0 the finest; a shape far away or small on
// screen is drawn with a coarser one. Boxes, planes and arrows are the same at every level, and
// a cylinder keeps eight sides at the coarsest two (fewer would not reach its full width).
inline constexpr int kShapeDetailLevels = 4;
MeshData buildShapeMesh(MeshShape shape, int detail = 0);
// A flat disc of radius 1 on XZ facing +Y, used for soft shadow blobs.
MeshData buildDiscMesh(int segments);

}  // namespace tb::gfx
