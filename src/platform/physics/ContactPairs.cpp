/*
 * Turns the overlaps reported during a step into lists of pairs that began, go on or ended.
 * beginStep() clears the seen marks, seen() adds or refreshes pairs, and endStep() sorts them out.
 * Two maps must change together: one finds a pair by its colliders in either order, the other
 * holds the entries by starting order, which gives the lists theirs.
 */
#include "platform/physics/ContactPairs.hpp"

namespace tb {

void ContactPairs::beginStep() {
    for (auto& [order, e] : byOrder_) e.seenNow = false;
}

void ContactPairs::seen(Collider* a, Collider* b, bool trigger, const ContactPoint& contact) {
    const Key k = keyOf(a, b);
    auto it = byKey_.find(k);
    if (it == byKey_.end()) {
        const uint64_t order = nextOrder_++;
        Entry e;
        e.pair = {a, b, trigger, order, false, contact};
        e.seenNow = true;
        e.isNew = true;
        byOrder_.emplace(order, e);
        byKey_.emplace(k, order);
        return;
    }
    Entry& e = byOrder_.at(it->second);
    // Keep the contact as seen from the pair's own a side.
    ContactPoint c = contact;
    if (e.pair.a != a) {
        c.normal = -c.normal;
        c.relativeVelocity = -c.relativeVelocity;
    }
    // The first report of a step replaces the last step's contact even if it is shallower; after
    // that only a deeper one does, so 0.002 followed by -0.01 keeps -0.01.
    if (!e.seenNow || c.separation < e.pair.contact.separation) e.pair.contact = c;
    e.seenNow = true;
}

ContactPairs::Events ContactPairs::endStep() {
    Events ev;
    for (auto it = byOrder_.begin(); it != byOrder_.end();) {
        Entry& e = it->second;
        if (!e.seenNow) {
            // A pair whose Enter was not delivered ends silently.
            if (e.pair.entered) ev.exits.push_back(e.pair);
            byKey_.erase(keyOf(e.pair.a, e.pair.b));
            it = byOrder_.erase(it);
            continue;
        }
        if (e.isNew) ev.enters.push_back(e.pair);
        else ev.stays.push_back(e.pair);
        e.isNew = false;
        ++it;
    }
    return ev;
}

std::vector<ContactPairs::Pair> ContactPairs::remove(const Collider* c) {
    std::vector<Pair> ended;
    for (auto it = byOrder_.begin(); it != byOrder_.end();) {
        const Pair& p = it->second.pair;
        if (p.a != c && p.b != c) {
            ++it;
            continue;
        }
        if (p.entered) ended.push_back(p);
        byKey_.erase(keyOf(p.a, p.b));
        it = byOrder_.erase(it);
    }
    return ended;
}

void ContactPairs::forget(const Collider* c) { (void)remove(c); }

void ContactPairs::markEntered(uint64_t order) {
    auto it = byOrder_.find(order);
    if (it != byOrder_.end()) it->second.pair.entered = true;
}

void ContactPairs::clear() {
    byOrder_.clear();
    byKey_.clear();
}

}  // namespace tb
