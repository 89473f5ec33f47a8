/*
 * Turns the SDK's current ads into UI objects and keeps them in step with it. updateAdViews is the
 * way in: it makes two root canvases that outlive scene loads, one for banners and one for the
 * full-screen ad. A banner's object is filled by buildBanner and filled again only when its look
 * string changes. The full-screen view is built once per presentation by buildFull, and
 * refreshFull then updates its countdown each frame. Views holds object ids between calls, and
 * they are looked up again each time. Taps go back to the SDK through button actions, so their
 * effect shows at the next call.
 */
#include "desktop/AdViews.hpp"

#include "desktop/ui/TextLayout.hpp"
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <map>

namespace tb {

namespace {

using ads::AdFormat;
using ads::AdPosition;

// Our sister games as the network's creatives show them: their names stay as they are, their
// taglines are translated.
struct Creative {
    const char* title;
    const char* tagline;
    const char* picture;
    Color colour, sky;
};
// Pale skies, because buildBanner writes its words in dark ink; the full-screen set below has dark
// skies for white words.
const Creative kBannerCreatives[] = {
    {"Tractor Valley",
     N_("Plough, sow and harvest!"),
     "promo_tractor",
     {0.84f, 0.27f, 0.2f, 1},
     {0.55f, 0.8f, 0.45f, 1}},
    {"Harbour Ferry", N_("Sail the busy bay"), "promo_ferry", {0.24f, 0.55f, 0.86f, 1}, {0.7f, 0.86f, 0.95f, 1}},
    {"Snow Plough Town",
     N_("Clear the streets by dawn"),
     "promo_plough",
     {0.95f, 0.62f, 0.22f, 1},
     {0.85f, 0.9f, 0.97f, 1}},
};
// The order differs from the banners' list, so one index can show different games: 0 is Harbour
// Ferry here and Tractor Valley there.
const Creative kFullCreatives[] = {
    {"Harbour Ferry", N_("Sail the busy bay"), "promo_ferry", {0.24f, 0.55f, 0.86f, 1}, {0.12f, 0.3f, 0.5f, 1}},
    {"Tractor Valley",
     N_("Plough, sow and harvest!"),
     "promo_tractor",
     {0.84f, 0.27f, 0.2f, 1},
     {0.2f, 0.42f, 0.22f, 1}},
    {"Taxi Rush", N_("Every fare counts"), "promo_taxi", {1.0f, 0.77f, 0.23f, 1}, {0.2f, 0.2f, 0.28f, 1}},
};
// Wraps a number from the SDK into the list, so the index need not stay below the length: 4 gives
// 4 % 3 = 1, and -1 gives 1 as well. The 3 is the length of both lists and must change with them.
const Creative& creative(AdFormat f, int i) {
    if (f == AdFormat::Banner) return kBannerCreatives[std::abs(i) % 3];
    return kFullCreatives[std::abs(i) % 3];
}

const Color kInk(0.11f, 0.21f, 0.34f, 1);
const Color kGold(1.0f, 0.77f, 0.23f, 1);
const Color kGreen(0.15f, 0.68f, 0.38f, 1);

// The RectTransform is added at once because place and stretch use it without a null check.
SceneObject* child(SceneObject* parent, const char* name) {
    SceneObject* o = parent->engine().createObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
}
RectTransform* rect(SceneObject* o) { return o->GetComponent<RectTransform>(); }
// Both anchors sit on one point, so sizeDelta is the size itself and pos is the offset of the
// pivot from that point. Callers often pass the same value for anchor and pivot, which puts a
// corner of the object on the same corner of its parent.
void place(SceneObject* o, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    RectTransform* r = rect(o);
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
}
// Anchors on opposite corners with no size difference make the object cover its parent and follow
// the parent's size.
void stretch(SceneObject* o) {
    RectTransform* r = rect(o);
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    r->anchoredPosition = {0, 0};
}
// Reuses an Image already there, since buildBanner runs again on the same view after only its
// children were destroyed. Raycasts are off unless asked for, so decoration does not take a tap
// from the button behind it.
Image* image(SceneObject* o, const std::string& sprite, Color c, bool raycast = false) {
    Image* i = o->GetComponent<Image>();
    if (!i) i = o->AddComponent<Image>();
    i->sprite = sprite;
    i->color = c;
    i->raycastTarget = raycast;
    return i;
}
Text* text(SceneObject* o, const std::string& t, int size, Color c, TextAnchor a = TextAnchor::MiddleCenter,
           bool bold = true) {
    Text* x = o->GetComponent<Text>();
    if (!x) x = o->AddComponent<Text>();
    x->text = t;
    x->fontSize = size;
    x->color = c;
    x->alignment = a;
    x->bold = bold;
    x->raycastTarget = false;
    x->bestFit = true;  // a longer translation shrinks to fit
    // Text may shrink to three fifths of its size but not below 10: 40 may go down to 24, while 12
    // would give 7 and stops at 10.
    x->minFontSize = std::max(10, size * 3 / 5);
    return x;
}
// A game's name, the same in every language.
Text* gameName(SceneObject* o, const std::string& t, int size, Color c, TextAnchor a = TextAnchor::MiddleCenter) {
    Text* x = text(o, t, size, c, a);
    x->translate = false;
    return x;
}
// Every ad says what it is.
void adBadge(SceneObject* parent, Vec2 anchor, Vec2 pos, const char* words, int size) {
    // The anchor doubles as the pivot, so pos must point inwards: {-6, -6} at the top right corner
    // leaves a margin of 6 on both sides.
    SceneObject* b = child(parent, "AdBadge");
    // As wide as the words in the language in use (about 0.62 of the size per letter).
    const float letters = float(decodeUtf8(tr(words)).size());
    // Letters are counted after decoding, so an accented one counts once and not by its bytes.
    // "Ad" at size 18 gives 18 * 0.62 * 2 + 28, about 50 wide, and 32 high.
    place(b, anchor, anchor, pos, {float(size) * 0.62f * letters + 28, float(size) + 14});
    image(b, "rounded_small", kGold);
    SceneObject* l = child(b, "Label");
    stretch(l);
    // The label gets the untranslated words; the translation above served only to measure the
    // badge.
    text(l, words, size, kInk);
}

Vec2 anchorOf(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return {0.5f, 1};
        case AdPosition::Bottom: return {0.5f, 0};
        case AdPosition::TopLeft: return {0, 1};
        case AdPosition::TopRight: return {1, 1};
        case AdPosition::BottomLeft: return {0, 0};
        case AdPosition::BottomRight: return {1, 0};
        case AdPosition::Center: return {0.5f, 0.5f};
    }
    // Reached only by a value outside the enum's named positions, which is then centred.
    return {0.5f, 0.5f};
}

// One banner on screen.
void buildBanner(SceneObject* view, const ads::BannerView& b, float toRef) {
    const Creative& c = creative(AdFormat::Banner, b.creative());
    // The SDK gives pixels while the canvas works in reference units; everything below is a
    // fraction of this converted size, so the layout scales with the banner.
    const Vec2 size{b.GetWidthInPixels() * toRef, b.GetHeightInPixels() * toRef};
    place(view, anchorOf(b.position()), anchorOf(b.position()), {0, 0}, size);
    image(view, "", c.sky, true);
    // Chooses between two layouts: 320 x 50 is wide, as 50 is not above 160, and 300 x 250 is
    // tall, as 250 is above 150.
    const bool tall = size.y > size.x * 0.5f;  // the medium rectangle
    SceneObject* pic = child(view, "Picture");
    // In the wide layout the picture runs from 0.2 to 1.4 heights from the left, and the words
    // start at 1.6. At 50 high that is 10 to 70, with words from 80.
    if (tall) place(pic, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, size.y * 0.06f}, {size.x * 0.8f, size.y * 0.5f});
    else place(pic, {0, 0.5f}, {0, 0.5f}, {size.y * 0.2f, 0}, {size.y * 1.2f, size.y * 0.85f});
    image(pic, c.picture, c.colour);
    SceneObject* title = child(view, "Title");
    if (tall) place(title, {0.5f, 1}, {0.5f, 1}, {0, -size.y * 0.06f}, {size.x * 0.9f, size.y * 0.16f});
    else place(title, {0, 0.5f}, {0, 0.5f}, {size.y * 1.6f, size.y * 0.16f}, {size.x * 0.5f, size.y * 0.5f});
    gameName(title, c.title, int(size.y * (tall ? 0.11f : 0.36f)), kInk,
             tall ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft);
    SceneObject* tag = child(view, "Tagline");
    if (tall) place(tag, {0.5f, 0}, {0.5f, 0}, {0, size.y * 0.08f}, {size.x * 0.9f, size.y * 0.14f});
    else place(tag, {0, 0.5f}, {0, 0.5f}, {size.y * 1.6f, -size.y * 0.24f}, {size.x * 0.5f, size.y * 0.36f});
    text(tag, c.tagline, int(size.y * (tall ? 0.07f : 0.24f)), kInk,
         tall ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft, false);
    adBadge(view, {1, 1}, {-6, -6}, N_("Ad"), int(std::max(18.0f, size.y * (tall ? 0.07f : 0.22f))));
}

