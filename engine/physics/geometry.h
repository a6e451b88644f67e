#pragma once
// World-space shapes of the physics queries and the tests between them. Touching counts as
// overlapping, so a shape of zero size (a point, a flat box) still meets what it lies on or in.
// Shapes or rays holding a value that is not finite never hit or overlap anything.
#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace eng {

// A box turned by a rotation: its centre, its three unit axes and its half size along each.
struct OrientedBox {
    Vec3 center;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 halfExtents;

    static OrientedBox Make(Vec3 center, Quat rotation, Vec3 halfExtents);
    Bounds bounds() const;
    // The point of the box nearest to p (p itself when inside).
    Vec3 ClosestPoint(Vec3 p) const;
};

struct Sphere {
    Vec3 center;
    float radius = 0;
    Bounds bounds() const {
        float r = std::fabs(radius);
        return Bounds::FromCenterExtents(center, {r, r, r});
    }
};

bool IsFinite(Vec3 v);
bool IsFinite(const OrientedBox& b);
bool IsFinite(const Sphere& s);

// Where a ray first meets a shape, at most maxDistance along it. A ray that starts inside the shape
// hits at once: distance 0, the point is the ray's origin and the normal faces back along the ray,
// since there is no surface it crossed. The ray's direction must be of unit length.
struct RayContact {
    float distance = 0;
    Vec3 normal;
};
bool IntersectRay(const Ray& ray, const OrientedBox& box, float maxDistance, RayContact& contact);
bool IntersectRay(const Ray& ray, const Sphere& sphere, float maxDistance, RayContact& contact);

bool Overlaps(const OrientedBox& a, const OrientedBox& b);
bool Overlaps(const OrientedBox& box, const Sphere& sphere);
inline bool Overlaps(const Sphere& sphere, const OrientedBox& box) { return Overlaps(box, sphere); }
bool Overlaps(const Sphere& a, const Sphere& b);

}  // namespace eng
