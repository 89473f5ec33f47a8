/*
 * Keeps one process-wide library of sound clips by name and makes each clip's samples on demand. A
 * lookup through findOrLoad first runs ensureLoaded, which reads the sounds folder once, and then
 * searches the map; find and names see only what is already there. Loading parses the whole folder
 * before it touches the library, so a folder goes in complete or not at all. Clips are shared
 * pointers, so clearing the library does not free a clip somebody still holds.
 */
#include "platform/audio/AudioClip.hpp"

#include "platform/core/Paths.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tb {
namespace {

struct Library {
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    std::string dir;
    bool loaded = false;
};

Library& lib() {
    static Library l;
    return l;
}

}  // namespace

AudioClip::AudioClip(std::string name, SoundRecipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}

const std::vector<int16_t>& AudioClip::samples() const {
    // Several threads may ask at once: one synthesizes, the others wait, and later calls return
    // the same vector. If synthesize throws, the flag stays unset and the next call tries again.
    std::call_once(made_, [this] { samples_ = synthesize(recipe_); });
    return samples_;
}

void AudioClips::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    std::map<std::string, std::shared_ptr<AudioClip>> loaded;
    std::vector<ContentProblem> problems;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        if (!in) throw ContentError({{f.string(), "", "cannot be read"}});
        std::string name = f.stem().string();
        try {
            loaded[name] = std::make_shared<AudioClip>(name, parseSoundRecipe(ss.str(), f.string()));
        } catch (const SoundRecipeError& e) {
            // Parse errors are gathered over the folder, so one ContentError lists them together;
            // a file that cannot be read ends the load at once.
            problems.push_back({f.string(), e.pointer(), e.reason()});
        }
    }
    if (!problems.empty()) throw ContentError(problems);
    // Merges by name: a clip of the same name is replaced, while other clips from an earlier
    // folder or from add stay.
    for (auto& [name, clip] : loaded) lib().clips[name] = std::move(clip);
    lib().dir = dir;
    lib().loaded = true;
}

std::shared_ptr<const AudioClip> AudioClips::add(const std::string& name, SoundRecipe recipe) {
    auto clip = std::make_shared<AudioClip>(name, std::move(recipe));
    lib().clips[name] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> AudioClips::find(const std::string& name) {
    auto it = lib().clips.find(name);
    if (it == lib().clips.end()) return nullptr;
    return it->second;
}

std::vector<std::string> AudioClips::names() {
    std::vector<std::string> out;
    for (const auto& [name, clip] : lib().clips) out.push_back(name);
    return out;
}

void AudioClips::clear() {
    lib().clips.clear();
    lib().dir.clear();
    // With the flag down, the next ensureLoaded reads the folder again.
    lib().loaded = false;
}

const std::string& AudioClips::loadedFrom() { return lib().dir; }

void AudioClips::ensureLoaded() {
    if (lib().loaded) return;
    std::string dir;
    if (ContentLibrary* content = ContentLibrary::current()) dir = (content->dir() / "sounds").string();
    else dir = (Paths::contentDir() / "sounds").string();
    lib().loaded = true;  // a broken folder is reported once, not on every lookup
    loadDirectory(dir);
}

std::shared_ptr<const AudioClip> AudioClips::findOrLoad(const std::string& name, std::string& error) {
    try {
        ensureLoaded();
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
    auto clip = find(name);
    if (!clip) error = "no sound named \"" + name + "\" in content/sounds";
    return clip;
}

}  // namespace tb
