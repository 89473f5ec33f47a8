#pragma once
// The built-in shapes a MeshRenderer can show. Sizes follow what level designers expect from
// other engines, so authored scales carry over: box 1 x 1 x 1, sphere 1 across, cylinder and
// capsule 1 across and 2 tall (along Y), plane 10 x 10 on XZ facing +Y, arrow 1 long pointing
// along +Z with its tail at the origin. All but the arrow are centred on the origin.
#include <optional>
#include <string_view>

namespace tb {

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane, Arrow };

inline constexpr MeshShape kAllMeshShapes[] = {MeshShape::Box,     MeshShape::Cylinder, MeshShape::Sphere,
                                               MeshShape::Capsule, MeshShape::Plane,    MeshShape::Arrow};

// Lower-case content names: "box", "cylinder", "sphere", "capsule", "plane", "arrow".
const char* meshShapeName(MeshShape shape);
std::optional<MeshShape> parseMeshShape(std::string_view name);

}  // namespace tb
