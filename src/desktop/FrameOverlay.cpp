/*
 * Averages frame times over windows of half a second and shows them as a line of text in a panel
 * near the top-right corner. recordFrame sums the times and, when a window fills, rewrites the
 * text and marks it dirty. draw rebuilds the texture from that text only while the overlay is
 * visible, so a hidden one costs no text rendering. init has to succeed in setting up the image
 * before draw shows anything.
 */
#include "desktop/FrameOverlay.hpp"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace tb {
namespace {

// The text texture holds coverage in its alpha; the panel behind it is drawn by the same pass.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 outColor;
void main() {
    float a = texture(uImage, vUv).a;
    outColor = vec4(mix(vec3(0.05, 0.07, 0.1), vec3(0.75, 1.0, 0.8), a), 0.78 + 0.22 * a);
}
)";

constexpr float kWindowSeconds = 0.5f;
constexpr int kPad = 6;

}  // namespace

FrameOverlay::~FrameOverlay() {
    if (font_) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();  // counted: other users of SDL_ttf keep it
}

bool FrameOverlay::init(const std::string& fontFile, std::string& error) {
    if (!image_.init(kFragment, error)) return false;
    if (TTF_Init() != 0) {
        error = std::string("no font rendering: ") + TTF_GetError();
        return false;
    }
    // Set before the font is opened, so the destructor balances TTF_Init even when the font fails.
    ttfStarted_ = true;
    font_ = TTF_OpenFont(fontFile.c_str(), 16);
    if (!font_) {
        error = "cannot open font " + fontFile + ": " + TTF_GetError();
        return false;
    }
    return true;
}

void FrameOverlay::recordFrame(float frameSeconds, float cpuSeconds) {
    windowTime_ += frameSeconds;
    windowCpu_ += cpuSeconds;
    worst_ = std::max(worst_, frameSeconds);
    ++windowFrames_;
    // At 16 ms a frame the 32nd frame reaches 0.512 s and closes the window, averaging over 32
    // frames.
    if (windowTime_ < kWindowSeconds) return;
    float avg = windowTime_ / static_cast<float>(windowFrames_);
    float cpu = windowCpu_ / static_cast<float>(windowFrames_);
    text_ = fmt::format("{:.1f} ms  {:.0f} fps  cpu {:.1f} ms  worst {:.1f} ms", avg * 1000.0f,
                        avg > 0 ? 1.0f / avg : 0.0f, cpu * 1000.0f, worst_ * 1000.0f);
    dirty_ = true;
    windowTime_ = windowCpu_ = worst_ = 0;
    windowFrames_ = 0;
}

void FrameOverlay::refreshTexture() {
    // Cleared ahead of the early returns, so a failed render waits for the next text instead of
    // being retried every frame.
    dirty_ = false;
    if (!font_) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text_.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return;
    // Padding around the text becomes the panel.
    const int texW = rgba->w + 2 * kPad;
    const int texH = rgba->h + 2 * kPad;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(texW) * texH * 4, 0);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* src = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        // Copied row by row because the surface's pitch may exceed its width times 4. The
        // untouched border keeps alpha 0, which the shader draws as bare panel.
        std::copy(src, src + rgba->w * 4, &pixels[(static_cast<std::size_t>(y + kPad) * texW + kPad) * 4]);
    }
    SDL_FreeSurface(rgba);
    image_.upload(texW, texH, pixels.data());
}

void FrameOverlay::draw(int width, int height) {
    if (!visible_ || !image_.ready() || width <= 0 || height <= 0) return;
    if (dirty_) refreshTexture();
    if (image_.width() == 0) return;
    constexpr int kMargin = 8;
    image_.draw(width - image_.width() - kMargin, kMargin, width, height);
}

}  // namespace tb
