#pragma once
// A picture: a sprite from the sprite sheet (or a plain rectangle when none is set), tinted by
// its colour, optionally only partly shown by its fill amount.
#include "platform/ui/Graphic.hpp"
#include "platform/ui/UiMesh.hpp"

#include <string>

namespace tb {

struct SpriteInfo;
struct UiPlacement;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    TB_COMPONENT(Image)
public:
    std::string sprite;  // a name from content/sprites/sheet.json; empty: a plain rectangle
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: where the fill starts, 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetSprite(const std::string& name) { sprite = name; }
    void SetFillAmount(float amount) { fillAmount = clamp01(amount); }
};

// Builds the triangles of an image in its local space. `sprite` may be null (plain rectangle);
// a sprite with borders is drawn nine-sliced unless the image is filled. `spriteOverride`
// replaces the image's own sprite name when a button shows another look.
void buildImageMesh(const Image& image, const UiPlacement& place, const SpriteInfo* sprite, const Color& color,
                    UiMesh& out);

}  // namespace tb
