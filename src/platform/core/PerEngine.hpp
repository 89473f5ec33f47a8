#pragma once
// State that belongs to the running engine, not to the process: input, the preference store in
// use, the vehicle registry, the game's flags, every scene singleton's `Instance`. A PerEngine
// static reads and writes the value of the current engine (Engine::current()); each engine
// starts from the declared initial value and drops its own values when it ends, so a second
// engine in the process, or the next test, starts clean.
//
//   static inline PerEngine<ParkingUI*> Instance;        // ParkingUI::Instance->ShowFuel(...)
//   static inline PerEngine<bool> RandomMode{false};     // Playerprefz::RandomMode = true
//
// Outside any engine (tools that run no frame) it reads one value of its own for the process.
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace tb {

struct EngineLocalBase {
    virtual ~EngineLocalBase() = default;
};

namespace detail {
// The current engine's slot for one PerEngine value; null when no engine runs.
std::unique_ptr<EngineLocalBase>* engineLocalSlot(std::size_t slot);
std::size_t newEngineLocalSlot();
}  // namespace detail

template <class T>
class PerEngine {
public:
    constexpr PerEngine() = default;
    explicit PerEngine(T initial) : initial_(std::move(initial)) {}
    PerEngine(const PerEngine&) = delete;
    PerEngine& operator=(const PerEngine&) = delete;

    T& get() const {
        const std::size_t id = slot();
        std::unique_ptr<EngineLocalBase>* s = detail::engineLocalSlot(id);
        if (!s) return detached();
        if (!*s) {
            // Made before it is stored: making it may reach other PerEngine values.
            auto made = std::make_unique<Holder>(initial_);
            s = detail::engineLocalSlot(id);
            *s = std::move(made);
        }
        return static_cast<Holder&>(**s).value;
    }
    operator T&() const { return get(); }
    template <class U>
    PerEngine& operator=(U&& v) {
        get() = std::forward<U>(v);
        return *this;
    }
    // A stored function is called, and tested, through the value.
    template <class... A>
    decltype(auto) operator()(A&&... args) const {
        return get()(std::forward<A>(args)...);
    }
    explicit operator bool() const requires(!std::is_pointer_v<T> && !std::is_arithmetic_v<T> && !std::is_enum_v<T>) {
        return bool(get());
    }
    auto operator->() const {
        if constexpr (std::is_pointer_v<T>) return get();
        else return &get();
    }

private:
    struct Holder : EngineLocalBase {
        explicit Holder(const T& v) : value(v) {}
        T value;
    };
    std::size_t slot() const {
        std::size_t s = slot_.load(std::memory_order_acquire);
        if (s == 0) {
            const std::size_t fresh = detail::newEngineLocalSlot();
            if (slot_.compare_exchange_strong(s, fresh, std::memory_order_acq_rel)) s = fresh;
        }
        return s;
    }
    T& detached() const {
        if (!detached_) detached_ = std::make_unique<T>(initial_);
        return *detached_;
    }

    T initial_{};
    mutable std::atomic<std::size_t> slot_{0};
    mutable std::unique_ptr<T> detached_;
};

}  // namespace tb
