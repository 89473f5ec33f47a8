#include "desktop/gfx/SceneRenderer.hpp"

#include "desktop/gfx/GlUtil.hpp"
#include "desktop/gfx/ShapeMesh.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace tb::gfx {
namespace {

// Shaders stay inside what GLSL ES 3.00 can say, so a mobile host can share them.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * world;
}
)";

// Hemisphere ambient (sky above, ground bounce below) plus wrapped diffuse keeps shaded sides
// readable instead of black; linear fog melts distant shapes into the horizon haze.
const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
    float diffuse = max((dot(n, uLightDir) + 0.2) / 1.2, 0.0);
    vec3 lit = uColor.rgb * (ambient + uLightColor * diffuse);
    float fog = clamp((distance(uCameraPos, vWorld) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
    outColor = vec4(mix(lit, uFogColor, fog), uColor.a);
}
)";

// One triangle that covers the screen; the view ray is linear in screen position, so it is
// computed per corner and interpolated.
const char* kSkyVertex = R"(#version 330 core
uniform mat3 uBasis;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vDir = uBasis * vec3(p, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 outColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = mix(uHorizon, uTop, smoothstep(0.0, 0.6, d.y));
    c = mix(c, uFogColor, 1.0 - smoothstep(-0.02, 0.1, d.y));
    float s = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (pow(s, 800.0) * 0.8 + pow(s, 16.0) * 0.15);
    outColor = vec4(c, 1.0);
}
)";

const char* kBlobVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec3 vWorld;
void main() {
    vLocal = aPosition.xz;
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

const char* kBlobFragment = R"(#version 330 core
in vec2 vLocal;
in vec3 vWorld;
uniform float uStrength;
uniform vec3 uCameraPos;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
    float r = length(vLocal);
    float fog = clamp((distance(uCameraPos, vWorld) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
    float a = uStrength * (1.0 - smoothstep(0.4, 1.0, r)) * (1.0 - fog);
    outColor = vec4(0.05, 0.07, 0.12, a);
}
)";

// Half extents of each shape in its own space, for blob sizes and sorting.
glm::vec3 halfExtents(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box: return {0.5f, 0.5f, 0.5f};
        case MeshShape::Cylinder: return {0.5f, 1.0f, 0.5f};
        case MeshShape::Sphere: return {0.5f, 0.5f, 0.5f};
        case MeshShape::Capsule: return {0.5f, 1.0f, 0.5f};
        case MeshShape::Plane: return {5.0f, 0.0f, 5.0f};
        case MeshShape::Arrow: return {0.3f, 0.05f, 0.5f};
    }
    return {0.5f, 0.5f, 0.5f};
}

// Where each shape's bounds are centred in its own space (the arrow starts at its tail).
glm::vec3 localCentre(MeshShape shape) {
    return shape == MeshShape::Arrow ? glm::vec3(0.0f, 0.0f, 0.5f) : glm::vec3(0.0f);
}

constexpr float kBlobMaxHeight = 5.0f;   // higher objects cast no blob
constexpr float kBlobMaxRadius = 10.0f;  // buildings and ground slabs cast none either
constexpr float kBlobGround = 0.02f;

// The six planes of a view-projection (left, right, bottom, top, near, far), inside positive,
// normalised so a plane's value at a point is its distance.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& vp) {
    const glm::mat4 t = glm::transpose(vp);
    std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
    return planes;
}

bool outsideView(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
    return false;
}

// Tested with a sphere round the whole shape: its centre, and the reach of its scaled half
// extents.
bool outsideView(const std::array<glm::vec4, 6>& planes, const DrawItem& item) {
    const glm::vec3 h = halfExtents(item.shape);
    const float radius = glm::length(glm::vec3(item.model[0])) * h.x + glm::length(glm::vec3(item.model[1])) * h.y +
                         glm::length(glm::vec3(item.model[2])) * h.z;
    return outsideView(planes, glm::vec3(item.model * glm::vec4(localCentre(item.shape), 1.0f)), radius);
}

glm::vec2 fogRange(const SceneLighting& l) {
    if (!l.fog || l.fogEnd <= l.fogStart) return {1e9f, 0.0f};
    return {l.fogStart, 1.0f / (l.fogEnd - l.fogStart)};
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (litProgram_ == 0) return;  // never initialised: there may be no GL context at all
    for (Mesh& m : shapes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &disc_.vbo);
    glDeleteBuffers(1, &disc_.ibo);
    glDeleteVertexArrays(1, &disc_.vao);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(blobProgram_);
}

SceneRenderer::Mesh SceneRenderer::upload(const MeshData& data) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return m;
}

