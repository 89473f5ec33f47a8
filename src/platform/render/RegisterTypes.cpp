/*
 * Puts the render components into the given registry, so that scene files can name them as
 * component types and set their registered fields.
 */
#include "platform/render/RegisterTypes.hpp"

#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerRenderTypes(TypeRegistry& types) {
    registerType<MeshRenderer>(types);
    registerType<Camera>(types);
    registerType<Light>(types);
    registerType<RenderSettings>(types);
}

}  // namespace tb
