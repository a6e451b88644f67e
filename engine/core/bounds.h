#pragma once
// An axis-aligned box. An empty one (nothing added yet) has min above max; a box of zero size (a
// point) is not empty.
#include <algorithm>

#include "engine/core/math.h"

namespace eng {

struct Bounds {
    Vec3 min{1, 1, 1};
    Vec3 max{-1, -1, -1};

    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {lo, hi}; }
    static Bounds FromCenterExtents(Vec3 c, Vec3 e) { return {c - e, c + e}; }
    bool Empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return Empty() ? Vec3{} : max - min; }
    Vec3 extents() const { return size() * 0.5f; }
    void Encapsulate(Vec3 p) {
        if (Empty()) {
            min = max = p;
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    // Touching counts as inside and as intersecting.
    bool Contains(Vec3 p) const {
        return !Empty() && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return !Empty() && !o.Empty() && min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    // The box around this one after a transform (of its eight corners).
    Bounds Transformed(const Mat4& m) const {
        Bounds out;
        if (Empty()) return out;
        for (int i = 0; i < 8; ++i) {
            Vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
            out.Encapsulate(m.MultiplyPoint3x4(corner));
        }
        return out;
    }
    bool operator==(const Bounds&) const = default;
};

}  // namespace eng
