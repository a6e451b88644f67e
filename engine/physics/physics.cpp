#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/run_reset.h"
#include "engine/input/input.h"

namespace eng {

namespace {

// A live collider as the phase and the queries see it in this frame.
struct Entry {
    Collider* collider;
    uint64_t id;
    GameObject* gameObject;
    Collider::Shape shape;
    Bounds box;
};

// Live colliders with a usable shape, in the order they were made, so results and messages come
// out in the same order on every run.
std::vector<Entry> LiveEntries() {
    std::vector<Entry> out;
    out.reserve(Collider::Enabled().size());
    for (Collider* c : Collider::Enabled()) {
        if (!c->isLive()) continue;
        Collider::Shape shape = c->worldShape();
        bool finite = std::visit([](const auto& s) { return IsFinite(s); }, shape);
        if (!finite) continue;
        Bounds box = std::visit([](const auto& s) { return s.bounds(); }, shape);
        out.push_back({c, c->InstanceId(), &c->gameObject(), shape, box});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return out;
}

bool ShapesOverlap(const Collider::Shape& a, const Collider::Shape& b) {
    return std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b);
}

bool Intersect(const Ray& ray, const Collider::Shape& shape, float maxDistance, RayContact& contact) {
    return std::visit([&](const auto& s) { return IntersectRay(ray, s, maxDistance, contact); }, shape);
}

// The ray with a unit direction; false when it has none.
bool UnitRay(const Ray& in, Ray& out) {
    float len = in.direction.Length();
    if (!std::isfinite(len) || !(len > 0) || !IsFinite(in.origin)) return false;
    out = {in.origin, in.direction / len};
    return true;
}

bool WaitsForDestruction(const GameObject* g) {
    for (; g; g = g->parent())
        if (g->IsDestroyPending()) return true;
    return false;
}

void Send(const Handle<GameObject>& to, const char* message, const Arg& arg = {}) {
    GameObject* g = to.Get();
    if (!g || !g->activeInHierarchy() || WaitsForDestruction(g)) return;
    g->SendMessage(message, arg, /*requireReceiver=*/false);
}

struct Pair {
    uint64_t a, b;  // collider ids, a < b
    Handle<Collider> first, second;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool SameAs(const Pair& o) const { return a == o.a && b == o.b; }
};

struct PhysicsState {
    std::vector<Pair> pairs;  // overlapping in the previous frame, sorted
    Handle<GameObject> pressed;
};
PhysicsState& S() {
    static PhysicsState s;
    return s;
}
[[maybe_unused]] const bool kResetRegistered = (RunReset::Register([] { S() = PhysicsState{}; }), true);

// Pairs of live colliders on different objects that overlap now, sorted. The broad phase sweeps
// the world boxes along the axis on which the colliders are spread the most.
std::vector<Pair> OverlappingPairs(const std::vector<Entry>& entries) {
    std::vector<Pair> out;
    if (entries.size() < 2) return out;
    Vec3 mean, spread;
    for (const Entry& e : entries) mean += e.box.center();
    mean = mean / static_cast<float>(entries.size());
    for (const Entry& e : entries) {
        Vec3 d = e.box.center() - mean;
        spread += Scale(d, d);
    }
    int axis = spread.x >= spread.y ? (spread.x >= spread.z ? 0 : 2) : (spread.y >= spread.z ? 1 : 2);

    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        float mx = entries[x].box.min[axis], my = entries[y].box.min[axis];
        return mx != my ? mx < my : x < y;
    });
    for (size_t i = 0; i < order.size(); ++i) {
        const Entry& p = entries[order[i]];
        float end = p.box.max[axis];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const Entry& q = entries[order[j]];
            if (q.box.min[axis] > end) break;
            if (p.gameObject == q.gameObject || !p.box.Intersects(q.box) || !ShapesOverlap(p.shape, q.shape)) continue;
            const Entry& lo = p.id < q.id ? p : q;
            const Entry& hi = p.id < q.id ? q : p;
            out.push_back({lo.id, hi.id, lo.collider, hi.collider});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void SendPair(const Pair& p, const char* message) {
    Collider* a = p.first.Get();
    Collider* b = p.second.Get();
    if (!a || !b) return;
    Handle<GameObject> ga(&a->gameObject()), gb(&b->gameObject());
    Send(ga, message, Arg(gb));
    Send(gb, message, Arg(ga));
}

void OverlapPhase() {
    std::vector<Entry> entries = LiveEntries();
    std::vector<Pair> now = OverlappingPairs(entries);
    std::vector<Pair> before = std::move(S().pairs);
    S().pairs = now;

    std::vector<uint64_t> liveIds;
    liveIds.reserve(entries.size());
    for (const Entry& e : entries) liveIds.push_back(e.id);
    auto stillLive = [&](uint64_t id) { return std::binary_search(liveIds.begin(), liveIds.end(), id); };
    std::vector<const Pair*> exits, enters;
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i] < now[j])) {
            // Gone from this frame: an exit only when both colliders are still there to see it.
            if (stillLive(before[i].a) && stillLive(before[i].b)) exits.push_back(&before[i]);
            ++i;
        } else if (i == before.size() || now[j] < before[i]) {
            enters.push_back(&now[j]);
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    for (const Pair* p : exits) SendPair(*p, "OnTriggerExit");
    for (const Pair* p : enters) SendPair(*p, "OnTriggerEnter");
}

