#pragma once
// The components one per-frame call (FixedUpdate, Update, LateUpdate or OnGUI) goes to, in
// creation order: the engine keeps only the started, enabled ones that have the call, adding a
// component when it starts or is enabled again and taking it out when it is disabled or dies.
// A pass walks the list by place; a component that joins during the walk is called in it if it
// comes later in creation order, and one that leaves is skipped from then on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tb {

class Component;

class PhaseList {
public:
    // `order` is the component's place in creation order (unique, never reused).
    void add(std::uint64_t order, Component* c) {
        auto it = std::upper_bound(entries_.begin(), entries_.end(), order,
                                   [](std::uint64_t o, const Entry& e) { return o < e.order; });
        const size_t at = size_t(it - entries_.begin());
        entries_.insert(it, Entry{order, c});
        if (walking_ != kIdle && at <= walking_) ++walking_;
    }

    // Leaves a gap, closed before the next walk, so taking many out (a scene unloading) stays cheap.
    void remove(std::uint64_t order) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), order,
                                   [](const Entry& e, std::uint64_t o) { return e.order < o; });
        while (it != entries_.end() && it->order == order && !it->c) ++it;
        if (it == entries_.end() || it->order != order) return;
        it->c = nullptr;
        ++gaps_;
    }

    // Calls fn(c) for each component in order; fn returns false to take c out of the list.
    template <class Fn>
    void walk(Fn&& fn) {
        closeGaps();
        for (walking_ = 0; walking_ < entries_.size(); ++walking_) {
            Component* c = entries_[walking_].c;
            if (!c) continue;
            if (!fn(c) && entries_[walking_].c == c) {
                entries_[walking_].c = nullptr;
                ++gaps_;
            }
        }
        walking_ = kIdle;
    }

    void clear() {
        entries_.clear();
        gaps_ = 0;
    }
    size_t size() const { return entries_.size() - gaps_; }

private:
    struct Entry {
        std::uint64_t order;
        Component* c;  // null: taken out
    };
    static constexpr size_t kIdle = ~size_t(0);

    void closeGaps() {
        if (gaps_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.c == nullptr; });
        gaps_ = 0;
    }

    std::vector<Entry> entries_;
    size_t gaps_ = 0;
    size_t walking_ = kIdle;  // the place being called, during a walk
};

}  // namespace tb
