#pragma once
// Draws the UI over the 3D view: every shown canvas of the loaded scenes (images, texts, buttons
// with their looks, sliders, animator looks such as a pulsing button), then the immediate-mode
// GUI of this frame. The host calls draw() once per frame after the scene, with the GL context
// current; GL resources are made on first use and freed by shutdown().
namespace tb {

class Engine;

class UiRenderer {
public:
    // Starts painting the sprite sheet on a worker thread, so the painting overlaps the
    // window's and the GL driver's start-up; the first draw takes the result. Needs no GL.
    static void prepare();
    static void draw(Engine& engine, int viewportWidth, int viewportHeight);
    static void shutdown();

    struct Stats {
        int nodes = 0;  // UI objects visited
        int drawCalls = 0;
        int vertices = 0;
        int triangles = 0;
    };
    static Stats lastStats();
};

}  // namespace tb