// Ids are kept rather than pointers, so an object that has been destroyed elsewhere is found to be
// gone by objectById instead of being used.
struct Views {
    uint64_t rootId = 0;                          // the banners
    uint64_t fullRootId = 0;                      // the full-screen ad, above them
    std::map<uint64_t, uint64_t> bannerObjects;   // handle id -> object id
    std::map<uint64_t, std::string> bannerLooks;  // what each was built for
    uint64_t fullId = 0;
    // Compared with the current presentation's handle, so that an ad following directly on another
    // gets a view of its own.
    uint64_t fullFor = 0;    // the presented handle the full-screen view shows
    std::string shownState;  // what the countdown row last said
};
// The views of the running engine's ads.
Views& views() {
    static PerEngine<Views> v;
    return v.get();
}

// Lays out everything once, in fixed reference units. refreshFull finds Countdown, its Label,
// Close and Progress/Fill by these names, so a renamed child would silently stop being updated.
void buildFull(SceneObject* view, ads::MobileAds& sdk, const ads::Presentation& p) {
    const Creative& c = creative(p.format, p.creative);
    stretch(view);
    image(view, "", c.sky, true);  // takes every tap meant for the game
    Button* open = view->AddComponent<Button>();
    open->transition = Button::Transition::None;
    // The action holds a reference to the SDK, which therefore has to outlive this view. The whole
    // background is the button; pictures and labels let taps through to it.
    open->addAction([&sdk] { sdk.clickPresentation(); });
    SceneObject* pic = child(view, "Picture");
    place(pic, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {720, 540});
    image(pic, c.picture, c.colour);
    SceneObject* title = child(view, "Title");
    place(title, {0.5f, 1}, {0.5f, 1}, {0, -90}, {1400, 130});
    gameName(title, c.title, 104, Color::white());
    SceneObject* tag = child(view, "Tagline");
    place(tag, {0.5f, 0}, {0.5f, 0}, {0, 250}, {1400, 80});
    text(tag, c.tagline, 54, Color::white(), TextAnchor::MiddleCenter, false);
    SceneObject* play = child(view, "Play");
    place(play, {0.5f, 0}, {0.5f, 0}, {0, 110}, {520, 120});
    image(play, "pill", kGreen);
    SceneObject* playLabel = child(play, "Label");
    stretch(playLabel);
    text(playLabel, N_("PLAY FREE"), 56, Color::white());
    adBadge(view, {0, 1}, {30, -30}, N_("Advertisement"), 36);
    // The countdown, and the close button once it may be used.
    SceneObject* count = child(view, "Countdown");
    place(count, {1, 1}, {1, 1}, {-40, -40}, {520, 90});
    image(count, "pill", Color(0, 0, 0, 0.55f));
    SceneObject* countLabel = child(count, "Label");
    stretch(countLabel);
    text(countLabel, "", 40, Color::white());
    SceneObject* close = child(view, "Close");
    // Sits below the countdown, which covers 40 to 130 from the top edge; this starts at 150. It
    // takes raycasts itself, so a tap here closes the ad instead of opening it.
    place(close, {1, 1}, {1, 1}, {-40, -150}, {110, 110});
    image(close, "circle", Color(0, 0, 0, 0.7f), true);
    close->AddComponent<Button>()->addAction([&sdk] { sdk.closePresentation(); });
    SceneObject* x = child(close, "Icon");
    place(x, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
    image(x, "icon_close", Color::white());
    if (p.format == AdFormat::Rewarded) {
        SceneObject* bar = child(view, "Progress");
        place(bar, {0.5f, 0}, {0.5f, 0}, {0, 30}, {1600, 24});
        image(bar, "rounded_small", Color(1, 1, 1, 0.3f));
        SceneObject* fill = child(bar, "Fill");
        // Starts with no width and is pinned by its left edge, so refreshFull makes it grow to the
        // right. The bar's 1600 is repeated there and both must agree.
        place(fill, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 24});
        image(fill, "rounded_small", kGold);
    }
}

