#include "desktop/gfx/ShapeMesh.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace tb::gfx {
namespace {

class Builder {
public:
    std::uint16_t vertex(glm::vec3 p, glm::vec3 n) {
        mesh_.vertices.push_back({p, glm::normalize(n)});
        return static_cast<std::uint16_t>(mesh_.vertices.size() - 1);
    }
    // Winds the triangle to face the way its vertex normals point, so generators cannot get the
    // culling side wrong by listing corners in the other order.
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const auto& v = mesh_.vertices;
        glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        glm::vec3 along = v[a].normal + v[b].normal + v[c].normal;
        if (glm::dot(face, along) < 0.0f) std::swap(b, c);
        if (glm::dot(face, face) == 0.0f) return;  // collapsed at a pole
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat quad with its own vertices (hard edges).
    void flatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        quad(vertex(a, n), vertex(b, n), vertex(c, n), vertex(d, n));
    }
    MeshData take() { return std::move(mesh_); }

private:
    MeshData mesh_;
};

MeshData box() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            glm::vec3 c = n * h;
            b.flatQuad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return b.take();
}

MeshData plane() {
    Builder b;
    const float h = 5.0f;
    glm::vec3 n(0, 1, 0);
    b.flatQuad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, n);
    return b.take();
}

// A body of revolution about Y from rings (radius, height, normal in the radial plane).
struct Ring {
    float radius;
    float y;
    float nr;  // radial part of the normal
    float ny;  // vertical part of the normal
};

void revolve(Builder& b, const std::vector<Ring>& rings, int slices) {
    std::vector<std::uint16_t> prev;
    for (const Ring& r : rings) {
        std::vector<std::uint16_t> cur;
        for (int s = 0; s <= slices; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(slices);
            float cx = std::sin(a), cz = std::cos(a);
            cur.push_back(b.vertex({cx * r.radius, r.y, cz * r.radius}, {cx * r.nr, r.ny, cz * r.nr}));
        }
        if (!prev.empty())
            for (int s = 0; s < slices; ++s) b.quad(prev[s], prev[s + 1], cur[s + 1], cur[s]);
        prev = std::move(cur);
    }
}

void cap(Builder& b, float radius, float y, float ny, int slices) {
    std::uint16_t centre = b.vertex({0, y, 0}, {0, ny, 0});
    std::vector<std::uint16_t> rim;
    for (int s = 0; s <= slices; ++s) {
        float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(slices);
        rim.push_back(b.vertex({std::sin(a) * radius, y, std::cos(a) * radius}, {0, ny, 0}));
    }
    for (int s = 0; s < slices; ++s) b.triangle(centre, rim[s], rim[s + 1]);
}

// Slices round the axis and stacks from pole to pole, finest first.
constexpr int kSlices[kShapeDetailLevels] = {24, 12, 8, 8};  // multiples of 4 reach the full width
constexpr int kStacks[kShapeDetailLevels] = {16, 10, 6, 4};  // even: a capsule opens at the equator

MeshData cylinder(int detail) {
    Builder b;
    const int slices = kSlices[detail];
    revolve(b, {{0.5f, -1.0f, 1, 0}, {0.5f, 1.0f, 1, 0}}, slices);
    cap(b, 0.5f, 1.0f, 1.0f, slices);
    cap(b, 0.5f, -1.0f, -1.0f, slices);
    return b.take();
}

// Rings of a sphere of radius 0.5 from the bottom pole to the top, the upper half lifted by
// `stretch` and the lower half lowered by it (a capsule when stretch > 0).
std::vector<Ring> sphereRings(int stacks, float stretch) {
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float phi = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        float ny = -std::cos(phi), nr = std::sin(phi);
        float lift = ny < 0 ? -stretch : stretch;
        if (stretch > 0 && i == stacks / 2) {  // the equator opens into the straight part
            rings.push_back({0.5f * nr, -stretch, nr, 0});
            rings.push_back({0.5f * nr, stretch, nr, 0});
            continue;
        }
        rings.push_back({0.5f * nr, 0.5f * ny + lift, nr, ny});
    }
    return rings;
}

MeshData sphere(int detail) {
    Builder b;
    revolve(b, sphereRings(kStacks[detail], 0.0f), kSlices[detail]);
    return b.take();
}

MeshData capsule(int detail) {
    Builder b;
    revolve(b, sphereRings(kStacks[detail], 0.5f), kSlices[detail]);
    return b.take();
}

// A flat arrow, easy to read from above: a shaft and a wide head, 0.1 thick.
MeshData arrow() {
    Builder b;
    const float t = 0.05f;
    const glm::vec3 up(0, 1, 0), down(0, -1, 0);
    const std::vector<glm::vec2> outline = {{-0.1f, 0.0f}, {0.1f, 0.0f},   {0.1f, 0.55f}, {0.3f, 0.55f},
                                            {0.0f, 1.0f},  {-0.3f, 0.55f}, {-0.1f, 0.55f}};
    for (float y : {t, -t}) {
        glm::vec3 n = y > 0 ? up : down;
        auto v = [&](int i) { return b.vertex({outline[i].x, y, outline[i].y}, n); };
        b.quad(v(0), v(1), v(2), v(6));  // shaft
        b.triangle(v(3), v(4), v(5));    // head
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
        glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        glm::vec2 edge = q - p;
        // The outline runs counter-clockwise seen from above, so the outward side is to the right.
        glm::vec3 n = glm::normalize(glm::vec3(edge.y, 0, -edge.x));
        b.flatQuad({p.x, -t, p.y}, {q.x, -t, q.y}, {q.x, t, q.y}, {p.x, t, p.y}, n);
    }
    return b.take();
}

}  // namespace

MeshData buildShapeMesh(MeshShape shape, int detail) {
    detail = std::clamp(detail, 0, kShapeDetailLevels - 1);
    switch (shape) {
        case MeshShape::Box: return box();
        case MeshShape::Cylinder: return cylinder(detail);
        case MeshShape::Sphere: return sphere(detail);
        case MeshShape::Capsule: return capsule(detail);
        case MeshShape::Plane: return plane();
        case MeshShape::Arrow: return arrow();
    }
    return box();
}

MeshData buildDiscMesh(int segments) {
    Builder b;
    cap(b, 1.0f, 0.0f, 1.0f, segments);
    return b.take();
}

}  // namespace tb::gfx
