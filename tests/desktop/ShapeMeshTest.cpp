// The built-in shapes have the sizes level designers are promised, and every face points out,
// which is what back-face culling and lighting rely on.
#include "desktop/gfx/ShapeMesh.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <string>

namespace {

struct ShapeCase {
    tb::MeshShape shape;
    glm::vec3 min, max;
    bool convex;
};

// At every level of detail: a coarser ball is still as wide as the finer one.
TEST(ShapeMesh, SizesMatchWhatTheContentDocumentsAndFacesPointOutward) {
    const ShapeCase cases[] = {
        {tb::MeshShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {tb::MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {tb::MeshShape::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        {tb::MeshShape::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        {tb::MeshShape::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, true},
        {tb::MeshShape::Arrow, {-0.3f, -0.05f, 0.0f}, {0.3f, 0.05f, 1.0f}, false},
    };
    for (int detail = 0; detail < tb::gfx::kShapeDetailLevels; ++detail)
        for (const ShapeCase& c : cases) {
            SCOPED_TRACE(std::string(tb::meshShapeName(c.shape)) + " at detail " + std::to_string(detail));
            tb::gfx::MeshData mesh = tb::gfx::buildShapeMesh(c.shape, detail);
            ASSERT_FALSE(mesh.indices.empty());
            ASSERT_EQ(mesh.indices.size() % 3, 0u);

            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const auto& v : mesh.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            }
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(lo[i], c.min[i], 1e-3f) << "axis " << i;
                EXPECT_NEAR(hi[i], c.max[i], 1e-3f) << "axis " << i;
            }

            const glm::vec3 centre = (c.min + c.max) * 0.5f;
            int inward = 0, against = 0;
            for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
                const auto& a = mesh.vertices[mesh.indices[t]];
                const auto& b = mesh.vertices[mesh.indices[t + 1]];
                const auto& d = mesh.vertices[mesh.indices[t + 2]];
                glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
                if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++against;
                glm::vec3 mid = (a.position + b.position + d.position) / 3.0f;
                // A flat plane has no inside: its normal must be +Y.
                float out = c.shape == tb::MeshShape::Plane ? a.normal.y : glm::dot(a.normal, mid - centre);
                if (c.convex && out <= 0.0f) ++inward;
            }
            EXPECT_EQ(against, 0) << "triangles wound against their normals";
            EXPECT_EQ(inward, 0) << "normals pointing into the shape";
        }
}

TEST(ShapeMesh, TheArrowPointsAlongPlusZ) {
    // The navigation arrow is turned with look-at, which aims +Z: the tip must be there, on
    // the centre line, and the tail must be wider than nothing but narrower than the head.
    tb::gfx::MeshData mesh = tb::gfx::buildShapeMesh(tb::MeshShape::Arrow);
    float tipHalfWidth = 0.0f, tailHalfWidth = 0.0f, headHalfWidth = 0.0f;
    for (const auto& v : mesh.vertices) {
        if (v.position.z > 0.999f) tipHalfWidth = std::max(tipHalfWidth, std::abs(v.position.x));
        if (v.position.z < 0.001f) tailHalfWidth = std::max(tailHalfWidth, std::abs(v.position.x));
        headHalfWidth = std::max(headHalfWidth, std::abs(v.position.x));
    }
    EXPECT_NEAR(tipHalfWidth, 0.0f, 1e-5f);
    EXPECT_GT(tailHalfWidth, 0.0f);
    EXPECT_LT(tailHalfWidth, headHalfWidth);
}

}  // namespace

// A cylinder's coarsest two levels are the same eight-sided one.
TEST(ShapeMesh, CoarserLevelsOfRoundShapesHaveFewerTriangles) {
    for (tb::MeshShape s : {tb::MeshShape::Sphere, tb::MeshShape::Cylinder, tb::MeshShape::Capsule}) {
        SCOPED_TRACE(tb::meshShapeName(s));
        for (int d = 1; d < tb::gfx::kShapeDetailLevels; ++d) {
            const auto coarser = tb::gfx::buildShapeMesh(s, d).indices.size();
            const auto finer = tb::gfx::buildShapeMesh(s, d - 1).indices.size();
            if (s == tb::MeshShape::Cylinder && d == tb::gfx::kShapeDetailLevels - 1) EXPECT_EQ(coarser, finer);
            else EXPECT_LT(coarser, finer) << "detail " << d;
        }
    }
}
