/*
 * Works out which mesh a renderer shows and, for the skinned kind, moves its vertices by weighted
 * blend shapes. Everything goes through sharedMesh, which prefers the assigned mesh and otherwise
 * builds the named shape on first use. Deforming writes to the caller's list, so a mesh shared by
 * several renderers stays unchanged.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/enabled_set.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace eng {

// SkinnedMeshRenderer inherits this final method, so its instances join the MeshRenderer set too.
void MeshRenderer::OnEnable() { EnabledSet<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { EnabledSet<MeshRenderer>::Remove(this); }

const std::shared_ptr<Mesh>& MeshRenderer::sharedMesh() const {
    if (mesh) return mesh;
    if (primitive != m_primitiveName) {
        // The name is recorded even when no such shape exists, so a bad name is tried and logged
        // once, not on every call.
        m_primitiveName = primitive;
        m_primitiveMesh = primitive.empty() ? nullptr : Mesh::Primitive(primitive);
    }
    return m_primitiveMesh;
}

Bounds MeshRenderer::worldBounds() const {
    const auto& m = sharedMesh();
    if (!m) return {};
    return m->bounds().Transformed(transform().localToWorld());
}

int SkinnedMeshRenderer::blendShapeCount() const {
    const auto& m = sharedMesh();
    return m ? m->blendShapeCount() : 0;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    // The weight list may be shorter than the mesh's shapes, or longer after a change of mesh, so
    // both lengths are checked.
    if (index < 0 || index >= blendShapeCount() || index >= static_cast<int>(blendShapeWeights.size())) return 0;
    return blendShapeWeights[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    const int count = blendShapeCount();
    // Weights that are not finite are turned away first because clamp would let NaN through.
    if (index < 0 || index >= count || !std::isfinite(weight)) {
        if (!m_reportedBadWeight) {
            m_reportedBadWeight = true;
            LogError("SkinnedMeshRenderer on " + gameObject().name + ": blend shape " + std::to_string(index) +
                     (index < 0 || index >= count ? " does not exist (the mesh has " + std::to_string(count) + ")"
                                                  : " cannot take the weight " + std::to_string(weight)) +
                     "; ignored");
        }
        return;
    }
    // The list only grows, so weights left from a mesh with more shapes are kept.
    if (blendShapeWeights.size() < static_cast<size_t>(count)) blendShapeWeights.resize(static_cast<size_t>(count), 0.0f);
    blendShapeWeights[static_cast<size_t>(index)] = std::clamp(weight, 0.0f, 100.0f);
}

std::vector<Vec3> SkinnedMeshRenderer::DeformedVertices() const {
    std::vector<Vec3> out;
    DeformVertices(out);
    return out;
}

void SkinnedMeshRenderer::DeformVertices(std::vector<Vec3>& out) const {
    const auto& m = sharedMesh();
    if (!m) {
        out.clear();
        return;
    }
    out.assign(m->vertices.begin(), m->vertices.end());
    const size_t shapes = std::min(m->blendShapes.size(), blendShapeWeights.size());
    for (size_t s = 0; s < shapes; ++s) {
        const float w = blendShapeWeights[s];
        // Weights set by scene files bypass SetBlendShapeWeight, so they are clamped here too.
        const float f = std::isfinite(w) ? std::clamp(w, 0.0f, 100.0f) / 100.0f : 0.0f;
        if (f == 0) continue;
        const auto& deltas = m->blendShapes[s].deltas;
        const size_t n = std::min(out.size(), deltas.size());
        // Shapes add up on the same vertex: at weight 50 an offset of (0, 2, 0) moves it by (0, 1,
        // 0), on top of what earlier shapes did.
        for (size_t i = 0; i < n; ++i) out[i] += deltas[i] * f;
    }
}

namespace {
const bool registered = [] {
    Registry::Declare<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("primitive", &MeshRenderer::primitive)
        .Field("materialColor", &MeshRenderer::materialColor)
        .Field("texture", &MeshRenderer::texture);
    Registry::Declare<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Base<MeshRenderer>()
        .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
    return true;
}();
}  // namespace

}  // namespace eng
