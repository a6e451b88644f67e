/*
 * Turns a content JSON file into a detached object tree and makes copies of that tree on request.
 * LoadPrefabFile checks the path, finds, reads and parses the file, then runs an ObjectTreeReader
 * until its queue is empty; a failure at any of these steps returns a report with its error set
 * and no prefab. Prefabs can be made from other prefabs, so loads can nest, and they share one
 * static stack of the paths being read.
 */
#include "engine/assets/prefab.h"

#include <algorithm>

#include "engine/assets/content.h"
#include "engine/core/world.h"

namespace eng {

namespace {

int CountObjects(const GameObject& go) {
    int n = 1;
    for (const auto& child : go.children()) n += CountObjects(*child);
    return n;
}

}  // namespace

// Members are set in the order the class declares them, so m_root must stay declared before
// m_objectCount, whose count reads the tree through it. The root must not be null.
Prefab::Prefab(std::unique_ptr<GameObject> root, std::vector<std::string> warnings)
    : m_root(std::move(root)), m_warnings(std::move(warnings)), m_objectCount(CountObjects(*m_root)) {}

Prefab::~Prefab() { World::DestroyNow(std::move(m_root)); }

GameObject* Prefab::Instantiate(GameObject* parent) const { return World::Instantiate(*m_root, parent); }

std::unique_ptr<GameObject> Prefab::CloneDetached() const { return World::Clone(*m_root); }

namespace {
// The prefab files being read right now, outermost first: a prefab that contains itself, directly
// or through others, would otherwise be read without end.
std::vector<std::string>& Reading() {
    // One stack for all calls and without a lock, so loads may nest but must not run side by side
    // on several threads.
    static std::vector<std::string> stack;
    return stack;
}
}  // namespace

LoadReport LoadPrefabFile(const std::string& path, std::shared_ptr<Prefab>* out) {
    LoadReport report;
    report.file = path + ".json";
    if (out) out->reset();
    auto& reading = Reading();
    if (std::find(reading.begin(), reading.end(), path) != reading.end()) {
        std::string chain;
        for (auto& p : reading) chain += p + " -> ";
        report.error = report.file + ": the prefab contains itself (" + chain + path + ")";
        return report;
    }
    std::string why;
    if (!Content::IsSafePath(path, &why)) {
        report.error = "prefab path \"" + Content::Printable(path) + "\" refused: " + why;
        return report;
    }
    auto file = Content::Resolve(path, {".json"});
    if (!file) {
        report.error = report.file + ": no such file in the content folders";
        return report;
    }
    auto text = Content::ReadFile(*file, &why);
    if (!text) {
        report.error = report.file + ": " + why;
        return report;
    }

    reading.push_back(path);
    // Pops the path on every way out from here, thrown exceptions included. The returns above come
    // before the push and need no pop.
    struct Pop {
        ~Pop() { Reading().pop_back(); }
    } pop;
    std::unique_ptr<GameObject> root;
    try {
        Json doc = ParseContentJson(report.file, *text);
        ObjectTreeReader reader(
            report.file, [&root](std::unique_ptr<GameObject> go) { root = std::move(go); },
            [&root](const std::string& p) -> GameObject* {
                if (!root) return nullptr;
                // With a root named "Bucket", "Bucket/Lid" is split at 6 and "Lid" is looked up
                // under the root; "Bucket" alone has no slash and gives the root itself.
                size_t slash = p.find('/');
                if (p.substr(0, slash) != root->name) return nullptr;
                return slash == std::string::npos ? root.get() : root->Find(std::string_view(p).substr(slash + 1));
            });
        if (!doc.is_object()) throw LoadError(report.file + ": $: expected an object (the prefab's root object)");
        reader.QueueObject(doc);
        while (!reader.Done()) reader.BuildNext();
        report.warnings = reader.Finish();
    } catch (const LoadError& e) {
        report.error = e.what();
        World::DestroyNow(std::move(root));
        return report;
    }
    if (!root) {
        report.error = report.file + ": no object was made (the prefab it is made from could not be loaded)";
        return report;
    }
    if (out) *out = std::make_shared<Prefab>(std::move(root), report.warnings);
    return report;
}

}  // namespace eng
