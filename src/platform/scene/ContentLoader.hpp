#pragma once
// The strict content loader: scenes (content/scenes/<name>.json) and object templates
// (content/templates/<name>.json). Any unknown type or field, value of the wrong type or
// reference that resolves to nothing stops the load with a message naming the file, the JSON
// pointer and the reason.
#include "platform/core/Engine.hpp"
#include "platform/scene/LoadContext.hpp"
#include "platform/scene/ObjectTemplate.hpp"

#include <filesystem>
#include <map>
#include <stdexcept>

namespace tb {

class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::vector<ContentProblem> problems);
    const std::vector<ContentProblem>& problems() const { return problems_; }

private:
    std::vector<ContentProblem> problems_;
};

class ContentLibrary : public SceneSource {
public:
    explicit ContentLibrary(std::filesystem::path contentDir);
    const std::filesystem::path& dir() const { return dir_; }

    void build(Engine& engine, Scene& scene) override;
    bool has(const std::string& name) const override;
    std::vector<std::string> sceneNames() const;
    std::vector<std::string> templateNames() const;

    // Loaded once, checked, then shared.
    std::shared_ptr<const ObjectTemplate> findTemplate(const std::string& name, std::string& error);

    // Builds every scene and template without running any game code, then applies the content
    // rules; returns every problem found.
    std::vector<ContentProblem> check();

    // A scene file's document as written, for naming places in it (ContentPlaces): read the first
    // time it is asked for and kept for the rest of the check or the build of that scene; empty
    // JSON when the file cannot be read.
    const nlohmann::json& sceneDocument(const std::string& name) const;
    // Names places in `doc` for scene `name` instead of the file: the text a tool is about to
    // write, checked before it is.
    void useDocument(const std::string& name, nlohmann::json doc) const;

    // The running engine's library: the one set here, else the engine's scene source when that
    // is a library. Instantiate of templates uses it.
    static ContentLibrary* current();
    static void setCurrent(ContentLibrary* lib);

private:
    std::filesystem::path dir_;
    std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
    std::map<std::string, std::string> templateErrors_;
    mutable std::map<std::string, nlohmann::json> documents_;
};

// Authoring rules that the game states for its scenes (checked by `townbus check-content`).
// A rule sees every scene built (inactive) in one engine.
using ContentRule = std::function<void(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out)>;
void addContentRule(std::string name, ContentRule rule);

// Rules of one scene, on that scene's objects as the loader built them. check() applies them, and
// so does every build of the scene in the game, before any of its objects wakes: a scene that
// breaks them does not start, and the load throws ContentError naming file, place and reason.
// An empty scene name makes a rule of every scene: the one rule set the game and check-content
// (and the lerp tool, before it writes) apply alike.
using SceneRule = std::function<void(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out)>;
void addSceneRule(std::string sceneName, SceneRule rule);
void applySceneRules(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out);

// Builds objects from JSON. `parent` may be null (roots of `scene`). With `activate` the built
// objects get their Awake/OnEnable; otherwise they stay inert (checks and tools).
struct BuildResult {
    std::vector<SceneObject*> roots;
};
BuildResult buildObjects(Engine& engine, Scene& scene, SceneObject* parent, const nlohmann::json& objects,
                         const std::string& file, const std::string& pointer, ContentLibrary* lib, bool templateScope,
                         bool activate);

// Reads a scene file and checks its top level (an object with "objects" and perhaps a
// "comment"); returns the objects. The game's loads and check-content both read scenes here.
nlohmann::json readSceneDocument(const std::filesystem::path& path, const std::string& displayName);

// No object of real content has more children than this (the town's busiest has under 200).
inline constexpr std::size_t kMaxChildren = 10000;

// No content file comes near this; a bigger one is a mistake (or not content at all).
inline constexpr std::size_t kMaxContentFileBytes = 64u << 20;

// Reads a JSON file; a file that is not a regular file, is too big, is not JSON or nests too
// deeply becomes a ContentError naming the line and column.
nlohmann::json readJsonFile(const std::filesystem::path& path, const std::string& displayName);

}  // namespace tb
