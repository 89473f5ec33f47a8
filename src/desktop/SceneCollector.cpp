#include "desktop/SceneCollector.hpp"

#include "platform/core/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace tb {
namespace {

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

void collectFrameScene(const Engine& engine, gfx::FrameScene& out) {
    out.items.clear();
    out.hasCamera = false;
    out.lighting = gfx::SceneLighting{};
    const RenderSettings* settings = nullptr;
    const Light* light = nullptr;
    for (Component* c : engine.allComponents()) {
        if (auto* mesh = dynamic_cast<MeshRenderer*>(c)) {
            if (!mesh->drawn() || mesh->destroyPending()) continue;
            gfx::DrawItem item;
            item.shape = mesh->shape;
            item.model = mesh->transform().localToWorld();
            item.color = {mesh->color.r, mesh->color.g, mesh->color.b, mesh->color.a};
            item.castsBlob = mesh->castShadow;
            out.items.push_back(item);
        } else if (auto* s = dynamic_cast<RenderSettings*>(c)) {
            if (!settings && s->isActiveAndEnabled()) settings = s;
        } else if (auto* l = dynamic_cast<Light*>(c)) {
            if (!light && l->isActiveAndEnabled()) light = l;
        }
    }

    if (const Camera* cam = Camera::rendering(engine)) {
        const Transform& t = cam->transform();
        out.hasCamera = true;
        out.view.cameraToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
        out.view.fieldOfView = cam->fieldOfView;
        out.view.nearPlane = cam->nearClipPlane;
        out.view.farPlane = cam->farClipPlane;
    }

    RenderSettings defaults;  // a clear day when the scene sets nothing
    if (!settings) settings = &defaults;
    gfx::SceneLighting& l = out.lighting;
    l.ambient = rgb(settings->ambientColor);
    l.fog = settings->fog;
    l.fogColor = rgb(settings->fogColor);
    l.fogStart = settings->fogStart;
    l.fogEnd = settings->fogEnd;
    l.skyTop = rgb(settings->skyTopColor);
    l.skyHorizon = rgb(settings->skyHorizonColor);
    l.shadowBlobs = settings->shadowBlobs;
    l.hasLight = light != nullptr;
    if (light) {
        l.lightDirection = light->transform().forward();
        l.lightColor = rgb(light->color);
        l.lightIntensity = light->intensity;
    }
}

}  // namespace tb
