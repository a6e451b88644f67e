/*
 * Keeps one shared list of enabled colliders and works out world shapes from the object's
 * transform on each request, so nothing has to be refreshed when an object moves. OnEnable and
 * OnDisable maintain the list, and m_listIndex records each collider's slot in it, or -1 when
 * unlisted.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace eng {

namespace {
std::vector<Collider*>& EnabledList() {
    static std::vector<Collider*> list;
    return list;
}

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

// m_listIndex is left at -1: with a copied index, OnEnable would take the new collider for listed
// and return early.
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}

// The list holds raw pointers, so a collider must leave it before its memory goes.
Collider::~Collider() { Unlist(); }

const std::vector<Collider*>& Collider::Enabled() { return EnabledList(); }

void Collider::OnEnable() {
    if (m_listIndex >= 0) return;
    m_listIndex = static_cast<int>(EnabledList().size());
    EnabledList().push_back(this);
}

void Collider::OnDisable() { Unlist(); }

void Collider::Unlist() {
    auto& list = EnabledList();
    int i = m_listIndex;
    m_listIndex = -1;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[i] != this) return;
    // The last entry fills the gap, which avoids shifting the rest: removing A from [A, B, C]
    // leaves [C, B], and C's index becomes 0.
    Collider* last = list.back();
    list[i] = last;
    list.pop_back();
    if (last != this) last->m_listIndex = i;
}

bool Collider::isLive() const {
    if (!isActiveAndEnabled() || IsDestroyPending()) return false;
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (g->IsDestroyPending()) return false;
    return true;
}

Bounds Collider::bounds() const {
    return std::visit([](const auto& s) { return s.bounds(); }, worldShape());
}

Collider::Shape BoxCollider::worldShape() const { return worldBox(); }

OrientedBox BoxCollider::worldBox() const {
    const Transform& t = transform();
    return OrientedBox::Make(t.TransformPoint(center), t.rotation(), Scale(size, t.lossyScale()) * 0.5f);
}

Collider::Shape SphereCollider::worldShape() const { return worldSphere(); }

Sphere SphereCollider::worldSphere() const {
    const Transform& t = transform();
    // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 with
    // scale (1, -4, 2) gives 2.
    return {t.TransformPoint(center), std::fabs(radius) * MaxAbs(t.lossyScale())};
}

namespace {
const bool registered = [] {
    Registry::Declare<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    Registry::Declare<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
    Registry::Declare<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
    return true;
}();
}  // namespace

}  // namespace eng
