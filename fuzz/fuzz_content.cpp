// A scene document, read and built as check-content builds it: every object, component, field
// and reference, without running game code. Templates resolve against the game's own content.
#include "app/Registration.hpp"
#include "platform/core/Engine.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/JsonText.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The game's component types, registered once as the game registers them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tb::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tb::ContentLibrary* lib = new tb::ContentLibrary(TB_SOURCE_CONTENT);
    nlohmann::json doc;
    tb::JsonTextError error;
    if (!tb::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), doc, error)) return 0;
    tb::Engine engine;
    tb::ContentLibrary::setCurrent(lib);
    tb::Scene& scene = engine.scratchScene("fuzz");
    try {
        // A scene ({"objects": [...]}) or, for any other object, a template's single object.
        if (doc.is_object() && doc.contains("objects"))
            tb::buildObjects(engine, scene, nullptr, doc["objects"], "scenes/fuzz.json", "/objects", lib, false, false);
        else tb::buildObjects(engine, scene, nullptr, doc, "templates/fuzz.json", "", lib, doc.is_object(), false);
    } catch (const tb::ContentError&) {}
    return 0;
}
