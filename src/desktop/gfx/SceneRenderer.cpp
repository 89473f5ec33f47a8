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
// The colour is flat: one shape has one colour, and the rasteriser need not interpolate it.
const char* kLitVertex = R"(#version 330 core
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

// Hemisphere ambient (sky above, ground bounce below) plus wrapped diffuse keeps shaded sides
// readable instead of black; linear fog melts distant shapes into the horizon haze.
const char* kLitFragment = R"(#version 330 core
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

bool isRound(MeshShape shape) {
    return shape == MeshShape::Sphere || shape == MeshShape::Cylinder || shape == MeshShape::Capsule;
}

// Radius on screen, in pixels, above which a round shape gets each finer level of detail: a
// small or distant ball shows no facets with a fraction of the triangles. Each level's outline
// strays from the true one by at most about a pixel and a half at its largest size.
constexpr float kDetailPixels[kShapeDetailLevels - 1] = {60.0f, 18.0f, 6.0f};

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (litProgram_ == 0) return;  // never initialised: there may be no GL context at all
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
    while (i < queue.size()) {
        std::size_t end = i + 1;
        while (batching_ && end < queue.size() && queue[end].mesh == queue[i].mesh) ++end;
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
    litProgram_ = buildProgram(kLitVertex, kLitFragment, error);
    if (!litProgram_) return false;
    skyProgram_ = buildProgram(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_) return false;
    blobProgram_ = buildProgram(kBlobVertex, kBlobFragment, error);
    if (!blobProgram_) return false;

    auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    lit_ = {at(litProgram_, "uViewProj"),   at(litProgram_, "uCameraPos"),  at(litProgram_, "uLightDir"),
            at(litProgram_, "uLightColor"), at(litProgram_, "uSkyAmbient"), at(litProgram_, "uGroundAmbient"),
            at(litProgram_, "uFogColor"),   at(litProgram_, "uFogRange")};
    sky_ = {at(skyProgram_, "uBasis"),    at(skyProgram_, "uTop"),    at(skyProgram_, "uHorizon"),
            at(skyProgram_, "uFogColor"), at(skyProgram_, "uSunDir"), at(skyProgram_, "uSunColor")};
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
    glUseProgram(skyProgram_);
    glUniformMatrix3fv(sky_.basis, 1, GL_FALSE, glm::value_ptr(basis));
    glUniform3fv(sky_.top, 1, glm::value_ptr(l.skyTop));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(l.skyHorizon));
    glUniform3fv(sky_.fogColor, 1, glm::value_ptr(l.fog ? l.fogColor : l.skyHorizon));
    glm::vec3 sunDir = -glm::normalize(l.lightDirection);
    glm::vec3 sunColor = l.hasLight ? l.lightColor * std::min(l.lightIntensity, 1.5f) : glm::vec3(0);
    glUniform3fv(sky_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sunColor));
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
    const std::array<glm::vec4, 6> planes = frustumPlanes(viewProjection_);
    opaque_.clear();
    transparent_.clear();
    for (const DrawItem& item : scene.items) {
        if (outsideView(planes, item)) continue;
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
        (item.color.w < 0.999f ? transparent_ : opaque_).push_back({d, meshIndex(item.shape, detail), &item});
    }
    // Opaque shapes go by mesh, so each mesh is one instanced draw, and front to back within it.
    std::sort(opaque_.begin(), opaque_.end(), [this](const Queued& a, const Queued& b) {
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

    // The instance buffer holds the opaque queue, then the see-through one.
    drawRuns(opaque_, 0);
    drawSky(scene, width, height);
    if (l.shadowBlobs) drawBlobs(scene, planes);
    glUseProgram(litProgram_);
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
