/*
 * Turns JSON shape recipes into straight-alpha RGBA pixels on the CPU. readShape parses one recipe
 * entry into a Shape with bounds; paintInto takes the signed distance from each pixel centre to
 * each shape, turns it into edge coverage and blends the shapes in recipe order. paintSpriteSheet
 * runs paintInto over the whole sheet on several threads that share one image, while paintSprite
 * gives a single sprite a buffer of its own. halveImage derives a smaller level from a finished
 * image.
 */
#include "desktop/ui/SpritePainter.hpp"

#include "platform/scene/Register.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace tb {
namespace {

using glm::vec2;

enum class Kind { Circle, Ring, Box, Line, Poly };

// The numbers in v depend on kind: centre and radius for a circle; centre, outer radius and band
// thickness for a ring; two opposite corners for a box; two end points for a line. Polygons leave
// v empty and use points.
struct Shape {
    Kind kind = Kind::Circle;
    std::vector<float> v;
    std::vector<vec2> points;  // polygons and stars
    float radius = 0, width = 0;
    bool cut = false;
    Color color = Color::white();
    // Bounds, to skip pixels far from the shape.
    vec2 lo{0.0f}, hi{0.0f};
};

float sdBox(vec2 p, vec2 c, vec2 half, float r) {
    // The radius is capped at the shorter half side: half sides 10 and 4 with radius 6 use 4, and
    // the centre then measures -4, its distance to the nearest edge.
    r = std::min(r, std::min(half.x, half.y));
    const vec2 q = glm::abs(p - c) - half + vec2(r);
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdSegment(vec2 p, vec2 a, vec2 b) {
    const vec2 pa = p - a, ba = b - a;
    // Clamping h keeps the nearest point on the segment, which gives lines their round ends; the
    // 1e-6 floor stops a zero-length segment from dividing by zero.
    const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

// Signed distance to any simple polygon (negative inside), by edge distance and winding.
float sdPolygon(vec2 p, const std::vector<vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const vec2 e = v[j] - v[i], w = p - v[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-6f), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Each edge that crosses the horizontal line through p on one side of it flips the sign,
        // so an odd count means inside. The >= and < pair counts a corner shared by two edges
        // once.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float distance(const Shape& s, vec2 p) {
    const auto& v = s.v;
    switch (s.kind) {
        case Kind::Circle: return glm::length(p - vec2(v[0], v[1])) - v[2];
        case Kind::Ring: {
            // Outer radius 10 and thickness 4 give a middle radius of 8, so the band covers 6 to
            // 10.
            const float mid = v[2] - v[3] * 0.5f;
            return std::fabs(glm::length(p - vec2(v[0], v[1])) - mid) - v[3] * 0.5f;
        }
        case Kind::Box: {
            const vec2 a(v[0], v[1]), b(v[2], v[3]);
            return sdBox(p, (a + b) * 0.5f, glm::abs(b - a) * 0.5f, s.radius);
        }
        case Kind::Line: return sdSegment(p, {v[0], v[1]}, {v[2], v[3]}) - s.width * 0.5f;
        case Kind::Poly: return sdPolygon(p, s.points);
    }
    return 1e9f;
}

Shape readShape(const nlohmann::json& j) {
    Shape s;
    auto nums = [](const nlohmann::json& a) {
        std::vector<float> out;
        for (const auto& x : a) out.push_back(x.get<float>());
        return out;
    };
    if (j.contains("circle")) s.kind = Kind::Circle, s.v = nums(j["circle"]);
    else if (j.contains("ring")) s.kind = Kind::Ring, s.v = nums(j["ring"]);
    else if (j.contains("box")) s.kind = Kind::Box, s.v = nums(j["box"]);
    else if (j.contains("line")) s.kind = Kind::Line, s.v = nums(j["line"]);
    else if (j.contains("poly")) {
        s.kind = Kind::Poly;
        const auto v = nums(j["poly"]);
        // An odd number left over at the end has no partner and is ignored.
        for (size_t i = 0; i + 1 < v.size(); i += 2) s.points.push_back({v[i], v[i + 1]});
    } else if (j.contains("star")) {
        // cx, cy, outer radius, inner radius, points; the first point straight up.
        s.kind = Kind::Poly;
        const auto v = nums(j["star"]);
        const int n = std::max(2, int(v[4]));
        for (int i = 0; i < 2 * n; ++i) {
            // Image y grows downward, so -90 degrees is up. Five points give ten corners, 36
            // degrees apart, alternating between the two radii.
            const float a = -1.5707963f + float(i) * 3.14159265f / float(n);
            const float r = (i % 2 == 0) ? v[2] : v[3];
            s.points.push_back({v[0] + r * std::cos(a), v[1] + r * std::sin(a)});
        }
    }
    if (auto r = j.find("radius"); r != j.end()) s.radius = r->get<float>();
    if (auto w = j.find("width"); w != j.end()) s.width = w->get<float>();
    if (auto c = j.find("cut"); c != j.end()) s.cut = c->get<bool>();
    if (auto c = j.find("color"); c != j.end()) loadColor(s.color, *c);

    // Bounds with a pixel of margin for the anti-aliased edge.
    vec2 lo(1e9f), hi(-1e9f);
    auto grow = [&](vec2 a, float r) {
        lo = glm::min(lo, a - vec2(r));
        hi = glm::max(hi, a + vec2(r));
    };
    switch (s.kind) {
        case Kind::Circle:
        case Kind::Ring: grow({s.v[0], s.v[1]}, s.v[2]); break;
        case Kind::Box: grow({s.v[0], s.v[1]}, 0), grow({s.v[2], s.v[3]}, 0); break;
        case Kind::Line: grow({s.v[0], s.v[1]}, s.width * 0.5f), grow({s.v[2], s.v[3]}, s.width * 0.5f); break;
        case Kind::Poly:
            // A polygon without points keeps lo above hi, so paintInto skips it at every pixel and
            // sdPolygon never reads a first corner that is not there.
            for (vec2 p : s.points) grow(p, 0);
            break;
    }
    s.lo = lo - vec2(1.5f);
    s.hi = hi + vec2(1.5f);
    return s;
}

// Paints one sprite into `out` (row stride `stride` pixels) at (ox, oy).
void paintInto(const SpriteInfo& sprite, uint8_t* out, int stride, int ox, int oy) {
    std::vector<Shape> shapes;
    if (auto it = sprite.recipe.find("shapes"); it != sprite.recipe.end())
        for (const auto& j : *it) shapes.push_back(readShape(j));
    float shadeTop = 1, shadeBottom = 1;
    if (auto sh = sprite.recipe.find("shade"); sh != sprite.recipe.end() && sh->size() == 2) {
        shadeTop = (*sh)[0].get<float>();
        shadeBottom = (*sh)[1].get<float>();
    }
    for (int y = 0; y < sprite.height; ++y) {
        // With a shade of 1 to 0.8 on a sprite 10 high, the top row is multiplied by 0.99 and the
        // bottom row by 0.81, as rows are taken at their centres.
        const float shade = shadeTop + (shadeBottom - shadeTop) * (float(y) + 0.5f) / float(sprite.height);
        for (int x = 0; x < sprite.width; ++x) {
            const vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            // Transparent pixels stay white so filtering never darkens the edges.
            float r = 1, g = 1, b = 1, a = 0;
            for (const Shape& s : shapes) {
                if (p.x < s.lo.x || p.y < s.lo.y || p.x > s.hi.x || p.y > s.hi.y) continue;
                // Coverage falls from full, half a pixel inside the outline, to none, half a pixel
                // outside; a centre right on the outline gets 0.5.
                const float cover = std::clamp(0.5f - distance(s, p), 0.0f, 1.0f);
                if (cover <= 0) continue;
                if (s.cut) {
                    // A cut thins only what earlier shapes painted; a later shape can fill the
                    // hole again.
                    a *= 1 - cover;
                    continue;
                }
                const float sa = s.color.a * cover;
                // Straight alpha needs the colour divided by the new alpha. Half-opaque over
                // half-opaque gives 0.75, with two thirds of the colour from the new shape.
                const float na = sa + a * (1 - sa);
                if (na > 0) {
                    r = (s.color.r * sa + r * a * (1 - sa)) / na;
                    g = (s.color.g * sa + g * a * (1 - sa)) / na;
                    b = (s.color.b * sa + b * a * (1 - sa)) / na;
                }
                a = na;
            }
            uint8_t* px = out + (size_t(oy + y) * size_t(stride) + size_t(ox + x)) * 4;
            px[0] = uint8_t(std::lround(std::clamp(r * shade, 0.0f, 1.0f) * 255));
            px[1] = uint8_t(std::lround(std::clamp(g * shade, 0.0f, 1.0f) * 255));
            px[2] = uint8_t(std::lround(std::clamp(b * shade, 0.0f, 1.0f) * 255));
            px[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    }
}

}  // namespace

SheetImage paintSpriteSheet(const SpriteSheet& sheet) {
    SheetImage img;
    img.width = sheet.width;
    img.height = sheet.height;
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    // Sprites own separate rectangles of the sheet, so they are painted side by side; this is
    // most of the window's start-up work on a software renderer.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Hands out sprite indices: each fetch is atomic, so no sprite is painted twice, and a thread
    // stops at its first index past the end.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < sheet.sprites.size(); i = next++) {
            const SpriteInfo& s = sheet.sprites[i];
            paintInto(s, img.rgba.data(), img.width, s.x, s.y);
        }
    };
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread is a worker too.
    for (unsigned i = 1; i < workers; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    // Done after the join so that no sprite can paint over it. The fill above made these pixels
    // white already, so only alpha is raised.
    for (int y = 0; y < std::min(2, img.height); ++y)
        for (int x = 0; x < std::min(2, img.width); ++x)
            img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3] = 255;
    return img;
}

SheetImage halveImage(const SheetImage& src) {
    SheetImage out;
    out.width = std::max(1, src.width / 2);
    out.height = std::max(1, src.height / 2);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    auto at = [&](int x, int y, int c) {
        // The clamp matters when a side is 1 pixel long and has no second row or column to read.
        // An odd last column is left out: a width of 5 halves to 2.
        x = std::min(x, src.width - 1);
        y = std::min(y, src.height - 1);
        return int(src.rgba[(size_t(y) * size_t(src.width) + size_t(x)) * 4 + size_t(c)]);
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                    at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42 and give 11. Alpha does
                // not weight the colours, so the colour kept in transparent pixels counts here.
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

std::vector<uint8_t> paintSprite(const SpriteInfo& sprite) {
    std::vector<uint8_t> out(size_t(sprite.width) * size_t(sprite.height) * 4, 0);
    paintInto(sprite, out.data(), sprite.width, 0, 0);
    return out;
}

}  // namespace tb
