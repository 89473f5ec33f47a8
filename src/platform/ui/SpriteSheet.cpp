/*
 * Turns the sprite sheet's JSON into named sprites with places in one texture, and checks that
 * scenes name sprites that exist. parse() hands every sprite to a reader that gathers problems,
 * then either throws them together or packs the sprites and derives their texture coordinates.
 * Running code shares one sheet in a slot that current() fills on first use and setCurrent() or
 * resetCurrent() changes. The scene check bypasses that slot and uses its own mutex-guarded cache,
 * which reads the file again when its size or time changes.
 */
#include "platform/ui/SpriteSheet.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/SafeFile.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/JsonText.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RegisterTypes.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

namespace tb {
namespace {

constexpr int kSheetWidth = 1024;
constexpr int kPadding = 2;  // keeps bilinear filtering from bleeding neighbours into a sprite
constexpr double kMaxCoordinate = 10000;

std::shared_ptr<SpriteSheet>& currentSlot() {
    static PerEngine<std::shared_ptr<SpriteSheet>> sheet;
    return sheet.get();
}

// Validates the sheet and notes each problem with its place, such as /sprites/a/shapes/0/circle,
// instead of stopping at the first, so an author sees them in one go. Values read along the way
// may be incomplete; parse() drops them when a problem was noted.
class SheetReader {
public:
    explicit SheetReader(std::string file) : file_(std::move(file)) {}
    void problem(const std::string& at, const std::string& reason) { problems_.push_back({file_, at, reason}); }
    const std::vector<ContentProblem>& problems() const { return problems_; }

    // True only when the array's length and each entry have passed. Callers index into the array
    // or convert its entries only after that; on false the problem is already noted.
    bool numbers(const nlohmann::json& j, const std::string& at, size_t minCount, size_t maxCount) {
        if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
            problem(at,
                    minCount == maxCount
                        ? "expected " + std::to_string(minCount) + " numbers"
                        : "expected " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers");
            return false;
        }
        for (const auto& v : j) {
            if (!v.is_number()) {
                problem(at, "expected numbers, got " + jsonTypeName(v));
                return false;
            }
            // Sprites are at most 1020 pixels a side; anything far beyond is a typing mistake.
            if (!(std::fabs(v.get<double>()) <= kMaxCoordinate)) {
                problem(at, "numbers must be within -10000 to 10000, got " + v.dump());
                return false;
            }
        }
        return true;
    }

    void shape(const nlohmann::json& s, const std::string& at) {
        if (!s.is_object()) {
            problem(at, "expected a shape object");
            return;
        }
        static const char* kKinds[] = {"circle", "ring", "box", "line", "poly", "star"};
        int kinds = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            const std::string here = at + "/" + k;
            if (k == "circle") ++kinds, numbers(*it, here, 3, 3);
            else if (k == "ring") ++kinds, numbers(*it, here, 4, 4);
            else if (k == "box") ++kinds, numbers(*it, here, 4, 4);
            else if (k == "line") ++kinds, numbers(*it, here, 4, 4);
            else if (k == "poly") {
                ++kinds;
                // 6 to 400 numbers make 3 to 200 points. Seven numbers pass the count but not the
                // pair test, which runs only when the first check found nothing.
                if (numbers(*it, here, 6, 400) && it->size() % 2) problem(here, "expected x, y pairs");
            } else if (k == "star") {
                ++kinds;
                if (numbers(*it, here, 5, 5)) {
                    // Index 4 exists because five entries were just confirmed. A count of 500 is
                    // within the coordinate limit and is refused here.
                    const double points = (*it)[4].get<double>();
                    if (!(points >= 2 && points <= 100)) problem(here, "a star has 2 to 100 points");
                }
            } else if (k == "radius" || k == "width") {
                if (!it->is_number() || !(it->get<double>() >= 0 && it->get<double>() <= kMaxCoordinate))
                    problem(here, "expected a length in pixels");
            } else if (k == "cut") {
                if (!it->is_boolean()) problem(here, "expected true or false");
            } else if (k == "color") {
                // Decoded just for its error text; the colour itself is dropped, as the recipe
                // keeps the JSON.
                Color c;
                std::string err = loadColor(c, *it);
                if (!err.empty()) problem(here, err);
            } else {
                problem(here, "unknown field");
            }
        }
        if (kinds != 1) {
            std::string list;
            for (const char* k : kKinds) list += std::string(list.empty() ? "" : ", ") + k;
            problem(at, "a shape needs exactly one of " + list);
        }
    }

