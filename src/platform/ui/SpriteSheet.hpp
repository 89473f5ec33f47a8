#pragma once
// The sprite sheet: every sprite the UI can show, by name, described in
// content/sprites/sheet.json. Each sprite has a size in pixels, an optional nine-slice border and
// a recipe of shapes that the desktop paints into the sheet's texture at start. Packing happens
// here so headless code knows where each sprite lives.
#include "platform/core/Math.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tb {

struct SpriteInfo {
    std::string name;
    int width = 0, height = 0;      // pixels; drawn at one reference pixel per sprite pixel
    int x = 0, y = 0;               // place in the sheet, top-left
    Vec4 border{0.0f};              // nine-slice insets in pixels: left, bottom, right, top
    Vec2 uvMin{0.0f}, uvMax{1.0f};  // in the sheet, v down
    nlohmann::json recipe;          // shapes; see the sheet file
    bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class SpriteSheet {
public:
    // The sheet of the current content folder, read on first use. A broken sheet throws
    // ContentError (file, place, reason); a missing one is an empty sheet.
    static const SpriteSheet& current();
    static void setCurrent(SpriteSheet sheet);
    static void resetCurrent();

    // Parses a sheet; throws ContentError naming `file`.
    static SpriteSheet parse(const std::string& jsonText, const std::string& file);
    static SpriteSheet loadFile(const std::string& path);

    const SpriteInfo* find(const std::string& name) const;
    int width = 1, height = 1;
    std::vector<SpriteInfo> sprites;
    std::string file;
};

}  // namespace tb
