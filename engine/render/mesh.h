#pragma once
// Meshes: triangles over vertices with normals and texture coordinates, and blend shapes that move
// vertices by weight. Content without mesh files uses the built-in shapes (box, quad, sphere,
// cylinder), chosen by name.
//
// Front faces wind counter-clockwise about their outward normal: for a triangle (a, b, c),
// Cross(b - a, c - a) points out of the shape.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include "engine/core/trace.h"

namespace eng {

struct BlendShape {
    std::string name;
    // One offset per vertex, reached at weight 100.
    std::vector<Vec3> deltas;
};

class Mesh : public Asset {
public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;   // empty or one per vertex
    std::vector<Vec2> uvs;       // empty or one per vertex
    // Empty or one red-green-blue colour (0 to 1) per vertex, multiplied by the material colour, so
    // one mesh can carry a many-coloured model in a single draw.
    std::vector<Vec3> colors;
    std::vector<uint32_t> triangles;  // three vertex indices per triangle
    std::vector<BlendShape> blendShapes;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    // The index of the blend shape of that name, or -1.
    int FindBlendShape(std::string_view shapeName) const;
    // Adds a blend shape; deltas of another count than the vertices are refused with a log line.
    bool AddBlendShape(std::string shapeName, std::vector<Vec3> deltas);

    Bounds bounds() const;
    // Normals averaged from the faces around each vertex.
    void RecalculateNormals();
    // The same for any positions over these triangles, into `out` (its storage is reused).
    static void ComputeNormals(const std::vector<Vec3>& positions, const std::vector<uint32_t>& triangles,
                               std::vector<Vec3>& out);

    // What tells a copy of the mesh (the one a renderer keeps on the GPU) that it is out of date,
    // so the copy is checked in constant time instead of by reading every list each frame. It
    // changes whenever a list is made anew or changes its length, and with MarkChanged: code that
    // changes values in place within lists of the same length calls MarkChanged afterwards.
    struct Stamp {
        uint64_t revision = 0;
        const void* data[6] = {};
        size_t sizes[6] = {};
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    void MarkChanged() { ++m_revision; }
    // Empty when the mesh is sound; otherwise what is wrong (an index out of range, a list of the
    // wrong length), so loaders and renderers can refuse it with a clear line.
    std::string Problem() const;

    // Built-in shapes, centred on the origin.
    static std::shared_ptr<Mesh> Box(Vec3 size = {1, 1, 1});
    // In the x-y plane, facing -z (towards a camera in front of it that looks along +z).
    static std::shared_ptr<Mesh> Quad(Vec2 size = {1, 1});
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 8);
    // Along y, with caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 16);
    // A built-in shape by name: "box" (or "cube"), "quad", "sphere", "cylinder"; unit sized like
    // the defaults above. An unknown name logs an error and returns nullptr.
    static std::shared_ptr<Mesh> Primitive(std::string_view primitiveName);

    // A mesh from its JSON description:
    //   {"vertices": [[x, y, z], ...], "triangles": [i, ...], "normals": [...], "uvs": [[u, v], ...],
    //    "colors": [[r, g, b], ...],
    //    "blendShapes": [{"name": "Close", "deltas": [[x, y, z], ...]}]}
    // or a built-in shape with blend shapes over its vertices: {"primitive": "box", "blendShapes": [...]}.
    // Normals are computed when absent. A malformed description logs an error naming `what` and
    // returns nullptr.
    static std::shared_ptr<Mesh> FromJson(const Json& j, const std::string& what);
    static std::shared_ptr<Mesh> FromFile(const std::string& path);

private:
    uint64_t m_revision = 0;
};

}  // namespace eng
