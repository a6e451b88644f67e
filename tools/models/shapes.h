#pragma once
// Low-poly rounded models from text descriptions: each model is a list of parts (rounded boxes,
// lathed profiles, cylinders, spheres), each with a place, a turn, a scale and a colour, merged into
// one mesh with a colour per vertex. A part may name a pose ("grip": a turn about a pivot) that
// becomes a blend shape of the model. The result is written as the runtime's mesh file.
#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools {

using Json = nlohmann::json;
using V3 = std::array<double, 3>;

struct MeshData {
    std::vector<V3> vertices, normals, colors;
    std::vector<unsigned> triangles;
    std::map<std::string, std::vector<V3>> shapes;  // blend shape name -> delta per vertex

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    V3 min() const;
    V3 max() const;
    Json ToJson() const;
};

// Colours by name ("Sky"), by slot ("$body", looked up in `slots`), or "#RRGGBB".
struct ColorSource {
    std::map<std::string, V3> palette;
    std::map<std::string, std::string> slots;
    V3 Resolve(const Json& value, const std::string& where) const;
};

// Builds every part of `parts` into `out`. A part with "if": "style=N" (or "style!=N") is kept only
// for that style. Throws std::runtime_error naming `where` and the part on a malformed description.
void BuildParts(const Json& parts, const ColorSource& colors, int style, const std::string& where, MeshData& out);

// Euler angles in degrees, applied about z first, then x, then y (as the runtime does).
V3 Rotate(const V3& euler, const V3& p);
// The Euler angles (degrees) that turn +z towards `direction` with no roll.
V3 LookRotation(const V3& direction);

}  // namespace tools
