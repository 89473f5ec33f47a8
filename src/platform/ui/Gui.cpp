/*
 * Collects the textured rectangles drawn in the current frame, together with the tint they are
 * drawn in. Drawing and reading both drop what an earlier frame left before they touch the list,
 * so neither relies on the other having run. Each command shares the pixels last applied, so a
 * texture can be repainted or destroyed after it is drawn.
 */
#include "platform/ui/Gui.hpp"

#include "platform/core/Time.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tb {
namespace {

std::atomic<uint64_t> nextTextureId{1};

struct GuiState {
    long long frame = -1;
    Color color = Color::white();
    std::vector<GuiDrawCommand> commands;
};

GuiState& gui() {
    static GuiState s;
    return s;
}

// Commands belong to the frame that made them; the first command of a new frame starts afresh.
void settleFrame() {
    GuiState& s = gui();
    const long long now = Time::frameCount();
    // Only the commands are cleared: a tint set in one frame carries over into the next.
    if (s.frame != now) {
        s.frame = now;
        s.commands.clear();
    }
}

// Clamped before rounding, so 0.5 gives 128 and 1.7 gives 255 instead of wrapping.
uint8_t byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Texture2D::Texture2D(int width, int height, Color fill)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pending_(size_t(width_) * size_t(height_), fill),
      id_(nextTextureId++) {
    Apply();
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pending_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pending_[size_t(y) * size_t(width_) + size_t(x)];
}

// Fills a new buffer instead of the old one, which commands already made may still share.
void Texture2D::Apply() {
    auto data = std::make_shared<std::vector<uint8_t>>(pending_.size() * 4);
    for (size_t i = 0; i < pending_.size(); ++i) {
        (*data)[i * 4 + 0] = byte(pending_[i].r);
        (*data)[i * 4 + 1] = byte(pending_[i].g);
        (*data)[i * 4 + 2] = byte(pending_[i].b);
        (*data)[i * 4 + 3] = byte(pending_[i].a);
    }
    applied_ = std::move(data);
    ++version_;
}

void GUI::DrawTexture(const ScreenRect& rect, const Texture2D& texture) {
    settleFrame();
    GuiState& s = gui();
    s.commands.push_back(
        {rect, texture.id(), texture.version(), texture.width(), texture.height(), texture.pixels(), s.color});
}

Color GUI::color() { return gui().color; }
void GUI::setColor(const Color& c) { gui().color = c; }

const std::vector<GuiDrawCommand>& GUI::commands() {
    settleFrame();
    return gui().commands;
}

}  // namespace tb
