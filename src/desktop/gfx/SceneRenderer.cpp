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
// Every shape is drawn instanced: its model matrix, normal matrix and colour come per instance.
// Light is worked out per vertex: the shapes are flat-coloured, their flat faces have one normal
// at every corner (so their light is exact), and on a software rasteriser every operation per
// pixel counts. Hemisphere ambient (sky above, ground bounce below) plus wrapped diffuse keeps
// shaded sides readable instead of black.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aNormal0;
layout(location = 7) in vec4 aNormal1;
layout(location = 8) in vec4 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vLit;
out vec3 vFromEye;
flat out float vAlpha;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vFromEye = world.xyz - uCameraPos;
    vec3 n = normalize(mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
    float diffuse = max((dot(n, uLightDir) + 0.2) / 1.2, 0.0);
    vLit = aColor.rgb * (ambient + uLightColor * diffuse);
    vAlpha = aColor.a;
    gl_Position = uViewProj * world;
}
)";

// Linear fog by distance melts far shapes into the horizon haze. The distance is taken per
// pixel (a road or the ground reaches from under the camera to the haze in one face, where a
// distance per corner would be far off); shapes wholly nearer than the fog's start are drawn
// with the program below, without it.
const char* kFoggedFragment = R"(#version 330 core
in vec3 vLit;
in vec3 vFromEye;
flat in float vAlpha;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
    float fog = clamp((length(vFromEye) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
    outColor = vec4(mix(vLit, uFogColor, fog), vAlpha);
}
)";

const char* kClearFragment = R"(#version 330 core
in vec3 vLit;
flat in float vAlpha;
out vec4 outColor;
void main() {
    outColor = vec4(vLit, vAlpha);
}
)";

// The reference the cheaper light is checked against: normal and distance per pixel.
const char* kExactVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aNormal0;
layout(location = 7) in vec4 aNormal1;
layout(location = 8) in vec4 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* kExactFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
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
    vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse);
    float fog = clamp((distance(uCameraPos, vWorld) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
    outColor = vec4(mix(lit, uFogColor, fog), vColor.a);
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

// The gradient from the horizon haze up to the top colour; the sun's glow and disc are added
// only while they are in view (kSunFragment), their powers by repeated squaring: a general
// power costs a software rasteriser a logarithm and an exponential per pixel.
const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
out vec4 outColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = mix(uHorizon, uTop, smoothstep(0.0, 0.6, d.y));
    c = mix(c, uFogColor, 1.0 - smoothstep(-0.02, 0.1, d.y));
    outColor = vec4(c, 1.0);
}
)";

const char* kSunFragment = R"(#version 330 core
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
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float t2 = s16 * s16, t4 = t2 * t2, t8 = t4 * t4, t16 = t8 * t8, t32 = t16 * t16;
    float s800 = t32 * t16 * t2;  // s^(16 * 50)
    c += uSunColor * (s800 * 0.8 + s16 * 0.15);
    outColor = vec4(c, 1.0);
}
)";

// The glow adds less than half a level of colour beyond this angle from the sun, at its
// brightest (s^16 * 0.15 * 1.5 below 1/512).
constexpr float kSunGlowDegrees = 42.0f;

