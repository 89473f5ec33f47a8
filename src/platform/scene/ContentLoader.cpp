/*
 * Turns scene and template JSON into objects of an engine, and gathers problems as it goes so that
 * one failure can report many. Work runs in two passes. Builder walks the JSON, creates inert
 * objects and puts references aside. Then buildObjects resolves those references against the
 * finished tree, and either throws one ContentError or hands back the roots. ContentLibrary
 * supplies the files, keeps parsed templates and scene documents, and runs the authoring rules on
 * the built objects before anything is activated. Templates re-enter buildObjects when first
 * looked up, because each is checked by a trial build.
 */
#include "platform/scene/ContentLoader.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/SafeFile.hpp"
#include "platform/scene/JsonText.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace tb {

namespace {
PerEngine<ContentLibrary*> g_library;

// The list lives inside the function so that it is constructed on first use, which lets a rule be
// registered during static initialisation of another source file.
std::vector<std::pair<std::string, ContentRule>>& rules() {
    static std::vector<std::pair<std::string, ContentRule>> r;
    return r;
}

// Puts one problem on each line; check() relies on this when it splits a template's error text
// apart again. With nothing to say it still returns a text, so what() is not blank.
std::string joinProblems(const std::vector<ContentProblem>& p) {
    std::string s;
    for (size_t i = 0; i < p.size(); ++i) s += (i ? "\n" : "") + p[i].text();
    return s.empty() ? "content error" : s;
}

// Escapes a key for use in a JSON pointer: "a/b~c" becomes "a~1b~0c". Each input character is
// looked at once, so the "~" of an escape just written is not escaped again.
std::string escapePointerToken(const std::string& t) {
    std::string out;
    for (char c : t) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Does the first pass for one buildObjects call. object() and applyObjectFields() call each other
// down the tree, and ctx_ carries the current file, place and reference scope along with them.
// Problems and deferred references pile up in ctx_ for buildObjects to act on afterwards.
class Builder {
public:
    // The findTemplate callback captures this, so a Builder must stay where it was constructed.
    // Without a library the callback is left unset.
    Builder(Engine& e, Scene& s, ContentLibrary* lib, const std::string& file) : engine_(e), scene_(s), lib_(lib) {
        ctx_.file = file;
        if (lib_)
            ctx_.findTemplate = [this](const std::string& name, std::string& err) {
                return lib_->findTemplate(name, err);
            };
    }

    LoadContext& ctx() { return ctx_; }
    std::vector<SceneObject*> made;  // every object, for cleanup

    // Builds one object and everything under it. A "template" is expanded first and the entry's
    // own fields are laid over the copy, so the file's name or position wins, while its components
    // and children are added to the template's. Returns null only when the entry is too deep or is
    // not a JSON object.
    SceneObject* object(const json& j, SceneObject* parent, const std::string& at, int templateDepth = 0) {
        ctx_.pointer = at;
        // Children and templates inside templates: the builder recurses once per level.
        struct Nesting {
            int& n;
            // Counting in a constructor and destructor keeps nesting_ right on every way out of
            // the function, early returns included.
            explicit Nesting(int& depth) : n(++depth) {}
            ~Nesting() { --n; }
        } nesting(nesting_);
        // The 128th level is still built and the 129th is refused, before the recursion can use up
        // the stack.
        if (nesting_ > kMaxObjectNesting) {
            ctx_.error(fmt::format("objects nest more than {} deep", kMaxObjectNesting));
            return nullptr;
        }
        if (!j.is_object()) {
            ctx_.error("expected an object, got " + jsonTypeName(j));
            return nullptr;
        }
        static const std::set<std::string> keys = {"name",  "tag",        "active",   "position", "rotation",
                                                   "scale", "components", "children", "template"};
        // An unknown key is recorded and the walk goes on, so several misspelt keys show up in one
        // load.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key()))
                ctx_.errorAt(at + "/" + escapePointerToken(it.key()), "unknown object field \"" + it.key() + "\"");

        SceneObject* obj = nullptr;
        // Expanding a template moves the scope to the copy's root. The old scope is put back
        // afterwards, so references in this entry's own fields resolve where the entry stands and
        // not inside the template.
        SceneObject* savedScope = ctx_.scope;
        if (auto t = j.find("template"); t != j.end()) {
            ctx_.pointer = at + "/template";
            if (!t->is_string()) {
                ctx_.error("expected a template name, got " + jsonTypeName(*t));
            } else if (templateDepth > 8) {
                // The depth grows by one with each expansion and children inherit it. A template
                // that contains itself therefore expands at depths 0 to 8 and is stopped at 9,
                // with a message in place of endless recursion.
                ctx_.error("templates nest too deeply (a template that uses itself?)");
            } else if (!lib_) {
                ctx_.error("templates are not available here");
            } else {
                std::string err;
                auto tmpl = lib_->findTemplate(t->get<std::string>(), err);
                if (!tmpl) {
                    ctx_.error(err);
                } else {
                    // The template's own references resolve inside the copy.
                    const std::string savedFile = ctx_.file;
                    // Problems inside the template must name the template's file. Its pointers
                    // start again from the empty string for the same reason, since they count from
                    // that file's root.
                    ctx_.file = tmpl->file;
                    obj = objectBody(tmpl->data, parent, "", templateDepth + 1, true);
                    ctx_.file = savedFile;
                    ctx_.scope = savedScope;
                }
            }
        }
        // Reached for an entry with no template, and also when the template failed. In the second
        // case a plain object stands in, so the entry's remaining fields are still checked; the
        // recorded problem fails the load anyway.
        if (!obj) {
            obj = engine_.createBuildingObject(scene_, "GameObject", parent);
            made.push_back(obj);
        }
        applyObjectFields(obj, j, at, templateDepth);
        return obj;
    }

private:
    // Builds the body of a template. A body that itself starts from a template goes back through
    // object() for the next expansion; otherwise the object is created here and made the scope
    // before its fields are read, so that references found in them belong to this copy.
    SceneObject* objectBody(const json& j, SceneObject* parent, const std::string& at, int depth, bool newScope) {
        if (!j.is_object()) {
            ctx_.errorAt(at, "expected an object, got " + jsonTypeName(j));
            return nullptr;
        }
        SceneObject* obj = nullptr;
        if (j.contains("template")) {
            obj = object(j, parent, at, depth);
            if (newScope) ctx_.scope = obj;
            return obj;
        }
        obj = engine_.createBuildingObject(scene_, "GameObject", parent);
        made.push_back(obj);
        if (newScope) ctx_.scope = obj;
        applyObjectFields(obj, j, at, depth);
        return obj;
    }

    // Lays the fields of one JSON entry over an object that already exists. An object from a
    // template passes through here at least twice, first with the template's fields and then with
    // the file's, so a missing key must leave the present value alone.
    void applyObjectFields(SceneObject* obj, const json& j, const std::string& at, int depth) {
        // Writes to the target only when the key is present and holds a string. A wrong type is
        // reported and the old value stays.
        auto str = [&](const char* key, std::string& out) {
            if (auto it = j.find(key); it != j.end()) {
                if (it->is_string()) out = it->get<std::string>();
                else ctx_.errorAt(at + "/" + key, std::string("expected a string, got ") + jsonTypeName(*it));
            }
        };
        str("name", obj->name);
        str("tag", obj->tag);
        // Names are how content, scripts and the game find objects; one that holds a control
        // character (a NUL, a line break) cannot be written in a reference or a log line.
        for (const char* key : {"name", "tag"})
            if (auto it = j.find(key);
                it != j.end() && it->is_string() && hasControlCharacter(it->get_ref<const std::string&>()))
                ctx_.errorAt(at + "/" + key, std::string("a ") + key + " cannot hold control characters");
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean()) obj->SetActive(it->get<bool>());
            else ctx_.errorAt(at + "/active", "expected true or false, got " + jsonTypeName(*it));
        }
        // Reads three numbers and passes them on only if all of them loaded, because f is not
        // initialised and must not be used after an error.
        auto vec = [&](const char* key, auto&& set) {
            if (auto it = j.find(key); it != j.end()) {
                float f[3];
                auto err = loadFloats(f, 3, *it);
                if (err.empty()) set(Vec3(f[0], f[1], f[2]));
                else ctx_.errorAt(at + "/" + key, err);
            }
        };
        vec("position", [&](Vec3 v) { obj->transform().setLocalPosition(v); });
        vec("rotation", [&](Vec3 v) { obj->transform().setLocalEulerAngles(v); });
        vec("scale", [&](Vec3 v) {
            // Flattened to nothing: nothing under it can be seen, touched or turned to face.
            if (v.x == 0 || v.y == 0 || v.z == 0)
                ctx_.errorAt(at + "/scale", "a scale of 0 flattens the object to nothing");
            obj->transform().setLocalScale(v);
        });

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) ctx_.errorAt(at + "/components", "expected an array, got " + jsonTypeName(*it));
            else
                for (size_t i = 0; i < it->size(); ++i)
                    component(obj, (*it)[i], at + "/components/" + std::to_string(i));
        }
        // Children are built straight under obj with the same template depth, so a template that
        // reaches itself through a child still meets the depth limit. The size is checked before
        // the first child is made.
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) ctx_.errorAt(at + "/children", "expected an array, got " + jsonTypeName(*it));
            else if (it->size() > kMaxChildren)
                ctx_.errorAt(at + "/children",
                             fmt::format("{} children; an object holds at most {}", it->size(), kMaxChildren));
            else
                for (size_t i = 0; i < it->size(); ++i)
                    object((*it)[i], obj, at + "/children/" + std::to_string(i), depth);
            std::vector<SceneObject*> kids;
            // With two children from the template and three from the file there are five kids and
            // own is 2, so kid 3 is reported at "/children/1". The size comparison keeps the
            // unsigned subtraction from wrapping when some entries produced no object.
            for (Transform* t : obj->transform().children()) kids.push_back(t->object());
            // A template's own children come first, the file's after them.
            const size_t own = it->is_array() && kids.size() >= it->size() ? kids.size() - it->size() : 0;
            checkNamesDiffer(kids, at + "/children", own, at + "/template");
        }
    }