void refreshFull(SceneObject* view, ads::MobileAds& sdk, const ads::Presentation& p) {
    const double elapsed = sdk.presentationElapsed();
    SceneObject* count = view->findChild("Countdown");
    SceneObject* close = view->findChild("Close");
    std::string words;
    if (p.format == AdFormat::Interstitial) {
        // Rounded up, so the display reaches 0 only when the time is really over: a countdown of 5
        // with 4.2 elapsed still says 1, and the close button appears at 5.0.
        const int left = int(std::ceil(p.countdown - elapsed));
        words = left > 0 ? trf(N_("Close in {0} s"), {std::to_string(left)}) : N_("You can close the ad");
        if (close) close->SetActive(left <= 0);
    } else {
        const int left = int(std::ceil(p.length - elapsed));
        // The message follows rewardSent and not the clock. Until the SDK has sent the reward, the
        // seconds are held at 0 and do not turn negative.
        words = p.rewardSent ? N_("Reward earned!") : trf(N_("Reward in {0} s"), {std::to_string(std::max(left, 0))});
        if (close) close->SetActive(true);  // closing early forfeits the reward
        if (SceneObject* fill = view->findChild("Progress/Fill")) {
            // The share played, capped at 1: 7.5 of 30 seconds is 0.25, a fill 400 wide. A length
            // of zero counts as complete, which avoids a division by zero.
            const float t = p.length > 0 ? float(std::min(1.0, elapsed / p.length)) : 1.0f;
            rect(fill)->sizeDelta = {1600 * t, 24};
        }
    }
    if (count)
        if (SceneObject* l = count->findChild("Label")) l->GetComponent<Text>()->text = words;
}

}  // namespace

