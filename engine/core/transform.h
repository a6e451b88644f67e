#pragma once
// Transforms. Every object has exactly one, as its component 0: a plain Transform, or a
// RectTransform for UI elements. The hierarchy itself is kept by GameObject.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& o);

    virtual Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    Vec3 localEulerAngles() const { return m_localRotation.ToEuler(); }
    virtual void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
    void SetLocalScale(Vec3 s);

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    // Adds a rotation about an axis given in world space, through the object's own position.
    void Rotate(Vec3 axis, float degrees);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint3x4(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint3x4(p); }

    Transform* parent() const;
    int childCount() const;
    Transform* child(int i) const;  // nullptr when out of range
    int siblingIndex() const;

    // Marks this transform and its subtree as moved (world matrices recomputed on demand).
    void MarkDirty();

protected:
    Vec3 m_localPosition{};
    Quat m_localRotation{};
    Vec3 m_localScale{1, 1, 1};

private:
    mutable Mat4 m_world;
    mutable bool m_dirty = true;
};

// A UI element's transform. Its anchored position is what it keeps: when the parent rectangle
// changes size (another screen shape), the element moves with its anchors.
class RectTransform : public Transform {
public:
    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(Vec2 v) { m_anchorMin = v; MarkLayoutDirty(); }
    void SetAnchorMax(Vec2 v) { m_anchorMax = v; MarkLayoutDirty(); }
    void SetPivot(Vec2 v) { m_pivot = v; MarkLayoutDirty(); }
    void SetSizeDelta(Vec2 v) { m_sizeDelta = v; MarkLayoutDirty(); }

    Vec3 localPosition() const override;
    void SetLocalPosition(Vec3 p) override;

    // The position of the pivot relative to the anchor reference point, in the parent's units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    Vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 p);
    // The rectangle in local units, relative to the pivot.
    Rect rect() const;
    Vec2 size() const { return {rect().width, rect().height}; }
    // Sets sizeDelta so that rect() has this size.
    void SetSize(Vec2 s);
    // World corners: lower left, upper left, upper right, lower right.
    void GetWorldCorners(Vec3 out[4]) const;
    // Set when a canvas sizes this rectangle itself (its root), in canvas units.
    void SetFixedSize(bool fixed, Vec2 size = {});

private:
    Vec2 ParentSize() const;
    Vec2 AnchorOffset() const;
    void MarkLayoutDirty();
    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{100, 100};
    Vec3 m_anchored{};
    bool m_fixedSize = false;
    Vec2 m_fixed{};
};

}  // namespace eng
