/*
 * Keeps the table of live components and the queues of pending starts and destructions, and runs
 * the frame phases over them. Registering appends to the table, while unregistering only blanks a
 * slot, so component callbacks may add or remove components while a phase is walking it. The
 * destroy phase empties the destruction queues and then closes the gaps. The queues hold handles,
 * so an entry whose target has gone by the time it is reached is skipped.
 */
#include "engine/core/world.h"

#include <algorithm>

#include <functional>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace eng {

namespace {
// A component's position in live is mirrored in its liveIndex. Null entries are gaps left by
// Unregister, and liveDirty records that there are some to close.
struct WorldState {
    std::vector<Component*> live;
    bool liveDirty = false;
    std::vector<Handle<Component>> startQueue;
    std::vector<Handle<GameObject>> destroyObjects;
    std::vector<Handle<Component>> destroyComponents;
};
// Built on the first call, so it is ready however early another file's static initialization
// reaches it.
WorldState& W() {
    static WorldState w;
    return w;
}
}  // namespace

GameObject* World::Create(const std::string& name, GameObject* parent, bool rect) {
    auto go = std::make_unique<GameObject>(name, rect);
    // The raw pointer is taken before the move, which leaves go empty. From then on the parent or
    // the scene owns the object.
    GameObject* raw = go.get();
    if (parent) parent->AdoptChild(std::move(go));
    else SceneManager::activeScene()->AddRoot(std::move(go));
    return raw;
}

// Works in two passes. The first copies the subtree and records each original with its copy in the
// table; the second redirects references. They can't be merged, because a field may point to an
// object that is copied later in the walk.
std::unique_ptr<GameObject> World::Clone(const GameObject& original) {
    RemapTable table;
    std::vector<Component*> copies;
    std::function<std::unique_ptr<GameObject>(const GameObject&)> copy = [&](const GameObject& src) {
        auto dst = std::make_unique<GameObject>(src.name, false);
        dst->tag = src.tag;
        dst->layer = src.layer;
        dst->SetActiveSelfQuiet(src.activeSelf());
        const TypeInfo* tt = src.transform().Type();
        // The registered clone keeps the type of a derived transform; without one, only the plain
        // Transform part is copied.
        auto t = tt && tt->clone ? tt->clone(src.transform()) : std::make_unique<Transform>(src.transform());
        dst->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(t.release())));
        table[&src] = dst.get();
        table[&src.transform()] = &dst->transform();
        // Starts at 1 because the transform was already copied above.
        for (size_t i = 1; i < src.components().size(); ++i) {
            const Component* c = src.components()[i].get();
            const TypeInfo* ti = c->Type();
            // A skipped component gets neither a table entry nor a place in copies, so the second
            // pass meets only components that were cloned.
            if (!ti || !ti->clone) {
                LogError("Cannot copy a component of " + src.name + " whose type is not registered");
                continue;
            }
            auto cc = ti->clone(*c);
            Component* raw = cc.get();
            table[c] = raw;
            copies.push_back(raw);
            dst->AddComponent(std::move(cc));
        }
        for (auto& ch : src.children()) dst->AdoptChild(copy(*ch));
        return dst;
    };
    auto root = copy(original);
    for (Component* c : copies) {
        const TypeInfo* ti = c->Type();
        for (const FieldInfo* f : ti->AllFields())
            if (f->holdsReferences) f->remap(*c, table);
    }
    return root;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent) {
    auto go = Clone(original);
    GameObject* raw = go.get();
    if (parent) parent->AdoptChild(std::move(go));
    else SceneManager::activeScene()->AddRoot(std::move(go));
    return raw;
}

// Only marks and queues. The pending flag makes a second call for the same object do nothing, so
// it is queued once.
void World::Destroy(GameObject* go) {
    if (!go || go->IsDestroyPending()) return;
    go->MarkDestroyPending();
    W().destroyObjects.emplace_back(go);
}

void World::Destroy(Component* c) {
    if (!c || c->IsDestroyPending()) return;
    c->MarkDestroyPending();
    W().destroyComponents.emplace_back(c);
}

// Teardown runs while the object is still whole; only then does reset free it.
void World::DestroyNow(std::unique_ptr<GameObject> go) {
    if (!go) return;
    go->Teardown();
    go.reset();
}

std::vector<Scene*> World::RunningScenes() {
    std::vector<Scene*> out;
    // There may be no active scene, but the kept scene is always in the list.
    if (Scene* a = SceneManager::activeScene()) out.push_back(a);
    out.push_back(&SceneManager::keptScene());
    return out;
}

bool World::TreeOrderLess(const GameObject* a, const GameObject* b) {
    // Each object's place as (scene, index of each ancestor from the root down), compared in turn.
    auto place = [](const GameObject* go) {
        std::vector<int> path;
        for (const GameObject* o = go; o; o = o->parent()) path.push_back(o->siblingIndex());
        // The path is collected from the object up to its root, so the scene goes in last and the
        // reversal brings it to the front.
        path.push_back(go->scene() == SceneManager::activeScene() ? 0 : 1);
        std::reverse(path.begin(), path.end());
        return path;
    };
    if (a == b) return false;
    // Vectors compare element by element, and a prefix sorts first. Under root 0 of the active
    // scene, child 2 has place (0, 0, 2) and the root itself (0, 0), so a parent comes before its
    // children.
    return place(a) < place(b);
}

