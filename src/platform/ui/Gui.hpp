#pragma once
// The immediate-mode GUI pass: components draw from their OnGUI, every frame, in window pixels
// (top-left origin), over everything else. What they draw lasts for that frame only.
#include "platform/core/Math.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace tb {

// A picture made in code, one colour per pixel, row 0 at the top. Apply() publishes the pixels
// set since the last Apply() to whoever draws it.
class Texture2D {
public:
    Texture2D(int width, int height, Color fill = Color::white());
    int width() const { return width_; }
    int height() const { return height_; }
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Apply();

    uint64_t id() const { return id_; }
    // RGBA, 8 bits per channel, as last applied.
    std::shared_ptr<const std::vector<uint8_t>> pixels() const { return applied_; }
    uint64_t version() const { return version_; }

private:
    int width_, height_;
    std::vector<Color> pending_;
    std::shared_ptr<const std::vector<uint8_t>> applied_;
    uint64_t id_;
    uint64_t version_ = 0;
};

struct GuiDrawCommand {
    ScreenRect rect;
    uint64_t textureId = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<uint8_t>> pixels;
    Color tint = Color::white();
};

class GUI {
public:
    // Stretches the texture over the rect, tinted by GUI::color().
    static void DrawTexture(const ScreenRect& rect, const Texture2D& texture);
    static Color color();
    static void setColor(const Color& c);
    // The commands of the current frame, in the order they were made.
    static const std::vector<GuiDrawCommand>& commands();
};

}  // namespace tb
