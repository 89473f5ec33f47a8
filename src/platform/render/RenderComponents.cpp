/*
 * Registers the fields of the render types, converts MeshShape to and from its authored name, and
 * picks the camera to draw through. A shape read from JSON is checked to be a string by load(),
 * then parsed by set(). Camera::main() falls back on Camera::rendering() when no enabled camera
 * has the tag.
 */
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"

#include "platform/scene/Register.hpp"

namespace tb {

// Shapes are authored by name ("box", "sphere", ...), which reads better in a scene file than a
// number and survives reordering the enumeration.
template <>
struct FieldCodec<MeshShape> {
    static std::string load(MeshShape& out, const json& j, LoadContext&) {
        if (!j.is_string()) return "expected a shape name, got " + jsonTypeName(j);
        return set(out, Value(j.get<std::string>()));
    }
    static Value get(const MeshShape& v) { return Value(std::string(meshShapeName(v))); }
    // An empty result means success; out is written only once the name has parsed, so a failure
    // keeps the old shape.
    static std::string set(MeshShape& out, const Value& v) {
        auto s = v.toString();
        auto shape = s ? parseMeshShape(*s) : std::nullopt;
        if (!shape) return "expected one of box, cylinder, sphere, capsule, plane, arrow, got " + v.describe();
        out = *shape;
        return {};
    }
};

Camera* Camera::rendering(const Engine& engine) {
    Camera* best = nullptr;
    // The first enabled camera is taken even at depth -1; after that, depths 0, 2, 2 pick the
    // second.
    for (Camera* c : engine.findObjectsOfType<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Camera* Camera::main() {
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    for (Camera* c : engine->findObjectsOfType<Camera>())
        if (c->enabled() && c->object()->CompareTag("MainCamera")) return c;
    return rendering(*engine);
}

}  // namespace tb

using namespace tb;

TB_REGISTER_TYPE(MeshRenderer) {
    // Needs the FieldCodec specialization above, which must be declared before its first use.
    TB_FIELD(shape);
    TB_FIELD(color);
    TB_FIELD(visible);
    TB_FIELD(castShadow);
}

TB_REGISTER_TYPE(Camera) {
    t.onePerObject();
    TB_FIELD(fieldOfView);
    TB_FIELD(nearClipPlane);
    TB_FIELD(farClipPlane);
    TB_FIELD(depth);
}

TB_REGISTER_TYPE(Light) {
    TB_FIELD(color);
    TB_FIELD(intensity);
}

TB_REGISTER_TYPE(RenderSettings) {
    TB_FIELD(ambientColor);
    TB_FIELD(fog);
    TB_FIELD(fogColor);
    TB_FIELD(fogStart);
    TB_FIELD(fogEnd);
    TB_FIELD(skyTopColor);
    TB_FIELD(skyHorizonColor);
    TB_FIELD(shadowBlobs);
}
