/*
 * Turns local position, rotation and scale into world values by walking up the parents that
 * GameObject keeps. Setters store local values and mark the subtree dirty; localToWorld rebuilds
 * the cached matrix on the next read. World rotation, scale and rectangles are not cached, so they
 * are worked out again at each call. RectTransform stores an offset from its anchors and derives
 * its local position from the parent's rectangle.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace eng {

// The cached matrix and its flag keep their defaults, so a copy starts dirty and computes its
// matrix under its own parent.
Transform::Transform(const Transform& o)
    : Component(o), m_localPosition(o.m_localPosition), m_localRotation(o.m_localRotation), m_localScale(o.m_localScale) {}

void Transform::MarkDirty() {
    // A clean transform has a clean parent, so a dirty one has only dirty descendants.
    if (m_dirty) return;
    m_dirty = true;
    GameObject& go = gameObject();
    for (auto& c : go.children()) c->transform().MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    m_localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    m_localRotation = Normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    m_localScale = s;
    MarkDirty();
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}
int Transform::childCount() const { return gameObject().childCount(); }
Transform* Transform::child(int i) const {
    GameObject* c = gameObject().child(i);
    return c ? &c->transform() : nullptr;
}
int Transform::siblingIndex() const { return gameObject().siblingIndex(); }

// Recursion cleans dirty ancestors before this transform, which keeps the rule that MarkDirty's
// early return relies on.
const Mat4& Transform::localToWorld() const {
    if (m_dirty) {
        // The virtual localPosition() is needed here: a RectTransform's position comes from its
        // anchors, not from m_localPosition.
        Mat4 local = Mat4::TRS(localPosition(), m_localRotation, m_localScale);
        Transform* p = parent();
        m_world = p ? p->localToWorld() * local : local;
        m_dirty = false;
    }
    return m_world;
}

Vec3 Transform::position() const {
    const Mat4& m = localToWorld();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void Transform::SetPosition(Vec3 p) {
    Transform* par = parent();
    SetLocalPosition(par ? par->worldToLocal().MultiplyPoint3x4(p) : p);
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? Normalize(p->rotation() * m_localRotation) : m_localRotation;
}

// World rotation is parent times local, so the parent's inverse goes on the left.
void Transform::SetRotation(Quat q) {
    Transform* p = parent();
    SetLocalRotation(p ? p->rotation().Inverse() * q : q);
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Scale(p->lossyScale(), m_localScale) : m_localScale;
}

void Transform::Rotate(Vec3 axis, float degrees) { SetRotation(Quat::AngleAxis(degrees, axis) * rotation()); }

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::AngleAxis(degrees, axis);
    // Turns the offset from the point, then the object itself: at (3,0,0), half a turn about a
    // vertical axis through (1,0,0) ends at (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

// ---- RectTransform ----

Vec2 RectTransform::ParentSize() const {
    Transform* p = parent();
    auto* rp = p ? dynamic_cast<RectTransform*>(p) : nullptr;
    if (!rp) return {0, 0};
    Rect r = rp->rect();
    return {r.width, r.height};
}

// With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of 20, the width is 800 * 0.5 +
// 20 = 420; a pivot of 0.5 puts x at -210. Where the anchors coincide, sizeDelta alone is the
// size.
Rect RectTransform::rect() const {
    Vec2 size;
    if (m_fixedSize) {
        size = m_fixed;
    } else {
        Vec2 ps = ParentSize();
        size = {ps.x * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x, ps.y * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y};
    }
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

// The pivot picks a point between the anchors: in a parent spanning -400 to 400, anchors 0.25 and
// 0.75 with pivot 0 give -400 + 800 * 0.25 = -200. Without a RectTransform parent the offset is
// zero, so anchored and local positions agree.
Vec2 RectTransform::AnchorOffset() const {
    Transform* p = parent();
    auto* rp = p ? dynamic_cast<RectTransform*>(p) : nullptr;
    if (!rp) return {0, 0};
    Rect pr = rp->rect();
    float ax = m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x;
    float ay = m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y;
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vec3 RectTransform::localPosition() const {
    Vec2 o = AnchorOffset();
    return {m_anchored.x + o.x, m_anchored.y + o.y, m_anchored.z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
    Vec2 o = AnchorOffset();
    m_anchored = {p.x - o.x, p.y - o.y, p.z};
    MarkDirty();
}

Vec2 RectTransform::anchoredPosition() const { return {m_anchored.x, m_anchored.y}; }
void RectTransform::SetAnchoredPosition(Vec2 p) {
    m_anchored.x = p.x;
    m_anchored.y = p.y;
    MarkDirty();
}
Vec3 RectTransform::anchoredPosition3D() const { return m_anchored; }
void RectTransform::SetAnchoredPosition3D(Vec3 p) {
    m_anchored = p;
    MarkDirty();
}

// Solves rect()'s size formula for sizeDelta: 420 wanted in that 800 wide parent gives 420 - 400 =
// 20.
void RectTransform::SetSize(Vec2 s) {
    Vec2 ps = ParentSize();
    SetSizeDelta({s.x - ps.x * (m_anchorMax.x - m_anchorMin.x), s.y - ps.y * (m_anchorMax.y - m_anchorMin.y)});
}

void RectTransform::SetFixedSize(bool fixed, Vec2 size) {
    m_fixedSize = fixed;
    m_fixed = size;
    MarkLayoutDirty();
}

void RectTransform::MarkLayoutDirty() {
    // Children's positions follow this rectangle, so the whole subtree moves.
    MarkDirty();
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    Rect r = rect();
    const Mat4& m = localToWorld();
    out[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
    out[1] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
}

namespace {
// Transforms are set from the object's own "position", "rotation", "scale" and "rect" entries of a
// scene file, not through fields; they are registered for their names and copies.
const bool registered = [] {
    Registry::Declare<Transform>("Transform");
    Registry::Declare<RectTransform>("RectTransform").Base<Transform>();
    return true;
}();
}  // namespace

}  // namespace eng