namespace {
uint64_t g_treeVersion = 0;
}

uint64_t World::TreeVersion() { return g_treeVersion; }
void World::NoteTreeChange() { ++g_treeVersion; }

void World::Register(Component* c) {
    auto& w = W();
    c->LifecycleState().liveIndex = static_cast<int>(w.live.size());
    w.live.push_back(c);
}

void World::Unregister(Component* c) {
    auto& w = W();
    int i = c->LifecycleState().liveIndex;
    // The slot must still hold this component, so a repeated call changes nothing. Blanking
    // instead of erasing keeps the indexes of the others valid, including that of a phase loop in
    // progress.
    if (i >= 0 && i < static_cast<int>(w.live.size()) && w.live[static_cast<size_t>(i)] == c) {
        w.live[static_cast<size_t>(i)] = nullptr;
        w.liveDirty = true;
    }
    c->LifecycleState().liveIndex = -1;
}

void World::QueueStart(Component* c) { W().startQueue.emplace_back(c); }

void World::RunStartPhase() {
    auto& q = W().startQueue;
    // Components enabled by another's OnStart start in the same phase.
    for (size_t i = 0; i < q.size(); ++i) {
        Component* c = q[i].Get();
        if (!c) continue;
        auto& st = c->LifecycleState();
        // A component that is not enabled at this point loses its entry when the queue is cleared,
        // so it has to be queued again to start.
        if (st.started || !st.enabledCalled) continue;
        // Set before the call, so a second entry for the same component doesn't run OnStart twice.
        st.started = true;
        RunGuarded("OnStart of " + c->TypeName(), [c] { c->OnStart(); });
    }
    q.clear();
}

namespace {
// Components added during the phase wait for the next frame (and their OnStart).
template <class Fn>
void ForEachStartedComponent(const char* what, Fn&& call) {
    auto& w = W();
    // The count is fixed before the first call, which leaves out components appended during the
    // loop. Removals leave gaps and don't shorten the table.
    size_t n = w.live.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = w.live[i];
        if (!c) continue;
        auto& st = c->LifecycleState();
        if (!st.started || !st.enabledCalled) continue;
        // An error in one component is logged and the loop goes on with the next.
        try {
            call(c);
        } catch (const std::exception& e) {
            LogError(std::string(what) + " of " + c->TypeName() + " on " + c->gameObject().name +
                     " stopped on an error: " + e.what());
        }
    }
}
}  // namespace

void World::RunUpdatePhase() {
    ForEachStartedComponent("OnUpdate", [](Component* c) { c->OnUpdate(); });
}

void World::RunLateUpdatePhase() {
    ForEachStartedComponent("OnLateUpdate", [](Component* c) { c->OnLateUpdate(); });
}

void World::RunDestroyPhase() {
    auto& w = W();
    // Destroying may ask for more destruction (OnDestroy of one object destroying another).
    while (!w.destroyComponents.empty() || !w.destroyObjects.empty()) {
        // Each batch is moved to a local list first, because removing a component may append to
        // the member list. The outer loop then picks up what was added.
        auto comps = std::move(w.destroyComponents);
        w.destroyComponents.clear();
        for (auto& h : comps)
            if (Component* c = h.Get()) c->gameObject().RemoveComponent(c);
        auto objs = std::move(w.destroyObjects);
        w.destroyObjects.clear();
        for (auto& h : objs) {
            GameObject* go = h.Get();
            if (!go) continue;
            std::unique_ptr<GameObject> owned;
            // The owner, a parent or a scene, must give up its pointer before the object can be
            // destroyed.
            if (go->parent()) owned = go->parent()->DetachChild(go);
            else if (Scene* s = go->scene()) owned = s->DetachRoot(go);
            if (owned) DestroyNow(std::move(owned));
        }
    }
    // Closes the gaps in order and renumbers: A, null, C becomes A, C, and the liveIndex of C goes
    // from 2 to 1.
    if (w.liveDirty) {
        std::vector<Component*> kept;
        kept.reserve(w.live.size());
        for (Component* c : w.live)
            if (c) {
                c->LifecycleState().liveIndex = static_cast<int>(kept.size());
                kept.push_back(c);
            }
        w.live.swap(kept);
        w.liveDirty = false;
    }
}

int World::LiveComponentCount() {
    int n = 0;
    for (Component* c : W().live)
        if (c) ++n;
    return n;
}

// Drops pending requests only. The live table stays, since components leave it through Unregister.
void World::Clear() {
    auto& w = W();
    w.startQueue.clear();
    w.destroyObjects.clear();
    w.destroyComponents.clear();
}

}  // namespace eng
