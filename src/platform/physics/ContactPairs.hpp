#pragma once
// Bullet reports the same touching pair again on every step, as many contact points. The game
// wants one Enter when a pair starts to touch, a Stay per step while it does, and one Exit when it
// stops; this table turns the first into the second, remembering the order pairs began in.
#include "platform/core/Math.hpp"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace tb {

class Collider;

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};            // from b toward a
    Vec3 relativeVelocity{0, 0, 0};  // a's velocity minus b's at the point
    float separation = 0;            // negative while overlapping
};

class ContactPairs {
public:
    struct Pair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        uint64_t order = 0;    // when the pair began; lower began earlier
        bool entered = false;  // its Enter has been delivered
        ContactPoint contact;  // the deepest point seen on the latest step
    };
    struct Events {
        std::vector<Pair> exits, enters, stays;
    };

    // Called once per step before the overlaps are fed in.
    void beginStep();
    // One overlap seen on this step; the same pair may be fed many times.
    void seen(Collider* a, Collider* b, bool trigger, const ContactPoint& contact);
    // Pairs that were not seen end (and leave the table); pairs new this step begin; the rest stay.
    // Each list is in the order the pairs began.
    Events endStep();

    // Ends every pair that involves `c` at once (it was disabled, deactivated or destroyed) and
    // returns those whose Enter was delivered, in the order they began.
    std::vector<Pair> remove(const Collider* c);
    // Drops every pair of `c` without reporting anything (engine teardown).
    void forget(const Collider* c);
    void markEntered(uint64_t order);
    // The pair with this order is still in the table.
    bool live(uint64_t order) const { return byOrder_.count(order) != 0; }
    size_t size() const { return byOrder_.size(); }
    void clear();

private:
    struct Key {
        const Collider* lo;
        const Collider* hi;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.lo) * 31u ^ std::hash<const void*>()(k.hi);
        }
    };
    static Key keyOf(const Collider* a, const Collider* b) { return a < b ? Key{a, b} : Key{b, a}; }

    struct Entry {
        Pair pair;
        bool seenNow = false;
        bool isNew = false;
    };
    std::map<uint64_t, Entry> byOrder_;
    std::unordered_map<Key, uint64_t, KeyHash> byKey_;
    uint64_t nextOrder_ = 1;
};

}  // namespace tb
