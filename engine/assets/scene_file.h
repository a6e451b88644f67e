#pragma once
// Reading the object trees of scene and prefab files (the format is in content/README.md, "Scene
// files"). A reader builds one object per BuildNext() call, so a scene can be built over several
// frames; references between objects are recorded while building and resolved by Finish(), once
// every object exists.
//
// Errors (text that is not JSON, a value of the wrong kind) throw LoadError naming the file and the
// JSON path. Unknown component types, unknown fields, missing prefabs and references that lead
// nowhere are warnings: the load goes on and they are reported, one line each, with file and path.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace eng {

// What loading one file gave: its warnings and, when it failed, the error.
struct LoadReport {
    std::string file;                   // content path, "scenes/Foo.json"
    std::vector<std::string> warnings;  // "scenes/Foo.json: $.objects[0].components[1]: unknown field ..."
    std::string error;                  // empty when the file loaded
    bool ok() const { return error.empty(); }
};

// The largest trees a file may describe; beyond them the file is treated as damaged. The object
// limit counts every object a load makes, the objects of prefab copies included.
constexpr int kMaxObjectsPerFile = 100000;
constexpr int kMaxObjectDepth = 256;
constexpr int kMaxRepeat = 1000;

// The parsed document, or LoadError "<file>: not valid JSON: ..." with the line and column.
Json ParseContentJson(const std::string& file, std::string_view text);

class ObjectTreeReader {
public:
    // `file` names the file in messages. `addRoot` takes each root object as it is made; `resolve` finds
    // an object by its path from the roots ("Canvas/Panel/Bar") when references are resolved.
    ObjectTreeReader(std::string file, std::function<void(std::unique_ptr<GameObject>)> addRoot,
                     std::function<GameObject*(const std::string&)> resolve);
    ObjectTreeReader(const ObjectTreeReader&) = delete;
    ObjectTreeReader& operator=(const ObjectTreeReader&) = delete;

    // Queues the entries of an array of objects (a scene's "objects") found at `jsonPath`. The JSON
    // must outlive the reader. Throws LoadError when the array or the tree is malformed in shape.
    void QueueArray(const Json& objects, const std::string& jsonPath);
    // Queues one object at the top of the file (a prefab's root).
    void QueueObject(const Json& object);

    bool Done() const { return m_work.empty(); }
    // Builds the next object and attaches it; throws LoadError.
    void BuildNext();
    // Objects built so far and in all (prefab instances count as one, with their extra children).
    int built() const { return m_built; }
    int total() const { return m_total; }
    float Progress() const {
        return m_total > 0 ? std::min(1.0f, static_cast<float>(m_built) / static_cast<float>(m_total)) : 1.0f;
    }

    // Resolves the references (after the last BuildNext) and gives the warnings, "<file>: <path>: ...".
    std::vector<std::string> Finish();

private:
    struct Work {
        const Json* entry;
        GameObject* parent;  // nullptr: a root
        std::vector<std::string> path;
        int copy;  // index within a "repeat", or -1 before the repeat is expanded
    };
    void Queue(const Json& entry, std::vector<std::string> path);
    void Build(const Work& w);
    std::unique_ptr<GameObject> CreateObject(const Json& entry, bool& isPrefabInstance);
    void ApplyBody(GameObject& go, const Json& entry, int copy, bool isPrefabInstance);
    void ReadTransform(GameObject& go, const Json& entry, int copy);
    void ReadRect(RectTransform& rt, const Json& rect);
    void ReadComponents(GameObject& go, const Json& list);
    void ReadFields(Component& c, const TypeInfo& type, const Json& fields, bool allowType);
    void ReadOverrides(GameObject& root, const Json& overrides);
    long long CountTree(const Json& entry, int depth, bool withRepeat);

    LoadContext m_ctx;
    std::function<void(std::unique_ptr<GameObject>)> m_addRoot;
    std::vector<Work> m_work;
    int m_built = 0;
    int m_total = 0;
    // Every object made so far, each copy of a prefab counted with all its objects, so prefabs
    // inside prefabs cannot make more than the file limit.
    long long m_made = 0;
};

}  // namespace eng
