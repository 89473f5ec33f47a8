/*
 * Works out the string a label shows and caches it with the language generation it was made for.
 * shown() translates again, or reruns the function given to compose(), only when the text or the
 * language has changed.
 */
#include "platform/ui/Text.hpp"

#include "platform/i18n/Language.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"

namespace tb {

TB_ENUM_NAMES(TextAnchor, 9, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight");

const std::string& Text::shown() const {
    const int generation = i18n::Language::generation();
    if (compose_) {
        // The composition stands while `text` still holds what it first made.
        if (text == composed_) {
            if (generation != shownGeneration_) {
                shown_ = compose_();
                shownGeneration_ = generation;
            }
            return shown_;
        }
        // `text` was changed, which ends the composition; setting the generation to -1 makes the
        // lookup below run afresh.
        compose_ = nullptr;
        shownGeneration_ = -1;
    }
    if (generation != shownGeneration_ || text != shownFor_) {
        shown_ = translate ? tr(text) : text;
        shownFor_ = text;
        shownGeneration_ = generation;
    }
    return shown_;
}

void Text::compose(std::function<std::string()> make) {
    compose_ = std::move(make);
    // composed_ is the copy that shown() compares with `text`. An empty `make` blanks all three
    // strings.
    text = composed_ = shown_ = compose_ ? compose_() : std::string();
    shownFor_.clear();
    shownGeneration_ = i18n::Language::generation();
}

TB_REGISTER_TYPE(Text) {
    t.base("Graphic");
    TB_FIELD(text);
    TB_FIELD(fontSize);
    t.range("fontSize", 1, 500);  // pixels at the reference 1080 rows
    TB_FIELD(alignment);
    TB_FIELD(bold);
    TB_FIELD(wrap);
    TB_FIELD(lineSpacing);
    TB_FIELD(bestFit);
    TB_FIELD(minFontSize);
    TB_FIELD(translate);
    TB_OP(SetText);
}

}  // namespace tb