    // Returns a sprite even after problems, so the caller can go on to the next one. Place and
    // texture coordinates stay at their defaults until pack().
    SpriteInfo sprite(const std::string& name, const nlohmann::json& j, const std::string& at) {
        SpriteInfo s;
        s.name = name;
        if (!j.is_object()) {
            problem(at, "expected a sprite object");
            return s;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k != "size" && k != "border" && k != "shade" && k != "shapes") problem(at + "/" + k, "unknown field");
        }
        auto size = j.find("size");
        if (size == j.end()) {
            problem(at, "missing size [width, height]");
        } else if (numbers(*size, at + "/size", 2, 2)) {
            // Checked as the numbers they are written as, before they become pixels.
            auto side = [&](const nlohmann::json& v, int& out) {
                const double d = v.get<double>();
                // The upper bound is 1024 - 2 * 2 = 1020, a full row less its padding. 20.5
                // differs from its truncated value and is refused, so the cast to int drops
                // nothing.
                if (d >= 1 && d <= kSheetWidth - 2 * kPadding && d == std::trunc(d)) {
                    out = int(d);
                    return true;
                }
                return false;
            };
            if (!side((*size)[0], s.width) || !side((*size)[1], s.height))
                problem(at + "/size", "each side must be 1 to 1020 pixels");
        }
        if (auto b = j.find("border"); b != j.end()) {
            auto inset = [&](const nlohmann::json& v, float& out) {
                if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1024)) {
                    problem(at + "/border", "each border is 0 to 1024 pixels");
                    return;
                }
                out = v.get<float>();
            };
            if (b->is_number()) {
                float f = 0;
                inset(*b, f);
                s.border = Vec4(f);
            } else if (numbers(*b, at + "/border", 4, 4)) {
                inset((*b)[0], s.border.x);
                inset((*b)[1], s.border.y);
                inset((*b)[2], s.border.z);
                inset((*b)[3], s.border.w);
            }
            // Left plus right is held against the width, bottom plus top against the height.
            // Equality passes: 12 and 12 on a 24 pixel side just leave no middle.
            if (s.border.x + s.border.z > float(s.width) || s.border.y + s.border.w > float(s.height))
                problem(at + "/border", "the borders are wider than the sprite");
        }
        if (auto sh = j.find("shade"); sh != j.end()) numbers(*sh, at + "/shade", 2, 2);
        auto shapes = j.find("shapes");
        if (shapes == j.end() || !shapes->is_array() || shapes->empty()) {
            problem(at + "/shapes", "expected a list of shapes");
        } else {
            for (size_t i = 0; i < shapes->size(); ++i) shape((*shapes)[i], at + "/shapes/" + std::to_string(i));
        }
        // Keeps the whole sprite object, size, border and shade included, not just the shapes.
        s.recipe = j;
        return s;
    }

private:
    std::string file_;
    std::vector<ContentProblem> problems_;
};

// Shelf packing, tallest first: the icons are mostly the same size, so this wastes little.
void pack(SpriteSheet& sheet) {
    // Sorting pointers leaves sheet.sprites in its own order while places are written into its
    // elements. The vector must not grow meanwhile, or the pointers would dangle.
    std::vector<SpriteInfo*> order;
    for (auto& s : sheet.sprites) order.push_back(&s);
    // Stable, so sprites of equal height keep their order and the same sheet packs the same way
    // each time.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->height > b->height; });
    int x = kPadding, y = kPadding, shelf = 0;
    for (SpriteInfo* s : order) {
        // x already includes the left padding. A 1020 pixel sprite at x = 2 gives exactly 1024 and
        // stays; the next one, at x = 1024, opens a new shelf.
        if (x + s->width + kPadding > kSheetWidth) {
            x = kPadding;
            // The next shelf starts one padding below the tallest sprite of this one: y = 2 and a
            // shelf of 64 give 68.
            y += shelf + kPadding;
            shelf = 0;
        }
        s->x = x;
        s->y = y;
        x += s->width + kPadding;
        shelf = std::max(shelf, s->height);
    }
    const int used = y + shelf + kPadding;
    // The height grows to a power of two: one shelf of 64 uses 2 + 64 + 2 = 68 rows and gets 128.
    // An object with no sprites uses 4 and gets 4.
    int h = 1;
    while (h < used) h *= 2;
    sheet.width = kSheetWidth;
    sheet.height = h;
    for (auto& s : sheet.sprites) {
        s.uvMin = {float(s.x) / float(sheet.width), float(s.y) / float(sheet.height)};
        s.uvMax = {float(s.x + s.width) / float(sheet.width), float(s.y + s.height) / float(sheet.height)};
    }
}

}  // namespace

SpriteSheet SpriteSheet::parse(const std::string& jsonText, const std::string& file) {
    nlohmann::json doc;
    JsonTextError e;
    if (!parseJsonText(jsonText, doc, e)) throw ContentError({{file, "", "not valid JSON at " + e.where()}});
    SheetReader r(file);
    SpriteSheet sheet;
    sheet.file = file;
    if (!doc.is_object()) r.problem("", "expected an object with \"sprites\"");
    else {
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "sprites") r.problem("/" + it.key(), "unknown field");
        auto sprites = doc.find("sprites");
        if (sprites == doc.end() || !sprites->is_object())
            r.problem("/sprites", "expected an object of sprites by name");
        else
            for (auto it = sprites->begin(); it != sprites->end(); ++it)
                sheet.sprites.push_back(r.sprite(it.key(), it.value(), "/sprites/" + it.key()));
    }
    // pack() relies on this: with no problems noted, every side is 1 to 1020 pixels and fits an
    // empty shelf.
    if (!r.problems().empty()) throw ContentError(r.problems());
    pack(sheet);
    return sheet;
}