const char* kBlobVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aStrength;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec3 vWorld;
out float vStrength;
void main() {
    vLocal = aPosition.xz;
    vStrength = aStrength.x;
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

const char* kBlobFragment = R"(#version 330 core
in vec2 vLocal;
in vec3 vWorld;
in float vStrength;
uniform vec3 uCameraPos;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
    float r = length(vLocal);
    float fog = clamp((distance(uCameraPos, vWorld) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
    float a = vStrength * (1.0 - smoothstep(0.4, 1.0, r)) * (1.0 - fog);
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

// A sphere round the whole shape: its centre, and the reach of its scaled half extents.
struct Bound {
    glm::vec3 centre;
    float radius;
};
Bound boundOf(const DrawItem& item) {
    const glm::vec3 h = halfExtents(item.shape);
    const float radius = glm::length(glm::vec3(item.model[0])) * h.x + glm::length(glm::vec3(item.model[1])) * h.y +
        glm::length(glm::vec3(item.model[2])) * h.z;
    return {glm::vec3(item.model * glm::vec4(localCentre(item.shape), 1.0f)), radius};
}

glm::vec2 fogRange(const SceneLighting& l) {
    if (!l.fog || l.fogEnd <= l.fogStart) return {1e9f, 0.0f};
    return {l.fogStart, 1.0f / (l.fogEnd - l.fogStart)};
}

bool isRound(MeshShape shape) {
    return shape == MeshShape::Sphere || shape == MeshShape::Cylinder || shape == MeshShape::Capsule;
}

// Radius on screen, in pixels, above which a round shape gets each finer level of detail: a
// small or distant ball shows no facets with a fraction of the triangles. Each level's outline
// strays from the true one by at most about a pixel and a half at its largest size.
constexpr float kDetailPixels[kShapeDetailLevels - 1] = {60.0f, 18.0f, 6.0f};

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (lit_[0].id == 0) return;  // never initialised: there may be no GL context at all
    for (Mesh& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &blobBuffer_);
    glDeleteBuffers(1, &disc_.vbo);
    glDeleteBuffers(1, &disc_.ibo);
    glDeleteVertexArrays(1, &disc_.vao);
    glDeleteVertexArrays(1, &emptyVao_);
    for (const LitProgram& p : lit_) glDeleteProgram(p.id);
    for (const SkyProgram& p : sky_) glDeleteProgram(p.id);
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
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // Per-instance attributes 2 to 9 (model matrix columns, normal matrix columns, colour); the
    // buffer and offset are set by bindInstances before each run.
    for (GLuint a = 2; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return m;
}

int SceneRenderer::meshIndex(MeshShape shape, int detail) {
    if (!isRound(shape)) detail = 0;
    if (shape == MeshShape::Cylinder) detail = std::min(detail, kShapeDetailLevels - 2);  // the same eight sides
    return static_cast<int>(shape) * kShapeDetailLevels + detail;
}

void SceneRenderer::bindInstances(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, normal0)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, normal1)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, normal2)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, color)));
}

void SceneRenderer::drawRuns(const std::vector<Queued>& queue, std::size_t firstInstance) {
    std::size_t i = 0;
    int program = -1;
    while (i < queue.size()) {
        std::size_t end = i + 1;
        while (batching_ && end < queue.size() && queue[end].mesh == queue[i].mesh &&
               queue[end].program == queue[i].program)
            ++end;
        if (queue[i].program != program) {
            program = queue[i].program;
            glUseProgram(lit_[static_cast<std::size_t>(program)].id);
        }
        const Mesh& mesh = meshes_[static_cast<std::size_t>(queue[i].mesh)];
        glBindVertexArray(mesh.vao);
        bindInstances(firstInstance + i);
        const auto n = static_cast<GLsizei>(end - i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr, n);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(mesh.count / 3) * n;
        i = end;
    }
}

