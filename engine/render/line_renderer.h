#pragma once
// Lines. A line renderer draws one polyline through its points; a line mesh holds many separate
// segments in one component, so a grid of thousands of lines needs no object per line.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    float width = 0.1f;  // world units
    Color color = Color::White();
    // Also join the last point back to the first.
    bool loop = false;
    // Points are world positions; otherwise they are in the object's local space.
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Segments drawn: one between each pair of neighbours, and the closing one of a loop.
    int segmentCount() const;
    std::vector<Vec3> WorldPositions() const;
    // The same into `out`, whose storage is reused (a renderer fills one list each frame).
    void WorldPositions(std::vector<Vec3>& out) const;

    // Joins the renderer's set of its kind while enabled (EnabledSet).
    void OnEnable() final;
    void OnDisable() final;
};

struct LineSegment {
    Vec3 from;
    Vec3 to;
};

class LineMesh : public Component {
public:
    std::vector<LineSegment> segments;
    Color color = Color::Black();
    // World units across; 0 draws lines one pixel wide at any zoom.
    float width = 0;
    // Segments are in the object's local space unless this is set.
    bool useWorldSpace = false;

    void AddSegment(Vec3 from, Vec3 to) { segments.push_back({from, to}); }
    void Clear() { segments.clear(); }
    int segmentCount() const { return static_cast<int>(segments.size()); }
    std::vector<LineSegment> WorldSegments() const;
    void WorldSegments(std::vector<LineSegment>& out) const;

    // Joins the renderer's set of its kind while enabled (EnabledSet).
    void OnEnable() final;
    void OnDisable() final;
};

}  // namespace eng
