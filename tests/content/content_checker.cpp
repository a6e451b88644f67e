/*
 * Loads one content file through the engine and turns what is wrong with it into printable lines.
 * The lines of the load report come first; then the same file is read again as plain JSON, and
 * Places walks it beside the built objects to remember where each was written. CheckRequirements
 * follows, running the checks of the registered types and asking Places to name the object at
 * fault. That order matters, and the scene or prefab has to stay alive throughout, because places
 * are keyed by object address. The decoration check instead compares a scene's tabs, kept parts
 * and item pictures. Content roots must be set beforehand.
 */
#include "tests/content/content_checker.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <typeindex>

#include "engine/assets/content.h"
#include "engine/assets/json_scene_source.h"
#include "engine/assets/prefab.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "game/decoration/decoration_controller.h"
#include "game/decoration/image_retainer.h"
#include "tests/content/content_test_support.h"

namespace content_test {

namespace {

using eng::GameObject;
using eng::Json;

// Where each built object was written in its file, so a fault found on an object can be named by
// its JSON path. Objects that come from inside a prefab are named from the entry that placed it.
class Places {
public:
    // How many objects an entry makes among its siblings: its repeat count, or none when it
    // places a prefab that cannot be loaded.
    size_t Copies(const Json& entry) {
        if (!entry.is_object()) return 1;
        if (auto prefab = entry.find("prefab"); prefab != entry.end() && prefab->is_string()) {
            const std::string path = prefab->get<std::string>();
            auto known = m_prefabLoads.find(path);
            // The answer is remembered by path, so a prefab placed many times is loaded once for
            // this question, and both passes in List get the same count.
            if (known == m_prefabLoads.end()) known = m_prefabLoads.emplace(path, eng::LoadPrefabFile(path).ok()).first;
            if (!known->second) return 0;
        }
        auto it = entry.find("repeat");
        if (it == entry.end()) return 1;
        // The parser stores whole numbers from zero up as unsigned. A negative, fractional or
        // non-numeric repeat falls through to one copy.
        if (it->is_number_unsigned()) return it->get<size_t>();
        // The longer form of repeat is an object with its number under "count".
        if (it->is_object()) {
            auto count = it->find("count");
            if (count != it->end() && count->is_number_unsigned()) return count->get<size_t>();
        }
        return 1;
    }

    // Pairs entries with objects purely by order. Entries making 1, 2 and 0 objects need a list of
    // three: the first object goes to entry 0, the next two to entry 1.
    void List(const Json& entries, const std::string& path, const std::vector<const GameObject*>& objects) {
        if (!entries.is_array()) return;
        size_t total = 0;
        // Counted in full before anything is recorded, so a list is named completely or not at
        // all. A partial pairing could give objects the place of a neighbour.
        for (const Json& e : entries) total += Copies(e);
        // Should the counts still differ, the objects are named from their parent instead.
        if (total != objects.size()) return;
        size_t k = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t n = Copies(entries[i]);
            for (size_t c = 0; c < n; ++c) {
                std::string p = path + "[" + std::to_string(i) + "]";
                // Copies are numbered from 1 and marked only when there are several, as in
                // "$.objects[1].children[0] copy 2".
                if (n > 1) p += " copy " + std::to_string(c + 1);
                Object(entries[i], p, objects[k++]);
            }
        }
    }

    // Records this object, then hands its children to List, which calls back here for each of
    // them. The two together cover the nested levels.
    void Object(const Json& entry, const std::string& path, const GameObject* object) {
        m_paths[object] = path;
        if (!entry.is_object()) return;
        auto it = entry.find("children");
        if (it == entry.end() || !it->is_array()) return;
        std::vector<const GameObject*> children;
        for (auto& c : object->children()) children.push_back(c.get());
        // A prefab entry's own children come after those of the prefab.
        if (entry.contains("prefab")) {
            // If the prefab brings one child and the entry adds two, the object has three children
            // and own is 2: the last two are kept for pairing. The first stays unrecorded, and
            // Describe names it from the entry.
            size_t own = 0;
            for (const Json& e : *it) own += Copies(e);
            // Keeps the subtraction below inside the list when the counts disagree.
            if (own > children.size()) return;
            children.erase(children.begin(), children.end() - static_cast<std::ptrdiff_t>(own));
        }
        List(*it, path + ".children", children);
    }

