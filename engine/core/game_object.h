#pragma once
// Objects of a scene: a name, a tag, an own active flag, a transform (component 0), further
// components and ordered children. A parent owns its children; a scene owns its root objects.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace eng {

class Scene;

// The argument of a call by name (a message, a button handler, a tween's completion).
using Arg = std::variant<std::monostate, std::string, int, float, bool, Handle<GameObject>>;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject", bool rectTransform = false);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Switching an object off calls OnDisable on the components of its active subtree (and stops
    // their routines); switching it on calls OnCreate (first time) and OnEnable.
    void SetActive(bool active);

    Transform& transform() const { return *m_transform; }
    RectTransform* rectTransform() const;
    Scene* scene() const;

    // Hierarchy.
    GameObject* parent() const { return m_parent; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    GameObject* child(int i) const;  // nullptr when out of range
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Moves this object under `parent` (nullptr: to the root of its scene). With worldPositionStays
    // the world position, rotation and scale are kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // A descendant by path "A/B/C" of child names.
    GameObject* Find(std::string_view path) const;
    // Path from the scene root, "Root/A/B".
    std::string Path() const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : m_children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : m_children) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->m_parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T, class... A>
    T* AddComponent(A&&... a) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(a)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> c);

    // Delivers a named message to every component of this object whose type declares a method of
    // that name. With none, logs an error (when `requireReceiver`) and returns false.
    bool SendMessage(std::string_view method, const Arg& arg = {}, bool requireReceiver = true);

    // Runtime bookkeeping.
    void AttachToScene(Scene* s) { m_scene = s; }
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void AdoptChild(std::unique_ptr<GameObject> child, int index = -1);
    void SetParentPointer(GameObject* p) { m_parent = p; }
    // Recomputes activeInHierarchy below and runs the lifecycle steps that follow from it.
    void RefreshActivity();
    // The frame's destroy phase removes components that asked to go.
    void RemoveComponent(Component* c);
    // Cloning puts a copy of the original's transform in place of the default one.
    void ReplaceTransform(std::unique_ptr<Transform> t);
    // Sets the own flag without lifecycle calls (cloning, before the copy is attached anywhere);
    // the hierarchy flag follows, so a detached copy of an inactive object reads inactive.
    void SetActiveSelfQuiet(bool a) {
        m_activeSelf = a;
        m_activeInHierarchy = a && (!m_parent || m_parent->m_activeInHierarchy);
    }
    // Runs OnDisable and OnDestroy over the subtree (before it is freed).
    void Teardown();

private:
    friend class Scene;
    void UpdateComponent(Component* c, bool running);
    std::vector<Handle<GameObject>> ChildHandles() const;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    GameObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
};

}  // namespace eng
