#pragma once
// What a field reader needs while a scene or template is being built: where it is (for error
// messages) and how to ask for references that can only be resolved once every object exists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

class SceneObject;
struct ObjectTemplate;

struct ContentProblem {
    std::string file;
    std::string pointer;  // JSON pointer into the file
    std::string reason;
    int line = 0;  // for files that are not JSON: the line, from 1
    std::string text() const {
        if (file.empty()) return reason;
        if (line > 0) return file + ":" + std::to_string(line) + ": " + reason;
        return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason;
    }
};

class LoadContext {
public:
    std::string file;
    std::string pointer;  // of the value being read
    std::vector<ContentProblem> problems;

    void error(const std::string& reason) { problems.push_back({file, pointer, reason}); }
    void errorAt(const std::string& at, const std::string& reason) { problems.push_back({file, at, reason}); }

    // A reference "@Path/To/Object" or "@Path/To/Object#Type". `apply` runs once the object is
    // found and returns an error text (for instance: no such component), or empty.
    void deferReference(const std::string& ref, std::function<std::string(SceneObject*)> apply) {
        deferred.push_back({pointer, ref, scope, std::move(apply)});
    }
    // Inside a template, references resolve from the template's root instead of the scene's.
    SceneObject* scope = nullptr;
    // "template:Name" values.
    std::function<std::shared_ptr<const ObjectTemplate>(const std::string& name, std::string& error)> findTemplate;

    struct Deferred {
        std::string pointer;
        std::string ref;
        SceneObject* scope;
        std::function<std::string(SceneObject*)> apply;
    };
    std::vector<Deferred> deferred;
};

// Splits "@A/B#Type" into the path "A/B" and "Type"; false when it is not a reference.
bool parseReference(const std::string& ref, std::string& path, std::string& type);

}  // namespace tb
