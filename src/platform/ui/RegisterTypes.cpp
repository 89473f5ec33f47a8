/*
 * Fills a type registry with the UI's component types and hooks in two checks: one that goes over
 * scenes for sprite names, and one that goes over the content folder for the translation
 * catalogues.
 */
#include "platform/ui/RegisterTypes.hpp"

#include "platform/i18n/CatalogueCheck.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ClosablePanel.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/MeshModifier.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

namespace tb {

void registerUiTypes(TypeRegistry& types) {
    addSceneRule("", checkSpriteNames);
    // The wrapper fits the catalogue check to the rule's signature; it needs only the folder, so
    // the engine stays unnamed.
    addContentRule("catalogues", [](Engine&, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
        i18n::checkCatalogueFiles(lib.dir(), out);
    });
    registerType<MeshModifier>(types);
    registerType<RectTransform>(types);
    registerType<Canvas>(types);
    registerType<Text>(types);
    registerType<Button>(types);
    registerType<Graphic>(types);
    registerType<Image>(types);
    registerType<Slider>(types);
    registerType<ClosablePanel>(types);
    registerType<EscapeKey>(types);
}

}  // namespace tb
