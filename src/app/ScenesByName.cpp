/*
 * Finds scenes that are opened by name but absent from the content library. checkScenesByName
 * walks the JSON documents in "scenes" and "templates", gathering each scene name with the place
 * that names it, then tests the fixed names and the gathered ones against the library. Directory
 * entries that cannot be read as files go into the same result list, ahead of the missing scenes.
 */
#include "app/ScenesByName.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace tb {
namespace {

namespace fs = std::filesystem;

struct Reference {
    std::string file, pointer;
};

// Scene names written in a content document: loaders' "sceneName" fields and the argument of
// "Load2ndPart" calls in listener lists and animation events.
void collectSceneNames(const nlohmann::json& j, const std::string& file, const std::string& at,
                       std::map<std::string, Reference>& out) {
    if (j.is_object()) {
        // emplace keeps the first place found for a name, so a scene named in ten documents is
        // still traced to one of them.
        if (auto it = j.find("sceneName"); it != j.end() && it->is_string())
            out.emplace(it->get<std::string>(), Reference{file, at + "/sceneName"});
        if (auto op = j.find("op"); op != j.end() && op->is_string() && *op == "Load2ndPart")
            if (auto arg = j.find("arg"); arg != j.end() && arg->is_string())
                out.emplace(arg->get<std::string>(), Reference{file, at + "/arg"});
        // Members just looked at are visited again here, harmlessly: a string is neither object
        // nor array, so the recursion ends there.
        for (auto it = j.begin(); it != j.end(); ++it) collectSceneNames(*it, file, at + "/" + it.key(), out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) collectSceneNames(j[i], file, at + "/" + std::to_string(i), out);
    }
}

void scanFolder(const fs::path& dir, const std::string& folder, std::map<std::string, Reference>& names,
                std::vector<ContentProblem>& out) {
    // With ec passed, a folder that cannot be opened gives an empty range instead of an exception,
    // and so adds no names.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / folder, ec)) {
        if (e.path().extension() != ".json") continue;
        const std::string display = folder + "/" + e.path().filename().string();
        std::error_code sec;
        // symlink_status describes the entry itself and status what it leads to; both are needed
        // to tell a dangling link from other entries.
        const auto own = e.symlink_status(sec);
        const auto target = e.status(sec);
        if (fs::is_symlink(own) && !fs::exists(target)) {
            out.push_back(
                {display, "", "is a link to " + fs::read_symlink(e.path(), sec).string() + ", which is not there"});
            continue;
        }
        if (fs::is_directory(target)) {
            out.push_back({display, "", "is a folder, not a file"});
            continue;
        }
        if (!fs::is_regular_file(target)) {
            out.push_back({display, "", "is not a regular file"});
            continue;
        }
        try {
            collectSceneNames(readJsonFile(e.path(), display), display, "", names);
        } catch (const ContentError&) {
            // The content check reports it.
        }
    }
}

}  // namespace

std::vector<ContentProblem> checkScenesByName(const ContentLibrary& lib, const std::string& firstScene) {
    std::vector<ContentProblem> out;
    std::map<std::string, Reference> referenced;
    scanFolder(lib.dir(), "scenes", referenced, out);
    scanFolder(lib.dir(), "templates", referenced, out);

    const std::pair<std::string, const char*> fixed[] = {
        {firstScene, "the game opens it first"},
        {Playerprefz::SCN_MainMenu, "the splash opens it"},
        {Playerprefz::SCN_Gameplay1, "levels are played in it"},
        {"2", "the driving scene adds it as its town"},
    };
    std::set<std::string> reported;
    auto need = [&](const std::string& name, const std::string& why) {
        // A name enters the set only when it is missing, and a second insert fails, so each
        // missing scene is reported once. The fixed names go first, so their reason wins over a
        // reference in the content.
        if (lib.has(name) || !reported.insert(name).second) return;
        out.push_back({"scenes/" + name + ".json", "", "missing: " + why + " (scene \"" + name + "\")"});
    };
    for (const auto& [name, why] : fixed) need(name, why);
    for (const auto& [name, ref] : referenced) need(name, "named at " + ref.file + ": " + ref.pointer);
    return out;
}

}  // namespace tb