    // Climbs to the nearest recorded ancestor and appends the names passed on the way. An object
    // two levels inside a prefab placed by entry 2 reads "$.objects[2] > Outer/Inner", followed by
    // its full object path in brackets.
    std::string Describe(const GameObject* object) const {
        std::vector<std::string> below;
        const GameObject* at = object;
        while (at && !m_paths.count(at)) {
            below.push_back(at->name);
            at = at->parent();
        }
        // With no recorded ancestor, the place starts from the document root.
        std::string where = at ? m_paths.at(at) : "$";
        if (!below.empty()) {
            where += " > ";
            // The names were gathered from the object upwards, so they are read backwards to print
            // the outermost first.
            for (auto it = below.rbegin(); it != below.rend(); ++it) where += (it == below.rbegin() ? "" : "/") + *it;
        }
        return where + " (" + object->Path() + ")";
    }

private:
    // The keys are borrowed pointers, good only while the checked scene or prefab lives. Each
    // check therefore makes a Places of its own.
    std::map<const GameObject*, std::string> m_paths;
    std::map<std::string, bool> m_prefabLoads;
};

// Reports an object before its children, so the lines follow the tree from the top down.
void CheckRequirements(const GameObject& object, const Places& places, const std::string& file, std::vector<std::string>& out) {
    for (const auto& component : object.components()) {
        const eng::Component& c = *component;
        // typeid on the reference gives the component's actual class, not eng::Component, which is
        // what finds the right registration.
        const eng::TypeInfo* type = eng::Registry::Find(std::type_index(typeid(c)));
        std::vector<std::string> problems;
        // Goes from the type itself up through its bases, so inherited rules apply too. A type
        // without a registration has no checks to run.
        for (const eng::TypeInfo* t = type; t; t = t->base) {
            for (const auto& check : t->requirements) {
                try {
                    check(*component, problems);
                } catch (const std::exception& e) {
                    // A check that throws becomes a fault of that component. Problems it had
                    // already added are kept, and the remaining checks still run.
                    problems.push_back(std::string("its requirement check failed: ") + e.what());
                }
            }
        }
        for (const std::string& p : problems)
            out.push_back(file + ": " + places.Describe(&object) + ": " + (type ? type->name : std::string("?")) + ": " + p);
    }
    for (const auto& child : object.children()) CheckRequirements(*child, places, file, out);
}

// Gives null when the file cannot be found or read, and a discarded value when it does not parse.
// Callers test for an object, so either way the check goes on with less exact places.
Json ReadJson(const std::string& contentPath) {
    auto file = eng::Content::Resolve(contentPath, {".json"});
    if (!file) return {};
    auto text = eng::Content::ReadFile(*file);
    if (!text) return {};
    return Json::parse(*text, nullptr, false);
}

void Report(const eng::LoadReport& report, std::vector<std::string>& out) {
    // Some errors already begin with the file name, and it must not be printed twice.
    if (!report.ok())
        out.push_back(report.error.starts_with(report.file) ? report.error : report.file + ": " + report.error);
    for (const std::string& w : report.warnings) out.push_back(w);
}

}  // namespace

std::vector<std::string> CheckSceneFile(const std::string& name) {
    std::vector<std::string> out;
    std::unique_ptr<eng::Scene> scene;
    eng::LoadReport report = eng::LoadSceneFile(name, &scene);
    Report(report, out);
    // Without a scene there are no objects to check, so the load report is the whole answer.
    if (!scene) return out;
    Places places;
    // The built objects do not say where they were written, which is why the file is read a second
    // time.
    Json doc = ReadJson("scenes/" + name);
    std::vector<const GameObject*> roots;
    for (auto& r : scene->roots()) roots.push_back(r.get());
    if (doc.is_object() && doc.contains("objects")) places.List(doc["objects"], "$.objects", roots);
    for (const GameObject* root : roots) CheckRequirements(*root, places, report.file, out);
    return out;
}

std::vector<std::string> CheckPrefabFile(const std::string& path) {
    std::vector<std::string> out;
    std::shared_ptr<eng::Prefab> prefab;
    eng::LoadReport report = eng::LoadPrefabFile(path, &prefab);
    Report(report, out);
    if (!prefab) return out;
    Places places;
    // The prefab's root is the document itself, so its children become "$.children[0]" and so on.
    places.Object(ReadJson(path), "$", &prefab->root());
    CheckRequirements(prefab->root(), places, report.file, out);
    return out;
}

