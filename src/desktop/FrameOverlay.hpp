#pragma once
// The frame-time readout that F3 toggles: average and worst frame time and frames per second
// over the last half second, in the top-right corner.
#include "desktop/gfx/ScreenImage.hpp"

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace tb {

class FrameOverlay {
public:
    FrameOverlay() = default;
    ~FrameOverlay();  // needs the GL context still current
    FrameOverlay(const FrameOverlay&) = delete;
    FrameOverlay& operator=(const FrameOverlay&) = delete;

    // `fontFile` is a TrueType font; without one the overlay stays dark but the game runs.
    bool init(const std::string& fontFile, std::string& error);
    void toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    // Every frame, visible or not, so the figures are ready when it is shown.
    void recordFrame(float frameSeconds, float cpuSeconds);
    void draw(int width, int height);
    const std::string& text() const { return text_; }

private:
    void refreshTexture();

    bool visible_ = false;
    bool ttfStarted_ = false;
    TTF_Font* font_ = nullptr;
    gfx::ScreenImage image_;
    std::string text_ = "--";
    bool dirty_ = true;
    float windowTime_ = 0, windowCpu_ = 0, worst_ = 0;
    int windowFrames_ = 0;
};

}  // namespace tb
