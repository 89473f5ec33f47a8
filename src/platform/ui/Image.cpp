#include "platform/ui/Image.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SpriteSheet.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

TB_ENUM_NAMES(FillMethod, 4, "None", "Horizontal", "Vertical", "Radial360");

TB_REGISTER_TYPE(Graphic) {
    TB_FIELD(color);
    TB_FIELD(raycastTarget);
}

TB_REGISTER_TYPE(Image) {
    t.base("Graphic");
    TB_FIELD(sprite);
    TB_FIELD(fillMethod);
    TB_FIELD(fillAmount);
    TB_FIELD(fillOrigin);
    TB_FIELD(fillClockwise);
    TB_FIELD(preserveAspect);
    TB_OP(SetFillAmount);
    TB_OP(SetSprite);
}

namespace {

struct Box {
    Vec2 lo, hi;      // local space
    Vec2 uvLo, uvHi;  // uv at lo and hi (uvLo.y is the v of the bottom edge)
    Vec2 uvAt(Vec2 p) const {
        const Vec2 t = (p - lo) / glm::max(hi - lo, Vec2(1e-6f));
        return uvLo + (uvHi - uvLo) * t;
    }
};

UiVertex vert(const Box& b, Vec2 p, const Color& c) { return {p, c, b.uvAt(p)}; }

void quad(UiMesh& m, const Box& b, Vec2 lo, Vec2 hi, const Color& c) {
    m.addQuad(vert(b, lo, c), vert(b, {hi.x, lo.y}, c), vert(b, hi, c), vert(b, {lo.x, hi.y}, c));
}

// Nine-slice: corners keep their size, edges stretch one way, the middle both ways. Borders that
// do not fit shrink together so the corners still meet.
void sliced(UiMesh& m, const Box& b, const SpriteInfo& s, const Color& c) {
    Vec2 size = b.hi - b.lo;
    float l = s.border.x, bo = s.border.y, r = s.border.z, t = s.border.w;
    const float sx = (l + r) > size.x ? size.x / (l + r) : 1.0f;
    const float sy = (bo + t) > size.y ? size.y / (bo + t) : 1.0f;
    const float k = std::min(sx, sy);
    l *= k, r *= k, bo *= k, t *= k;
    const float xs[4] = {b.lo.x, b.lo.x + l, b.hi.x - r, b.hi.x};
    const float ys[4] = {b.lo.y, b.lo.y + bo, b.hi.y - t, b.hi.y};
    const Vec2 du = (b.uvHi - b.uvLo) / Vec2(float(s.width), float(s.height));
    const float us[4] = {b.uvLo.x, b.uvLo.x + s.border.x * du.x, b.uvHi.x - s.border.z * du.x, b.uvHi.x};
    const float vs[4] = {b.uvLo.y, b.uvLo.y + s.border.y * du.y, b.uvHi.y - s.border.w * du.y, b.uvHi.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            auto v = [&](int a, int bb) { return UiVertex{{xs[a], ys[bb]}, c, {us[a], vs[bb]}}; };
            m.addQuad(v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
        }
}

// Point on the border of the square [-1, 1]^2 in direction `angle` (radians, counter-clockwise
// from +x).
Vec2 squareEdge(float angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    const float k = 1.0f / std::max(std::fabs(d.x), std::fabs(d.y));
    return d * k;
}

// A pie slice of the rect: the fill sweeps from the origin side around the centre. Angles are
// measured on the rect squashed into a square, so an eighth of the fill always ends at a corner.
void radial(UiMesh& m, const Box& b, float amount, int origin, bool clockwise, const Color& c) {
    constexpr float kPi = 3.14159265358979f;
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    const float start = starts[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 2 * kPi;
    const Vec2 centre = (b.lo + b.hi) * 0.5f, half = (b.hi - b.lo) * 0.5f;
    auto at = [&](float a) { return centre + squareEdge(a) * half; };

    // Break the sweep at every corner it passes, so each piece lies along one straight edge.
    std::vector<float> cuts{0.0f};
    for (int k = 0; k < 8; ++k) {
        // Corners sit at odd multiples of 45 degrees; find those within the sweep.
        const float corner = kPi / 4 + float(k) * kPi / 2;
        float off = (corner - start) * dir;
        off = std::fmod(off, 2 * kPi);
        if (off < 0) off += 2 * kPi;
        if (off > 1e-5f && off < sweep - 1e-5f) cuts.push_back(off);
    }
    cuts.push_back(sweep);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const Vec2 p0 = at(start + dir * cuts[i]);
        const Vec2 p1 = at(start + dir * cuts[i + 1]);
        m.addTriangle(vert(b, centre, c), vert(b, p0, c), vert(b, p1, c));
    }
}

}  // namespace

void buildImageMesh(const Image& image, const UiPlacement& place, const SpriteInfo* sprite, const Color& color,
                    UiMesh& out) {
    out.clear();
    Box b;
    b.lo = place.localMin();
    b.hi = place.localMax();
    if (sprite) {
        b.uvLo = {sprite->uvMin.x, sprite->uvMax.y};  // v runs down the sheet, y runs up
        b.uvHi = {sprite->uvMax.x, sprite->uvMin.y};
        if (image.preserveAspect && sprite->width > 0 && sprite->height > 0) {
            const Vec2 size = b.hi - b.lo;
            const float aspect = float(sprite->width) / float(sprite->height);
            Vec2 fit = size;
            if (size.x / std::max(size.y, 1e-6f) > aspect) fit.x = size.y * aspect;
            else fit.y = size.x / aspect;
            const Vec2 centre = (b.lo + b.hi) * 0.5f;
            b.lo = centre - fit * 0.5f;
            b.hi = centre + fit * 0.5f;
        }
    } else {
        b.uvLo = {0, 1};
        b.uvHi = {1, 0};
    }
    if (b.hi.x <= b.lo.x || b.hi.y <= b.lo.y) return;

    const float amount = clamp01(image.fillAmount);
    switch (image.fillMethod) {
        case FillMethod::None:
            if (sprite && sprite->sliced()) sliced(out, b, *sprite, color);
            else quad(out, b, b.lo, b.hi, color);
            return;
        case FillMethod::Horizontal: {
            if (amount <= 0) return;
            const float w = (b.hi.x - b.lo.x) * amount;
            if (image.fillOrigin == 1) quad(out, b, {b.hi.x - w, b.lo.y}, b.hi, color);
            else quad(out, b, b.lo, {b.lo.x + w, b.hi.y}, color);
            return;
        }
        case FillMethod::Vertical: {
            if (amount <= 0) return;
            const float h = (b.hi.y - b.lo.y) * amount;
            if (image.fillOrigin == 1) quad(out, b, {b.lo.x, b.hi.y - h}, b.hi, color);
            else quad(out, b, b.lo, {b.hi.x, b.lo.y + h}, color);
            return;
        }
        case FillMethod::Radial360:
            if (amount <= 0) return;
            if (amount >= 1) quad(out, b, b.lo, b.hi, color);
            else radial(out, b, amount, image.fillOrigin, image.fillClockwise, color);
            return;
    }
}

}  // namespace tb
