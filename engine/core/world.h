#pragma once
// The object world: creating, cloning and destroying objects, and the per-frame lifecycle phases
// (start, update, late update, destruction) over every live component.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace eng {

class World {
public:
    // A new object under `parent`, or at the root of the active scene.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr, bool rectTransform = false);
    // A copy of `original`'s subtree; references inside the copy point into the copy.
    static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // A detached copy, not yet in any scene (scene loading and prefabs).
    static std::unique_ptr<GameObject> Clone(const GameObject& original);
    // Deferred to the destroy phase of this frame.
    static void Destroy(GameObject* go);
    static void Destroy(Component* c);
    // Immediate (used by scene unloading).
    static void DestroyNow(std::unique_ptr<GameObject> go);

    // Every live component of this type in running scenes, kept scene first, in scene order.
    template <class T>
    static std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> out;
        for (Scene* s : RunningScenes())
            for (auto& r : s->roots()) r->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    static T* FindFirst(bool includeInactive = false) {
        auto all = FindAll<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    // Active scene then the kept scene.
    static std::vector<Scene*> RunningScenes();
    // Whether `a` comes before `b` in a walk of the running scenes (each tree depth first).
    static bool TreeOrderLess(const GameObject* a, const GameObject* b);
    // Changes whenever the tree order of the running scenes may have changed (an object added,
    // moved, reordered or taken out, a component added or removed, the active scene replaced) and
    // whenever a component joins or leaves an EnabledSet, so that lists kept in tree order sort
    // again only when it moved. It never repeats within a run.
    static uint64_t TreeVersion();
    static void NoteTreeChange();

    // Lifecycle bookkeeping, called by GameObject and Component.
    static void Register(Component* c);
    static void Unregister(Component* c);
    static void QueueStart(Component* c);

    // Frame phases.
    static void RunStartPhase();
    static void RunUpdatePhase();
    static void RunLateUpdatePhase();
    static void RunDestroyPhase();
    static int LiveComponentCount();
    static void Clear();
};

}  // namespace eng
