/*
 * Gives line components their points and segments in world space, and declares the component types
 * to the registry. Both kinds follow the same path: coordinates already in world space are copied
 * as they stand, others go through the object's matrix into the caller's list. The overloads that
 * return a list wrap those that fill one. Enabling or disabling a component only moves it in or
 * out of its type's EnabledSet.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace eng {

void LineRenderer::OnEnable() { EnabledSet<LineRenderer>::Add(this); }
void LineRenderer::OnDisable() { EnabledSet<LineRenderer>::Remove(this); }
void LineMesh::OnEnable() { EnabledSet<LineMesh>::Add(this); }
void LineMesh::OnDisable() { EnabledSet<LineMesh>::Remove(this); }

int LineRenderer::segmentCount() const {
    const int n = positionCount();
    // Four points give 3 segments, or 4 with `loop` set; none or one gives 0.
    if (n < 2) return 0;
    // Two points joined back to each other would draw the same segment twice.
    return loop && n > 2 ? n : n - 1;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    std::vector<Vec3> out;
    WorldPositions(out);
    return out;
}

void LineRenderer::WorldPositions(std::vector<Vec3>& out) const {
    if (useWorldSpace) {
        out.assign(positions.begin(), positions.end());
        return;
    }
    // The list is emptied before the points are read, so `out` must not be `positions` itself.
    out.clear();
    out.reserve(positions.size());
    const Mat4& m = transform().localToWorld();
    for (const Vec3& p : positions) out.push_back(m.MultiplyPoint3x4(p));
}

std::vector<LineSegment> LineMesh::WorldSegments() const {
    std::vector<LineSegment> out;
    WorldSegments(out);
    return out;
}

void LineMesh::WorldSegments(std::vector<LineSegment>& out) const {
    if (useWorldSpace) {
        out.assign(segments.begin(), segments.end());
        return;
    }
    out.clear();
    out.reserve(segments.size());
    const Mat4& m = transform().localToWorld();
    for (const LineSegment& s : segments) out.push_back({m.MultiplyPoint3x4(s.from), m.MultiplyPoint3x4(s.to)});
}

namespace {
const bool registered = [] {
    Registry::Declare<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("width", &LineRenderer::width)
        .Field("color", &LineRenderer::color)
        .Field("loop", &LineRenderer::loop)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace);
    // A segment is no component, so it is declared as a record; LineMesh's `segments` field holds
    // a list of them.
    Registry::DeclareRecord<LineSegment>("LineSegment")
        .Field("from", &LineSegment::from)
        .Field("to", &LineSegment::to);
    Registry::Declare<LineMesh>("LineMesh")
        .Field("segments", &LineMesh::segments)
        .Field("color", &LineMesh::color)
        .Field("width", &LineMesh::width)
        .Field("useWorldSpace", &LineMesh::useWorldSpace);
    return true;
}();
}  // namespace

}  // namespace eng
