/*
 * Turns the frame's touches into button taps, pressed looks and slider drags. A touch that begins
 * on a control is stored by finger id with the control's object id, and later frames act on that
 * control wherever the finger goes. Slider listeners and taps can run in the middle of the loop,
 * so objects are looked up again by id instead of being held by pointer. hitTest() keeps no state
 * and also serves isOverUi().
 */
#include "platform/ui/UiEvents.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/UiTree.hpp"

#include <map>
#include <set>

namespace tb {
namespace {

struct Press {
    uint64_t objectId = 0;  // the button or slider object; looked up again each frame
    bool slider = false;
};

// Kept between frames. `presses` says which control each finger holds; `shownPressed` lists the
// buttons told to look pressed last time, so that they can be told to stop.
struct State {
    const Engine* engine = nullptr;
    long long lastFrame = -1;
    std::map<int, Press> presses;     // by finger id
    std::set<uint64_t> shownPressed;  // buttons showing the pressed look
};

State& state() {
    static PerEngine<State> s;
    return s.get();
}

// Disabled components and those about to be destroyed do not count. A button or slider catches
// touches even without a graphic on its object.
bool catchesTouches(const SceneObject& obj) {
    for (const auto& c : obj.components()) {
        if (c->destroyPending() || !c->enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Slider*>(c.get())) return true;
    }
    return false;
}

// Null for an object that is gone or on its way out, so callers treat both alike.
SceneObject* resolve(const Engine& engine, uint64_t id) {
    SceneObject* o = engine.objectById(id);
    return o && !o->destroyPending() ? o : nullptr;
}

// Where along the slider the point lies, 0 at its start.
float sliderPosition(const Slider& s, const UiFrame& frame, Vec2 screenPoint) {
    // When the point cannot be mapped onto the slider, the current position is returned, so the
    // drag does not jump.
    UiPlacement p;
    if (!placementOf(*s.object(), frame, p)) return s.normalizedValue();
    Vec2 local;
    if (!p.toLocalPoint(frame.screenToCanvas(screenPoint), local)) return s.normalizedValue();
    const int axis = s.horizontal() ? 0 : 1;
    const float lo = p.localMin()[axis], hi = p.localMax()[axis];
    // For a rect from -100 to 100, a point at 50 gives 150 / 200 = 0.75, or 0.25 when reversed. A
    // rect without length gives 0 before any reversal.
    float t = hi > lo ? (local[axis] - lo) / (hi - lo) : 0.0f;
    t = clamp01(t);
    return s.reversed() ? 1.0f - t : t;
}

}  // namespace

UiHit UiEvents::hitTest(const Engine& engine, const UiFrame& frame, Vec2 screenPoint) {
    std::vector<UiNode> nodes;
    collectUiNodes(engine, frame, nodes);
    const Vec2 p = frame.screenToCanvas(screenPoint);
    UiHit hit;
    // Nodes come in draw order, so walking backwards meets the topmost first.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!catchesTouches(*it->object) || !it->place.containsCanvasPoint(p)) continue;
        hit.object = it->object;
        // The touch goes to the closest button or slider at or above what it hit.
        for (SceneObject* o = it->object; o; o = o->parent()) {
            // On an object with both, the button wins. Disabled ones are passed over and the climb
            // goes on.
            if (auto* b = o->GetComponent<Button>(); b && b->enabled()) {
                hit.button = b;
                break;
            }
            if (auto* s = o->GetComponent<Slider>(); s && s->enabled()) {
                hit.slider = s;
                break;
            }
            // Tested after the lookups, so the canvas object itself can still hold the button or
            // slider.
            if (o == it->canvas->object()) break;
        }
        // The first element that catches the point ends the search even without a control, which
        // is how a panel blocks what lies beneath.
        break;
    }
    return hit;
}

bool UiEvents::isOverUi(Vec2 screenPoint) {
    Engine* e = Engine::current();
    return e && hitTest(*e, UiFrame::current(), screenPoint).object != nullptr;
}

void UiEvents::reset() { state() = State{}; }

void UiEvents::process(Engine& engine) {
    State& st = state();
    const long long frame = engine.time().frameCount;
    // Several canvases may call this in one frame; only the first call does the work, or taps
    // would fire twice.
    if (st.engine == &engine && st.lastFrame == frame) return;
    // Ids and fingers from another engine mean nothing here.
    if (st.engine != &engine) st = State{};
    st.engine = &engine;
    st.lastFrame = frame;

    const UiFrame uf = UiFrame::current();
    std::map<uint64_t, int> pressedNow;  // button object -> fingers held over it

    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began) {
            const UiHit hit = hitTest(engine, uf, t.position);
            if (hit.button) {
                // Replaces any press left under the same finger id.
                st.presses[t.fingerId] = {hit.button->object()->id(), false};
            } else if (hit.slider) {
                st.presses[t.fingerId] = {hit.slider->object()->id(), true};
                // The slider jumps to the finger at once. The drag branch below skips Began so
                // that this is not done twice.
                if (hit.slider->canDrag()) hit.slider->setNormalizedValue(sliderPosition(*hit.slider, uf, t.position));
            } else {
                st.presses.erase(t.fingerId);
            }
        }
        // Looked up only now, after slider listeners may have run.
        auto it = st.presses.find(t.fingerId);
        if (it == st.presses.end()) continue;
        SceneObject* obj = resolve(engine, it->second.objectId);
        if (!obj) {
            st.presses.erase(it);
            continue;
        }
        if (it->second.slider) {
            Slider* s = obj->GetComponent<Slider>();
            // The frame that ends the touch still moves the slider; a cancelled touch leaves the
            // value as it is.
            if (s && s->canDrag() && t.phase != TouchPhase::Began && t.phase != TouchPhase::Canceled)
                s->setNormalizedValue(sliderPosition(*s, uf, t.position));
        } else if (t.phase == TouchPhase::Ended) {
            // Released over the button it began on: a tap, if the button takes one right now.
            const UiHit hit = hitTest(engine, uf, t.position);
            Button* b = obj->GetComponent<Button>();
            if (b && hit.button == b) b->tap();
        } else if (t.phase != TouchPhase::Canceled) {
            const UiHit hit = hitTest(engine, uf, t.position);
            // Sliding off the button drops the pressed look but keeps the press, so sliding back
            // restores it and a release there still taps.
            if (hit.button && hit.button->object() == obj) pressedNow[obj->id()]++;
        }
        // Erased by finger id, not through `it`, because listeners may have changed the map since
        // the lookup.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) st.presses.erase(t.fingerId);
    }
    // Fingers that vanished without an end (input reset) let go too.
    for (auto it = st.presses.begin(); it != st.presses.end();) {
        bool seen = false;
        for (const Touch& t : Input::touches()) seen = seen || t.fingerId == it->first;
        it = seen ? std::next(it) : st.presses.erase(it);
    }

    // Release the old buttons first, then pass on the new counts. Two fingers on one button give a
    // count of 2.
    for (uint64_t id : st.shownPressed)
        if (!pressedNow.count(id))
            if (SceneObject* o = resolve(engine, id))
                if (Button* b = o->GetComponent<Button>()) b->setPressedCount(0);
    st.shownPressed.clear();
    for (auto [id, n] : pressedNow) {
        if (SceneObject* o = resolve(engine, id))
            if (Button* b = o->GetComponent<Button>()) b->setPressedCount(n);
        st.shownPressed.insert(id);
    }
}

}  // namespace tb
