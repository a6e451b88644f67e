/*
 * Keeps the object tree and turns changes in activity into lifecycle callbacks on components.
 * SetActive, adoption by a parent and added components all end in UpdateComponent, which compares
 * what a component should be with flags of what it has been told. Callbacks may change the tree in
 * the middle of a walk, so loops use indices or handle snapshots and check that the object still
 * exists. World is notified when children or components are added, removed or replaced.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace eng {

GameObject::GameObject(std::string n, bool rect) : name(std::move(n)) {
    std::unique_ptr<Transform> t;
    if (rect) t = std::make_unique<RectTransform>();
    else t = std::make_unique<Transform>();
    // The raw pointer is kept because ownership moves into slot 0 below, where the transform stays
    // for the object's whole life.
    m_transform = t.get();
    t->AttachTo(this);
    m_components.push_back(std::move(t));
    m_activeInHierarchy = m_activeSelf;
}

// Calls neither OnDisable nor OnDestroy itself; Teardown has to run first for those.
GameObject::~GameObject() {
    // Children first, then components from the last to the first.
    m_children.clear();
    while (!m_components.empty()) m_components.pop_back();
}

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(m_transform); }

// Only a root holds the scene pointer, since AdoptChild clears it, so this climbs to the top. A
// tree attached to no scene gives nullptr.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->m_parent) g = g->m_parent;
    return g->m_scene;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    RefreshActivity();
}

// Brings one component in line with its object's state. It can be called again at any time,
// because the flags let each callback through only when something has changed.
void GameObject::UpdateComponent(Component* c, bool running) {
    auto& st = c->LifecycleState();
    if (st.destroyed) return;
    if (running && m_activeInHierarchy && !st.created) {
        // Set before the call, so that a refresh started from inside OnCreate does not create the
        // component twice. The enabled flag below follows the same rule.
        st.created = true;
        c->OnCreate();
    }
    // Worked out after OnCreate, which may have disabled the component or switched the object off.
    bool want = running && m_activeInHierarchy && c->enabled() && st.created && !st.destroyed;
    if (want && !st.enabledCalled) {
        st.enabledCalled = true;
        c->OnEnable();
        if (!st.started) World::QueueStart(c);
    } else if (!want && st.enabledCalled) {
        st.enabledCalled = false;
        Routines::StopAll(c);
        c->OnDisable();
    } else if (!c->enabled() && !(running && m_activeInHierarchy)) {
        // A disabled component of an active object may run routines; they end with its object's activity.
        Routines::StopAll(c);
    }
}

// Goes from the top down: the new flag is stored before the children are visited, since each child
// reads it from its parent.
void GameObject::RefreshActivity() {
    Handle<GameObject> self(this);
    bool parentActive = m_parent ? m_parent->m_activeInHierarchy : true;
    m_activeInHierarchy = m_activeSelf && parentActive;
    Scene* s = scene();
    bool running = s && s->running();
    // Callbacks may add components or children, or switch this object again; index loops and a
    // fresh look at the state keep that safe.
    for (size_t i = 0; i < m_components.size(); ++i) {
        UpdateComponent(m_components[i].get(), running);
        // A callback may have destroyed this object, and then no member may be touched any more.
        if (!self) return;
    }
    // A child's callbacks may move children away (an index would then skip a sibling) or add new
    // ones (which refresh themselves), so this goes over the children as they were.
    for (auto& h : ChildHandles()) {
        GameObject* ch = h.Get();
        // Skips children that a callback destroyed or moved to another parent.
        if (ch && ch->m_parent == this) ch->RefreshActivity();
        if (!self) return;
    }
}

std::vector<Handle<GameObject>> GameObject::ChildHandles() const {
    std::vector<Handle<GameObject>> out;
    out.reserve(m_children.size());
    for (auto& ch : m_children) out.emplace_back(ch.get());
    return out;
}

GameObject* GameObject::child(int i) const {
    if (i < 0 || i >= static_cast<int>(m_children.size())) return nullptr;
    return m_children[static_cast<size_t>(i)].get();
}

int GameObject::siblingIndex() const {
    if (m_parent) {
        auto& v = m_parent->m_children;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    // Roots are ordered by their scene; an object without parent or scene reports 0.
    return m_scene ? m_scene->RootIndex(this) : 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!m_parent) {
        if (m_scene) m_scene->SetRootIndex(this, index);
        return;
    }
    auto& v = m_parent->m_children;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
    if (it == v.end()) return;
    auto self = std::move(*it);
    v.erase(it);
    World::NoteTreeChange();
    // Clamped after the removal, so index is the final position: moving A to 2 in A B C D gives B
    // C A D. This is also how the huge index of SetAsLastSibling ends up last.
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(v.size())));
    v.insert(v.begin() + static_cast<long>(at), std::move(self));
}

// Ownership passes to the caller, and no lifecycle callbacks run until the object is attached
// again.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [child](auto& p) { return p.get() == child; });
    if (it == m_children.end()) return nullptr;
    auto out = std::move(*it);
    m_children.erase(it);
    World::NoteTreeChange();
    out->m_parent = nullptr;
    return out;
}

// A negative or too large index appends. The parent pointer has to be set before RefreshActivity,
// which reads the new parent's activity through it.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    GameObject* c = child.get();
    c->m_parent = this;
    c->m_scene = nullptr;
    if (index < 0 || index >= static_cast<int>(m_children.size())) m_children.push_back(std::move(child));
    else m_children.insert(m_children.begin() + index, std::move(child));
    World::NoteTreeChange();
    c->transform().MarkDirty();
    c->RefreshActivity();
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    // With no parent on either side this is a no-op only for a scene's root; a detached object
    // goes on to the error below.
    if (newParent == m_parent && (newParent || m_scene)) return;
    // Starts at newParent itself, so making an object its own parent is refused too. A cycle would
    // make every climb to the root endless.
    for (GameObject* g = newParent; g; g = g->m_parent)
        if (g == this) {
            LogError("Cannot make " + name + " a child of its own descendant " + newParent->name);
            return;
        }
    // Scene and world values have to be read before detaching, because both depend on the old
    // chain of parents.
    Scene* oldScene = scene();
    Vec3 wp = transform().position();
    Quat wr = transform().rotation();
    Vec3 ws = transform().lossyScale();
    std::unique_ptr<GameObject> self;
    if (m_parent) self = m_parent->DetachChild(this);
    else if (m_scene) self = m_scene->DetachRoot(this);
    if (!self) {
        LogError("Cannot re-parent " + name + ": it belongs to no scene yet");
        return;
    }
    if (newParent) {
        newParent->AdoptChild(std::move(self));
    } else {
        // An object from a tree outside any scene has no old scene, so it goes to the active one.
        Scene* target = oldScene ? oldScene : SceneManager::activeScene();
        target->AddRoot(std::move(self));
    }
    if (worldPositionStays) {
        transform().SetPosition(wp);
        transform().SetRotation(wr);
        Transform* p = transform().parent();
        Vec3 ps = p ? p->lossyScale() : Vec3::One();
        // The local scale is the world scale divided by the parent's: 2 under a parent of 4 gives
        // 0.5. A parent scale near zero leaves the value undivided.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        transform().SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    transform().MarkDirty();
}

// Empty parts are skipped, so "/A//B" equals "A/B", and an empty path returns this object. The
// first child with a matching name is taken without trying later namesakes.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->m_children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string p = name;
    for (const GameObject* g = m_parent; g; g = g->m_parent) p = g->name + "/" + p;
    return p;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->AttachTo(this);
    // Stored before any callback runs, so OnCreate and OnEnable can already find the component on
    // its object. If the object is inactive or its scene is not running, they wait for a later
    // refresh.
    m_components.push_back(std::move(c));
    World::NoteTreeChange();
    World::Register(raw);
    Scene* s = scene();
    UpdateComponent(raw, s && s->running());
    return raw;
}

void GameObject::RemoveComponent(Component* c) {
    if (c == m_transform) {
        LogError("The transform of " + name + " cannot be removed");
        return;
    }
    auto it = std::find_if(m_components.begin(), m_components.end(), [c](auto& p) { return p.get() == c; });
    if (it == m_components.end()) return;
    auto& st = c->LifecycleState();
    // OnDisable comes before OnDestroy, and each flag changes before its call so that nested calls
    // do not repeat it.
    if (st.enabledCalled) {
        st.enabledCalled = false;
        Routines::StopAll(c);
        c->OnDisable();
    }
    if (st.created && !st.destroyed) {
        st.destroyed = true;
        c->OnDestroy();
    }
    // Searched again because the callbacks may have added or removed components, which invalidates
    // the earlier iterator.
    it = std::find_if(m_components.begin(), m_components.end(), [c](auto& p) { return p.get() == c; });
    if (it != m_components.end()) m_components.erase(it);
    World::NoteTreeChange();
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    t->AttachTo(this);
    // Redirected before the assignment to slot 0 frees the old transform.
    m_transform = t.get();
    m_components[0] = std::move(t);
    World::NoteTreeChange();
}

// Disables all components before it destroys the first, so OnDestroy runs when its siblings have
// already had OnDisable. Children follow after their parent.
void GameObject::Teardown() {
    Handle<GameObject> self(this);
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        auto& st = c->LifecycleState();
        if (st.enabledCalled) {
            st.enabledCalled = false;
            Routines::StopAll(c);
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        auto& st = c->LifecycleState();
        // Repeated here because the first pass skips components that were not enabled, and those
        // may run routines too.
        Routines::StopAll(c);
        if (st.created && !st.destroyed) {
            st.destroyed = true;
            c->OnDestroy();
        }
    }
    for (auto& h : ChildHandles())
        if (GameObject* ch = h.Get(); ch && ch->m_parent == this) ch->Teardown();
}

bool GameObject::SendMessage(std::string_view method, const Arg& arg, bool requireReceiver) {
    bool any = false;
    Handle<GameObject> self(this);
    // Checks self before each step, since a handler may destroy this object or change its
    // components.
    for (size_t i = 0; i < m_components.size() && self; ++i) {
        Component* c = m_components[i].get();
        const TypeInfo* t = c->Type();
        const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
        if (!m) continue;
        any = true;
        m->call(*c, arg);
    }
    // Reads name only when no handler ran, so the object cannot have been destroyed by one.
    if (!any && requireReceiver) LogError("SendMessage " + std::string(method) + " has no receiver on " + name + "!");
    return any;
}

}  // namespace eng