SpriteSheet SpriteSheet::loadFile(const std::string& path) {
    std::string text, why;
    switch (readRegularFile(path, kMaxContentFileBytes, text, why)) {
        case ReadResult::Ok: return parse(text, path);
        // Having no sheet is allowed: the result has no sprites and keeps the default 1 by 1 size,
        // as pack() does not run.
        case ReadResult::Missing: {
            SpriteSheet empty;
            empty.file = path;
            return empty;
        }
        default: throw ContentError({{path, "", "cannot read the file: " + why}});
    }
}

// The reference holds until setCurrent() or resetCurrent() swaps the slot. When loading throws,
// the slot is still empty, so the next call tries again.
const SpriteSheet& SpriteSheet::current() {
    auto& slot = currentSlot();
    if (!slot) {
        std::string path;
        if (ContentLibrary* lib = ContentLibrary::current()) path = (lib->dir() / "sprites" / "sheet.json").string();
        else path = (Paths::contentDir() / "sprites" / "sheet.json").string();
        slot = std::make_shared<SpriteSheet>(loadFile(path));
    }
    return *slot;
}

void SpriteSheet::setCurrent(SpriteSheet sheet) { currentSlot() = std::make_shared<SpriteSheet>(std::move(sheet)); }

void SpriteSheet::resetCurrent() { currentSlot().reset(); }

const SpriteInfo* SpriteSheet::find(const std::string& name) const {
    for (const auto& s : sprites)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

// The sheet as the rules see it: read once per file as it is on disk (its size and time), since
// every scene's build asks.
struct RuleSheet {
    std::shared_ptr<const SpriteSheet> sheet;
    std::vector<ContentProblem> problems;
};

// Failures are cached like successes, so a broken sheet is not parsed again for each scene. A
// missing file yields an empty sheet, not problems.
RuleSheet sheetForRules(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::pair<std::string, RuleSheet>> cache;  // path -> (stamp, sheet)
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec);
    // Taken before the file is read: if the file changes in between, the kept stamp is the old one
    // and the next call reads again.
    const std::string stamp =
        ec ? "missing" : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    // Held during the read as well, so a second thread asking for the same file waits and then
    // finds the result.
    std::lock_guard lock(mutex);
    auto& slot = cache[path];
    if (slot.first == stamp && (slot.second.sheet || !slot.second.problems.empty())) return slot.second;
    RuleSheet r;
    try {
        r.sheet = std::make_shared<SpriteSheet>(SpriteSheet::loadFile(path));
    } catch (const ContentError& e) {
        r.problems = e.problems();
    }
    slot = {stamp, r};
    return r;
}

void walkComponents(const SceneObject* o, const std::function<void(const Component&)>& f) {
    for (const auto& c : o->components()) f(*c);
    for (const Transform* t : o->transform().children()) walkComponents(t->object(), f);
}

}  // namespace

// The sheet must read, and every sprite that images and buttons name must be in it.
void checkSpriteNames(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    const std::string path = (lib.dir() / "sprites" / "sheet.json").string();
    // Set once the sheet's own problems are in `out`, so a call adds them once and not per
    // component.
    bool named = false;
    auto check = [&](const Component& c, const char* field, const std::string& name, const SpriteSheet& sheet) {
        // An empty name means no sprite is wanted, so it is no error.
        if (name.empty() || sheet.find(name)) return;
        const SceneObject* o = c.object();
        out.push_back({o && o->scene() ? o->scene()->name : std::string("?"), o ? o->path() : std::string(),
                       std::string(c.typeName()) + "." + field + ": no sprite named \"" + name + "\" in " + path});
    };
    // Read only when a component names a sprite, so a scene without sprites passes whatever state
    // the sheet is in; the rest of the walk reuses it.
    std::optional<RuleSheet> sheet;
    for (const SceneObject* root : scene.roots)
        walkComponents(root, [&](const Component& c) {
            auto* img = dynamic_cast<const Image*>(&c);
            auto* b = dynamic_cast<const Button*>(&c);
            if (!img && !b) return;
            const bool names =
                (img && !img->sprite.empty()) || (b && (!b->pressedSprite.empty() || !b->disabledSprite.empty()));
            if (!names) return;
            if (!sheet) sheet = sheetForRules(path);
            if (!sheet->sheet) {
                // A scene that draws sprites cannot run on a sheet that does not read.
                if (!named) out.insert(out.end(), sheet->problems.begin(), sheet->problems.end());
                named = true;
                return;
            }
            if (img) check(*img, "sprite", img->sprite, *sheet->sheet);
            if (b) {
                check(*b, "pressedSprite", b->pressedSprite, *sheet->sheet);
                check(*b, "disabledSprite", b->disabledSprite, *sheet->sheet);
            }
        });
}

}  // namespace tb
