/*
 * Works out, in a unit square with its origin at the lower left, which part of an image to draw.
 * FillPieces turns a fill amount into quads: one rectangle for straight fills, or a fan about a
 * centre for radial ones, where Radial gathers the fan's rim points and EdgePoint finds its two
 * ends. FitAspect is separate and places a box of a given aspect inside a rectangle.
 */
#include "engine/render/gl/image_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Where a ray from `c` (inside the unit square) at `degrees` leaves the square.
Vec2 EdgePoint(Vec2 c, float degrees) {
    const float a = degrees * kDegToRad;
    const Vec2 d{std::cos(a), std::sin(a)};
    const float inf = std::numeric_limits<float>::infinity();
    // A direction almost parallel to an axis never meets that pair of edges, so its distance is
    // infinite and the other axis decides.
    float tx = d.x > 1e-6f ? (1 - c.x) / d.x : (d.x < -1e-6f ? -c.x / d.x : inf);
    float ty = d.y > 1e-6f ? (1 - c.y) / d.y : (d.y < -1e-6f ? -c.y / d.y : inf);
    const float t = std::min(tx, ty);
    return {std::clamp(c.x + d.x * t, 0.0f, 1.0f), std::clamp(c.y + d.y * t, 0.0f, 1.0f)};
}

void Radial(Vec2 centre, float start, float sweep, float sign, std::vector<FillPiece>& out) {
    // Breakpoints along the sweep: its two ends and every corner of the square passed on the way,
    // so each triangle of the fan lies against one edge and the fan covers the wedge exactly.
    struct Stop {
        float along;
        Vec2 point;
    };
    // Room for the two ends and at most four corners.
    Stop stops[6];
    int n = 0;
    stops[n++] = {0, EdgePoint(centre, start)};
    const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (Vec2 q : corners) {
        const Vec2 d = q - centre;
        // In Radial90 the centre is itself a corner, which has no direction from there.
        if (d.Length() < 1e-6f) continue;
        float along = sign * (std::atan2(d.y, d.x) * kRadToDeg - start);
        // fmod keeps the sign, so negative angles still need a turn added to land in 0 to 360.
        along = std::fmod(along, 360.0f);
        if (along < 0) along += 360.0f;
        // A corner that coincides with an end would only add an empty triangle.
        if (along > 1e-3f && along < sweep - 1e-3f) stops[n++] = {along, q};
    }
    for (int i = 2; i < n; ++i)
        for (int j = i; j > 1 && stops[j].along < stops[j - 1].along; --j) std::swap(stops[j], stops[j - 1]);
    stops[n++] = {sweep, EdgePoint(centre, start + sign * sweep)};
    // Repeating the last point makes a quad into a triangle.
    for (int i = 0; i + 1 < n; ++i) out.push_back({centre, stops[i].point, stops[i + 1].point, stops[i + 1].point});
}

}  // namespace

void FillPieces(FillMethod method, int origin, bool clockwise, float amount, std::vector<FillPiece>& out) {
    out.clear();
    // Written negated so that NaN also gives no pieces.
    if (!(amount > 0)) return;
    const float f = std::min(amount, 1.0f);
    origin &= 3;
    auto rect = [&](float x0, float y0, float x1, float y1) { out.push_back({Vec2{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}); };
    if (f >= 1) {
        rect(0, 0, 1, 1);
        return;
    }
    const float sign = clockwise ? -1.0f : 1.0f;
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == 1) rect(1 - f, 0, 1, 1);
            else rect(0, 0, f, 1);
            return;
        case FillMethod::Vertical:
            if (origin == 1) rect(0, 1 - f, 1, 1);
            else rect(0, 0, 1, f);
            return;
        case FillMethod::Radial90: {
            const Vec2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // Clockwise about the lower-left corner starts pointing up; each next corner turns a quarter.
            const float cwStart = 90.0f - 90.0f * origin;
            // Origin 0, clockwise, amount 0.5 sweeps from 90 to 45 degrees: one triangle (0,0),
            // (0,1), (1,1).
            Radial(centres[origin], clockwise ? cwStart : cwStart - 90.0f, 90.0f * f, sign, out);
            return;
        }
        case FillMethod::Radial180: {
            const Vec2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const float outward[4] = {-90.0f, 180.0f, 90.0f, 0.0f};
            // A quarter turn from outward starts the sweep along the centre's own edge, so it
            // passes through the inside.
            Radial(centres[origin], outward[origin] + (clockwise ? -90.0f : 90.0f), 180.0f * f, sign, out);
            return;
        }
        case FillMethod::Radial360: {
            const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
            Radial({0.5f, 0.5f}, starts[origin], 360.0f * f, sign, out);
            return;
        }
    }
}

Rect FitAspect(Vec2 size, Vec2 pivot, float aspect) {
    if (!(aspect > 0) || !(size.x > 0) || !(size.y > 0) || !std::isfinite(aspect)) return {0, 0, 1, 1};
    const float rectAspect = size.x / size.y;
    if (rectAspect > aspect) {
        // A 200 x 100 rectangle with aspect 1 gives width 0.5, and pivot 0.5 puts it at x 0.25.
        const float w = aspect / rectAspect;
        return {(1 - w) * pivot.x, 0, w, 1};
    }
    const float h = rectAspect / aspect;
    return {0, (1 - h) * pivot.y, 1, h};
}

}  // namespace eng