void updateAdViews(Engine& engine, int windowWidth, int windowHeight) {
    auto* sdk = engine.subsystem<ads::MobileAds>();
    Views& v = views();
    SceneObject* root = v.rootId ? engine.objectById(v.rootId) : nullptr;
    if (!sdk) return;
    SceneObject* fullRoot = v.fullRootId ? engine.objectById(v.fullRootId) : nullptr;
    // If either root is gone, both are made anew and the whole record is cleared, so banners and
    // full-screen ad are built again under the new roots. Without an active scene this waits for a
    // later call.
    if (!root || !fullRoot) {
        if (!engine.activeScene()) return;
        // Views of the device over every scene's canvas and over the immediate-mode pass.
        auto canvas = [&](const char* name, int order) {
            SceneObject* o = engine.createObject(name);
            engine.keepAcrossLoads(o);
            o->AddComponent<RectTransform>();
            stretch(o);
            o->AddComponent<Canvas>()->sortingOrder = order;
            return o;
        };
        if (root) engine.destroy(root);
        if (fullRoot) engine.destroy(fullRoot);
        v = Views{};
        root = canvas("AdViews", 1000);
        fullRoot = canvas("FullScreenAdView", 1001);
        v.rootId = root->id();
        v.fullRootId = fullRoot->id();
    }
    // Reference units per window pixel, as the canvases are scaled.
    const float toRef = windowHeight > 0 ? 1.0f / UiFrame::forScreen(windowWidth, windowHeight).scale : 1.0f;

    // Banners: one view per banner on screen.
    std::map<uint64_t, uint64_t> keep;
    for (const auto& b : sdk->banners()) {
        // A banner left out here is also missing from keep, so the clean-up after this loop
        // destroys its view.
        if (!b->onScreen()) continue;
        auto it = v.bannerObjects.find(b->id());
        SceneObject* view = it != v.bannerObjects.end() ? engine.objectById(it->second) : nullptr;
        if (!view) {
            view = child(root, "Banner");
            const uint64_t handle = b->id();
            // Captures the handle and not the banner, and searches the live banners when the tap
            // comes; if the banner has gone by then, nothing happens.
            view->AddComponent<Button>()->addAction([sdk, handle] {
                for (const auto& live : sdk->banners())
                    if (live->id() == handle) live->Click();
            });
            view->GetComponent<Button>()->transition = Button::Transition::None;
        }
        // Built again only when its place, size or picture changed.
        const std::string look = fmt::format("{} {} {} {}", int(b->position()), b->GetWidthInPixels() * toRef,
                                             b->GetHeightInPixels() * toRef, b->creative());
        if (v.bannerLooks[b->id()] != look) {
            // Works on a copy of the child list, so the loop does not depend on that list staying
            // unchanged while children are destroyed. The view itself stays, with its button and
            // click action.
            for (Transform* t : std::vector<Transform*>(view->transform().children())) engine.destroy(t->object());
            buildBanner(view, *b, toRef);
            v.bannerLooks[b->id()] = look;
        }
        keep[b->id()] = view->id();
    }
    // Views of banners that are no longer on screen. The remembered look goes as well; otherwise a
    // banner shown again with the same look would get an empty view.
    for (auto& [handle, objectId] : v.bannerObjects)
        if (!keep.count(handle)) {
            v.bannerLooks.erase(handle);
            if (SceneObject* o = engine.objectById(objectId)) engine.destroy(o);
        }
    v.bannerObjects = std::move(keep);

    // The full-screen ad.
    const auto& p = sdk->presentation();
    SceneObject* full = v.fullId ? engine.objectById(v.fullId) : nullptr;
    // Covers both a closed ad and one replaced by another; in the second case the next block
    // builds the new view within the same call.
    if (full && (!p || p->handleId != v.fullFor)) {
        engine.destroy(full);
        full = nullptr;
        v.fullId = v.fullFor = 0;
    }
    if (p && !full) {
        full = child(fullRoot, "FullScreenAd");
        buildFull(full, *sdk, *p);
        v.fullId = full->id();
        v.fullFor = p->handleId;
    }
    // Also runs right after building, so the empty countdown label is filled before its first
    // frame.
    if (p && full) refreshFull(full, *sdk, *p);
}

}  // namespace tb
