/*
 * Measures positions along a route polyline and sorts ground points into road, entrance, yard or
 * off. Lengths use x and z only, so height never adds distance, and the route methods share one
 * scale: metres from the first vertex. Nothing is cached; a route query walks the points again.
 */
#include "gameplay/LevelRoute.hpp"

#include "platform/core/Engine.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tb;

namespace {
float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

float LevelRoute::length() const { return points.empty() ? 0.0f : vertexAlong(points.size() - 1); }

// An index past the last vertex gives the whole length, since the loop also stops at the end of
// points.
float LevelRoute::vertexAlong(size_t i) const {
    float d = 0;
    for (size_t k = 1; k <= i && k < points.size(); ++k) d += flatDistance(points[k - 1], points[k]);
    return d;
}

// Projects p onto each segment not yet passed, then raises the result to from. With points
// (0,0,0), (10,0,0), (10,0,10), p at (4,0,1) and from 6, the first segment projects to 4, is
// lifted to 6 and lies about 2.2 m off; the second gives 11 at 6 m, so 6 is returned.
float LevelRoute::progressOf(const Vec3& p, float from, float* offRoute) const {
    float best = from, bestDist = std::numeric_limits<float>::max(), start = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const Vec3 a = points[k - 1], b = points[k];
        const float len = flatDistance(a, b);
        const float end = start + len;
        // Segments of almost no length are skipped because the projection divides by the squared
        // length.
        if (end >= from && len > 1e-4f) {
            const float t =
                std::clamp(((p.x - a.x) * (b.x - a.x) + (p.z - a.z) * (b.z - a.z)) / (len * len), 0.0f, 1.0f);
            const float along = std::max(from, start + t * len);
            const Vec3 q = a + (b - a) * ((along - start) / len);
            const float d = flatDistance(p, q);
            // The strict comparison keeps the earlier stretch when two are equally near, as where
            // a route crosses itself.
            if (d < bestDist) {
                bestDist = d;
                best = along;
            }
        }
        start = end;
    }
    // A route without a segment reports no deviation and hands back from.
    if (offRoute) *offRoute = points.size() < 2 ? 0.0f : bestDist;
    return best;
}

Vec3 LevelRoute::pointAt(float along) const {
    if (points.empty()) return Vec3(0);
    float start = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const float len = flatDistance(points[k - 1], points[k]);
        // A distance exactly on a vertex belongs to the segment that ends there; anything beyond
        // the route falls through to the last point.
        if (along <= start + len && len > 1e-4f)
            return points[k - 1] + (points[k] - points[k - 1]) * ((along - start) / len);
        start += len;
    }
    return points.back();
}

bool StreetMap::inside(const std::vector<float>& r, float x, float z) {
    // Steps by whole rectangles and ignores an incomplete group at the end. Edges count as inside,
    // and each rectangle needs its smaller corner first.
    for (size_t i = 0; i + 3 < r.size(); i += 4)
        if (x >= r[i] && x <= r[i + 2] && z >= r[i + 1] && z <= r[i + 3]) return true;
    return false;
}

// The order settles overlaps: a point on both a road and an entrance is Road.
StreetMap::Ground StreetMap::groundAt(float x, float z) const {
    if (inside(roads, x, z)) return Ground::Road;
    if (inside(entrances, x, z)) return Ground::Entrance;
    if (inside(yards, x, z)) return Ground::Yard;
    return Ground::Off;
}

StreetMap* StreetMap::find() {
    Engine* e = Engine::current();
    return e ? e->findObjectOfType<StreetMap>() : nullptr;
}

TB_REGISTER_TYPE(LevelRoute) { TB_FIELD(points); }

TB_REGISTER_TYPE(StreetMap) {
    TB_FIELD(roads);
    TB_FIELD(entrances);
    TB_FIELD(yards);
}
