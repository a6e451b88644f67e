/*
 * Builds triangle meshes, either from formulas for a few basic shapes or from JSON, and checks and
 * maintains their lists. A file is parsed and handed to FromJson, which starts from a named shape
 * or reads the lists itself, then adds blend shapes, runs Problem over the result and only
 * afterwards fills in absent normals. Failures on the way are logged and end in nullptr. The lists
 * are public, so a holder of a copy compares stamps to notice edits, which relies on MarkChanged
 * after changes in place.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <type_traits>

#include "engine/core/log.h"

namespace eng {

// The search compares exact names in order, so the first of several shapes with the same name is
// found.
int Mesh::FindBlendShape(std::string_view shapeName) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

bool Mesh::AddBlendShape(std::string shapeName, std::vector<Vec3> deltas) {
    // Offsets pair with vertices by index, so the counts must match. Vertices therefore have to be
    // filled in before shapes are added.
    if (deltas.size() != vertices.size()) {
        LogError("Mesh " + name + ": blend shape " + shapeName + " has " + std::to_string(deltas.size()) +
                 " offsets for " + std::to_string(vertices.size()) + " vertices");
        return false;
    }
    blendShapes.push_back({std::move(shapeName), std::move(deltas)});
    MarkChanged();
    return true;
}

// Nothing is cached: each call walks every vertex, so callers that need the box often should keep
// it. Without vertices the result is a default Bounds.
Bounds Mesh::bounds() const {
    Bounds b;
    for (const Vec3& v : vertices) b.Encapsulate(v);
    return b;
}

void Mesh::RecalculateNormals() {
    ComputeNormals(vertices, triangles, normals);
    // Recomputed normals usually land in the same storage at the same length, which the stamp
    // cannot tell apart without a new revision.
    MarkChanged();
}

void Mesh::ComputeNormals(const std::vector<Vec3>& positions, const std::vector<uint32_t>& triangles,
                          std::vector<Vec3>& out) {
    // Sums must start from zero even when `out` is reused. As this wipes the list first, `out`
    // must not be the list of positions.
    out.assign(positions.size(), Vec3{});
    // Comparing t + 2 leaves out an incomplete last triangle, and avoids the unsigned wrap that
    // size() - 2 would have on an empty list.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // This static method also takes lists that never went through Problem, so a triangle with
        // an index out of range is skipped rather than read.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Not normalized: larger faces weigh more.
        const Vec3 n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is twice as long as the triangle's area: a right triangle with legs of
        // 2 adds a vector of length 4, one with legs of 1 adds length 1.
        out[a] += n;
        out[b] += n;
        out[c] += n;
    }
    for (Vec3& n : out) n = Normalize(n);
}

Mesh::Stamp Mesh::stamp() const {
    Stamp s;
    s.revision = m_revision;
    // Only the address and length are noted, and the address is compared, never read through. Each
    // list needs its own slot; the arrays in Stamp have room for these six.
    auto note = [&s](int i, const auto& list) {
        s.data[i] = list.data();
        s.sizes[i] = list.size();
    };
    note(0, vertices);
    note(1, normals);
    note(2, uvs);
    note(3, colors);
    note(4, triangles);
    // This covers the list of shapes, not the offsets inside each one, so editing a shape's deltas
    // calls for MarkChanged.
    note(5, blendShapes);
    return s;
}

// The checks return at the first fault found. Empty normals, uvs and colors pass because those
// lists are optional; once filled, they need one entry per vertex.
std::string Mesh::Problem() const {
    const size_t n = vertices.size();
    if (triangles.size() % 3 != 0) return std::to_string(triangles.size()) + " triangle indices are not a multiple of 3";
    for (uint32_t i : triangles)
        if (i >= n) return "triangle index " + std::to_string(i) + " is past the " + std::to_string(n) + " vertices";
    if (!normals.empty() && normals.size() != n)
        return std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices";
    if (!uvs.empty() && uvs.size() != n) return std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " vertices";
    if (!colors.empty() && colors.size() != n)
        return std::to_string(colors.size()) + " colors for " + std::to_string(n) + " vertices";
    // Infinite coordinates are refused here as well as NaN.
    for (const Vec3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "a vertex is not a number";
    for (const BlendShape& s : blendShapes)
        if (s.deltas.size() != n)
            return "blend shape " + s.name + " has " + std::to_string(s.deltas.size()) + " offsets for " +
                   std::to_string(n) + " vertices";
    return {};
}

// Each face gets four vertices of its own, 24 in all, because corners shared between faces could
// not hold a separate flat normal for each.
std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "box";
    const Vec3 half = size * 0.5f;
    const Vec3 faceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : faceNormals) {
        // With v a unit vector across n, u = v x n gives u x v = n, so corners taken in the order
        // (-u,-v), (u,-v), (u,v), (-u,v) wind counter-clockwise about n.
        const Vec3 v = n.y != 0 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        // For n = (1, 0, 0), v is (0, 1, 0) and u comes out as (0, 0, -1), so the first corner of
        // a unit box is (0.5, -0.5, 0.5).
        const Vec3 u = Cross(v, n);
        // Taken before the face's corners are pushed, so it is the index of the first of them.
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            mesh->vertices.push_back(Scale(n + u * su[k] + v * sv[k], half));
            mesh->normals.push_back(n);
            mesh->uvs.push_back({(su[k] + 1) * 0.5f, (sv[k] + 1) * 0.5f});
        }
        mesh->triangles.insert(mesh->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Quad(Vec2 size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    const float w = size.x * 0.5f, h = size.y * 0.5f;
    mesh->vertices = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    mesh->normals.assign(4, Vec3{0, 0, -1});
    mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The corners are listed counter-clockwise as seen from +z, so the indices take them in
    // reverse: for a unit quad, Cross(v2 - v0, v1 - v0) is (0, 0, -1), matching the normals.
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume, so smaller requests are raised.
    // The defaults of 16 and 8 give 17 * 9 = 153 vertices.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "sphere";
    // Rings run from the top pole down; each ring repeats its first vertex at the seam so the
    // texture coordinates can reach 1.
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            // This has length 1, so it serves both as the normal and, times the radius, as the
            // position.
            const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            mesh->vertices.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                                 1 - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    // The repeated seam vertex makes a row one longer than the segment count; a stride of
    // `segments` would skew every ring after the first.
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // i0 and i1 are neighbours on one ring, i2 and i3 lie below them. With 16 segments, r
            // = 1 and s = 0 give 17, 18, 34 and 35.
            const uint32_t i0 = r * row + s, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // At the poles one of the two triangles has no area.
            if (r != 0) mesh->triangles.insert(mesh->triangles.end(), {i0, i1, i2});
            if (r + 1 != static_cast<uint32_t>(rings)) mesh->triangles.insert(mesh->triangles.end(), {i1, i3, i2});
        }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "cylinder";
    const float h = height * 0.5f;
    auto ringPoint = [&](int s) {
        const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        return Vec3{std::cos(phi), 0, std::sin(phi)};
    };
    // The side: pairs of bottom and top vertices around, with a repeated seam.
    for (int s = 0; s <= segments; ++s) {
        const Vec3 n = ringPoint(s);
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        mesh->vertices.push_back({n.x * radius, -h, n.z * radius});
        mesh->vertices.push_back({n.x * radius, h, n.z * radius});
        mesh->normals.insert(mesh->normals.end(), {n, n});
        mesh->uvs.insert(mesh->uvs.end(), {Vec2{u, 0}, Vec2{u, 1}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // Vertices alternate bottom and top, so segment s starts at 2 * s. With 16 segments the
        // last one uses 30 to 33, ending on the seam pair, so no wrap is needed.
        const uint32_t b0 = 2 * s, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        mesh->triangles.insert(mesh->triangles.end(), {b0, t0, b1, t0, t1, b1});
    }
    // The caps: a centre and a ring of their own, so their normals point along the axis.
    for (float side : {1.0f, -1.0f}) {
        const Vec3 n{0, side, 0};
        const uint32_t centre = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.push_back({0, side * h, 0});
        mesh->normals.push_back(n);
        mesh->uvs.push_back({0.5f, 0.5f});
        // No seam vertex is repeated here: texture coordinates come from the position on the disc,
        // so first and last point need not differ.
        for (int s = 0; s < segments; ++s) {
            const Vec3 p = ringPoint(s);
            mesh->vertices.push_back({p.x * radius, side * h, p.z * radius});
            mesh->normals.push_back(n);
            mesh->uvs.push_back({0.5f + p.x * 0.5f, 0.5f + p.z * 0.5f});
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t cur = centre + 1 + s;
            // The modulo closes the ring: with 16 segments, s = 15 gives centre + 1 again.
            const uint32_t next = centre + 1 + (s + 1) % static_cast<uint32_t>(segments);
            // The ring runs from +x towards +z, which is clockwise seen from above, so the top cap
            // takes its points in reverse and the bottom cap in order.
            if (side > 0) mesh->triangles.insert(mesh->triangles.end(), {centre, next, cur});
            else mesh->triangles.insert(mesh->triangles.end(), {centre, cur, next});
        }
    }
    return mesh;
}

// Names are case-sensitive. Every call builds a new mesh, so FromJson can rename the result and
// add shapes without touching another user's copy.
std::shared_ptr<Mesh> Mesh::Primitive(std::string_view primitiveName) {
    if (primitiveName == "box" || primitiveName == "cube") return Box();
    if (primitiveName == "quad") return Quad();
    if (primitiveName == "sphere") return Sphere();
    if (primitiveName == "cylinder") return Cylinder();
    LogError("Mesh: no built-in shape is called \"" + std::string(primitiveName) +
             "\" (there are box, cube, quad, sphere and cylinder)");
    return nullptr;
}

namespace {

// Reads a list of vectors of `dims` numbers each; false (with `error` set) when it is not one.
template <class V>
bool ReadVectors(const Json& j, const char* key, int dims, std::vector<V>& out, std::string& error) {
    if (!j.is_array()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    // A later failure leaves the entries read so far in `out`; FromJson then drops the whole mesh.
    out.clear();
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        if (!e.is_array() || e.size() != static_cast<size_t>(dims)) {
            error = std::string("\"") + key + "\"[" + std::to_string(i) + "] is not a list of " + std::to_string(dims) + " numbers";
            return false;
        }
        // Room for three numbers, so `dims` must not exceed 3 and has to fit V: 2 for Vec2, 3 for
        // Vec3.
        float f[3] = {0, 0, 0};
        for (int k = 0; k < dims; ++k) {
            if (!e[static_cast<size_t>(k)].is_number()) {
                error = std::string("\"") + key + "\"[" + std::to_string(i) + "] holds something that is not a number";
                return false;
            }
            f[k] = e[static_cast<size_t>(k)].get<float>();
        }
        // The branch is chosen at compile time, as three values would not fit a Vec2.
        if constexpr (std::is_same_v<V, Vec2>) out.push_back({f[0], f[1]});
        else out.push_back({f[0], f[1], f[2]});
    }
    return true;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::FromJson(const Json& j, const std::string& what) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
        LogError("Mesh " + what + ": " + why);
        return nullptr;
    };
    if (!j.is_object()) return fail("expected an object");
    std::shared_ptr<Mesh> mesh;
    std::string error;
    // A named shape takes precedence: vertices, triangles, normals, uvs and colors in the same
    // description are not read.
    if (j.contains("primitive")) {
        if (!j["primitive"].is_string()) return fail("\"primitive\" is not a name");
        mesh = Primitive(j["primitive"].get<std::string>());
        if (!mesh) return fail("its primitive is unknown");
    } else {
        mesh = std::make_shared<Mesh>();
        // `error` stays empty when the key is absent, which is how the next line tells a missing
        // list from a malformed one.
        if (!j.contains("vertices") || !ReadVectors(j["vertices"], "vertices", 3, mesh->vertices, error)) {
            return fail(error.empty() ? "it has no \"vertices\"" : error);
        }
        const Json* tris = j.contains("triangles") ? &j["triangles"] : nullptr;
        if (!tris || !tris->is_array()) return fail("it has no list of \"triangles\"");
        for (const Json& i : *tris) {
            // Parsed text stores non-negative integers as unsigned, but Json values built in code
            // may hold them as signed, so both are accepted.
            if (!i.is_number_unsigned() && !(i.is_number_integer() && i.get<int64_t>() >= 0))
                return fail("a triangle index is not a whole number of zero or more");
            const uint64_t v = i.get<uint64_t>();
            // Narrowing alone would turn 4294967297 into 1, a plausible index. Held at the maximum
            // instead, it fails the range check in Problem.
            mesh->triangles.push_back(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v));
        }
        if (j.contains("normals") && !ReadVectors(j["normals"], "normals", 3, mesh->normals, error)) return fail(error);
        if (j.contains("uvs") && !ReadVectors(j["uvs"], "uvs", 2, mesh->uvs, error)) return fail(error);
        if (j.contains("colors") && !ReadVectors(j["colors"], "colors", 3, mesh->colors, error)) return fail(error);
    }
    mesh->name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : what;
    if (j.contains("blendShapes")) {
        const Json& shapes = j["blendShapes"];
        if (!shapes.is_array()) return fail("\"blendShapes\" is not a list");
        for (const Json& s : shapes) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("deltas"))
                return fail("a blend shape needs a \"name\" and \"deltas\"");
            BlendShape shape;
            shape.name = s["name"].get<std::string>();
            if (!ReadVectors(s["deltas"], "deltas", 3, shape.deltas, error)) return fail(error);
            mesh->blendShapes.push_back(std::move(shape));
        }
    }
    // Shapes were added above without comparing counts, so this is where deltas of the wrong
    // length are caught, for built-in shapes too.
    if (std::string problem = mesh->Problem(); !problem.empty()) return fail(problem);
    // An empty "normals" list in the description counts as absent.
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogError("Mesh " + path + ": the file cannot be opened");
        return nullptr;
    }
    // The last argument turns exceptions off, so bad syntax gives a discarded value to test for.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        LogError("Mesh " + path + ": the file is not valid JSON");
        return nullptr;
    }
    // The path names the mesh in log lines, and becomes its name if the description has none.
    return FromJson(j, path);
}

}  // namespace eng
