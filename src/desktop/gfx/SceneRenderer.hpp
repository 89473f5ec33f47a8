#pragma once
// Draws one frame of the 3D world from a plain description: lit solid shapes, a sky gradient
// with a sun glow, distance fog and soft shadow blobs. It knows nothing of scene objects; the
// host collects a FrameScene from the engine each frame.
#include "platform/render/MeshShape.hpp"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

namespace tb::gfx {

struct MeshData;

struct DrawItem {
    MeshShape shape = MeshShape::Box;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    bool castsBlob = true;
};

struct ViewSetup {
    glm::mat4 cameraToWorld{1.0f};  // position and rotation only; the camera looks along +Z
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
};

struct SceneLighting {
    bool hasLight = true;
    glm::vec3 lightDirection{0.3f, -0.8f, 0.5f};  // the way the light travels
    glm::vec3 lightColor{1.0f, 0.96f, 0.88f};
    float lightIntensity = 1.0f;
    glm::vec3 ambient{0.45f, 0.5f, 0.58f};
    glm::vec3 skyTop{0.28f, 0.52f, 0.86f};
    glm::vec3 skyHorizon{0.74f, 0.85f, 0.95f};
    glm::vec3 fogColor{0.74f, 0.85f, 0.95f};
    float fogStart = 60.0f;
    float fogEnd = 260.0f;
    bool fog = true;
    bool shadowBlobs = true;
};

struct FrameScene {
    bool hasCamera = false;
    ViewSetup view;
    SceneLighting lighting;
    std::vector<DrawItem> items;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();  // needs the GL context still current

    // Needs a current GL 3.3 core context. Returns false with a reason on failure.
    bool init(std::string& error);
    // Clears and draws into the current framebuffer of the given size in pixels.
    void draw(const FrameScene& scene, int width, int height);

    // The projection and view the last draw used (tests project points with them).
    const glm::mat4& viewProjection() const { return viewProjection_; }

    // Batching on (the default): shapes of one mesh go in one instanced draw and round shapes
    // small on screen use a coarser mesh. Off: one draw per shape at its finest detail, nearest
    // first, the plain way that the batched picture is checked against.
    void setBatching(bool on) { batching_ = on; }
    // Light and fog worked out per pixel, normal and distance alike, and the sun's glow over the
    // whole sky: the exact picture that the cheaper default (light per vertex, fog per pixel only
    // where a shape reaches into it, the sun only while it is in view) is checked against.
    void setExactLight(bool on) { exactLight_ = on; }

    // What the last draw sent to the GL: draw calls and triangles, sky included.
    struct Stats {
        int drawCalls = 0;
        long long triangles = 0;
    };
    const Stats& lastStats() const { return stats_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    // One shape drawn many times: its model matrix, normal matrix and colour per instance.
    struct Instance {
        glm::mat4 model;
        glm::vec4 normal0, normal1, normal2;  // columns of the normal matrix (w unused)
        glm::vec4 color;
    };
    struct BlobInstance {
        glm::mat4 model;
        glm::vec4 strength;  // x only
    };
    struct Queued {
        float distance;
        int mesh;     // index into meshes_
        int program;  // index into lit_
        const DrawItem* item;
    };
    Mesh upload(const MeshData& data);
    void drawSky(const FrameScene& scene, int width, int height);
    void drawBlobs(const FrameScene& scene, const std::array<glm::vec4, 6>& viewPlanes);
    // Draws the queued items in runs of the same mesh, in the order given; their instances
    // start at `firstInstance` in the instance buffer.
    void drawRuns(const std::vector<Queued>& queue, std::size_t firstInstance);
    // Points a mesh's per-instance attributes at `first` in the instance buffer.
    void bindInstances(std::size_t first);
    static int meshIndex(MeshShape shape, int detail);

    std::vector<Mesh> meshes_;  // every shape at every level of detail
    Mesh disc_{};
    GLuint instanceBuffer_ = 0, blobBuffer_ = 0;
    GLuint blobProgram_ = 0, emptyVao_ = 0;
    struct LitUniforms {
        GLint viewProj, cameraPos, lightDir, lightColor, skyAmbient, groundAmbient, fogColor, fogRange;
    };
    // The shapes' programs: light per vertex without fog, the same with fog per pixel, and light
    // and fog per pixel.
    enum { kClear, kFogged, kExact, kLitPrograms };
    struct LitProgram {
        GLuint id = 0;
        LitUniforms u{};
    };
    std::array<LitProgram, kLitPrograms> lit_{};
    struct SkyUniforms {
        GLint basis, top, horizon, fogColor, sunDir, sunColor;
    };
    // The sky's programs: the gradient alone, and with the sun (while it is in view).
    struct SkyProgram {
        GLuint id = 0;
        SkyUniforms u{};
    };
    std::array<SkyProgram, 2> sky_{};
    struct BlobUniforms {
        GLint viewProj, cameraPos, fogRange;
    } blob_{};
    glm::mat4 viewProjection_{1.0f};
    float pixelsPerUnit_ = 1.0f;  // on-screen pixels of one metre at one metre's distance
    Stats stats_;
    bool batching_ = true;
    bool exactLight_ = false;
    // Scratch, kept between frames to avoid allocations.
    std::vector<Queued> opaque_, transparent_;
    std::vector<Instance> instances_;
    std::vector<BlobInstance> blobs_;
};

}  // namespace tb::gfx
