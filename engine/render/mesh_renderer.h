#pragma once
// Renderers of meshes. A mesh renderer shows a mesh (a mesh asset, or a built-in shape named in
// `primitive`) in one material colour, optionally textured. A skinned mesh renderer adds blend
// shape weights, so a face can blink and smile.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/picture.h"

namespace eng {

class MeshRenderer : public Component, public ColorTarget {
public:
    std::shared_ptr<Mesh> mesh;
    // Used when `mesh` is empty: a built-in shape by name ("box", "quad", "sphere", "cylinder").
    std::string primitive;
    Color materialColor = Color::White();
    std::shared_ptr<Picture> texture;  // optional; multiplied by the colour

    // The mesh to draw: `mesh`, else the built-in shape named in `primitive` (made once and kept
    // while the name stays), else nullptr. An unknown name logs an error once.
    const std::shared_ptr<Mesh>& sharedMesh() const;
    // The drawn mesh's box in world space; empty without a mesh.
    Bounds worldBounds() const;

    Color GetColor() const override { return materialColor; }
    void SetColor(Color c) override { materialColor = c; }
    int ColorKind() const override { return 2; }

    // Joins the renderer's set of its kind while enabled (EnabledSet).
    void OnEnable() final;
    void OnDisable() final;

private:
    mutable std::shared_ptr<Mesh> m_primitiveMesh;
    mutable std::string m_primitiveName;  // the name m_primitiveMesh was made for
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    // Weights from 0 (no effect) to 100 (the blend shape's full offsets), by blend shape index.
    // Scene files may set them; missing entries count as 0.
    std::vector<float> blendShapeWeights;

    int blendShapeCount() const;
    // 0 for an index the mesh has no blend shape for.
    float GetBlendShapeWeight(int index) const;
    // Clamped to 0 to 100. An index the mesh has no blend shape for, or a weight that is not a
    // number, is ignored (with one error line per renderer, as content may set it every frame).
    void SetBlendShapeWeight(int index, float weight);
    // The mesh's vertex positions with every weighted blend shape applied.
    std::vector<Vec3> DeformedVertices() const;
    // The same into `out`, whose storage is reused (a renderer deforms into one list each frame).
    void DeformVertices(std::vector<Vec3>& out) const;

private:
    bool m_reportedBadWeight = false;
};

}  // namespace eng
