#include "engine/physics/geometry.h"

#include <cmath>

namespace eng {

namespace {
// Added to the rotation terms of the box-box test: two boxes with parallel edges give cross
// product axes of almost zero length, and without this slack rounding could call them separate.
constexpr float kParallelSlack = 1e-6f;
}  // namespace

OrientedBox OrientedBox::Make(Vec3 center, Quat rotation, Vec3 halfExtents) {
    OrientedBox b;
    b.center = center;
    b.axes[0] = rotation * Vec3{1, 0, 0};
    b.axes[1] = rotation * Vec3{0, 1, 0};
    b.axes[2] = rotation * Vec3{0, 0, 1};
    b.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return b;
}

Bounds OrientedBox::bounds() const {
    Vec3 e;
    for (int k = 0; k < 3; ++k)
        e[k] = std::fabs(axes[0][k]) * halfExtents.x + std::fabs(axes[1][k]) * halfExtents.y +
               std::fabs(axes[2][k]) * halfExtents.z;
    return Bounds::FromCenterExtents(center, e);
}

Vec3 OrientedBox::ClosestPoint(Vec3 p) const {
    Vec3 d = p - center;
    Vec3 out = center;
    for (int i = 0; i < 3; ++i) out += axes[i] * std::clamp(Dot(d, axes[i]), -halfExtents[i], halfExtents[i]);
    return out;
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const OrientedBox& b) {
    return IsFinite(b.center) && IsFinite(b.halfExtents) && IsFinite(b.axes[0]) && IsFinite(b.axes[1]) &&
           IsFinite(b.axes[2]);
}

bool IsFinite(const Sphere& s) { return IsFinite(s.center) && std::isfinite(s.radius); }

namespace {
bool UsableRay(const Ray& ray, float maxDistance) {
    return IsFinite(ray.origin) && IsFinite(ray.direction) && Dot(ray.direction, ray.direction) > 0 &&
           maxDistance >= 0;  // false for NaN as well
}
}  // namespace

bool IntersectRay(const Ray& ray, const OrientedBox& box, float maxDistance, RayContact& contact) {
    if (!UsableRay(ray, maxDistance) || !IsFinite(box)) return false;
    Vec3 rel = ray.origin - box.center;
    float local[3], along[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        local[i] = Dot(rel, box.axes[i]);
        along[i] = Dot(ray.direction, box.axes[i]);
        if (std::fabs(local[i]) > box.halfExtents[i]) inside = false;
    }
    if (inside) {
        contact = {0, -ray.direction};
        return true;
    }
    // Slabs: the ray is inside the box between the last entry into and the first exit out of the
    // three pairs of parallel faces.
    float tEnter = 0, tExit = maxDistance;
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        float h = box.halfExtents[i];
        if (std::fabs(along[i]) < 1e-12f) {
            if (std::fabs(local[i]) > h) return false;
            continue;
        }
        // Moving along the axis the ray enters through the face on its negative side, and the
        // other way round; a box that is flat on this axis has both faces in one plane.
        float sign = along[i] > 0 ? -1.0f : 1.0f;
        float tIn = (sign * h - local[i]) / along[i];
        float tOut = (-sign * h - local[i]) / along[i];
        if (tIn > tEnter) {
            tEnter = tIn;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, tOut);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0) return false;
    contact = {tEnter, box.axes[enterAxis] * enterSign};
    return true;
}

bool IntersectRay(const Ray& ray, const Sphere& sphere, float maxDistance, RayContact& contact) {
    if (!UsableRay(ray, maxDistance) || !IsFinite(sphere)) return false;
    float r = std::fabs(sphere.radius);
    Vec3 m = ray.origin - sphere.center;
    float c = Dot(m, m) - r * r;
    if (c <= 0) {
        contact = {0, -ray.direction};
        return true;
    }
    float b = Dot(m, ray.direction);
    if (b > 0) return false;  // outside and pointing away
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    Vec3 n = Normalize(ray.GetPoint(t) - sphere.center);
    if (n == Vec3{}) n = -ray.direction;  // a sphere of no size
    contact = {t, n};
    return true;
}

bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
    if (!IsFinite(a) || !IsFinite(b)) return false;
    // Separating axis test over the 3 + 3 face normals and the 9 edge cross products, in a's frame.
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelSlack;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2])};
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb.x * absR[i][0] + eb.y * absR[i][1] + eb.z * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea.x * absR[0][j] + ea.y * absR[1][j] + ea.z * absR[2][j];
        float rb = eb[j];
        float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(dist) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis a_i x b_j.
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(dist) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlaps(const OrientedBox& box, const Sphere& sphere) {
    if (!IsFinite(box) || !IsFinite(sphere)) return false;
    Vec3 d = box.ClosestPoint(sphere.center) - sphere.center;
    return Dot(d, d) <= sphere.radius * sphere.radius;
}

bool Overlaps(const Sphere& a, const Sphere& b) {
    if (!IsFinite(a) || !IsFinite(b)) return false;
    Vec3 d = a.center - b.center;
    float r = std::fabs(a.radius) + std::fabs(b.radius);
    return Dot(d, d) <= r * r;
}

}  // namespace eng
