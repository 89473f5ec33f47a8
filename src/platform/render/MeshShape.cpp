/*
 * Maps each shape to its content name and back; parsing searches the shape list through the naming
 * function, so the spellings stand in one place.
 */
#include "platform/render/MeshShape.hpp"

namespace tb {

const char* meshShapeName(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box: return "box";
        case MeshShape::Cylinder: return "cylinder";
        case MeshShape::Sphere: return "sphere";
        case MeshShape::Capsule: return "capsule";
        case MeshShape::Plane: return "plane";
        case MeshShape::Arrow: return "arrow";
    }
    // Reached only by a value outside the enumeration.
    return "box";
}

std::optional<MeshShape> parseMeshShape(std::string_view name) {
    for (MeshShape s : kAllMeshShapes)
        if (name == meshShapeName(s)) return s;
    return std::nullopt;
}

}  // namespace tb