// The object of the nearest collider under the pointer, seen from the main camera.
GameObject* ObjectUnderPointer() {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Ray ray = cam->ScreenPointToRay(Input::mousePosition());
    // The cast ends at the far plane, wherever on the screen the pointer is.
    float along = Dot(ray.direction, Normalize(cam->transform().forward()));
    float reach = cam->farClipPlane - cam->nearClipPlane;
    float maxDistance = along > 1e-6f ? reach / along : reach;
    RaycastHit hit;
    return Physics::Raycast(ray, maxDistance, &hit) ? hit.gameObject : nullptr;
}

void PointerPhase() {
    PhysicsState& s = S();
    if (Input::GetMouseButtonDown(0)) {
        s.pressed.Reset();
        if (GameObject* g = ObjectUnderPointer()) {
            s.pressed = Handle<GameObject>(g);
            Send(s.pressed, "OnMouseDown");
        }
    } else if (Input::GetMouseButton(0) && s.pressed) {
        Send(s.pressed, "OnMouseDrag");
    }
    if (Input::GetMouseButtonUp(0) && s.pressed.IsSet()) {
        Handle<GameObject> released = s.pressed;
        s.pressed.Reset();
        Send(released, "OnMouseUp");
        // The up handler may have destroyed or moved the object; ask the ray only afterwards.
        if (released && ObjectUnderPointer() == released.Get()) Send(released, "OnMouseUpAsButton");
    }
}

}  // namespace

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit* hit) {
    Ray unit;
    if (!UnitRay(ray, unit) || !(maxDistance >= 0)) return false;
    const Entry* best = nullptr;
    RayContact bestContact;
    std::vector<Entry> entries = LiveEntries();
    for (const Entry& e : entries) {
        RayContact c;
        if (!Intersect(unit, e.shape, best ? bestContact.distance : maxDistance, c)) continue;
        // Strictly nearer only, so of two hits at the same distance the older collider wins.
        if (best && c.distance >= bestContact.distance) continue;
        best = &e;
        bestContact = c;
    }
    if (!best) return false;
    if (hit) *hit = {best->collider, best->gameObject, unit.GetPoint(bestContact.distance), bestContact.normal,
                     bestContact.distance};
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
    std::vector<RaycastHit> out;
    Ray unit;
    if (!UnitRay(ray, unit) || !(maxDistance >= 0)) return out;
    for (const Entry& e : LiveEntries()) {
        RayContact c;
        if (Intersect(unit, e.shape, maxDistance, c))
            out.push_back({e.collider, e.gameObject, unit.GetPoint(c.distance), c.normal, c.distance});
    }
    // Stable: hits at the same distance stay in the order their colliders were made.
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius) {
    std::vector<Collider*> out;
    Sphere probe{center, radius};
    if (!IsFinite(probe) || radius < 0) return out;
    Collider::Shape shape = probe;
    Bounds box = probe.bounds();
    for (const Entry& e : LiveEntries())
        if (e.box.Intersects(box) && ShapesOverlap(e.shape, shape)) out.push_back(e.collider);
    return out;
}

void Physics::Install() { FrameLoop::SetHook(Phase::Physics, &Physics::RunPhase); }

void Physics::RunPhase() {
    OverlapPhase();
    PointerPhase();
}

GameObject* Physics::pressedObject() { return S().pressed.Get(); }

}  // namespace eng
