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
    Mesh upload(const MeshData& data);
    void drawSky(const FrameScene& scene, int width, int height);
    void drawBlobs(const FrameScene& scene, const std::array<glm::vec4, 6>& viewPlanes);

    std::array<Mesh, 6> shapes_{};
    Mesh disc_{};
    GLuint litProgram_ = 0, skyProgram_ = 0, blobProgram_ = 0, emptyVao_ = 0;
    struct LitUniforms {
        GLint model, normalMatrix, viewProj, color, cameraPos, lightDir, lightColor, skyAmbient,
            groundAmbient, fogColor, fogRange;
    } lit_{};
    struct SkyUniforms {
        GLint basis, top, horizon, fogColor, sunDir, sunColor;
    } sky_{};
    struct BlobUniforms {
        GLint model, viewProj, strength, cameraPos, fogRange;
    } blob_{};
    glm::mat4 viewProjection_{1.0f};
    Stats stats_;
    // Sorting scratch, kept between frames to avoid allocations.
    std::vector<std::pair<float, const DrawItem*>> opaque_, transparent_;
};

}  // namespace tb::gfx