bool SceneRenderer::init(std::string& error) {
    litProgram_ = buildProgram(kLitVertex, kLitFragment, error);
    if (!litProgram_) return false;
    skyProgram_ = buildProgram(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_) return false;
    blobProgram_ = buildProgram(kBlobVertex, kBlobFragment, error);
    if (!blobProgram_) return false;

    auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    lit_ = {at(litProgram_, "uModel"),       at(litProgram_, "uNormalMatrix"),
            at(litProgram_, "uViewProj"),    at(litProgram_, "uColor"),
            at(litProgram_, "uCameraPos"),   at(litProgram_, "uLightDir"),
            at(litProgram_, "uLightColor"),  at(litProgram_, "uSkyAmbient"),
            at(litProgram_, "uGroundAmbient"), at(litProgram_, "uFogColor"),
            at(litProgram_, "uFogRange")};
    sky_ = {at(skyProgram_, "uBasis"),   at(skyProgram_, "uTop"),    at(skyProgram_, "uHorizon"),
            at(skyProgram_, "uFogColor"), at(skyProgram_, "uSunDir"), at(skyProgram_, "uSunColor")};
    blob_ = {at(blobProgram_, "uModel"), at(blobProgram_, "uViewProj"),
             at(blobProgram_, "uStrength"), at(blobProgram_, "uCameraPos"),
             at(blobProgram_, "uFogRange")};

    for (MeshShape s : kAllMeshShapes) shapes_[static_cast<std::size_t>(s)] = upload(buildShapeMesh(s));
    disc_ = upload(buildDiscMesh(20));
    glGenVertexArrays(1, &emptyVao_);
    if (glGetError() != GL_NO_ERROR) {
        error = "GL error while creating meshes";
        return false;
    }
    return true;
}

void SceneRenderer::drawSky(const FrameScene& scene, int width, int height) {
    const SceneLighting& l = scene.lighting;
    glm::mat3 rot(scene.view.cameraToWorld);
    float tanY = std::tan(glm::radians(scene.view.fieldOfView) * 0.5f);
    float tanX = tanY * static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    glm::mat3 basis(rot[0] * tanX, rot[1] * tanY, rot[2]);
    glUseProgram(skyProgram_);
    glUniformMatrix3fv(sky_.basis, 1, GL_FALSE, glm::value_ptr(basis));
    glUniform3fv(sky_.top, 1, glm::value_ptr(l.skyTop));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(l.skyHorizon));
    glUniform3fv(sky_.fogColor, 1, glm::value_ptr(l.fog ? l.fogColor : l.skyHorizon));
    glm::vec3 sunDir = -glm::normalize(l.lightDirection);
    glm::vec3 sunColor = l.hasLight ? l.lightColor * std::min(l.lightIntensity, 1.5f) : glm::vec3(0);
    glUniform3fv(sky_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sunColor));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    stats_.triangles += 1;
    glDepthMask(GL_TRUE);
}

