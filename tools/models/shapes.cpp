/*
 * Turns a JSON list of parts into one coloured triangle mesh with blend shapes. BuildParts drives
 * the work: a part that passes its style condition becomes a Shape about its own origin, either
 * from RoundBox or from a profile that Lathe turns, and is then scaled, rotated, moved, coloured
 * and appended to the MeshData. The generators leave winding unsettled and may emit zero-area
 * triangles; BuildParts resolves both, so the vertex normals decide which way a surface faces.
 * Malformed parts mostly end in a Fail whose text starts with the path to the part. ToJson writes
 * out what BuildParts has gathered.
 */
#include "tools/models/shapes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double d) { return d * kPi / 180; }

V3 Add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Mul(V3 a, V3 b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2]}; }
V3 Scale(V3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// Too short a vector gives straight up instead of a division by almost zero, so callers get a unit
// vector even for a zero input.
V3 Normalize(V3 a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 1e-12 ? Scale(a, 1 / l) : V3{0, 1, 0};
}

// Local to this file, so callers can catch it only as std::runtime_error or a base of that.
struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A single number fills all three axes, so 2 reads as {2, 2, 2}. Null gives the fallback, which
// lets callers pass Json() for a missing key.
V3 Vec(const Json& j, const std::string& where, V3 fallback) {
    if (j.is_null()) return fallback;
    if (j.is_number()) {
        const double v = j.get<double>();
        return {v, v, v};
    }
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw Fail(where + ": expected three numbers");
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

// Unlike Vec, only a missing key gives the fallback: a key that is present but null throws.
double Num(const Json& part, const char* key, double fallback, const std::string& where) {
    if (!part.contains(key)) return fallback;
    if (!part[key].is_number()) throw Fail(where + "." + key + ": expected a number");
    return part[key].get<double>();
}

// A shape before it is placed: vertices with the normals they should face.
struct Shape {
    // `v` and `n` run in parallel, one normal per vertex.
    std::vector<V3> v, n;
    // Index triples into `v`, counted from 0 within this shape; BuildParts adds the mesh offset.
    std::vector<unsigned> t;
    // Splits the quad along its a-c diagonal. The corners must be given in order round the rim,
    // but either direction will do because BuildParts flips triangles to match the normals.
    void Quad(unsigned a, unsigned b, unsigned c, unsigned d) { t.insert(t.end(), {a, b, c, a, c, d}); }
};

// Rounded box centred on the origin: each face is a grid whose outer rows wrap round the edges.
Shape RoundBox(V3 size, double r, int steps) {
    Shape s;
    const V3 h = Scale(size, 0.5);
    // A radius above half the shortest side would turn the inner box inside out.
    r = std::clamp(r, 0.0, std::min({h[0], h[1], h[2]}));
    // Grid positions along one side, 2 * steps + 2 of them. For half 0.5, r 0.15 and steps 2 they
    // are -0.5, -0.456, -0.35, 0.35, 0.456, 0.5. With r 0 the outer ones coincide, and the
    // zero-area triangles they make are dropped later.
    auto coords = [&](double half) {
        std::vector<double> c;
        const double in = half - r;
        for (int k = steps; k >= 1; --k) c.push_back(-in - r * std::sin(Rad(90.0 * k / steps)));
        c.push_back(-in);
        c.push_back(in);
        for (int k = 1; k <= steps; ++k) c.push_back(in + r * std::sin(Rad(90.0 * k / steps)));
        return c;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const auto us = coords(h[ua]), vs = coords(h[va]);
            const unsigned base = static_cast<unsigned>(s.v.size());
            for (double vv : vs)
                for (double uu : us) {
                    V3 p{};
                    p[axis] = sign * h[axis];
                    p[ua] = uu;
                    p[va] = vv;
                    V3 inner{};
                    // The nearest point of the box shrunk by r; the surface lies r away from it
                    // along `dir`. With half sides 0.5 and r 0.15, the edge point (0.5, 0.5, 0)
                    // has inner (0.35, 0.35, 0), so its normal leans 45 degrees and it lands at
                    // (0.456, 0.456, 0). The neighbouring face computes the same point and normal,
                    // which closes the seam.
                    for (int i = 0; i < 3; ++i) inner[i] = std::clamp(p[i], -(h[i] - r), h[i] - r);
                    V3 dir = Sub(p, inner);
                    V3 n = Dot(dir, dir) > 1e-12 ? Normalize(dir) : V3{};
                    // With r 0 the inner point is the point itself and gives no direction, so the
                    // flat face normal is used.
                    if (Dot(dir, dir) <= 1e-12) n[axis] = sign;
                    s.v.push_back(r > 0 ? Add(inner, Scale(n, r)) : p);
                    s.n.push_back(n);
                }
            const unsigned w = static_cast<unsigned>(us.size());
            for (unsigned j = 0; j + 1 < vs.size(); ++j)
                for (unsigned i = 0; i + 1 < w; ++i)
                    s.Quad(base + j * w + i, base + j * w + i + 1, base + (j + 1) * w + i + 1, base + (j + 1) * w + i);
        }
    return s;
}

// A profile of (radius, height) points turned about the y axis. Corners sharper than 50 degrees
// stay sharp; gentler ones are smoothed.
Shape Lathe(const std::vector<std::array<double, 2>>& profile, int segments) {
    Shape s;
    const size_t n = profile.size();
    // One entry per stretch between neighbouring points, so the profile needs at least two points.
    std::vector<std::array<double, 2>> segNormal(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double dr = profile[i + 1][0] - profile[i][0], dy = profile[i + 1][1] - profile[i][1];
        const double l = std::hypot(dr, dy);
        // The normal lies to the right of the direction of travel, with radius across and height
        // up. Going up from (0.5, 0) to (0.5, 1) gives (1, 0), outward, so a profile must run from
        // bottom to top to face out. A repeated point has no direction and gets (1, 0).
        segNormal[i] = l > 1e-12 ? std::array<double, 2>{dy / l, -dr / l} : std::array<double, 2>{1, 0};
    }
    auto blend = [&](size_t seg, size_t other) {
        const auto a = segNormal[seg], b = segNormal[other];
        // Compares cosines, so a smaller dot product means a wider angle. Past this test the two
        // normals are under about 50 degrees apart, so their sum cannot be zero in the division
        // below.
        if (a[0] * b[0] + a[1] * b[1] < std::cos(Rad(50))) return a;
        const double x = a[0] + b[0], y = a[1] + b[1], l = std::hypot(x, y);
        return std::array<double, 2>{x / l, y / l};
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first and last segments have no neighbour at their open end and keep their own
        // normal there.
        const auto n0 = i > 0 ? blend(i, i - 1) : segNormal[i];
        const auto n1 = i + 2 < n ? blend(i, i + 1) : segNormal[i];
        const unsigned base = static_cast<unsigned>(s.v.size());
        // Each segment gets its own pair of rings, so two segments can meet with different normals
        // at a sharp corner. The column at k == segments repeats the first one, and the quads need
        // no wrap-around.
        for (int k = 0; k <= segments; ++k) {
            const double a = 2 * kPi * k / segments, c = std::cos(a), sn = std::sin(a);
            for (int e = 0; e < 2; ++e) {
                const auto& p = profile[i + e];
                const auto& nn = e ? n1 : n0;
                s.v.push_back({p[0] * c, p[1], p[0] * sn});
                s.n.push_back(Normalize({nn[0] * c, nn[1], nn[0] * sn}));
            }
        }
        for (int k = 0; k < segments; ++k) {
            // Vertices alternate between the lower and upper end of the segment, so column k
            // starts at base + 2 * k and the next column two further on.
            const unsigned a = base + 2 * k;
            s.Quad(a, a + 1, a + 3, a + 2);
        }
    }
    return s;
}

// Checks the shape of the list only; the order of the points is kept, and Lathe takes the facing
// from it.
std::vector<std::array<double, 2>> Profile(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() < 2) throw Fail(where + ".profile: expected a list of at least two [radius, height] points");
    std::vector<std::array<double, 2>> out;
    for (const Json& p : j) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            throw Fail(where + ".profile: every point is [radius, height]");
        out.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    return out;
}

// A cylinder from y 0 to `height` (its top radius may differ), its rims rounded by `round`.
std::vector<std::array<double, 2>> CylinderProfile(double r, double height, double round, double top) {
    // A negative `top` means the same radius as the bottom. A top of 0 makes a cone, and the clamp
    // below then reduces `round` to 0.
    const double rt = top < 0 ? r : top;
    round = std::clamp(round, 0.0, std::min({r, rt, height / 2}));
    constexpr int kSteps = 3;
    std::vector<std::array<double, 2>> p{{0, 0}};
    if (round > 0) {
        for (int k = 0; k <= kSteps; ++k) {
            // Quarter circle from straight down to straight out. With r 0.5 and round 0.1 it runs
            // from (0.4, 0) to (0.5, 0.1); the second arc mirrors it at the top rim.
            const double a = Rad(-90 + 90.0 * k / kSteps);
            p.push_back({r - round + round * std::cos(a), round + round * std::sin(a)});
        }
        for (int k = 0; k <= kSteps; ++k) {
            const double a = Rad(90.0 * k / kSteps);
            p.push_back({rt - round + round * std::cos(a), height - round + round * std::sin(a)});
        }
    } else {
        p.push_back({r, 0});
        p.push_back({rt, height});
    }
    p.push_back({0, height});
    return p;
}

// Half circle from the bottom pole to the top, centred on the origin, unlike the cylinder, which
// stands on y 0. Neighbouring bands differ by 180 / rings degrees, so Lathe smooths 4 rings (45
// degrees) but leaves 3 (60 degrees) faceted.
std::vector<std::array<double, 2>> SphereProfile(double r, int rings) {
    std::vector<std::array<double, 2>> p;
    for (int k = 0; k <= rings; ++k) {
        const double a = -kPi / 2 + kPi * k / rings;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // The cosine at the poles comes out as a tiny non-zero value; this puts both ends exactly on
    // the axis.
    p.front()[0] = 0;
    p.back()[0] = 0;
    return p;
}

// Tells whether a part belongs to the given style; a part without "if" belongs to all of them.
bool Keep(const Json& part, int style, const std::string& where) {
    if (!part.contains("if")) return true;
    if (!part["if"].is_string()) throw Fail(where + ".if: expected \"style=N\" or \"style!=N\"");
    const std::string c = part["if"].get<std::string>();
    const bool negate = c.rfind("style!=", 0) == 0;
    if (!negate && c.rfind("style=", 0) != 0) throw Fail(where + ".if: expected \"style=N\" or \"style!=N\"");
    // 7 and 6 are the lengths of the two prefixes.
    const int n = std::stoi(c.substr(negate ? 7 : 6));
    // The inequality flips the answer when negated: "style!=2" with style 2 gives true != true, so
    // the part is dropped.
    return (style == n) != negate;
}

}  // namespace

// Angles are in degrees and applied about z first, then x, then y; another order gives another
// result. A turn of {0, 90, 0} takes (0, 0, 1) to (1, 0, 0).
V3 Rotate(const V3& e, const V3& p) {
    const double cx = std::cos(Rad(e[0])), sx = std::sin(Rad(e[0]));
    const double cy = std::cos(Rad(e[1])), sy = std::sin(Rad(e[1]));
    const double cz = std::cos(Rad(e[2])), sz = std::sin(Rad(e[2]));
    V3 q{p[0] * cz - p[1] * sz, p[0] * sz + p[1] * cz, p[2]};
    q = {q[0], q[1] * cx - q[2] * sx, q[1] * sx + q[2] * cx};
    return {q[0] * cy + q[2] * sy, q[1], -q[0] * sy + q[2] * cy};
}

// Angles that make Rotate carry +z onto `direction`, with no roll. A positive x angle tips +z
// downward, hence the minus on d[1]. A zero direction counts as straight up and gives {-90, 0, 0}.
V3 LookRotation(const V3& direction) {
    const V3 d = Normalize(direction);
    // Rounding can push the value just past 1, where asin would return NaN.
    return {std::asin(std::clamp(-d[1], -1.0, 1.0)) * 180 / kPi, std::atan2(d[0], d[2]) * 180 / kPi, 0};
}

V3 ColorSource::Resolve(const Json& value, const std::string& where) const {
    if (!value.is_string()) throw Fail(where + ".color: expected a colour name, a slot or #RRGGBB");
    std::string name = value.get<std::string>();
    // A slot is replaced once: its value must be a palette name or #RRGGBB, since a second "$"
    // name would be looked up in the palette as it stands.
    if (!name.empty() && name[0] == '$') {
        auto s = slots.find(name.substr(1));
        if (s == slots.end()) throw Fail(where + ".color: no colour given for the slot " + name);
        name = s->second;
    }
    if (name.size() == 7 && name[0] == '#') {
        const long v = std::strtol(name.c_str() + 1, nullptr, 16);
        // Channels are scaled to 0..1, so #FF8000 becomes about {1, 0.502, 0}.
        return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
    }
    auto p = palette.find(name);
    if (p == palette.end()) throw Fail(where + ".color: \"" + name + "\" is not in the palette");
    return p->second;
}

// Appends to `out`, so several calls can build up one mesh. If a part throws, what was already
// appended stays in `out`.
void BuildParts(const Json& parts, const ColorSource& colors, int style, const std::string& where, MeshData& out) {
    if (!parts.is_array()) throw Fail(where + ": expected a list of parts");
    for (size_t i = 0; i < parts.size(); ++i) {
        const Json& part = parts[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!part.is_object() || !part.contains("shape") || !part["shape"].is_string())
            throw Fail(at + ": a part needs a \"shape\"");
        // A skipped part has only its "shape" entry and condition checked; mistakes in its other
        // fields go unnoticed until a style selects it.
        if (!Keep(part, style, at)) continue;
        const std::string kind = part["shape"].get<std::string>();
        // Read as a double and cut to a whole number, so 14.9 gives 14.
        const int segments = static_cast<int>(Num(part, "segments", 14, at));
        Shape s;
        if (kind == "box") {
            s = RoundBox(Vec(part.value("size", Json()), at + ".size", {1, 1, 1}), Num(part, "round", 0.15, at),
                         static_cast<int>(Num(part, "steps", 2, at)));
        } else if (kind == "lathe") {
            s = Lathe(Profile(part.value("profile", Json()), at), segments);
        } else if (kind == "cylinder") {
            s = Lathe(CylinderProfile(Num(part, "radius", 0.5, at), Num(part, "height", 1, at), Num(part, "round", 0.1, at),
                                      Num(part, "top", -1, at)),
                      segments);
        } else if (kind == "sphere") {
            s = Lathe(SphereProfile(Num(part, "radius", 0.5, at), static_cast<int>(Num(part, "rings", 7, at))), segments);
        } else {
            throw Fail(at + ".shape: \"" + kind + "\" is not box, lathe, cylinder or sphere");
        }
        const V3 scale = Vec(part.value("scale", Json()), at + ".scale", {1, 1, 1});
        const V3 euler = Vec(part.value("rot", Json()), at + ".rot", {0, 0, 0});
        const V3 offset = Vec(part.value("at", Json()), at + ".at", {0, 0, 0});
        // The default goes through the same lookup, so the palette must hold "Snow" if any kept
        // part leaves out its colour.
        const V3 color = colors.Resolve(part.value("color", Json("Snow")), at);
        const unsigned base = static_cast<unsigned>(out.vertices.size());
        // Final positions of this part alone, indexed as in `s.v`; the winding test and the poses
        // both work from them.
        std::vector<V3> placed;
        for (size_t k = 0; k < s.v.size(); ++k) {
            placed.push_back(Add(Rotate(euler, Mul(s.v[k], scale)), offset));
            out.vertices.push_back(placed.back());
            // Normals are divided by the scale, not multiplied, to stay at right angles to a
            // stretched surface. With scale {2, 1, 1} the normal (0.707, 0.707, 0) turns towards
            // y, to about (0.447, 0.894, 0).
            out.normals.push_back(Normalize(Rotate(euler, Normalize({s.n[k][0] / scale[0], s.n[k][1] / scale[1], s.n[k][2] / scale[2]}))));
            out.colors.push_back(color);
        }
        // Triangles wind counter-clockwise about the way their vertices face.
        for (size_t k = 0; k + 2 < s.t.size(); k += 3) {
            unsigned a = s.t[k], b = s.t[k + 1], c = s.t[k + 2];
            const V3 face = Cross(Sub(placed[b], placed[a]), Sub(placed[c], placed[a]));
            const V3 facing = Add(Add(out.normals[base + a], out.normals[base + b]), out.normals[base + c]);
            // Drops zero-area triangles, such as those at a lathe's poles or in a box with no
            // rounding. Their vertices stay, so indices and blend shape deltas still line up.
            if (Dot(face, face) < 1e-18) continue;
            // Compares the triangle's own normal with the sum of its vertex normals. This also
            // corrects parts mirrored by a negative scale.
            if (Dot(face, facing) < 0) std::swap(b, c);
            out.triangles.insert(out.triangles.end(), {base + a, base + b, base + c});
        }
        // Poses of this part become blend shapes: a turn about a pivot in the model's space.
        for (auto& [name, shapes] : out.shapes) shapes.resize(out.vertices.size(), V3{0, 0, 0});
        if (part.contains("poses")) {
            for (auto& [name, pose] : part["poses"].items()) {
                // Parts that name the same pose share one blend shape and move together. A new
                // shape is padded with zeros for the vertices of earlier parts.
                auto& deltas = out.shapes[name];
                deltas.resize(out.vertices.size(), V3{0, 0, 0});
                // Without a pivot the part turns about its own placed origin. With pivot (0, 1, 0)
                // and rot {90, 0, 0}, a vertex at (0, 1, 1) moves to (0, 0, 0), so its delta is
                // (0, -1, -1).
                const V3 pivot = Vec(pose.value("pivot", Json()), at + ".poses." + name + ".pivot", offset);
                const V3 turn = Vec(pose.value("rot", Json()), at + ".poses." + name + ".rot", {0, 0, 0});
                for (size_t k = 0; k < placed.size(); ++k)
                    deltas[base + k] = Sub(Add(Rotate(turn, Sub(placed[k], pivot)), pivot), placed[k]);
            }
        }
    }
    // Each blend shape must hold exactly one delta per vertex, with zeros for vertices it doesn't
    // move.
    for (auto& [name, shapes] : out.shapes) shapes.resize(out.vertices.size(), V3{0, 0, 0});
}

// With no vertices the starting values come back, so min is 1e30 and max is -1e30; check for an
// empty mesh before taking a size from them.
V3 MeshData::min() const {
    V3 m{1e30, 1e30, 1e30};
    for (const V3& v : vertices)
        for (int i = 0; i < 3; ++i) m[i] = std::min(m[i], v[i]);
    return m;
}

V3 MeshData::max() const {
    V3 m{-1e30, -1e30, -1e30};
    for (const V3& v : vertices)
        for (int i = 0; i < 3; ++i) m[i] = std::max(m[i], v[i]);
    return m;
}

Json MeshData::ToJson() const {
    // Keeps four decimals, so 0.123456 is written as 0.1235.
    auto round = [](double v) { return std::round(v * 10000) / 10000; };
    auto list = [&](const std::vector<V3>& l) {
        Json a = Json::array();
        for (const V3& v : l) a.push_back({round(v[0]), round(v[1]), round(v[2])});
        return a;
    };
    Json j;
    j["vertices"] = list(vertices);
    j["normals"] = list(normals);
    j["colors"] = list(colors);
    j["triangles"] = triangles;
    Json shapesJson = Json::array();
    for (const auto& [name, deltas] : shapes) shapesJson.push_back({{"name", name}, {"deltas", list(deltas)}});
    // The key is left out when there are no poses, so readers must treat it as optional.
    if (!shapesJson.empty()) j["blendShapes"] = shapesJson;
    return j;
}

}  // namespace tools