std::vector<std::string> CheckDecorationScene(const std::string& name) {
    std::vector<std::string> out;
    std::unique_ptr<eng::Scene> scene;
    eng::LoadReport report = eng::LoadSceneFile(name, &scene);
    // Gives the fault lines a file name even when the load report has none.
    const std::string file = report.file.empty() ? "scenes/" + name + ".json" : report.file;
    auto fault = [&](const std::string& why) { out.push_back(file + ": " + why); };
    if (!scene) {
        // Load warnings are listed only when no scene came out of the load. For a scene that did
        // load, CheckSceneFile is the one that lists them.
        Report(report, out);
        if (out.empty()) fault("the scene cannot be loaded");
        return out;
    }
    std::vector<game::DecorationController*> controllers;
    std::vector<game::ImageRetainer*> retainers;
    std::vector<GameObject*> stack;
    for (auto& root : scene->roots()) stack.push_back(root.get());
    // Visits the whole tree with an explicit stack. The order differs from the file's, which does
    // no harm because exactly one of each component is accepted.
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        for (auto& c : go->components()) {
            if (auto* d = dynamic_cast<game::DecorationController*>(c.get())) controllers.push_back(d);
            if (auto* r = dynamic_cast<game::ImageRetainer*>(c.get())) retainers.push_back(r);
        }
        for (auto& child : go->children()) stack.push_back(child.get());
    }
    const int washroom = game::DecorationController::WashroomNumber(name);
    const std::string expected = "ImageRetainerScene" + std::to_string(washroom);
    if (controllers.size() != 1)
        fault("holds " + std::to_string(controllers.size()) + " DecorationControllers; a decoration scene has one");
    if (retainers.size() != 1) fault("holds " + std::to_string(retainers.size()) + " picture retainers; it needs one, " + expected);
    // The comparisons below need one controller and one retainer. With any other number there
    // would be no telling which to compare.
    if (controllers.size() != 1 || retainers.size() != 1) return out;
    const game::DecorationController& controller = *controllers[0];
    game::ImageRetainer& retainer = *retainers[0];
    const eng::TypeInfo* type = eng::Registry::Find(std::type_index(typeid(retainer)));
    const std::string kind = type ? type->name : "?";
    if (kind != expected) fault("its retainer is " + kind + "; washroom " + std::to_string(washroom) + "'s is " + expected);

    // The tabs by name, each with the picture it changes (its index in WholeImage_renderer).
    std::map<std::string, const eng::Image*> tabs;
    if (const GameObject* strip = controller.categoryStrip()) {
        for (int k = 0; k < strip->childCount(); ++k) {
            const std::string tab = strip->child(k)->name;
            // Tab k belongs to renderer k. A tab beyond the end of the renderer list gets no
            // picture and is reported below if the retainer keeps a part of that name.
            const eng::Image* picture =
                static_cast<size_t>(k) < controller.WholeImage_renderer.size() ? controller.WholeImage_renderer[k].Get() : nullptr;
            // emplace keeps the first tab of a name, so a second one is reported and its picture
            // is not compared.
            if (!tabs.emplace(tab, picture).second) fault("two category tabs are named " + tab);
        }
    } else {
        fault("there is no category strip (child 1 of the DecorationController's Container)");
    }
    std::set<std::string> kept;
    for (const game::ImageRetainer::Part& part : retainer.Parts()) {
        const std::string partName = part.name;
        kept.insert(partName);
        const eng::Image* image = part.image->Get();
        const auto tab = tabs.find(partName);
        if (tab == tabs.end()) {
            fault(kind + " keeps " + partName + ", but there is no category tab " + partName + " to change it");
        } else if (!tab->second || tab->second != image) {
            fault("the category tab " + partName + " changes " + (tab->second ? tab->second->gameObject().Path() : "no picture") +
                  ", but " + kind + " keeps " + partName + " as " + (image ? image->gameObject().Path() : "nothing"));
        }
        // Runs one step past the last item on purpose: with five items, pictures 0 to 4 must exist
        // and picture 5 must not.
        for (int i = 0; i <= game::DecorationController::kItemsPerCategory; ++i) {
            const std::string item = game::DecorationController::ItemContentPath(name, partName, i);
            const bool there = eng::Content::Resolve(item, {".png"}).has_value();
            if (i < game::DecorationController::kItemsPerCategory && !there)
                fault(partName + " has no item picture " + std::to_string(i) + " (" + item + ")");
            if (i == game::DecorationController::kItemsPerCategory && there)
                fault(partName + " has a picture " + std::to_string(i) + " (" + item + ") that its strip of " +
                      std::to_string(game::DecorationController::kItemsPerCategory) + " never shows");
        }
    }
    // The loop above goes from parts to tabs. This one goes the other way and finds tabs that no
    // part answers to.
    for (const auto& [tab, picture] : tabs)
        if (!kept.count(tab)) fault("the category tab " + tab + " is not a part " + kind + " keeps, so its choice is lost when the scene is left");
    return out;
}

std::vector<std::string> SceneNames() {
    std::vector<std::string> out;
    // Cuts the folder off, so "scenes/Broken" becomes "Broken", the form CheckSceneFile takes.
    for (const std::string& p : eng::Content::List("scenes", {".json"})) out.push_back(p.substr(std::string("scenes/").size()));
    return out;
}

std::vector<std::string> PrefabPaths() {
    // A set, because the same path can exist under more than one root. It also puts the result in
    // sorted order.
    std::set<std::string> paths;
    // The 3D washrooms' stages and replacement models are prefabs by their own paths.
    for (const auto& root : eng::Content::Roots())
        for (const char* folder : {"prefabs", "3D_Levels"})
            for (const auto& f : FilesUnder(root / folder, ".json")) {
                std::string p = ContentPath(root, f, ".json");
                // Meshes and sprite layouts are JSON files too, but not object trees.
                if (!p.ends_with(".mesh") && !p.ends_with(".sprite") && p != "3D_Levels/previews") paths.insert(p);
            }
    return {paths.begin(), paths.end()};
}

}  // namespace content_test
