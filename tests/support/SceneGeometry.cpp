/*
 * Tells whether a point is inside something drawn by testing it against a simple solid in each
 * mesh's own axes. insideDrawnGeometry skips meshes that are hidden, flat or too far off and hands
 * the rest to insideMesh, which scales the unit extents from extentOf.
 */
#include "support/SceneGeometry.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/render/MeshRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace tbtest {

namespace {

// The shape's half extents in its own unit space, and its centre there.
struct Extent {
    tb::Vec3 half{0.5f};
    tb::Vec3 centre{0.0f};
};

// Cylinders and capsules are 2 units tall and 1 wide. The arrow starts at its origin and runs to z
// = 1, hence the shifted centre.
std::optional<Extent> extentOf(tb::MeshShape shape) {
    switch (shape) {
        case tb::MeshShape::Box:
        case tb::MeshShape::Sphere: return Extent{};
        case tb::MeshShape::Cylinder:
        case tb::MeshShape::Capsule: return Extent{{0.5f, 1.0f, 0.5f}, {0, 0, 0}};
        case tb::MeshShape::Arrow: return Extent{{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}};
        case tb::MeshShape::Plane: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool insideMesh(const tb::MeshRenderer& mesh, const tb::Vec3& point, float margin) {
    const std::optional<Extent> e = extentOf(mesh.shape);
    if (!e) return false;
    const tb::Transform& t = mesh.transform();
    const tb::Vec3 scale = glm::abs(t.lossyScale());
    // A mesh squashed flat on any axis has no inside, whatever the margin.
    if (scale.x < 1e-6f || scale.y < 1e-6f || scale.z < 1e-6f) return false;
    // In metres along the shape's own axes, from its centre.
    const tb::Vec3 local = glm::inverse(t.rotation()) * (point - t.position());
    const tb::Vec3 d = local - e->centre * scale;
    // Rotation is undone but scale is not, so the margin stays in metres: a sphere of scale 4 with
    // margin 0.3 has a half extent of 2.3.
    const tb::Vec3 half = e->half * scale + tb::Vec3(margin);
    switch (mesh.shape) {
        case tb::MeshShape::Sphere: {
            // Dividing by the half extents turns a stretched sphere into a unit one, so one length
            // test is enough.
            const tb::Vec3 q = d / half;
            return glm::dot(q, q) < 1.0f;
        }
        case tb::MeshShape::Cylinder:
        case tb::MeshShape::Capsule: {
            // A capsule is tested as a full cylinder, so the space around its rounded ends counts
            // as inside.
            const float rx = d.x / half.x, rz = d.z / half.z;
            return rx * rx + rz * rz < 1.0f && std::fabs(d.y) < half.y;
        }
        default: return std::fabs(d.x) < half.x && std::fabs(d.y) < half.y && std::fabs(d.z) < half.z;
    }
}

std::optional<std::string> insideDrawnGeometry(tb::Engine& engine, const tb::Vec3& point, float margin) {
    for (tb::Component* c : engine.allComponents()) {
        auto* mesh = dynamic_cast<tb::MeshRenderer*>(c);
        if (!mesh || !mesh->drawn() || mesh->shape == tb::MeshShape::Plane) continue;
        // Nothing further off than its largest extent can hold the point.
        const tb::Transform& t = mesh->transform();
        const tb::Vec3 s = glm::abs(t.lossyScale());
        // Before the margin, the arrow reaches furthest from its origin: its corner (0.5, 0.5, 1)
        // is about 1.22 units away, just under 1.25.
        const float reach = 1.25f * std::max({s.x, s.y, s.z}) + margin;
        const tb::Vec3 off = point - t.position();
        if (glm::dot(off, off) > reach * reach) continue;
        // The first hit in component order wins, which need not be the nearest mesh.
        if (insideMesh(*mesh, point, margin)) return mesh->object()->path();
    }
    return std::nullopt;
}

}  // namespace tbtest
