#include "desktop/SceneCollector.hpp"

#include "platform/anim/AnimatedPart.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorLooks.hpp"
#include "platform/core/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <unordered_map>

namespace tb {
namespace {

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

glm::mat4 poseMatrix(const AnimPose& p) {
    return glm::translate(glm::mat4(1.0f), p.offset) * glm::mat4_cast(eulerToQuat(p.eulerDegrees)) *
        glm::scale(glm::mat4(1.0f), p.scale);
}

// The mesh's world matrix with the animated poses of it and its ancestors put in, each just
// after its own object's transform: doors swing on their hinge, a figure's limbs move at their
// joints while the whole figure bobs.
// `posed` holds the objects whose animator or animated part moves them this frame, with the pose.
glm::mat4 posedModel(const MeshRenderer& mesh, const std::unordered_map<const SceneObject*, AnimPose>& posed) {
    glm::mat4 model = mesh.transform().localToWorld();
    if (posed.empty()) return model;
    for (const Transform* t = &mesh.transform(); t; t = t->parent()) {
        auto it = posed.find(t->object());
        if (it == posed.end()) continue;
        const glm::mat4 at = t->localToWorld();
        model = at * poseMatrix(it->second) * glm::inverse(at) * model;
    }
    return model;
}

// Every active animated object whose pose is not the rest pose.
std::unordered_map<const SceneObject*, AnimPose> posedObjects(const Engine& engine) {
    std::unordered_map<const SceneObject*, AnimPose> out;
    for (Component* c : engine.allComponents()) {
        if (!c->isActiveAndEnabled() && !dynamic_cast<Animator*>(c)) continue;
        AnimPose pose;
        if (auto* part = dynamic_cast<AnimatedPart*>(c)) pose = part->pose();
        else if (auto* anim = dynamic_cast<Animator*>(c); anim && anim->current() && c->object()->activeInHierarchy())
            pose = animatorPose(*anim);
        else continue;
        if (!pose.identity()) out[c->object()] = pose;
    }
    return out;
}

}  // namespace

void collectFrameScene(const Engine& engine, gfx::FrameScene& out) {
    out.items.clear();
    out.hasCamera = false;
    out.lighting = gfx::SceneLighting{};
    const RenderSettings* settings = nullptr;
    const Light* light = nullptr;
    const auto posed = posedObjects(engine);
    for (Component* c : engine.allComponents()) {
        if (auto* mesh = dynamic_cast<MeshRenderer*>(c)) {
            if (!mesh->drawn() || mesh->destroyPending()) continue;
            gfx::DrawItem item;
            item.shape = mesh->shape;
            item.model = posedModel(*mesh, posed);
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
