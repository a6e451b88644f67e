/*
 * Checks mesh data from its creation to its use by renderers. Meshes come from built-in shapes,
 * JSON or hand-filled arrays, and are checked for counts, bounds, winding and normals; bad input
 * must yield null and a logged error. The renderer tests then put meshes on objects, set blend
 * weights or transforms, and compare the deformed vertices and world bounds with values worked out
 * by hand. Renderers are made between FrameLoop::StartRun and EndRun, while the tests of bare
 * meshes need no run.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/frame_loop.h"
#include "engine/render/mesh_renderer.h"
#include "render_test_support.h"

using eng::Bounds;
using eng::Mesh;
using eng::MeshRenderer;
using eng::SkinnedMeshRenderer;
using eng::Vec3;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Mesh, BuiltInShapesAreClosedOutwardFacingAndSized) {
    // The box's 24 vertices are 4 for each of 6 faces, so corners are not shared and each face can
    // have flat normals. The sphere's numbers fit 16 segments by 8 rings: 9 rows of 17 vertices,
    // the extra column closing the seam, and two triangles per cell except in the two pole rows,
    // which have one, so 16 * (2 * 8 - 2) = 224.
    struct Case {
        const char* name;
        int vertices, triangles;
        Bounds bounds;
    } cases[] = {
        {"box", 24, 12, Bounds::FromMinMax({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})},
        {"cube", 24, 12, Bounds::FromMinMax({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})},
        {"quad", 4, 2, Bounds::FromMinMax({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0})},
        {"sphere", 17 * 9, 16 * 2 * 7, Bounds::FromMinMax({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})},
        {"cylinder", 34 + 2 * 17, 16 * 4, Bounds::FromMinMax({-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::Primitive(c.name);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Problem(), "");
        EXPECT_EQ(m->vertexCount(), c.vertices);
        EXPECT_EQ(m->triangleCount(), c.triangles);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uvs.size(), m->vertices.size());
        const Bounds b = m->bounds();
        ExpectNear(b.min, c.bounds.min);
        ExpectNear(b.max, c.bounds.max);
        for (const Vec3& n : m->normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
        // Every face winds counter-clockwise about the outward direction and agrees with its
        // vertices' normals; the quad faces -z.
        for (int t = 0; t < m->triangleCount(); ++t) {
            const uint32_t* i = &m->triangles[static_cast<size_t>(t) * 3];
            const Vec3 a = m->vertices[i[0]], bv = m->vertices[i[1]], cv = m->vertices[i[2]];
            // With counter-clockwise winding this cross product points to the side the face is
            // seen from, and its length is twice the triangle's area. A triangle without area
            // would give a zero vector and make the direction checks below meaningless.
            const Vec3 face = Cross(bv - a, cv - a);
            ASSERT_GT(face.Length(), 1e-8f) << "triangle " << t << " has no area";
            const Vec3 centre = (a + bv + cv) / 3.0f;
            // The solid shapes are convex and centred on the origin, so a triangle's centre also
            // serves as its outward direction. The quad lies in the plane z = 0, where that
            // product would be 0, so its direction is given outright.
            const Vec3 outward = std::string(c.name) == "quad" ? Vec3{0, 0, -1} : centre;
            EXPECT_GT(Dot(face, outward), 0) << "triangle " << t << " faces inwards";
            EXPECT_GT(Dot(face, m->normals[i[0]] + m->normals[i[1]] + m->normals[i[2]]), 0) << "triangle " << t;
        }
    }
}

TEST(Mesh, ShapesTakeTheirSizeAndUnknownNamesAreRefused) {
    ExpectNear(Mesh::Box({2, 4, 6})->bounds().size(), {2, 4, 6});
    ExpectNear(Mesh::Quad({3, 1})->bounds().size(), {3, 1, 0});
    // Three segments put vertices at 0, 120 and 240 degrees, so x reaches the full radius of 2 but
    // z only 2 * sin(120°), about 1.73. The one ring asked for is raised to 2, which gives a row
    // at the equator; with poles alone x and z would stay at 0.
    ExpectNear(Mesh::Sphere(2, 3, 1)->bounds().max, {2, 2, 2 * std::sin(eng::kPi * 2 / 3)}, 1e-4f);
    EXPECT_EQ(Mesh::Sphere(1, 3, 1)->triangleCount(), 3 * 2);  // clamped to 3 segments, 2 rings

    rendertest::ErrorCapture errors;
    EXPECT_EQ(Mesh::Primitive("teapot"), nullptr);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("teapot"), std::string::npos);
}

TEST(Mesh, RecalculatedNormalsFollowTheWinding) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.triangles = {0, 1, 2};
    m.RecalculateNormals();
    for (const Vec3& n : m.normals) ExpectNear(n, {0, 0, 1});
    // Swapping two indices reverses the winding, so the normal flips from +z to -z. The second
    // call must replace the normals already stored, not add to them, or the two would cancel out.
    m.triangles = {0, 2, 1};
    m.RecalculateNormals();
    for (const Vec3& n : m.normals) ExpectNear(n, {0, 0, -1});
}

TEST(Mesh, ReadFromJsonWithBlendShapes) {
    auto m = Mesh::FromJson(eng::Json::parse(R"({
        "name": "hand",
        "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
        "uvs": [[0, 0], [1, 0], [0, 1]],
        "colors": [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
        "triangles": [0, 1, 2],
        "blendShapes": [{"name": "Close", "deltas": [[0, 0, 0], [0, 0, 1], [0, 0, 2]]}]
    })"), "hand.json");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "hand");
    EXPECT_EQ(m->blendShapeCount(), 1);
    EXPECT_EQ(m->FindBlendShape("Close"), 0);
    EXPECT_EQ(m->FindBlendShape("Open"), -1);
    ASSERT_EQ(m->colors.size(), 3u);
    EXPECT_EQ(m->colors[2], (Vec3{0, 0, 1}));
    ASSERT_EQ(m->normals.size(), 3u);  // computed, as the file has none
    ExpectNear(m->normals[0], {0, 0, 1});

    // Blend shapes can also be laid over a built-in shape. They need one delta per vertex of that
    // shape, hence four for the quad.
    auto onQuad = Mesh::FromJson({{"primitive", "quad"}, {"blendShapes", {{{"name", "Bulge"}, {"deltas", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}}}}}, "bulge");
    ASSERT_TRUE(onQuad);
    EXPECT_EQ(onQuad->vertexCount(), 4);
    EXPECT_EQ(onQuad->blendShapes[0].deltas[3], (Vec3{0, 0, 1}));
}

TEST(Mesh, MalformedJsonIsRefusedWithALogLine) {
    // The less obvious cases: index 3 is one past the end of three vertices, two indices do not
    // make a whole triangle, and 1e39 is a valid JSON number but beyond the largest float, about
    // 3.4e38.
    const char* cases[] = {
        R"([1, 2, 3])",
        R"({"triangles": [0, 1, 2]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]})",
        R"({"vertices": [[0, 0, 0], [1, 0], [0, 1, 0]], "triangles": [0, 1, 2]})",
        R"({"vertices": [[0, 0, 0], [1, 0, "x"], [0, 1, 0]], "triangles": [0, 1, 2]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 3]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, -1, 2]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1.5, 2]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2], "normals": [[0, 0, 1]]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2], "uvs": [[0, 0, 0]]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2], "colors": [[1, 0, 0], [0, 1, 0]]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2],
            "blendShapes": [{"name": "Few", "deltas": [[0, 0, 1]]}]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2], "blendShapes": [{"deltas": []}]})",
        R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 1e39]], "triangles": [0, 1, 2]})",
        R"({"primitive": "teapot"})",
        R"({"primitive": 3})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // A fresh capture for each case keeps an earlier case's message from satisfying the
        // checks.
        rendertest::ErrorCapture errors;
        EXPECT_EQ(Mesh::FromJson(eng::Json::parse(text), "bad.json"), nullptr);
        ASSERT_FALSE(errors.lines.empty());
        // Only the last line has to name the source, so a failure may log more than one line.
        EXPECT_NE(errors.lines.back().find("bad.json"), std::string::npos);
    }
    rendertest::ErrorCapture errors;
    EXPECT_EQ(Mesh::FromFile("/nonexistent/mesh.json"), nullptr);
    EXPECT_EQ(errors.lines.size(), 1u);
}

// A triangle whose blend shape 0 lifts vertex 1 by 2 along z and blend shape 1 moves vertex 2 by
// 1 along x.
std::shared_ptr<Mesh> FaceMesh() {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->triangles = {0, 1, 2};
    // The vertices are filled in first because each shape carries one delta per vertex. EXPECT is
    // used since gtest's ASSERT macros return without a value and so cannot stand in a function
    // that returns a mesh.
    EXPECT_TRUE(m->AddBlendShape("Blink", {{0, 0, 0}, {0, 0, 2}, {0, 0, 0}}));
    EXPECT_TRUE(m->AddBlendShape("Smile", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}));
    return m;
}

class SkinnedMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FrameLoop::StartRun(1);
        skin = rendertest::MakeActive<SkinnedMeshRenderer>("Face", [](SkinnedMeshRenderer& s) { s.mesh = FaceMesh(); });
    }
    void TearDown() override { eng::FrameLoop::EndRun(); }
    SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(SkinnedMeshTest, BlendShapeWeightsMoveVerticesInProportion) {
    EXPECT_EQ(skin->blendShapeCount(), 2);
    EXPECT_EQ(skin->DeformedVertices(), skin->mesh->vertices);
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 0);

    // Weights are percentages: 50 applies half of the 2 along z, so vertex 1 rises to z = 1, and
    // vertex 2 stays put because its delta in this shape is zero.
    skin->SetBlendShapeWeight(0, 50);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 50);
    auto v = skin->DeformedVertices();
    ExpectNear(v[1], {1, 0, 1});
    ExpectNear(v[2], {0, 1, 0});

    // Shapes add up, and full weight reaches the whole offset.
    skin->SetBlendShapeWeight(0, 100);
    // A quarter of Smile's 1 along x moves vertex 2 to x = 0.25, while Blink at full weight still
    // holds vertex 1 at z = 2.
    skin->SetBlendShapeWeight(1, 25);
    v = skin->DeformedVertices();
    ExpectNear(v[0], {0, 0, 0});
    ExpectNear(v[1], {1, 0, 2});
    ExpectNear(v[2], {0.25f, 1, 0});

    // Back to 0 is the rest pose again; the mesh itself never changes.
    skin->SetBlendShapeWeight(0, 0);
    skin->SetBlendShapeWeight(1, 0);
    EXPECT_EQ(skin->DeformedVertices(), skin->mesh->vertices);
    EXPECT_EQ(skin->mesh->vertices[1], (Vec3{1, 0, 0}));
}

TEST_F(SkinnedMeshTest, WeightsAreClampedAndBadIndicesIgnored) {
    rendertest::ErrorCapture errors;
    skin->SetBlendShapeWeight(0, 130);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 100);
    skin->SetBlendShapeWeight(1, -20);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 0);
    EXPECT_TRUE(errors.lines.empty());

    // Taken with the weights at 100 and 0, the state that the rejected calls below must leave
    // untouched.
    const auto before = skin->DeformedVertices();
    // The mesh has two shapes, so 2 is the first index past the end.
    for (int index : {-1, 2, 1000}) {
        skin->SetBlendShapeWeight(index, 100);
        EXPECT_EQ(skin->GetBlendShapeWeight(index), 0);
    }
    // NaN compares false with both limits, so a plain clamp could let it through and spoil the
    // vertices. The call has to be dropped, leaving the earlier 100 in place.
    skin->SetBlendShapeWeight(0, std::nanf(""));
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 100);
    EXPECT_EQ(skin->DeformedVertices(), before);
    // One line per renderer, however often the content repeats the mistake.
    EXPECT_EQ(errors.lines.size(), 1u);

    // Weights a scene file set beyond the range are clamped where they take effect.
    skin->blendShapeWeights = {400, 0, 77};
    // The 400 counts as 100, which puts vertex 1 at z = 2 instead of 8. The third weight has no
    // shape to drive: it moves nothing and reads back as 0.
    ExpectNear(skin->DeformedVertices()[1], {1, 0, 2});
    EXPECT_EQ(skin->GetBlendShapeWeight(2), 0);
}

TEST_F(SkinnedMeshTest, WithoutBlendShapesOrMeshNothingBreaks) {
    rendertest::ErrorCapture errors;
    auto* plain = rendertest::MakeActive<SkinnedMeshRenderer>("Plain", [](SkinnedMeshRenderer& s) { s.primitive = "box"; });
    EXPECT_EQ(plain->blendShapeCount(), 0);
    // A mesh without shapes has no valid index, so even 0 is reported as a mistake, and the box
    // keeps its 24 vertices.
    plain->SetBlendShapeWeight(0, 100);
    EXPECT_EQ(plain->DeformedVertices().size(), 24u);
    auto* none = rendertest::MakeActive<SkinnedMeshRenderer>("None", [](SkinnedMeshRenderer&) {});
    none->SetBlendShapeWeight(0, 100);
    EXPECT_TRUE(none->DeformedVertices().empty());
    EXPECT_TRUE(none->worldBounds().Empty());
    // One line from each of the two renderers: the limit on repeated messages is kept per
    // renderer, not shared.
    EXPECT_EQ(errors.lines.size(), 2u);
}

TEST(MeshRenderer, PrimitiveNameChoosesTheMeshAndBoundsFollowTheTransform) {
    eng::FrameLoop::StartRun(1);
    auto* r = rendertest::MakeActive<MeshRenderer>("Tub", [](MeshRenderer& m) { m.primitive = "box"; });
    ASSERT_TRUE(r->sharedMesh());
    EXPECT_EQ(r->sharedMesh()->vertexCount(), 24);
    // Comparing the pointers of two calls shows that the mesh built from the name is kept and
    // handed out again.
    EXPECT_EQ(r->sharedMesh(), r->sharedMesh());  // made once, not every frame

    r->transform().SetPosition({10, 0, 0});
    r->transform().SetLocalScale({2, 1, 1});
    r->transform().SetLocalEulerAngles({0, 90, 0});
    const Bounds b = r->worldBounds();
    // Scale acts before rotation: the box is 2 long in x, and the quarter turn about y lays that
    // length along z. The half extents become 0.5, 0.5 and 1 around x = 10.
    ExpectNear(b.min, {9.5f, -0.5f, -1});
    ExpectNear(b.max, {10.5f, 0.5f, 1});

    // A mesh asset wins over the name; a changed name makes the new shape.
    r->primitive = "sphere";
    // The kept mesh must not outlive the name it was made from, so the next request has to notice
    // the change.
    EXPECT_EQ(r->sharedMesh()->name, "sphere");
    r->mesh = Mesh::Quad();
    EXPECT_EQ(r->sharedMesh(), r->mesh);

    // The material colour is the renderer's colour target, of the material kind.
    eng::ColorTarget* target = r;
    EXPECT_EQ(target->ColorKind(), 2);
    // Setting the colour through the base pointer must reach the renderer's own materialColor,
    // alpha included.
    target->SetColor({1, 1, 1, 0.25f});
    EXPECT_FLOAT_EQ(r->materialColor.a, 0.25f);
    eng::FrameLoop::EndRun();
}

}  // namespace
