#pragma once
// Colliders: the shapes that ray casts, overlap queries, overlap notifications and pointer events
// on 3D objects see. A collider takes part while it is enabled, its object is active in a running
// scene and neither it nor its object (nor an ancestor) waits to be destroyed at the end of the
// frame. Sizes are local: a collider follows its object's world position, rotation and scale.
// Negative sizes count as their magnitude.
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/geometry.h"

namespace eng {

class Collider : public Component {
public:
    using Shape = std::variant<OrientedBox, Sphere>;

    Collider() = default;
    Collider(const Collider& o);
    ~Collider() override;

    // Kept for the content that sets it; every pair of colliders is reported to the overlap
    // notifications and every collider is seen by the queries, triggers or not.
    bool isTrigger = false;
    // The shape's centre in the object's local space.
    Vec3 center{};

    // The shape in world space, from the object's transform now.
    virtual Shape worldShape() const = 0;
    // The world-space axis-aligned box around the shape.
    Bounds bounds() const;
    // True while it takes part in the queries and notifications (see above).
    bool isLive() const;

    void OnEnable() final;
    void OnDisable() final;

    // Every collider between its OnEnable and OnDisable, in no particular order. Use isLive() to
    // leave out those that wait to be destroyed.
    static const std::vector<Collider*>& Enabled();

private:
    void Unlist();
    int m_listIndex = -1;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    Shape worldShape() const override;
    OrientedBox worldBox() const;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Shape worldShape() const override;
    Sphere worldSphere() const;
};

}  // namespace eng