void SceneRenderer::drawBlobs(const FrameScene& scene, const std::array<glm::vec4, 6>& planes) {
    glm::vec3 cam(scene.view.cameraToWorld[3]);
    glm::vec2 fog = fogRange(scene.lighting);
    glUseProgram(blobProgram_);
    glUniformMatrix4fv(blob_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform3fv(blob_.cameraPos, 1, glm::value_ptr(cam));
    glUniform2fv(blob_.fogRange, 1, glm::value_ptr(fog));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // a footprint laid out from mirrored axes winds the other way
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(disc_.vao);
    for (const DrawItem& item : scene.items) {
        if (!item.castsBlob || item.shape == MeshShape::Plane || item.color.w < 0.5f) continue;
        // The blob is the shape's footprint: of its three scaled axes, the one that stands most
        // upright is dropped and the other two, laid flat, span an ellipse on the ground.
        glm::vec3 h = halfExtents(item.shape);
        glm::vec3 axes[3] = {glm::vec3(item.model[0]) * h.x, glm::vec3(item.model[1]) * h.y,
                             glm::vec3(item.model[2]) * h.z};
        int upright = 0;
        float halfHeight = 0.0f;
        for (int i = 0; i < 3; ++i) {
            halfHeight += std::abs(axes[i].y);
            if (std::abs(axes[i].y) > std::abs(axes[upright].y)) upright = i;
        }
        glm::vec3 a = axes[(upright + 1) % 3], b = axes[(upright + 2) % 3];
        a.y = 0.0f;
        b.y = 0.0f;
        glm::vec3 centre(item.model * glm::vec4(localCentre(item.shape), 1.0f));
        float bottom = centre.y - halfHeight;
        float radius = std::max(glm::length(a), glm::length(b));
        if (centre.y < kBlobGround || bottom > kBlobMaxHeight || radius > kBlobMaxRadius) continue;
        auto grow = [](glm::vec3 v) {
            float len = glm::length(v);
            return len > 1e-5f ? v * ((len * 1.25f + 0.2f) / len) : glm::vec3(0.0f);
        };
        a = grow(a);
        b = grow(b);
        if (outsideView(planes, {centre.x, kBlobGround, centre.z}, glm::length(a) + glm::length(b))) continue;
        float strength = 0.3f * (1.0f - std::max(bottom, 0.0f) / kBlobMaxHeight);
        glm::mat4 m(glm::vec4(a, 0.0f), glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), glm::vec4(b, 0.0f),
                    glm::vec4(centre.x, kBlobGround, centre.z, 1.0f));
        glUniformMatrix4fv(blob_.model, 1, GL_FALSE, glm::value_ptr(m));
        glUniform1f(blob_.strength, strength);
        glDrawElements(GL_TRIANGLES, disc_.count, GL_UNSIGNED_SHORT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += disc_.count / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::draw(const FrameScene& scene, int width, int height) {
    stats_ = {};
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!scene.hasCamera || width <= 0 || height <= 0) return;

    const ViewSetup& v = scene.view;
    const SceneLighting& l = scene.lighting;
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    float nearPlane = std::max(v.nearPlane, 0.01f);
    float farPlane = std::max(v.farPlane, nearPlane * 2.0f);
    // Left-handed on both sides: the camera looks along its +Z, +X shows on the right.
    glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(v.fieldOfView, 1.0f, 179.0f)),
                                           aspect, nearPlane, farPlane);
    glm::mat4 view = glm::inverse(v.cameraToWorld);
    viewProjection_ = proj * view;
    glm::vec3 cam(v.cameraToWorld[3]);

    drawSky(scene, width, height);

    // Front to back for opaque shapes lets the depth test skip hidden pixels early, which is
    // most of the cost on a software rasteriser; see-through shapes go back to front after.
    // Shapes wholly outside the view are left out: most of a town is behind or beside the
    // camera, and every draw costs the rasteriser time and memory even when nothing shows.
    const std::array<glm::vec4, 6> planes = frustumPlanes(viewProjection_);
    opaque_.clear();
    transparent_.clear();
    for (const DrawItem& item : scene.items) {
        if (outsideView(planes, item)) continue;
        float d = glm::distance(cam, glm::vec3(item.model[3]));
        (item.color.w < 0.999f ? transparent_ : opaque_).push_back({d, &item});
    }
    std::sort(opaque_.begin(), opaque_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise about their outward normal in a left-handed world, which
    // the left-handed projection shows clockwise on screen.
    glFrontFace(GL_CW);

    glUseProgram(litProgram_);
    glm::vec3 lightDir = l.hasLight ? -glm::normalize(l.lightDirection) : glm::vec3(0, 1, 0);
    glm::vec3 lightColor = l.hasLight ? l.lightColor * l.lightIntensity : glm::vec3(0);
    glm::vec3 fogColor = l.fogColor;
    glm::vec2 fog = fogRange(l);
    glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform3fv(lit_.cameraPos, 1, glm::value_ptr(cam));
    glUniform3fv(lit_.lightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(lit_.lightColor, 1, glm::value_ptr(lightColor));
    glm::vec3 skyAmbient = l.ambient;
    glm::vec3 groundAmbient = l.ambient * glm::vec3(0.62f, 0.58f, 0.52f);
    glUniform3fv(lit_.skyAmbient, 1, glm::value_ptr(skyAmbient));
    glUniform3fv(lit_.groundAmbient, 1, glm::value_ptr(groundAmbient));
    glUniform3fv(lit_.fogColor, 1, glm::value_ptr(fogColor));
    glUniform2fv(lit_.fogRange, 1, glm::value_ptr(fog));

    auto drawList = [&](const std::vector<std::pair<float, const DrawItem*>>& list) {
        GLuint bound = 0;
        for (const auto& [d, item] : list) {
            const Mesh& mesh = shapes_[static_cast<std::size_t>(item->shape)];
            if (mesh.vao != bound) {
                glBindVertexArray(mesh.vao);
                bound = mesh.vao;
            }
            glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item->model));
            glUniformMatrix4fv(lit_.model, 1, GL_FALSE, glm::value_ptr(item->model));
            glUniformMatrix3fv(lit_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform4fv(lit_.color, 1, glm::value_ptr(item->color));
            glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr);
            ++stats_.drawCalls;
            stats_.triangles += mesh.count / 3;
        }
    };
    drawList(opaque_);
    if (l.shadowBlobs) {
        drawBlobs(scene, planes);
        glUseProgram(litProgram_);
        glEnable(GL_CULL_FACE);
    }
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawList(transparent_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace tb::gfx