public:
    // Objects are found by their names along a path, so two siblings of one name make every path
    // through them mean either.
    // The first `fromTemplate` siblings came from a template, named at `templateAt`.
    void checkNamesDiffer(const std::vector<SceneObject*>& siblings, const std::string& at, size_t fromTemplate = 0,
                          const std::string& templateAt = {}) {
        // The set holds views into the objects' names, so no name may change while this loop runs.
        std::set<std::string_view> seen;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (!seen.insert(siblings[i]->name).second)
                ctx_.errorAt(i < fromTemplate ? templateAt : at + "/" + std::to_string(i - fromTemplate),
                             "another object here is named \"" + siblings[i]->name +
                                 "\" too; objects are found by name, so each needs a name of its own among its "
                                 "siblings");
    }

private:
    // Creates one component, loads its fields and hands it to the object. An unusable type ends
    // the work on this component, while a bad field is recorded and the next one is tried.
    void component(SceneObject* obj, const json& j, const std::string& at) {
        if (!j.is_object()) {
            ctx_.errorAt(at, "expected a component object, got " + jsonTypeName(j));
            return;
        }
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) {
            ctx_.errorAt(at + "/type", "a component needs a \"type\" string");
            return;
        }
        const std::string typeName = t->get<std::string>();
        const TypeInfo* type = TypeRegistry::get().find(typeName);
        if (!type) {
            ctx_.errorAt(at + "/type", "unknown component type \"" + typeName + "\"");
            return;
        }
        // A type can be registered without a way to create it; such a type is known by name but is
        // no use in content.
        if (!type->create) {
            ctx_.errorAt(at + "/type", "component type \"" + typeName + "\" cannot be placed in a scene");
            return;
        }
        // Components that came from a template are already on the object here, so a file that
        // repeats one of them is refused too.
        if (type->onePerObject)
            for (const auto& existing : obj->components())
                if (type->isInstance(existing.get())) {
                    ctx_.errorAt(at + "/type", "a second " + typeName + " on one object; an object has at most one");
                    return;
                }
        std::unique_ptr<Component> c = type->create();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const std::string fieldAt = at + "/" + escapePointerToken(key);
            if (key == "type") continue;
            // The enabled flag is handled here for every type, before the lookup among the type's
            // registered fields.
            if (key == "enabled") {
                if (it->is_boolean()) c->setEnabled(it->get<bool>());
                else ctx_.errorAt(fieldAt, "expected true or false, got " + jsonTypeName(*it));
                continue;
            }
            const FieldInfo* f = TypeRegistry::get().findField(*type, key);
            if (!f) {
                ctx_.errorAt(fieldAt, "unknown field \"" + key + "\" of " + typeName);
                continue;
            }
            // Set before the load so that whatever the field's loader records through ctx_ points
            // at this field.
            ctx_.pointer = fieldAt;
            const std::string err = f->load(*c, *it, ctx_);
            // The range is checked on the value now held by the component, so it makes sense only
            // after a load that worked.
            if (!err.empty()) ctx_.errorAt(fieldAt, err);
            else if (f->range) checkRange(*f, *c, *type, fieldAt);
        }
        obj->addComponent(std::move(c));
    }

    // Reads the value back from the component and compares it as a double, both ends included. A
    // value that gives no number is reported, and so is NaN, since it fails both comparisons.
    void checkRange(const FieldInfo& f, const Component& c, const TypeInfo& type, const std::string& at) {
        const auto v = f.get(c, -1).toFloat();
        const auto [lo, hi] = *f.range;
        if (v && double(*v) >= lo && double(*v) <= hi) return;
        ctx_.errorAt(
            at,
            fmt::format("{}.{} is {}; it must be from {} to {}", type.name, f.name, f.get(c, -1).describe(), lo, hi));
    }

    // The bytes are taken as unsigned because a UTF-8 byte of 0x80 or more can be negative as a
    // plain char, and would then count as a control character.
    static bool hasControlCharacter(const std::string& s) {
        return std::any_of(s.begin(), s.end(), [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; });
    }

    // Far beyond any real scene (they nest under ten objects deep) and far from the stack's end.
    static constexpr int kMaxObjectNesting = 128;

    Engine& engine_;
    Scene& scene_;
    ContentLibrary* lib_;
    LoadContext ctx_;
    int nesting_ = 0;
};