bool SceneRenderer::init(std::string& error) {
    const char* vertex[kLitPrograms] = {kLitVertex, kLitVertex, kExactVertex};
    const char* fragment[kLitPrograms] = {kClearFragment, kFoggedFragment, kExactFragment};
    for (int i = 0; i < kLitPrograms; ++i) {
        lit_[i].id = buildProgram(vertex[i], fragment[i], error);
        if (!lit_[i].id) return false;
    }
    for (int i = 0; i < 2; ++i) {
        sky_[i].id = buildProgram(kSkyVertex, i == 0 ? kSkyFragment : kSunFragment, error);
        if (!sky_[i].id) return false;
    }
    blobProgram_ = buildProgram(kBlobVertex, kBlobFragment, error);
    if (!blobProgram_) return false;

    auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    for (LitProgram& p : lit_)
        p.u = {at(p.id, "uViewProj"),   at(p.id, "uCameraPos"),  at(p.id, "uLightDir"),
               at(p.id, "uLightColor"), at(p.id, "uSkyAmbient"), at(p.id, "uGroundAmbient"),
               at(p.id, "uFogColor"),   at(p.id, "uFogRange")};
    for (SkyProgram& p : sky_)
        p.u = {at(p.id, "uBasis"),    at(p.id, "uTop"),    at(p.id, "uHorizon"),
               at(p.id, "uFogColor"), at(p.id, "uSunDir"), at(p.id, "uSunColor")};
    blob_ = {at(blobProgram_, "uViewProj"), at(blobProgram_, "uCameraPos"), at(blobProgram_, "uFogRange")};

    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &blobBuffer_);
    meshes_.resize(std::size(kAllMeshShapes) * kShapeDetailLevels);
    for (MeshShape s : kAllMeshShapes)
        for (int d = 0; d < kShapeDetailLevels; ++d)
            if (meshIndex(s, d) == static_cast<int>(s) * kShapeDetailLevels + d)
                meshes_[static_cast<std::size_t>(meshIndex(s, d))] = upload(buildShapeMesh(s, d));
    // A blob fades out before its rim, so twelve sides show the same soft disc as a true circle.
    disc_ = upload(buildDiscMesh(12));
    // The blob disc reads its model matrix and strength per instance, at attributes 2 to 6.
    glBindVertexArray(disc_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, blobBuffer_);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(2 + c);
        glVertexAttribDivisor(2 + c, 1);
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(BlobInstance),
                              reinterpret_cast<const void*>(offsetof(BlobInstance, model) + c * sizeof(glm::vec4)));
    }
    glEnableVertexAttribArray(6);
    glVertexAttribDivisor(6, 1);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(BlobInstance),
                          reinterpret_cast<const void*>(offsetof(BlobInstance, strength)));
    glBindVertexArray(0);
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
    const glm::vec3 sunDir = -glm::normalize(l.lightDirection);
    const glm::vec3 sunColor = l.hasLight ? l.lightColor * std::clamp(l.lightIntensity, 0.0f, 1.5f) : glm::vec3(0);
    // The sun's glow is in view when it reaches within the cone round the view's corners.
    const float cornerDegrees = glm::degrees(std::atan(std::sqrt(tanX * tanX + tanY * tanY)));
    const float sunDegrees = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(rot[2]), sunDir), -1.0f, 1.0f)));
    const bool sunInView = sunColor != glm::vec3(0) && (exactLight_ || sunDegrees < cornerDegrees + kSunGlowDegrees);
    const SkyProgram& p = sky_[sunInView ? 1 : 0];
    glUseProgram(p.id);
    glUniformMatrix3fv(p.u.basis, 1, GL_FALSE, glm::value_ptr(basis));
    glUniform3fv(p.u.top, 1, glm::value_ptr(l.skyTop));
    glUniform3fv(p.u.horizon, 1, glm::value_ptr(l.skyHorizon));
    glUniform3fv(p.u.fogColor, 1, glm::value_ptr(l.fog ? l.fogColor : l.skyHorizon));
    glUniform3fv(p.u.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(p.u.sunColor, 1, glm::value_ptr(sunColor));
    // On the far plane, after the opaque shapes: only the pixels they left empty run the sky's
    // shader.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    stats_.triangles += 1;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::drawBlobs(const FrameScene& scene, const std::array<glm::vec4, 6>& planes) {
    glm::vec3 cam(scene.view.cameraToWorld[3]);
    glm::vec2 fog = fogRange(scene.lighting);
    blobs_.clear();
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
        const glm::vec3 ground(centre.x, kBlobGround, centre.z);
        const float reach = glm::length(a) + glm::length(b);
        if (outsideView(planes, ground, reach)) continue;
        // Past the end of the fog a blob fades to nothing: its nearest point decides.
        if (fog.y > 0.0f && (glm::distance(cam, ground) - reach - fog.x) * fog.y >= 1.0f) continue;
        float strength = 0.3f * (1.0f - std::max(bottom, 0.0f) / kBlobMaxHeight);
        glm::mat4 m(glm::vec4(a, 0.0f), glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), glm::vec4(b, 0.0f),
                    glm::vec4(centre.x, kBlobGround, centre.z, 1.0f));
        blobs_.push_back({m, glm::vec4(strength, 0.0f, 0.0f, 0.0f)});
    }
    if (blobs_.empty()) return;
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
    glBindBuffer(GL_ARRAY_BUFFER, blobBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs_.size() * sizeof(BlobInstance)), blobs_.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(disc_.vao);
    const auto n = static_cast<GLsizei>(blobs_.size());
    glDrawElementsInstanced(GL_TRIANGLES, disc_.count, GL_UNSIGNED_SHORT, nullptr, n);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<long long>(disc_.count / 3) * n;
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
    glm::mat4 proj =
        glm::perspectiveLH_NO(glm::radians(std::clamp(v.fieldOfView, 1.0f, 179.0f)), aspect, nearPlane, farPlane);
    glm::mat4 view = glm::inverse(v.cameraToWorld);
    viewProjection_ = proj * view;
    glm::vec3 cam(v.cameraToWorld[3]);
    pixelsPerUnit_ =
        static_cast<float>(height) * 0.5f / std::tan(glm::radians(std::clamp(v.fieldOfView, 1.0f, 179.0f)) * 0.5f);

    // Front to back for opaque shapes lets the depth test skip hidden pixels early, which is
    // most of the cost on a software rasteriser; see-through shapes go back to front after.
    // Shapes wholly outside the view are left out: most of a town is behind or beside the
    // camera, and every draw costs the rasteriser time and memory even when nothing shows.
    // A shape wholly nearer than the fog's start is drawn without the fog's sums.
    const std::array<glm::vec4, 6> planes = frustumPlanes(viewProjection_);
    const glm::vec2 fog = fogRange(l);
    opaque_.clear();
    transparent_.clear();
    for (const DrawItem& item : scene.items) {
        const Bound bound = boundOf(item);
        if (outsideView(planes, bound.centre, bound.radius)) continue;
        int program = kExact;
        if (!exactLight_) program = glm::distance(cam, bound.centre) + bound.radius < fog.x ? kClear : kFogged;
        float d = glm::distance(cam, glm::vec3(item.model[3]));
        int detail = 0;
        if (batching_ && isRound(item.shape)) {
            const glm::vec3 h = halfExtents(item.shape);
            const float radius =
                std::max({glm::length(glm::vec3(item.model[0])) * h.x, glm::length(glm::vec3(item.model[1])) * h.y,
                          glm::length(glm::vec3(item.model[2])) * h.z});
            const float pixels = radius * pixelsPerUnit_ / std::max(d, 0.01f);
            while (detail < kShapeDetailLevels - 1 && pixels < kDetailPixels[detail]) ++detail;
        }
        (item.color.w < 0.999f ? transparent_ : opaque_).push_back({d, meshIndex(item.shape, detail), program, &item});
    }
    // Opaque shapes go by program and mesh, so each mesh is one instanced draw (two where some
    // of its shapes reach into the fog), and front to back within it.
    std::sort(opaque_.begin(), opaque_.end(), [this](const Queued& a, const Queued& b) {
        if (batching_ && a.program != b.program) return a.program < b.program;
        if (batching_ && a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.distance < b.distance;
    });
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Queued& a, const Queued& b) { return a.distance > b.distance; });
    instances_.clear();
    for (const auto* queue : {&opaque_, &transparent_})
        for (const Queued& q : *queue) {
            const glm::mat3 n = glm::inverseTranspose(glm::mat3(q.item->model));
            instances_.push_back(
                {q.item->model, glm::vec4(n[0], 0.0f), glm::vec4(n[1], 0.0f), glm::vec4(n[2], 0.0f), q.item->color});
        }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise about their outward normal in a left-handed world, which
    // the left-handed projection shows clockwise on screen.
    glFrontFace(GL_CW);

    const glm::vec3 lightDir = l.hasLight ? -glm::normalize(l.lightDirection) : glm::vec3(0, 1, 0);
    const glm::vec3 lightColor = l.hasLight ? l.lightColor * l.lightIntensity : glm::vec3(0);
    const glm::vec3 skyAmbient = l.ambient;
    const glm::vec3 groundAmbient = l.ambient * glm::vec3(0.62f, 0.58f, 0.52f);
    for (const LitProgram& p : lit_) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection_));
        glUniform3fv(p.u.cameraPos, 1, glm::value_ptr(cam));
        glUniform3fv(p.u.lightDir, 1, glm::value_ptr(lightDir));
        glUniform3fv(p.u.lightColor, 1, glm::value_ptr(lightColor));
        glUniform3fv(p.u.skyAmbient, 1, glm::value_ptr(skyAmbient));
        glUniform3fv(p.u.groundAmbient, 1, glm::value_ptr(groundAmbient));
        glUniform3fv(p.u.fogColor, 1, glm::value_ptr(l.fogColor));
        glUniform2fv(p.u.fogRange, 1, glm::value_ptr(fog));
    }

    // The instance buffer holds the opaque queue, then the see-through one.
    drawRuns(opaque_, 0);
    drawSky(scene, width, height);
    if (l.shadowBlobs) drawBlobs(scene, planes);
    glEnable(GL_CULL_FACE);
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawRuns(transparent_, opaque_.size());
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace tb::gfx