// Finds an object by a path whose first part names the starting object itself: "Bus/Door" is the
// child Door of a root called Bus. With a scope only that object may be the start, so a template's
// references stay inside its copy. Without one the scene's roots are tried in order.
SceneObject* resolvePath(Engine& engine, Scene& scene, SceneObject* scope, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    // Returns null on a mismatch, and also when the name fits but the rest is not found, so the
    // search goes on to the next root. A path of one part is the root itself.
    auto descend = [&](SceneObject* root) -> SceneObject* {
        if (!root || root->name != first) return nullptr;
        return rest.empty() ? root : root->findChild(rest);
    };
    if (scope) return descend(scope);
    for (SceneObject* r : scene.roots)
        if (SceneObject* o = descend(r)) return o;
    (void)engine;
    return nullptr;
}

}  // namespace

// The message is made from the list before the list is moved away; this order is sure because the
// base class is initialised before the members.
ContentError::ContentError(std::vector<ContentProblem> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

// Runs both passes and either returns the roots or throws with every problem found. With
// templateScope, objects is a single object; otherwise it is an array. A null lib turns each use
// of a template into a reported problem.
BuildResult buildObjects(Engine& engine, Scene& scene, SceneObject* parent, const json& objects,
                         const std::string& file, const std::string& pointer, ContentLibrary* lib, bool templateScope,
                         bool activate) {
    Builder b(engine, scene, lib, file);
    BuildResult result;
    if (templateScope) {
        // One object whose own references resolve from itself.
        SceneObject* root = b.object(objects, parent, pointer);
        b.ctx().scope = nullptr;
        if (root) result.roots.push_back(root);
        // The root did not exist yet when its fields were read, so references noted without a
        // scope get it now. Those from nested templates already have their own and keep it.
        for (auto& d : b.ctx().deferred)
            if (!d.scope) d.scope = root;
    } else {
        if (!objects.is_array()) {
            b.ctx().errorAt(pointer, "expected an array of objects, got " + jsonTypeName(objects));
        } else if (objects.size() > kMaxChildren) {
            b.ctx().errorAt(
                pointer,
                fmt::format("{} objects; a scene holds at most {} at its top level", objects.size(), kMaxChildren));
        } else {
            for (size_t i = 0; i < objects.size(); ++i)
                if (SceneObject* o = b.object(objects[i], parent, pointer + "/" + std::to_string(i)))
                    result.roots.push_back(o);
            if (!parent) b.checkNamesDiffer(result.roots, pointer);
        }
    }
    // References can be resolved now that every object exists.
    for (auto& d : b.ctx().deferred) {
        std::string path, type;
        parseReference(d.ref, path, type);
        SceneObject* target = resolvePath(engine, scene, d.scope, path);
        if (!target && !d.scope && parent) {
            // Objects built under an existing parent may refer to the loaded scenes.
            target = engine.findAny(path);
        }
        if (!target) {
            b.ctx().errorAt(d.pointer, "reference \"" + d.ref + "\" resolves to nothing");
            continue;
        }
        const std::string err = d.apply(target);
        if (!err.empty()) b.ctx().errorAt(d.pointer, "reference \"" + d.ref + "\": " + err);
    }
    // Problems of both passes are thrown together. The built roots are discarded first, so the
    // caller has nothing to clean up.
    if (!b.ctx().problems.empty()) {
        for (SceneObject* r : result.roots)
            if (engine.alive(r)) engine.discard(r);
        throw ContentError(b.ctx().problems);
    }
    if (activate) engine.activateBuilt(result.roots);
    return result;
}

// Any failure to read or parse becomes a ContentError with displayName as its file, so callers
// need to handle only one kind of error.
json readJsonFile(const std::filesystem::path& path, const std::string& displayName) {
    std::string text, why;
    if (readRegularFile(path, kMaxContentFileBytes, text, why) != ReadResult::Ok)
        throw ContentError({{displayName, "", "cannot read the file: " + why}});
    json doc;
    JsonTextError e;
    if (!parseJsonText(text, doc, e)) throw ContentError({{displayName, "", "invalid JSON at " + e.where()}});
    return doc;
}

ContentLibrary::ContentLibrary(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}

// A library set by hand comes first. After that the engine's scene source is used, and the result
// is null when there is no engine or its source is of another kind.
ContentLibrary* ContentLibrary::current() {
    if (ContentLibrary* lib = g_library.get()) return lib;
    Engine* engine = Engine::current();
    return engine ? dynamic_cast<ContentLibrary*>(engine->sceneSource()) : nullptr;
}
void ContentLibrary::setCurrent(ContentLibrary* lib) { g_library = lib; }

// The name becomes part of a path, so an empty name, or one with a slash or two dots in a row, is
// refused before the disk is asked.
bool ContentLibrary::has(const std::string& name) const {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
        std::filesystem::is_regular_file(dir_ / "scenes" / (name + ".json"));
}

// A directory that cannot be opened gives an empty list through ec. Sorting matters because
// directory order is unspecified, and checks should report in the same order on each run.
static std::vector<std::string> namesIn(const std::filesystem::path& d) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(d, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> ContentLibrary::sceneNames() const { return namesIn(dir_ / "scenes"); }
std::vector<std::string> ContentLibrary::templateNames() const { return namesIn(dir_ / "templates"); }

// A failed read is stored as null JSON and is not tried again until the entry is dropped by
// build() or check(), or replaced by useDocument(). The returned reference outlives later
// insertions, as map entries do not move, but not the removal of its own entry.
const json& ContentLibrary::sceneDocument(const std::string& name) const {
    auto it = documents_.find(name);
    if (it != documents_.end()) return it->second;
    json doc;
    try {
        doc = readJsonFile(dir_ / "scenes" / (name + ".json"), name);
    } catch (const std::exception&) {}
    return documents_.emplace(name, std::move(doc)).first->second;
}

// Throws at the first unknown top-level key. The type of "objects" is left for buildObjects to
// check.
json readSceneDocument(const std::filesystem::path& path, const std::string& display) {
    json doc = readJsonFile(path, display);
    if (!doc.is_object()) throw ContentError({{display, "", "a scene file holds an object with \"objects\""}});
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment")
            throw ContentError(
                {{display, "/" + escapePointerToken(it.key()), "unknown scene field \"" + it.key() + "\""}});
    auto objs = doc.find("objects");
    if (objs == doc.end()) throw ContentError({{display, "", "a scene file needs \"objects\""}});
    return std::move(*objs);
}

// Loads a scene in a fixed order: read, build inert, apply the scene's rules, announce the waking,
// activate. If the build throws, it has already discarded its objects; if the rules object, the
// roots are discarded here. Either way none of the scene's objects wakes.
void ContentLibrary::build(Engine& engine, Scene& scene) {
    const std::string display = "scenes/" + scene.name + ".json";
    documents_.erase(scene.name);  // the file may have changed since it was last read
    const json objects = readSceneDocument(dir_ / "scenes" / (scene.name + ".json"), display);
    const BuildResult built = buildObjects(engine, scene, nullptr, objects, display, "/objects", this, false, false);
    std::vector<ContentProblem> problems;
    applySceneRules(scene, *this, problems);
    if (!problems.empty()) {
        for (SceneObject* r : built.roots) engine.discard(r);
        throw ContentError(std::move(problems));
    }
    engine.sceneWaking(scene, built.roots);
    engine.activateBuilt(built.roots);
}

// Both outcomes are remembered by name, so a broken template gives its first error again without
// another read. A new template is parsed and then built once as an inert copy, which is discarded.
std::shared_ptr<const ObjectTemplate> ContentLibrary::findTemplate(const std::string& name, std::string& error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    if (auto it = templateErrors_.find(name); it != templateErrors_.end()) {
        error = it->second;
        return nullptr;
    }
    const bool safeName = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
    const auto path = dir_ / "templates" / (name + ".json");
    if (!safeName || !std::filesystem::is_regular_file(path)) {
        error = "there is no template named \"" + name + "\"";
        templateErrors_[name] = error;
        return nullptr;
    }
    auto t = std::make_shared<ObjectTemplate>();
    t->name = name;
    t->file = "templates/" + name + ".json";
    try {
        t->data = readJsonFile(path, t->file);
        // Check it once by building an inert copy.
        templates_[name] = t;  // a template that refers to itself meets itself, not a loop
        // The trial build needs an engine. When none is running, a temporary one is made that
        // lasts until this function returns.
        Engine* engine = Engine::current();
        std::unique_ptr<Engine> own;
        if (!engine) {
            own = std::make_unique<Engine>();
            engine = own.get();
            setCurrent(this);
        }
        Scene& scratch = engine->scratchScene("template check");
        auto built = buildObjects(*engine, scratch, nullptr, t->data, t->file, "", this, true, false);
        for (SceneObject* r : built.roots) engine->discard(r);
    } catch (const ContentError& e) {
        // The entry was added before the trial build, so it has to be removed again; otherwise the
        // next lookup would return the broken template as a good one.
        templates_.erase(name);
        error = e.what();
        templateErrors_[name] = error;
        return nullptr;
    }
    return t;
}

// A second rule of the same name replaces the first and keeps its place in the order.
void addContentRule(std::string name, ContentRule rule) {
    for (auto& [n, r] : rules())
        if (n == name) {
            r = std::move(rule);
            return;
        }
    rules().emplace_back(std::move(name), std::move(rule));
}

namespace {
std::vector<std::pair<std::string, SceneRule>>& sceneRules() {
    static std::vector<std::pair<std::string, SceneRule>> r;
    return r;
}
}  // namespace

// Rules are appended without a name check, so one scene can have several; they run in the order
// they were added.
void addSceneRule(std::string sceneName, SceneRule rule) {
    sceneRules().emplace_back(std::move(sceneName), std::move(rule));
}

void applySceneRules(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    for (auto& [name, rule] : sceneRules())
        if (name.empty() || name == scene.name) rule(scene, lib, out);
}

void ContentLibrary::useDocument(const std::string& name, json doc) const { documents_[name] = std::move(doc); }

// Works in an engine of its own with inert objects. Templates come first, then each scene with its
// scene rules, then the content rules, and a ContentError at one step does not stop the others.
std::vector<ContentProblem> ContentLibrary::check() {
    std::vector<ContentProblem> out;
    documents_.clear();  // the files may have changed since they were last read
    Engine engine;
    setCurrent(this);
    for (const auto& name : templateNames()) {
        std::string err;
        // The error text may hold several problems, one to a line. Splitting it lets the duplicate
        // filter at the end compare them one by one.
        if (!findTemplate(name, err))
            for (auto& line : [&] {
                     std::vector<std::string> v;
                     std::stringstream ss(err);
                     for (std::string l; std::getline(ss, l);) v.push_back(l);
                     return v;
                 }())
                out.push_back({"", "", line});
    }
    // A scene that fails to build would be missing when the content rules look at it, and they
    // would report false problems. Broken scene rules do not clear this flag, because the objects
    // are there all the same.
    bool allBuilt = true;
    for (const auto& name : sceneNames()) {
        Scene& s = engine.scratchScene(name);
        const std::string display = "scenes/" + name + ".json";
        try {
            const json objects = readSceneDocument(dir_ / "scenes" / (name + ".json"), display);
            buildObjects(engine, s, nullptr, objects, display, "/objects", this, false, false);
            applySceneRules(s, *this, out);
        } catch (const ContentError& e) {
            for (auto& p : e.problems()) out.push_back(p);
            allBuilt = false;
        }
    }
    // The game's own authoring rules need the scenes built.
    if (allBuilt)
        for (auto& [name, rule] : rules()) {
            try {
                rule(engine, *this, out);
            } catch (const std::exception& e) {
                out.push_back({"", "", "rule " + name + " failed: " + e.what()});
            }
        }
    // A problem every scene meets (the sprite sheet that cannot be read) is told once.
    std::vector<ContentProblem> once;
    // Two problems are the same when their whole text matches. The first one stays, so the order
    // of discovery is kept.
    std::set<std::string> told;
    for (auto& p : out)
        if (told.insert(p.text()).second) once.push_back(std::move(p));
    return once;
}

}  // namespace tb
